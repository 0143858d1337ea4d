#pragma once

#include "core/utils/clock.h"
#include "ui/map/web_mercator.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <deque>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora {

// Where tiles come from: an address template with {z}, {x} and {y}, and the application
// identifier the tile service's usage policy asks every client to send.
struct TileSource {
    QString urlTemplate;
    QString applicationId;

    // The configured tile service of this run.
    [[nodiscard]] static TileSource fromConfig();
};

// Fetches raster tiles and keeps the decoded pictures in a memory cache bounded by
// their size, least recently drawn first out. Requests beyond a few at a time wait in
// a queue that the map trims to what it still shows, so a fast pan does not leave a
// backlog of tiles nobody will see. A failed tile is tried again only after a pause.
class TileProvider final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultCacheBytes = 48LL * 1024 * 1024;
    static constexpr int kMaxConcurrent = 6;
    static constexpr int kRetryAfterMs = 15000;

    // `elapsed`: the clock the pause after a failure is measured on.
    explicit TileProvider(TileSource source, qint64 cacheBytes = kDefaultCacheBytes, int retryAfterMs = kRetryAfterMs,
                          ElapsedSource elapsed = steadyElapsed(), QObject *parent = nullptr);
    ~TileProvider() override;

    // The provider the maps of this run share, over the configured tile service.
    [[nodiscard]] static TileProvider &shared();

    [[nodiscard]] const TileSource &source() const { return _source; }
    [[nodiscard]] QUrl urlFor(const TileKey &tile) const;
    // "VelmoraMap (<application id>)".
    [[nodiscard]] QByteArray userAgent() const;

    // The cached picture, or null (it then counts as just used).
    [[nodiscard]] const QImage *tile(const TileKey &tile) const;
    // Asks for a tile that is not cached; repeated asks are merged.
    void request(const TileKey &tile);
    // Drops the queued (not yet sent) tiles that are not in `wanted`.
    void retainQueued(const QSet<quint64> &wanted);

    [[nodiscard]] int cachedCount() const { return int(_cache.count()); }
    [[nodiscard]] qint64 cachedBytes() const { return qint64(_cache.totalCost()) * 1024; }
    [[nodiscard]] qint64 cacheLimitBytes() const { return qint64(_cache.maxCost()) * 1024; }
    [[nodiscard]] int inFlight() const { return int(_running.size()); }
    [[nodiscard]] int queued() const { return int(_queue.size()); }

Q_SIGNALS:
    void tileLoaded(velmora::TileKey tile);
    void tileFailed(velmora::TileKey tile);

private:
    void _pump();
    void _finished(QNetworkReply *reply, TileKey tile);

    TileSource _source;
    int _retryAfterMs;
    std::unique_ptr<QNetworkAccessManager> _network;
    mutable QCache<quint64, QImage> _cache; // cost in KiB
    std::deque<TileKey> _queue;             // newest first
    QSet<quint64> _queuedKeys;
    QHash<quint64, QNetworkReply *> _running;
    QHash<quint64, qint64> _failedAt; // ms of _elapsed
    ElapsedSource _elapsed;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::TileKey)
