/*
 * Converts between Jalali and Gregorian dates and reads and writes times as text. Both directions
 * of the conversion rest on jalCal, which finds the March day on which a Jalali year starts; the
 * rest is counting days from there. The text functions build on that pair, and bad input comes
 * back as an invalid date or an empty optional.
 */
#include "dates.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace owner_sim {
namespace {

// Jalali <-> Julian day number, after the well-known arithmetic of Kazimierz Borkowski (jalali.js style).
int div(int a, int b) { return a / b; }

struct JalCal {
    int leap;
    int gy;
    int march;
};

// For 1404 this gives gy 2025, march 21 and leap 1. A leap of 0 marks a leap year, and 1 means the
// year before was one.
std::optional<JalCal> jalCal(int jy)
{
    static const int breaks[] = {-61, 9, 38, 199, 426, 686, 756, 818, 1111, 1181, 1210, 1635, 2060, 2097, 2192,
                                 2262, 2324, 2394, 2456, 3178};
    const int bl = int(sizeof(breaks) / sizeof(breaks[0]));
    const int gy = jy + 621;
    int leapJ = -14;
    int jp = breaks[0];
    // Years from -61 to 3177 are covered.
    if (jy < jp || jy >= breaks[bl - 1])
        return std::nullopt;
    int jump = 0;
    int jm = 0;
    for (int i = 1; i < bl; ++i) {
        jm = breaks[i];
        jump = jm - jp;
        if (jy < jm)
            break;
        leapJ = leapJ + div(jump, 33) * 8 + div(jump % 33, 4);
        jp = jm;
    }
    int n = jy - jp;
    leapJ = leapJ + div(n, 33) * 8 + div(n % 33 + 3, 4);
    if (jump % 33 == 4 && jump - n == 4)
        leapJ += 1;
    const int leapG = div(gy, 4) - div((div(gy, 100) + 1) * 3, 4) - 150;
    const int march = 20 + leapJ - leapG;
    if (jump - n < 6)
        n = n - jump + div(jump + 4, 33) * 33;
    int leap = ((n + 1) % 33 - 1) % 4;
    if (leap == -1)
        leap = 4;
    return JalCal{leap, gy, march};
}

} // namespace

QDate fromJalali(int jy, int jm, int jd)
{
    const auto r = jalCal(jy);
    if (!r || jm < 1 || jm > 12 || jd < 1 || jd > (jm <= 6 ? 31 : (jm <= 11 ? 30 : (r->leap == 0 ? 30 : 29))))
        return {};
    const QDate march(r->gy, 3, r->march);
    // Counts 31 days a month, then takes back one for each month passed after the sixth: month 8
    // starts 217 - 1 = 216 days in.
    return march.addDays((jm - 1) * 31 - div(jm, 7) * (jm - 7) + jd - 1);
}

JalaliDate toJalali(const QDate &date)
{
    const int gy = date.year();
    int jy = gy - 621;
    auto r = jalCal(jy);
    if (!r)
        return {};
    qint64 k = QDate(gy, 3, r->march).daysTo(date);
    if (k >= 0) {
        // The first six months have 31 days each, 186 in all.
        if (k <= 185)
            return {jy, int(1 + k / 31), int(k % 31 + 1)};
        k -= 186;
    } else {
        jy -= 1;
        // The date lies before the new year, so it belongs to the second half of the previous
        // year, which has 179 days, or 180 after a leap year. For 20 March 2025, k goes from -1 to
        // 178 to 179, giving 1403/12/30.
        k += 179;
        if (r->leap == 1)
            k += 1;
    }
    return {jy, int(7 + k / 30), int(k % 30 + 1)};
}

std::optional<QDate> parseJalaliText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{3,4})[/-](\d{1,2})[/-](\d{1,2})\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the digits; fromJalali turns down dates such as 1404/13/01.
    const QDate d = fromJalali(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString jalaliText(const QDate &date)
{
    const JalaliDate j = toJalali(date);
    return QStringLiteral("%1/%2/%3").arg(j.year).arg(j.month, 2, 10, QLatin1Char('0')).arg(j.day, 2, 10, QLatin1Char('0'));
}

QString displayDateTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    return jalaliText(local.date()) + QLatin1Char(' ') + local.time().toString(QStringLiteral("HH:mm"));
}

QString isoUtc(const QDateTime &time)
{
    // QDateTime stops at milliseconds, so three zeros fill up the six digits.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000Z");
}

QString isoLocal(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parseClientTime(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Ten characters can only be a bare date, taken as local midnight.
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid())
            return std::nullopt;
        return QDateTime(d, QTime(0, 0));
    }
    if (t.size() > 10 && t.at(10) == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

} // namespace owner_sim
