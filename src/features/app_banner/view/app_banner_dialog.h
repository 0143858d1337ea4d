#pragma once

#include "core/network/bounded_reply.h"
#include "features/app_banner/domain/app_banner_campaign.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace velmora {

class AppBannerService;

// The banner itself: the picture at full width with a close button over its top right
// corner, and under it the action button when the banner has an action. Closing gives
// false, the action true.
class AppBannerContent final : public QWidget {
    Q_OBJECT
public:
    // `image` null: a neutral picture in its place (the banner's own failed to load).
    // `roundBottom` false rounds only the top corners (the bottom sheet).
    AppBannerContent(const AppBannerCampaign &banner, int cornerRadius, QImage image, bool roundBottom = true,
                     QWidget *parent = nullptr);

    [[nodiscard]] bool hasPicture() const { return !_image.isNull(); }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] int imageHeightFor(int width) const;

    QImage _image;
    int _radius;
    bool _roundBottom;
    QWidget *_close;
    QWidget *_action = nullptr;
};

// How the banner's action leaves the banner: to a section of the shell, or to the browser.
struct AppBannerNavigation {
    std::function<void(const QString &routeName)> goNamed;
    // Opens an https address in the default browser; false when it could not.
    std::function<bool(const QUrl &)> openUrl;
};

// Loads a picture, decoded on a worker to fit inside `largest` (device pixels); none when it
// could not be loaded, is larger than a picture may be or does not decode (never throws).
QCoro::Task<std::optional<QImage>> loadBannerImage(QNetworkAccessManager &network, QUrl url, QSize largest,
                                                   std::chrono::milliseconds whole = kPictureWholeTimeout);

// The most the banner's picture is shown at over the window of `context`: its screen.
[[nodiscard]] QSize largestBannerPicture(const QWidget *context);

// Opens the banner over the window of `context` as a dialog or a bottom sheet, as the
// banner says, and resumes with true when its action button was pressed.
QCoro::Task<bool> showAppBanner(QWidget *context, const AppBannerCampaign &banner, QImage image);

// The main shell's banner step: asks the service (once per run), loads the picture,
// shows the banner, reports it viewed without waiting, and follows its action. Resumes
// with true when a banner was shown. Never throws.
QCoro::Task<bool> showAppBannerIfAvailable(QWidget *context, AppBannerService &service, QNetworkAccessManager &network,
                                           AppBannerNavigation navigation);

// Where the pressed action leads (the shell's part after the banner closed with true).
void navigateToBannerAction(QWidget *context, const AppBannerCampaign &banner, const AppBannerNavigation &navigation);

} // namespace velmora
