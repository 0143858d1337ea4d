/*
 * Draws an app banner, opens it in a modal surface and runs the whole banner step from fetching
 * the campaign to following its action. showAppBannerIfAvailable leads: it awaits the service,
 * then loadBannerImage, then showAppBanner, and last calls navigateToBannerAction if the action
 * button was pressed. The two buttons of the content widget report through
 * ModalSurface::closeWith, and that value comes back as the awaited result of the surface. The
 * context widget can be destroyed during a wait, so a QPointer to it is checked after the fetch,
 * after the picture and before navigating.
 */
#include "features/app_banner/view/app_banner_dialog.h"

#include "core/async/fire_and_forget.h"
#include "core/network/reply_end.h"
#include "core/utils/picture_decoding.h"
#include "features/app_banner/data/app_banner_service.h"
#include "features/app_banner/domain/app_banner_texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>


#include <memory>

namespace velmora {

namespace {

namespace BannerT = app_banner_texts;

constexpr int kActionHeight = 48;
// With no picture, a banner 600 wide gets a neutral area 300 high.
constexpr double kFallbackAspect = 0.5; // height / width of the neutral picture
// The most device pixels a banner's picture is decoded at along either side.
constexpr int kLargestBannerSide = 8192;

// Deleter for a unique_ptr holding a network reply. Qt wants deleteLater here, because a plain
// delete is not allowed while the reply may still be delivering one of its signals.
struct Later {
    void operator()(QObject *o) const { o->deleteLater(); }
};

} // namespace

AppBannerContent::AppBannerContent(const AppBannerCampaign &banner, int cornerRadius, QImage image, bool roundBottom,
                                   QWidget *parent)
    : QWidget(parent)
    , _image(std::move(image))
    , _radius(cornerRadius)
    , _roundBottom(roundBottom)
{
    setObjectName(QStringLiteral("app-banner-content"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("app-banner-close"));
    setPlainToolTip(close, BannerT::kClose);
    close->setAccessibleName(BannerT::kClose);
    // Over the picture, whatever the theme: a dark disc with a light cross.
    close->setIcon(AppIcons::icon(AppIcons::close, QColor::fromRgba(AppColors::onBrand)));
    close->setIconSize(QSize(18, 18));
    close->setFixedSize(34, 34);
    close->setCursor(Qt::PointingHandCursor);
    // The radius of 17 is half the fixed size of 34, which makes the button round; change both
    // together. The colours are written as HexArgb because plain name() would drop the opacity.
    close->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 17px; }"
                                        "QToolButton:hover { background: %2; }")
                             .arg(AppColors::withOpacity(AppColors::dropShadow, 110 / 255.0).name(QColor::HexArgb),
                                  AppColors::withOpacity(AppColors::dropShadow, 150 / 255.0).name(QColor::HexArgb)));
    // This value travels through the surface to showAppBanner, which returns it to its caller as
    // "not pressed".
    connect(close, &QToolButton::clicked, this, [this] { ModalSurface::closeWith(this, false); });
    _close = close;
    if (banner.hasAction()) {
        auto *action = new QPushButton(this);
        action->setObjectName(QStringLiteral("app-banner-action"));
        action->setFixedHeight(kActionHeight);
        action->setCursor(Qt::PointingHandCursor);
        action->setAccessibleName(banner.actionLabel);
        setPlainToolTip(action, banner.actionLabel);
        // The button is the banner's bottom edge: it carries the bottom corners.
        const int r = roundBottom ? cornerRadius : 0;
        // Each arg call fills the lowest numbered markers left: first %1 and %2 with the two
        // backgrounds, then both %3 with the radius, then %4 with the text colour. Reordering the
        // calls would put values in the wrong places.
        action->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %4; border: none; font-weight: 600;"
                                             " padding: 0 16px; border-bottom-left-radius: %3px; border-bottom-right-radius: %3px; }"
                                             "QPushButton:hover { background: %2; }")
                                  .arg(QColor::fromRgba(AppColors::brand).name(), QColor::fromRgba(AppColors::brand).darker(108).name())
                                  .arg(r)
                                  .arg(QColor::fromRgba(AppColors::onBrand).name()));
        // One line, cut with an ellipsis, set again on every resize.
        action->setProperty("fullLabel", banner.actionLabel);
        // The text set here is soon replaced by a shortened one, so resizeEvent starts again from
        // the fullLabel property; otherwise a label once cut could not grow back.
        action->setText(banner.actionLabel);
        connect(action, &QPushButton::clicked, this, [this] { ModalSurface::closeWith(this, true); });
        _action = action;
    }
}

// Height the picture needs at full width. A picture of 1200 x 800 at width 600 gives 600 * 0.667 =
// 400. The result ignores the room that is really there; resizeEvent and paintEvent cap it.
int AppBannerContent::imageHeightFor(int width) const
{
    const double aspect = _image.isNull() ? kFallbackAspect : double(_image.height()) / std::max(1, _image.width());
    return int(std::round(width * aspect));
}

int AppBannerContent::heightForWidth(int width) const
{
    return imageHeightFor(width) + (_action ? kActionHeight : 0);
}

