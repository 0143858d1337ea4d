#include "ui/widgets/network_image.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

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

constexpr int kFadeMs = 200;
constexpr int kTimeoutMs = 15000;
constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;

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

void NetworkImage::clearCache()
{
    cache().clear();
}

bool NetworkImage::isCached(const QString &url)
{
    return cache().contains(url);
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

QString NetworkImage::_cacheKey() const
{
    if (_decodeSize.isEmpty())
        return _url;
    return _url + QStringLiteral("@%1x%2%3").arg(_decodeSize.width()).arg(_decodeSize.height()).arg(_cover ? "c" : "f");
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
    _url = next;
    _picture = QPixmap();
    if (_url.isEmpty()) {
        _setPhase(Phase::placeholder);
        return;
    }
    if (const QPixmap *hit = cache().object(_cacheKey())) {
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
    // A picture from an address the server handed over is never read past a few
    // megabytes: an oversized or endless answer ends as a failed picture.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxPictureBytes || total > kMaxPictureBytes)
            reply->abort();
    });
    _setPhase(Phase::loading);
}

void NetworkImage::_finished(QNetworkReply *reply, const QString &url)
{
    reply->deleteLater();
    if (reply != _reply || url != _url)
        return;
    _reply = nullptr;
    QPixmap picture;
    if (reply->error() != QNetworkReply::NoError || reply->bytesAvailable() > kMaxPictureBytes) {
        _setPhase(Phase::failed);
        return;
    }
    const QByteArray bytes = reply->readAll();
    if (_decodeSize.isEmpty()) {
        if (!picture.loadFromData(bytes)) {
            _setPhase(Phase::failed);
            return;
        }
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        const qreal ratio = devicePixelRatioF();
        const QSize target = (QSizeF(_decodeSize) * ratio).toSize();
        if (full.isValid() && (full.width() > target.width() || full.height() > target.height()))
            reader.setScaledSize(full.scaled(target, _cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (image.isNull()) {
            _setPhase(Phase::failed);
            return;
        }
        picture = QPixmap::fromImage(image);
    }
    cache().insert(_cacheKey(), new QPixmap(picture), qMax(1, int(picture.width() * picture.height() * 4 / 1024)));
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
