/*
 * Turns loose route input into checked values, or into nothing when it does not fit.
 */
#include "ui/router/app_route_data.h"

#include <QRegularExpression>

namespace velmora {

std::optional<qint64> positiveRouteId(const std::optional<QString> &text)
{
    // Only ASCII digits with an optional sign pass; toLongLong then refuses what overflows. "+7"
    // gives 7, "0" gives none.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString value = text.value_or(QString()).trimmed();
    if (!pattern.match(value).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (!ok || id < 1)
        return std::nullopt;
    return id;
}

std::optional<QString> otpPhoneFromExtra(const std::any &extra)
{
    const QString *text = std::any_cast<QString>(&extra);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace velmora
