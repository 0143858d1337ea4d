/*
 * Loads pictures over HTTP, decodes them off the caller's path and paints them in a widget with
 * rounded corners. setUrl drives everything: it takes a picture from the cache, joins a load
 * already under way for the same key, or starts one, and the load's end comes back through
 * _loadEnded, which sets the phase that paintEvent draws by. The cache, the network manager and
 * the table of loads are shared by the widgets without a lock, so this code has to stay on the GUI
 * thread.
 */
#include "ui/widgets/network_image.h"

#include "core/async/fire_and_forget.h"
#include "core/network/bounded_reply.h"

#include <QCache>
#include <QHash>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <memory>
#include <utility>

namespace velmora {
namespace {

// Decoded pictures by address; the cost is in kibibytes, up to 32 MiB.
QCache<QString, QPixmap> &cache()
{
    static QCache<QString, QPixmap> pictures(32 * 1024);
    return pictures;
}

// A QPointer, so a manager destroyed elsewhere reads as null and network() makes a new one instead
// of using a dangling pointer.
QPointer<QNetworkAccessManager> &sharedNetwork()
{
    static QPointer<QNetworkAccessManager> network;
    return network;
}

QNetworkAccessManager *network()
{
    QPointer<QNetworkAccessManager> &n = sharedNetwork();
    if (!n)
        n = new QNetworkAccessManager(QCoreApplication::instance());
    return n;
}

std::chrono::milliseconds &wholeTimeout()
{
    static std::chrono::milliseconds whole = kPictureWholeTimeout;
    return whole;
}

constexpr int kFadeMs = 200;
// Limits the time without any transfer; a reply that keeps trickling is left to the whole timeout
// given to boundReply.
constexpr int kTimeoutMs = 15000;
// The widest a picture is decoded at when its widget has no size yet, in logical pixels.
constexpr int kLargestSide = 2048;

} // namespace

// The loads under way by cache key: one request (and one decode) for every picture that asks
// for the same address at the same size meanwhile. A list of many lines showing one picture
// asked for it once per line, all at once.
struct PictureLoads {
    // `reply` is null once the request has finished, while the load stays in the table until its
    // decode ends, so late askers can still join.
    struct Load {
        QPointer<QNetworkReply> reply;
        PictureFit fit;
        QList<QPointer<NetworkImage>> waiting;
    };
    static QHash<QString, std::shared_ptr<Load>> &underWay()
    {
        static QHash<QString, std::shared_ptr<Load>> loads;
        return loads;
    }

    // Needs image->_key set already, as the load is filed under it.
    static void start(NetworkImage *image, const QUrl &address, const PictureFit &fit)
    {
        auto load = std::make_shared<Load>();
        load->fit = fit;
        load->waiting.append(image);
        QNetworkRequest request(address);
        request.setTransferTimeout(kTimeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = network()->get(request);
        load->reply = reply;
        const QString key = image->_key;
        underWay().insert(key, load);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, key, load] { finished(reply, key, load); });
        boundReply(reply, kMaxPictureBytes, wholeTimeout());
    }

    static void finished(QNetworkReply *reply, const QString &key, const std::shared_ptr<Load> &load)
    {
        reply->deleteLater();
        load->reply = nullptr;
        if (reply->error() != QNetworkReply::NoError || reply->bytesAvailable() > kMaxPictureBytes) {
            end(key, load, QPixmap());
            return;
        }
        fireAndForget(decode(reply->readAll(), key, load), QStringLiteral("picture.decode"));
    }

    // The parameters are taken by value because the coroutine outlives its caller's arguments once
    // it suspends.
    static QCoro::Task<void> decode(QByteArray bytes, QString key, std::shared_ptr<Load> load)
    {
        const QImage image = co_await decodePictureOnWorker(std::move(bytes), load->fit);
        QPixmap picture;
        if (!image.isNull()) {
            // The cost is four bytes a pixel in KiB: 400x300 gives 468, while 10x10 would give 0
            // and is raised to 1. The cache owns its own copy and may drop it at once, so
            // `picture` stays separate for the waiting widgets.
            picture = QPixmap::fromImage(image);
            // Kept also when the frames that asked are gone: a rebuilt one shows it at once.
            cache().insert(key, new QPixmap(picture), qMax(1, int(qint64(picture.width()) * picture.height() * 4 / 1024)));
        }
        end(key, load, picture);
    }

    static void end(const QString &key, const std::shared_ptr<Load> &load, const QPixmap &picture)
    {
        if (underWay().value(key) == load)
            underWay().remove(key);
        // The list is emptied first because _loadEnded emits phaseChanged, and a receiver may set
        // addresses or delete widgets; the QPointer check in the loop covers the deleted ones.
        const QList<QPointer<NetworkImage>> waiting = std::exchange(load->waiting, {});
        for (const QPointer<NetworkImage> &image : waiting)
            if (image) {
                image->_waiting = false;
                image->_loadEnded(picture);
            }
    }

