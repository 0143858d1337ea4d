#include "ui/widgets/network_image.h"

#include "core/async/fire_and_forget.h"
#include "core/network/bounded_reply.h"

#include <QCache>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace velmora {
namespace {

// Decoded pictures by address; the cost is in kibibytes, up to 32 MiB.
QCache<QString, QPixmap> &cache()
{
    static QCache<QString, QPixmap> pictures(32 * 1024);
    return pictures;
}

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
constexpr int kTimeoutMs = 15000;
// The widest a picture is decoded at when its widget has no size yet, in logical pixels.
constexpr int kLargestSide = 2048;

} // namespace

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
    if (QNetworkReply *reply = _reply) {
        _reply = nullptr;
        reply->disconnect(this);
        reply->abort();
    }
}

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

void NetworkImage::setDecodeSize(QSize size)
{
    _decodeSize = size;
}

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
    if (next == _url && _phase != Phase::placeholder)
        return;
    if (_reply) {
        QNetworkReply *old = _reply;
        _reply = nullptr;
        old->abort();
    }
    ++_load;
    _url = next;
    _picture = QPixmap();
    if (_url.isEmpty()) {
        _setPhase(Phase::placeholder);
        return;
    }
    _key = _cacheKey(_url, _fit());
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
    QNetworkRequest request(address);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network()->get(request);
    _reply = reply;
    const QString forUrl = _url;
    connect(reply, &QNetworkReply::finished, this, [this, reply, forUrl] { _finished(reply, forUrl); });
    boundReply(reply, kMaxPictureBytes, wholeTimeout());
    _setPhase(Phase::loading);
}

void NetworkImage::_finished(QNetworkReply *reply, const QString &url)
{
    reply->deleteLater();
    if (reply != _reply || url != _url)
        return;
    _reply = nullptr;
    if (reply->error() != QNetworkReply::NoError || reply->bytesAvailable() > kMaxPictureBytes) {
        _setPhase(Phase::failed);
        return;
    }
    fireAndForget(_decode(reply->readAll(), _load, _key, _fit()), QStringLiteral("picture.decode"));
}

QCoro::Task<void> NetworkImage::_decode(QByteArray bytes, quint64 load, QString key, PictureFit fit)
{
    QPointer<NetworkImage> self(this);
    const QImage image = co_await decodePictureOnWorker(std::move(bytes), fit);
    QPixmap picture;
    if (!image.isNull()) {
        picture = QPixmap::fromImage(image);
        // Kept also when the frame that asked is gone: a rebuilt one shows it at once.
        cache().insert(key, new QPixmap(picture), qMax(1, int(qint64(picture.width()) * picture.height() * 4 / 1024)));
    }
    if (!self || self->_load != load)
        co_return;
    if (picture.isNull())
        self->_setPhase(Phase::failed);
    else
        self->_show(picture);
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
        if (_opacity < 1.0)
            draw(_placeholder, 1.0 - _opacity);
        draw(_picture, _opacity);
        break;
    }
}

} // namespace velmora
