#pragma once

#include <QString>

#include <optional>

namespace velmora {

// One number field of the zone sheet.
struct ZoneNumberField {
    QString label;
    bool required = false;
    qint64 minimum = 0;
    std::optional<qint64> maximum;
};

// The field's message for `text` (digits of any set, blanks around allowed), or none.
[[nodiscard]] std::optional<QString> zoneNumberFieldError(const ZoneNumberField &field, const QString &text);

// The field's value: none for an empty text or one that is not a whole number.
[[nodiscard]] std::optional<qint64> zoneNumberValue(const QString &text);

} // namespace velmora
