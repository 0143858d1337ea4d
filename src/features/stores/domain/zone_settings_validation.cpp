/*
 * Turns the text typed into a zone's number field into an error message or a value. Both functions
 * convert to Latin digits and trim before parsing, so they judge the same text. zoneNumberValue
 * knows no limits, so a value can come back for text that zoneNumberFieldError rejects.
 */
#include "features/stores/domain/zone_settings_validation.h"

#include "core/utils/digits.h"
#include "features/stores/domain/delivery_coverage_texts.h"

namespace velmora {

std::optional<QString> zoneNumberFieldError(const ZoneNumberField &field, const QString &text)
{
    const QString value = toLatinDigits(text).trimmed();
    if (value.isEmpty())
        return field.required ? std::optional<QString>(field.label + coverage_texts::kFieldRequiredSuffix) : std::nullopt;
    qint64 number = 0;
    if (parseInteger(value, &number) && number >= field.minimum) {
        if (!field.maximum || number <= *field.maximum)
            return std::nullopt;
        return coverage_texts::kMaxValuePrefix + QString::number(*field.maximum) + coverage_texts::kValueSuffix;
    }
    // Unreadable text and a number below the minimum both end here. With a minimum of 5, "3" and
    // "abc" get the minimum message; with a minimum of 0, "-1" and "abc" get the general one.
    if (field.minimum != 0)
        return coverage_texts::kMinValuePrefix + QString::number(field.minimum) + coverage_texts::kValueSuffix;
    return coverage_texts::kInvalidNumber;
}

std::optional<qint64> zoneNumberValue(const QString &text)
{
    const QString value = toLatinDigits(text).trimmed();
    qint64 number = 0;
    if (value.isEmpty() || !parseInteger(value, &number))
        return std::nullopt;
    return number;
}

} // namespace velmora