// Prefers the picture's own width up to 600, so small pictures are not enlarged by the hint. A 400
// x 300 picture with an action gives 400 x 348, and a 1200 x 600 one gives 600 x 348.
QSize AppBannerContent::sizeHint() const
{
    const int w = _image.isNull() ? 600 : std::min(600, _image.width());
    return {w, heightForWidth(w)};
}

// Places the close button on the drawn picture, not on the widget, since a capped picture is
// narrower. With a 600 x 800 picture and an action in a widget of 600 x 500, the picture gets 452
// of height and int(600 * 452 / 800) = 339 of width, so it starts at x = 130 and the button at 130
// + 339 - 34 - 10 = 425.
void AppBannerContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The picture scales to fit inside what the surface gives, keeping its shape.
    const int imageHeight = std::min(imageHeightFor(width()), height() - (_action ? kActionHeight : 0));
    // The test for a height above zero avoids dividing by zero, for instance when the width is 0.
    const int imageWidth = imageHeightFor(width()) > 0 ? int(width() * double(imageHeight) / imageHeightFor(width())) : width();
    const int left = (width() - imageWidth) / 2;
    // Over the picture's top right corner, whatever the reading direction.
    _close->move(left + imageWidth - _close->width() - 10, 10);
    _close->raise();
    if (_action) {
        _action->setGeometry(0, height() - kActionHeight, width(), kActionHeight);
        // The cast holds because the constructor stores nothing but a QPushButton in _action.
        auto *button = static_cast<QPushButton *>(_action);
        const QString full = button->property("fullLabel").toString();
        // The 40 pixels taken off cover the style sheet's padding of 16 on each side and leave 8
        // to spare.
        button->setText(button->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, width() - 40)));
    }
}

void AppBannerContent::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    if (!_roundBottom) // square bottom corners: the sheet stands on the window's edge
        clip = clip.united(QPainterPath([this] {
            // A plain rectangle over the lower half, united with the rounded one, fills in the two
            // bottom corners and leaves the top ones round.
            QPainterPath bottom;
            bottom.addRect(QRectF(0, height() / 2.0, width(), height() / 2.0));
            return bottom;
        }()));
    // The clip shapes what this widget paints but not its children, which is why the action button
    // has corner radii of its own.
    p.setClipPath(clip);
    // Shows at both sides of a picture that had to be narrowed to fit the height.
    p.fillRect(rect(), palette().color(QPalette::Base));
    const int room = height() - (_action ? kActionHeight : 0);
    // The same sums as in resizeEvent. Change them together, or the close button no longer sits on
    // the picture's corner.
    const int imageHeight = std::min(imageHeightFor(width()), room);
    const int imageWidth = imageHeightFor(width()) > 0 ? int(width() * double(imageHeight) / imageHeightFor(width())) : width();
    const QRect target((width() - imageWidth) / 2, 0, imageWidth, imageHeight);
    if (_image.isNull()) {
        p.fillRect(target, QColor::fromRgba(AppColors::surface));
        // The icon takes at most half the height of the neutral area: 64 when that is 300 high, 50
        // when it is 100.
        const int s = std::min(64, imageHeight / 2);
        p.drawPixmap(QRect(target.center() - QPoint(s / 2, s / 2), QSize(s, s)),
                     AppIcons::pixmap(QStringLiteral("broken_image"), QColor::fromRgba(AppColors::grey), s, devicePixelRatioF()));
    } else {
        p.drawImage(target, _image);
    }
}

// The address is taken by value so that the coroutine frame owns it across the waits. The network
// manager is only referenced and must outlive the task.
QCoro::Task<std::optional<QImage>> loadBannerImage(QNetworkAccessManager &network, QUrl url, QSize largest,
                                                   std::chrono::milliseconds whole)
{
    QNetworkRequest request(url);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15000);
    std::unique_ptr<QNetworkReply, Later> reply(network.get(request));
    // Two limits work side by side: the transfer timeout above ends a reply that stalls, while
    // this call is given the size limit and the time allowed for the whole download.
    boundReply(reply.get(), kMaxPictureBytes, whole);
    if (!co_await ReplyEnd(reply.get())) {
        // The pointer is given up without calling the deleter, so the reply is not touched again
        // on this path.
        reply.release(); // deleted with its network manager
        co_return std::nullopt;
    }
    // A reply without an HTTP status reads as 0 here and is turned down by the range check below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300
        || reply->bytesAvailable() > kMaxPictureBytes)
        co_return std::nullopt;
    // The body is read in this thread before the wait; the worker gets the bytes and not the
    // reply.
    QImage image = co_await decodePictureOnWorker(reply->readAll(), PictureFit{largest});
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