    // Finds the load by image->_key, so it must run before that key changes.
    static void leave(NetworkImage *image)
    {
        const std::shared_ptr<Load> load = underWay().value(image->_key);
        if (!load)
            return;
        load->waiting.removeAll(image);
        // Entries of destroyed widgets go too, or they would keep a request alive that nobody
        // waits for.
        for (auto it = load->waiting.begin(); it != load->waiting.end();)
            it = *it ? it + 1 : load->waiting.erase(it);
        if (!load->waiting.isEmpty() || !load->reply)
            return; // a decode under way still fills the cache
        underWay().remove(image->_key);
        QNetworkReply *reply = load->reply;
        load->reply = nullptr;
        // abort() emits finished at once; disconnecting first keeps finished() from running for a
        // load already given up.
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
};

NetworkImage::NetworkImage(QPixmap placeholder, QPixmap fallback, QWidget *parent)
    : QWidget(parent)
    , _placeholder(std::move(placeholder))
    , _fallback(std::move(fallback))
{
}

NetworkImage::~NetworkImage()
{
    // Aborting finishes the reply at once: its handler must not run on a half-destroyed
    // picture (nor tell its watchers of a failure while their own widgets go).
    _leaveLoad();
}

// Takes no ownership; after null, the next load creates a manager of its own.
void NetworkImage::setNetwork(QNetworkAccessManager *n)
{
    sharedNetwork() = n;
}

void NetworkImage::setWholeTimeout(std::chrono::milliseconds whole)
{
    wholeTimeout() = whole;
}

void NetworkImage::clearCache()
{
    cache().clear();
}

// True for a picture cached at any size or fit. Keys hold trimmed addresses, so `url` must be
// trimmed as well.
bool NetworkImage::isCached(const QString &url)
{
    const QString prefix = url + QLatin1Char('@');
    const QList<QString> keys = cache().keys();
    return std::any_of(keys.begin(), keys.end(), [&prefix](const QString &key) { return key.startsWith(prefix); });
}

void NetworkImage::setCover(bool cover)
{
    _cover = cover;
    update();
}

void NetworkImage::setCornerRadius(qreal radius)
{
    _radius = radius;
    update();
}

// In logical pixels and read when setUrl runs, so set it before the address; an empty size means
// the widget's own.
void NetworkImage::setDecodeSize(QSize size)
{
    _decodeSize = size;
}

// The cap applies before the pixel ratio: 3000x500 becomes 2048x500, and at ratio 1.5 the box is
// 3072x750.
PictureFit NetworkImage::_fit() const
{
    const QSize largest(kLargestSide, kLargestSide);
    const QSize logical = _decodeSize.isEmpty() ? size() : _decodeSize;
    const QSize shown = logical.isEmpty() ? largest : logical.boundedTo(largest);
    return PictureFit{(QSizeF(shown) * devicePixelRatioF()).toSize(), _cover};
}

QString NetworkImage::_cacheKey(const QString &url, const PictureFit &fit)
{
    return url + QStringLiteral("@%1x%2%3").arg(fit.box.width()).arg(fit.box.height()).arg(fit.cover ? "c" : "f");
}

void NetworkImage::setUrl(const std::optional<QString> &url)
{
    const QString next = url ? url->trimmed() : QString();
    // The same address again does nothing, even after a failure; to retry, set no address first.
    if (next == _url && _phase != Phase::placeholder)
        return;
    _leaveLoad();
    _url = next;
    _picture = QPixmap();
    if (_url.isEmpty()) {
        _setPhase(Phase::placeholder);
        return;
    }
    _key = _cacheKey(_url, _fit());
    // The pointer belongs to the cache and a later insert may free it, so the pixmap is copied
    // right away. A hit shows without a fade.
    if (const QPixmap *hit = cache().object(_key)) {
        _picture = *hit;
        _opacity = 1.0;
        _setPhase(Phase::loaded);
        return;
    }
    const QUrl address(_url);
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
        _setPhase(Phase::failed);
        return;
    }
    _waiting = true;
    if (const std::shared_ptr<PictureLoads::Load> load = PictureLoads::underWay().value(_key))
        load->waiting.append(this);
    else
        PictureLoads::start(this, address, _fit());
    // Announced last, so a receiver that sets another address finds a registered load to leave.
    _setPhase(Phase::loading);
}

// The flag makes a second call harmless and keeps a widget served from the cache from touching
// another's load.
void NetworkImage::_leaveLoad()
{
    if (!_waiting)
        return;
    _waiting = false;
    PictureLoads::leave(this);
}

void NetworkImage::_loadEnded(const QPixmap &picture)
{
    if (picture.isNull())
        _setPhase(Phase::failed);
    else
        _show(picture);
}

void NetworkImage::_show(const QPixmap &picture)
{
    _picture = picture;
    _opacity = 0.0;
    auto *fade = new QVariantAnimation(this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(kFadeMs);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _opacity = v.toReal();
        update();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    _setPhase(Phase::loaded);
}

// The phase is stored before the signal, so receivers already see the new state.
void NetworkImage::_setPhase(Phase phase)
{
    _phase = phase;
    update();
    Q_EMIT phaseChanged(phase);
}

void NetworkImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QPainterPath clip;
    clip.addRoundedRect(area, _radius, _radius);
    p.setClipPath(clip);
    auto draw = [&](const QPixmap &pm, qreal opacity) {
        if (pm.isNull())
            return;
        p.setOpacity(opacity);
        // Compares addresses, so `draw` must be given the member itself; placeholder and fallback
        // are always fitted whole. In a 100x100 widget a 400x200 picture covers as 200x100,
        // starting at x = -50 with its sides clipped, or fits as 100x50.
        const bool cover = _cover && &pm == &_picture;
        const QSizeF fitted =
            QSizeF(pm.size()).scaled(area.size(), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        p.drawPixmap(target, pm, QRectF(pm.rect()));
    };
    switch (_phase) {
    case Phase::placeholder:
    case Phase::loading:
        draw(_placeholder, 1.0);
        break;
    case Phase::failed:
        draw(_fallback, 1.0);
        break;
    case Phase::loaded:
        // Cross-fade: at opacity 0.25 the placeholder is still drawn at 0.75.
        if (_opacity < 1.0)
            draw(_placeholder, 1.0 - _opacity);
        draw(_picture, _opacity);
        break;
    }
}

} // namespace velmora
