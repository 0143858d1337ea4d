#pragma once

#include "core/json/json.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace velmora {

// The platform's promotional banner for store owners.
struct AppBannerCampaign {
    static inline const QString kDialog = QStringLiteral("dialog");
    static inline const QString kBottomSheet = QStringLiteral("bottom_sheet");
    static inline const QString kActionNone = QStringLiteral("none");
    static inline const QString kActionExternalUrl = QStringLiteral("external_url");
    static inline const QString kActionRoute = QStringLiteral("route");

    qint64 id = 0;
    QUrl imageUrl;
    QString displayType = kDialog;   // "bottom_sheet" or anything else, shown as a dialog
    QString actionType = kActionNone; // "none", "external_url", "route", or unknown (a button that does nothing)
    QString actionLabel;              // never empty
    Json actionData = Json::object();

    [[nodiscard]] bool hasAction() const { return actionType != kActionNone; }
    [[nodiscard]] bool isBottomSheet() const { return displayType == kBottomSheet; }

    // The banner object. An image address without a scheme is taken relative to `apiRoot`.
    // Throws std::invalid_argument on a value of the wrong type or an unusable address.
    [[nodiscard]] static AppBannerCampaign fromJson(const Json &json, const QUrl &apiRoot);
};

// Where an "external_url" banner leads: its https address with a host, or none (any other
// address is ignored rather than opened).
[[nodiscard]] std::optional<QUrl> appBannerExternalUrl(const AppBannerCampaign &banner);

// The route a "route" banner leads to ("owner_orders" -> "orders", ...), or none.
[[nodiscard]] std::optional<QString> appBannerRouteName(const AppBannerCampaign &banner);

} // namespace velmora