// Screen size times pixel ratio, as Qt gives the size in logical pixels: 1920 x 1080 at a ratio of
// 1.5 allows 2880 x 1620. Each side is capped at kLargestBannerSide, which also stands in when
// there is no screen.
QSize largestBannerPicture(const QWidget *context)
{
    // The banner is never wider than its window, which is never larger than its screen.
    const QScreen *screen = context ? context->screen() : QGuiApplication::primaryScreen();
    const QSize largest(kLargestBannerSide, kLargestBannerSide);
    if (!screen)
        return largest;
    return (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize().boundedTo(largest);
}

// Runs without a pause until the surface is open, and waits only for its result. The campaign is
// passed by reference, so the caller keeps it alive for that time.
QCoro::Task<bool> showAppBanner(QWidget *context, const AppBannerCampaign &banner, QImage image)
{
    const bool sheet = banner.isBottomSheet();
    auto *content = new AppBannerContent(banner, sheet ? 20 : 16, std::move(image), !sheet);
    ModalOptions options;
    // A click beside the banner does not close it; the user has to choose one of its buttons.
    options.barrierDismissible = false;
    options.objectName = QStringLiteral("app-banner-surface");
    if (sheet) {
        options.form = ModalForm::bottomSheet;
        options.sheetMaxHeightFactor = 0.9;
        // Has to match the radius given to the content above, 20 for the sheet and 16 for the
        // dialog, or the two outlines differ at the corners.
        options.sheetRadius = 20;
        options.dragHandle = false;
    } else {
        options.form = ModalForm::dialog;
        options.dialogRadius = 16;
        options.dialogInsets = QMargins(16, 24, 16, 24);
        const QWidget *window = context ? context->window() : nullptr;
        // The 32 are the left and right insets of 16. A window 500 wide gives a dialog of 468, one
        // of 1000 gives 600, and the lower bound of 1 keeps the width positive in a very narrow
        // window.
        const int room = window ? window->width() - 32 : 600;
        options.dialogWidth = std::max(1, std::min(600, room));
        // At most 85 % of the window's height: a picture taller than that is scaled down.
        if (window)
            content->setMaximumHeight(int(window->height() * 0.85));
    }
    ModalSurface *surface = ModalSurface::open(context, content, options);
    // No surface counts as "not pressed", just like closing the banner.
    if (!surface)
        co_return false;
    const QVariant result = co_await surface->result();
    // A result without a value converts to false, so only an explicit true counts as pressed.
    co_return result.toBool();
}

// An action type other than these two does nothing, and neither does an address or route name that
// the campaign helpers do not return.
void navigateToBannerAction(QWidget *context, const AppBannerCampaign &banner, const AppBannerNavigation &navigation)
{
    if (banner.actionType == AppBannerCampaign::kActionExternalUrl) {
        const auto url = appBannerExternalUrl(banner);
        if (!url)
            return;
        // A given openUrl replaces the desktop's browser call completely, and its answer decides
        // whether the message below appears.
        const bool opened = navigation.openUrl ? navigation.openUrl(*url) : QDesktopServices::openUrl(*url);
        if (!opened && context)
            MySnackBar(context).show(BannerT::kCannotOpenLink);
    } else if (banner.actionType == AppBannerCampaign::kActionRoute) {
        // The check of goNamed matters because calling an empty std::function throws.
        if (const auto route = appBannerRouteName(banner); route && navigation.goNamed)
            navigation.goNamed(*route);
    }
}

// The service and the network manager are held by reference over all the waits and must outlive
// the task, while the navigation callbacks are taken by value.
QCoro::Task<bool> showAppBannerIfAvailable(QWidget *context, AppBannerService &service, QNetworkAccessManager &network,
                                           AppBannerNavigation navigation)
{
    // Turns null when the widget is destroyed during a wait, which the raw parameter cannot tell.
    QPointer<QWidget> shown(context);
    std::optional<AppBannerCampaign> banner;
    try {
        banner = co_await service.fetchOncePerSession();
    } catch (const std::exception &e) {
        qWarning().noquote() << "banner: fetch failed:" << e.what();
        co_return false;
    }
    if (!banner || !shown)
        co_return false;
    // A picture that fails to load still shows the banner, with a neutral picture.
    std::optional<QImage> image;
    // An exception here ends the step without a banner, unlike an empty result, which goes on with
    // the neutral picture.
    try {
        image = co_await loadBannerImage(network, banner->imageUrl, largestBannerPicture(shown));
    } catch (const std::exception &e) {
        qWarning().noquote() << "banner: picture request failed:" << e.what();
        co_return false;
    }
    if (!shown)
        co_return false;
    const AppBannerCampaign campaign = *banner;
    // A coroutine lambda must not rely on captures, since they live in the lambda object and not
    // in the coroutine frame. The service and id are therefore parameters, which the frame copies.
    auto viewed = [](AppBannerService *s, qint64 id) -> QCoro::Task<void> { co_await s->markViewed(id); };
    // Reported as soon as the banner is on screen, closed or not.
    QTimer::singleShot(0, [s = &service, id = campaign.id, viewed] {
        fireAndForget(viewed(s, id), QStringLiteral("banner.viewed"));
    });
    const bool pressed = co_await showAppBanner(context, campaign, image.value_or(QImage()));
    if (pressed && shown)
        navigateToBannerAction(shown, campaign, navigation);
    co_return true;
}

} // namespace velmora
