/*
 * Writes date-times as text and reads ISO-8601 text back. The writers return an empty string for
 * an invalid value. formatIsoDateTime() leaves local time without a suffix and gives other values
 * as UTC with a Z; parseIsoDateTime() mirrors that, reading text without a zone as local time and
 * returning the rest in UTC.
 */
#include "core/utils/date_time_format.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace velmora {

namespace {
QString isoBody(const QDateTime &v)
{
    return v.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
} // namespace

QString formatIsoDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    switch (value.timeSpec()) {
    case Qt::LocalTime:
        return isoBody(value);
    case Qt::UTC:
        return isoBody(value) + u'Z';
    case Qt::OffsetFromUTC:
    case Qt::TimeZone:
        break;
    }
    // Converted before the Z is added: 12:00 at +02:00 is written as 10:00Z.
    return isoBody(value.toUTC()) + u'Z';
}

QString formatIsoLocalDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    return isoBody(value.toLocalTime());
}

QString formatApiDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

std::optional<QDateTime> parseIsoDateTime(const QString &text)
{
    // Group 8 is the whole zone suffix and is captured for Z too; groups 9 to 11 are sign, hours
    // and minutes of a numeric offset.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-?(\d\d)-?(\d\d)(?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, ms = 0;
    if (m.hasCaptured(4)) {
        hour = m.captured(4).toInt();
        minute = m.hasCaptured(5) ? m.captured(5).toInt() : 0;
        second = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
        // Cut or padded to three digits: "5" gives 500 ms, "123456" gives 123.
        if (m.hasCaptured(7))
            ms = m.captured(7).left(3).leftJustified(3, u'0').toInt();
    }
    // 24:00:00 is the end of the day in ISO-8601; nobody sends it, so it is refused.
    const QTime time(hour, minute, second, ms);
    if (!time.isValid())
        return std::nullopt;

    if (!m.hasCaptured(8))
        return QDateTime(date, time, Qt::LocalTime);

    // Stays 0 for Z.
    int offsetSeconds = 0;
    if (m.hasCaptured(9)) {
        const int oh = m.captured(10).toInt();
        const int om = m.hasCaptured(11) ? m.captured(11).toInt() : 0;
        if (oh > 23 || om > 59)
            return std::nullopt;
        // "-03:30" gives -(10800 + 1800) = -12600 seconds.
        offsetSeconds = (oh * 3600 + om * 60) * (m.captured(9) == u"-" ? -1 : 1);
    }
    const QDateTime instant(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!instant.isValid())
        return std::nullopt;
    return instant.toUTC();
}

} // namespace velmora
