/*
 * Turns campaign numbers, toman amounts and times into Persian-digit text, and gets the store's
 * discount from a temporary CampaignProduct. Money, date and window texts are assembled first and
 * pass through toPersianDigits as the last step.
 */
#include "features/promotions/domain/campaign_format.h"

#include "core/utils/digits.h"
#include "core/utils/jalali.h"
#include "features/promotions/domain/campaign.h"
#include "features/promotions/domain/campaign_texts.h"

namespace velmora {
namespace {

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString campaignNumber(qint64 value)
{
    return formatInteger(value, DigitSet::persian);
}

QString campaignMoney(qint64 toman)
{
    const bool negative = toman < 0;
    QString digits = QString::number(toman);
    // The sign comes off before grouping, since "-123456" would otherwise become "-,123,456".
    if (negative)
        digits.remove(0, 1);
    // Works from the right so that an insertion never shifts the positions still to come: 1234567
    // takes commas at 4, then at 1, giving 1,234,567.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return toPersianDigits(digits) + QStringLiteral(" تومان");
}

QString campaignDate(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const JalaliDate day = JalaliDate::fromGregorian(local.date());
    const QString text = QStringLiteral("%1/%2/%3 %4:%5")
                             .arg(day.year, 4, 10, QLatin1Char('0'))
                             .arg(two(day.month), two(day.day), two(local.time().hour()), two(local.time().minute()));
    return toPersianDigits(text);
}

QString campaignWindows(const QStringList &windows)
{
    return toPersianDigits(windows.join(campaign_texts::windowsJoin));
}

QString campaignInvitationDate(const QDateTime &time)
{
    // Tehran keeps no daylight saving: a fixed offset, whatever the device's zone.
    const QDateTime tehran = time.toUTC().addSecs(12600);
    // Taken after the shift, so 21:00 UTC already falls on the next day, at 00:30.
    const JalaliDate day = JalaliDate::fromGregorian(tehran.date());
    const QString text = QString::number(day.day) + QLatin1Char(' ') + jalaliMonthName(day.month) + QStringLiteral(" از ")
                         + two(tehran.time().hour()) + QLatin1Char(':') + two(tehran.time().minute());
    return toPersianDigits(text);
}

// Goes through CampaignProduct so that the rounding rule stays in one place.
qint64 campaignStoreDiscount(qint64 price, qint64 storePercent, qint64 platformPercent)
{
    CampaignProduct p;
    p.basePrice = price;
    p.storeFundedPercentage = storePercent;
    p.platformFundedPercentage = platformPercent;
    return p.storeDiscount();
}

} // namespace velmora
