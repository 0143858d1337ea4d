/*
 * Holds the rules behind the campaign records: reading a status, splitting a discount, and
 * deciding what an invitation still allows. The money methods build on each other, with
 * totalDiscount() rounding once and storeDiscount() dividing that rounded total. The time checks
 * take the moment as an argument and read no clock themselves.
 */
#include "features/promotions/domain/campaign.h"

#include "core/utils/date_time_format.h"
#include "features/promotions/domain/campaign_texts.h"

#include <algorithm>

namespace velmora {

// The match is exact and case-sensitive, so "Approved" gives unknown.
CampaignProductStatus campaignProductStatusFromWire(const QString &text)
{
    if (text == QLatin1String("offered"))
        return CampaignProductStatus::offered;
    if (text == QLatin1String("proposed"))
        return CampaignProductStatus::proposed;
    if (text == QLatin1String("awaiting_seller"))
        return CampaignProductStatus::awaitingSeller;
    if (text == QLatin1String("approved"))
        return CampaignProductStatus::approved;
    if (text == QLatin1String("rejected"))
        return CampaignProductStatus::rejected;
    if (text == QLatin1String("withdrawn"))
        return CampaignProductStatus::withdrawn;
    if (text == QLatin1String("expired"))
        return CampaignProductStatus::expired;
    return CampaignProductStatus::unknown;
}

qint64 roundedQuotient(qint64 a, qint64 b, qint64 divisor)
{
    if (divisor == 0)
        return 0;
    __int128 n = __int128(a) * __int128(b);
    __int128 d = divisor;
    // Moves the sign to the numerator, since the rounding below needs a positive divisor.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const bool negative = n < 0;
    const __int128 magnitude = negative ? -n : n;
    // Adds half a divisor before dividing, with everything doubled to stay in whole numbers: 25 *
    // 10 / 100 is 2.5, computed as (500 + 100) / 200 = 3. Working on the magnitude makes -2.5 give
    // -3.
    const __int128 q = (2 * magnitude + d) / (2 * d);
    return qint64(negative ? -q : q);
}

qint64 CampaignProduct::totalDiscount() const
{
    return roundedQuotient(basePrice, totalPercentage(), 100);
}

qint64 CampaignProduct::storeDiscount() const
{
    const qint64 total = totalPercentage();
    // With no percentage at all there is nothing to split.
    if (total == 0)
        return 0;
    // Divides the rounded total, so both shares add up to it exactly. Price 105 at 5 + 5 percent:
    // the total is 10.5, rounded to 11; the store's part is 5.5, rounded to 6, leaving 5 for the
    // platform.
    return roundedQuotient(storeFundedPercentage, totalDiscount(), total);
}

QString CampaignProduct::statusLabel() const
{
    using namespace campaign_texts;
    switch (status) {
    case CampaignProductStatus::offered:
        return statusOffered;
    case CampaignProductStatus::proposed:
        return statusProposed;
    case CampaignProductStatus::awaitingSeller:
        return statusAwaitingSeller;
    case CampaignProductStatus::approved:
        // An absent approval source compares unequal and so gets the plain approved label.
        return approvalSource == QLatin1String("management") ? statusApprovedByManagement : statusApproved;
    case CampaignProductStatus::rejected:
        return statusRejected;
    case CampaignProductStatus::withdrawn:
        return statusWithdrawn;
    case CampaignProductStatus::expired:
        return statusExpired;
    // Listed instead of a default, so that compilers can warn when a new status has no case.
    case CampaignProductStatus::unknown:
        break;
    }
    return statusUnknown;
}

bool CampaignInvitation::canRespondAt(const QDateTime &t) const
{
    // The deadline itself is already too late, as the comparison is strict. A recorded decline
    // blocks answering even if the server's flag is still set.
    return canRespond && !declinedAt && t < participationDeadline;
}

bool CampaignInvitation::canAddAt(const QDateTime &t) const
{
    // Adding needs everything that answering needs, plus room: at 49 items one more is allowed, at
    // 50 none.
    return canAddProduct && canRespondAt(t) && items.size() < kMaxItems;
}

bool CampaignInvitation::hasAgreement() const
{
    return std::any_of(items.begin(), items.end(),
                       [](const CampaignProduct &p) { return p.status == CampaignProductStatus::approved; });
}

QString CampaignAttention::key() const
{
    // Taken in UTC so that the same instant in another zone gives the same key. A new update time,
    // notification or reopen count makes a new prompt; a changed title or unseen count alone does
    // not.
    return QString::number(invitationId) + QLatin1Char(':') + formatIsoDateTime(updatedAt.toUTC()) + QLatin1Char(':')
           + QString::number(notificationId) + QLatin1Char(':') + QString::number(reopenCount);
}

} // namespace velmora
