/*
 * Downloads map tiles and serves them decoded from memory. A request enters the queue, _pump sends
 * from its front while slots are free, and _finished stores the picture or the time of failure,
 * emits a signal and pumps again. The packed tile key ties the cache, queue, running replies and
 * failures together, and request checks them so that a tile is not fetched twice at once.
 */
#include "ui/map/tile_provider.h"

#include "core/config/app_config.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velmora {

TileSource TileSource::fromConfig()
{
    const AppConfig &config = AppConfig::current();
    return {config.tileUrl, config.tileUserAgent};
}

TileProvider::TileProvider(TileSource source, qint64 cacheBytes, int retryAfterMs, ElapsedSource elapsed, QObject *parent)
    : QObject(parent)
    , _source(std::move(source))
    , _retryAfterMs(retryAfterMs)
    , _network(std::make_unique<QNetworkAccessManager>())
    , _elapsed(std::move(elapsed))
{
    // At least 1, so a limit below 1 KiB does not become zero.
    _cache.setMaxCost(qsizetype(std::max<qint64>(1, cacheBytes / 1024)));
}

TileProvider::~TileProvider()
{
    // abort can emit finished at once, so each reply is disconnected first, and the loop runs over
    // a copy.
    const auto running = _running;
    _running.clear();
    for (QNetworkReply *reply : running) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

TileProvider &TileProvider::shared()
{
    // Never deleted, so it is not torn down among the static objects at exit.
    static TileProvider *provider = new TileProvider(TileSource::fromConfig());
    return *provider;
}

QUrl TileProvider::urlFor(const TileKey &tile) const
{
    QString text = _source.urlTemplate;
    text.replace(QLatin1String("{z}"), QString::number(tile.z));
    text.replace(QLatin1String("{x}"), QString::number(tile.x));
    text.replace(QLatin1String("{y}"), QString::number(tile.y));
    return QUrl(text);
}

QByteArray TileProvider::userAgent() const
{
    return QByteArrayLiteral("VelmoraMap (") + _source.applicationId.toUtf8() + ')';
}

const QImage *TileProvider::tile(const TileKey &tile) const
{
    // The pointer is valid only until the cache evicts the picture, which a later insert can do.
    return _cache.object(tile.packed());
}

void TileProvider::request(const TileKey &tile)
{
    const quint64 key = tile.packed();
    if (_cache.contains(key) || _running.contains(key) || _queuedKeys.contains(key))
        return;
    if (auto failed = _failedAt.constFind(key); failed != _failedAt.constEnd()) {
        // A failure at 1000 ms with a pause of 15000 is refused until 16000. No timer retries it;
        // someone has to ask again.
        if (_elapsed() - *failed < _retryAfterMs)
            return;
        _failedAt.erase(failed);
    }
    _queue.push_front(tile);
    _queuedKeys.insert(key);
    _pump();
}

void TileProvider::retainQueued(const QSet<quint64> &wanted)
{
    for (auto it = _queue.begin(); it != _queue.end();) {
        if (wanted.contains(it->packed())) {
            ++it;
        } else {
            // Without this the key would look queued forever and later requests would be dropped.
            _queuedKeys.remove(it->packed());
            it = _queue.erase(it);
        }
    }
}

void TileProvider::_pump()
{
    while (_running.size() < kMaxConcurrent && !_queue.empty()) {
        const TileKey tile = _queue.front();
        _queue.pop_front();
        _queuedKeys.remove(tile.packed());
        QNetworkRequest request(urlFor(tile));
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(20000);
        QNetworkReply *reply = _network->get(request);
        _running.insert(tile.packed(), reply);
        connect(reply, &QNetworkReply::finished, this, [this, reply, tile] { _finished(reply, tile); });
    }
}

void TileProvider::_finished(QNetworkReply *reply, TileKey tile)
{
    reply->deleteLater();
    // Only the reply registered for this tile may change its state.
    if (_running.value(tile.packed()) != reply)
        return;
    _running.remove(tile.packed());
    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        image.loadFromData(reply->readAll());
    // Network errors, statuses outside 2xx and undecodable data all end here.
    if (image.isNull()) {
        _failedAt.insert(tile.packed(), _elapsed());
        Q_EMIT tileFailed(tile);
    } else {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A 256x256 tile takes 262144 bytes, a cost of 256, so the default 48 MiB holds 192 of
        // them.
        const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
        // The cache takes ownership. Inserting precedes the signal, so a repaint it triggers can
        // find the tile.
        _cache.insert(tile.packed(), new QImage(std::move(image)), cost);
        Q_EMIT tileLoaded(tile);
    }
    _pump();
}

} // namespace velmora
