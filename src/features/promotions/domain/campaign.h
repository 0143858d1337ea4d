#pragma once

#include "features/promotions/domain/product_minimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The state of one product of an invitation.
enum class CampaignProductStatus { offered, proposed, awaitingSeller, approved, rejected, withdrawn, expired, unknown };

// The exact wire text ("awaiting_seller"); anything else is unknown.
[[nodiscard]] CampaignProductStatus campaignProductStatusFromWire(const QString &text);

// Halves away from zero on the exact quotient; the product is taken in 128 bits.
[[nodiscard]] qint64 roundedQuotient(qint64 a, qint64 b, qint64 divisor);

// One product of an invitation. Only the mapper builds these, and never one that breaks
// id > 0, version > 0, both percentages >= 0 with a sum <= 100, basePrice >= 0.
struct CampaignProduct {
    qint64 id = 0;
    qint64 productId = 0;
    qint64 version = 0;
    qint64 basePrice = 0;
    qint64 storeFundedPercentage = 0;
    qint64 platformFundedPercentage = 0;
    qint64 stockLimit = 0;
    qint64 perOrderLimit = 0;
    std::optional<qint64> perCustomerLimit; // none: no limit
    QString productName;
    QString productImage; // empty when none
    CampaignProductStatus status = CampaignProductStatus::unknown;
    std::optional<QString> sellerNote;
    std::optional<QString> adminNote;
    std::optional<QString> approvalSource;
    bool priceChanged = false;
    bool canWithdraw = false;

    [[nodiscard]] qint64 totalPercentage() const { return storeFundedPercentage + platformFundedPercentage; }
    [[nodiscard]] qint64 totalDiscount() const;
    [[nodiscard]] qint64 storeDiscount() const;
    // The platform takes the rounding remainder.
    [[nodiscard]] qint64 platformDiscount() const { return totalDiscount() - storeDiscount(); }
    [[nodiscard]] qint64 customerPrice() const { return basePrice - totalDiscount(); }
    [[nodiscard]] QString statusLabel() const;

    friend bool operator==(const CampaignProduct &, const CampaignProduct &) = default;
};

// One invitation, or one of the store's own participation requests.
struct CampaignInvitation {
    static constexpr int kMaxItems = 50;

    qint64 id = 0;
    qint64 storeId = 0;
    qint64 minimumDiscountPercentage = 0;
    QString title;
    std::optional<QString> description;
    QDateTime startsAt;
    QDateTime endsAt;
    QDateTime participationDeadline;
    std::optional<QDateTime> viewedAt;
    std::optional<QDateTime> declinedAt;
    bool canRespond = false;
    bool canAddProduct = false;
    QList<CampaignProduct> items;
    QStringList dailyWindows; // "10:00 تا 14:30"
    std::optional<QString> startsAtDisplay;
    std::optional<QString> participationDeadlineDisplay;
    bool isSellerRequest = false;

    // Always judged at the server's clock, never the device's alone.
    [[nodiscard]] bool canRespondAt(const QDateTime &t) const;
    [[nodiscard]] bool canAddAt(const QDateTime &t) const;
    [[nodiscard]] bool hasAgreement() const;

    friend bool operator==(const CampaignInvitation &, const CampaignInvitation &) = default;
};

struct CampaignPage {
    QList<CampaignInvitation> invitations;
    qint64 currentPage = 1;
    qint64 lastPage = 1;
    qint64 unseenCount = 0;
    QDateTime serverTime;
};

struct CampaignDetail {
    CampaignInvitation invitation;
    QDateTime serverTime;
};

// The invitation the owner should be prompted about.
struct CampaignAttention {
    qint64 invitationId = 0;
    qint64 storeId = 0;
    QString storeName;
    QString title;
    qint64 unseenCount = 0;
    QDateTime updatedAt;
    qint64 notificationId = 0;
    qint64 reopenCount = 0;

    // Two prompts are the same prompt exactly when their keys are equal.
    [[nodiscard]] QString key() const;

    friend bool operator==(const CampaignAttention &, const CampaignAttention &) = default;
};

struct CampaignNotice {
    qint64 id = 0;
    qint64 invitationId = 0;
    qint64 storeId = 0;
    QString title;
    QString body;
};

struct CampaignNotices {
    QList<CampaignNotice> notifications;
    qint64 nextCursor = 0;
    bool hasMore = false;
};

struct CampaignOpportunity {
    qint64 id = 0;
    qint64 storeId = 0;
    qint64 minimumDiscountPercentage = 0;
    QString title;
    std::optional<QString> description;
    QDateTime startsAt;
    QDateTime endsAt;
    QDateTime participationDeadline;
    QStringList dailyWindows;

    friend bool operator==(const CampaignOpportunity &, const CampaignOpportunity &) = default;
};

struct CampaignOpportunities {
    QList<CampaignOpportunity> campaigns;
    qint64 currentPage = 1;
    qint64 lastPage = 1;
    QDateTime serverTime;
};

struct CampaignRequestProducts {
    qint64 storeId = 0;
    QList<ProductMinimalEntity> products;
};

} // namespace velmora
