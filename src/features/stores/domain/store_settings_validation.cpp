/*
 * Checks the texts of the store settings form and returns the first message that applies, or
 * nullopt when the text passes. Number fields go through normalise before parsing, so Persian
 * digits are judged like Latin ones. The checks return messages and not cleaned values, so a
 * caller that needs the Latin form has to call normalise itself.
 */
#include "features/stores/domain/store_settings_validation.h"

#include "core/utils/digits.h"
#include "features/stores/domain/texts.h"

#include <QRegularExpression>

namespace velmora::store_settings {

namespace {

// Writes `value` on success alone, so the caller's starting value survives a failed parse; null
// means that just the verdict is wanted.
bool isInteger(const QString &normalised, qint64 *value = nullptr)
{
    qint64 parsed = 0;
    const bool ok = parseInteger(normalised, &parsed);
    if (ok && value)
        *value = parsed;
    return ok;
}

} // namespace

QString normalise(const QString &text)
{
    return toLatinDigits(text).trimmed();
}

std::optional<QString> validatePhone(const QString &text)
{
    if (text.isEmpty())
        return store_texts::kPhoneRequired;
    const QString phone = normalise(text);
    if (!isInteger(phone))
        return store_texts::kDigitsOnly;
    // Prefix and length are tested on the text because a parsed number loses its leading zero.
    // This also turns away a signed text such as "+5".
    if (!phone.startsWith(u'0'))
        return store_texts::kPhoneFormat;
    if (phone.size() < 11)
        return store_texts::kPhoneTooShort;
    if (phone.size() > 11)
        return store_texts::kPhoneTooLong;
    return std::nullopt;
}

std::optional<QString> validateEmergencyPhone(const QString &text)
{
    const QString phone = normalise(text);
    // Tested after normalising, so a field holding nothing but spaces counts as empty and passes.
    if (phone.isEmpty())
        return std::nullopt;
    // [0-9], not \d: \d takes every script's digits here.
    static const QRegularExpression mobile(QStringLiteral("^(\\+98|0)?9[0-9]{9}$"));
    // The anchors make the whole text match: "09" or "+989" plus nine digits passes, while "989"
    // plus nine digits fails for lack of the plus.
    if (!mobile.match(phone).hasMatch())
        return store_texts::kMobileInvalid;
    return std::nullopt;
}

std::optional<QString> validateAddress(const QString &text)
{
    // Trimming first keeps spaces from counting towards the minimum of two; digits need no
    // conversion, as the length is all that matters.
    if (text.trimmed().size() < 2)
        return store_texts::kAddressRequired;
    return std::nullopt;
}

std::optional<QString> validateMinPayment(const QString &text)
{
    if (text.isEmpty())
        return store_texts::kMinPaymentRequired;
    qint64 value = 0;
    if (!isInteger(normalise(text), &value))
        return store_texts::kDigitsOnly;
    // Zero passes, so a store may have no minimum payment.
    if (value < 0)
        return store_texts::kWholeNumber;
    return std::nullopt;
}

} // namespace velmora::store_settings
