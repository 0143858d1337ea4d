#pragma once

#include "core/utils/picture_decoding.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora {

// A picture loaded from an address: the placeholder while it loads (and alone when there
// is no address), the fallback when loading fails, the picture faded in once it arrives.
// The picture is decoded on a worker, at most at the size it is shown at; one that is too
// large to be read or decoded (see boundReply and decodePicture) fails like any other.
// Loaded pictures are kept in memory for the run, so a rebuilt frame shows them at once, and
// pictures that ask for the same address at the same size while it loads share one request.
class NetworkImage final : public QWidget {
    Q_OBJECT
public:
    enum class Phase { placeholder, loading, loaded, failed };

    NetworkImage(QPixmap placeholder, QPixmap fallback, QWidget *parent = nullptr);
    ~NetworkImage() override;

    void setUrl(const std::optional<QString> &url);
    // Cover the frame (cut at the edges) instead of fitting inside it.
    void setCover(bool cover);
    void setCornerRadius(qreal radius);
    // Decode a loaded picture straight to the size it is shown at (in logical pixels, times
    // the screen's pixel ratio), so that a list of thumbnails never holds full photos.
    // Pictures decoded at a size are cached per size. An empty size decodes at the widget's
    // size when the address is set.
    void setDecodeSize(QSize size);
    [[nodiscard]] Phase phase() const { return _phase; }

    // The connection every picture uses; by default one made on first use.
    static void setNetwork(QNetworkAccessManager *network);
    // How long a picture's request may take in all, however its bytes come (default
    // kPictureWholeTimeout); for tests.
    static void setWholeTimeout(std::chrono::milliseconds whole);
    static void clearCache();
    [[nodiscard]] static bool isCached(const QString &url);

Q_SIGNALS:
    void phaseChanged(velmora::NetworkImage::Phase phase);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend struct PictureLoads;

    void _setPhase(Phase phase);
    // No longer waits for the load it joined; the last to go ends a request still under way.
    void _leaveLoad();
    // The shared load ended: the picture, or a null one when it failed.
    void _loadEnded(const QPixmap &picture);
    void _show(const QPixmap &picture);
    [[nodiscard]] PictureFit _fit() const;
    [[nodiscard]] static QString _cacheKey(const QString &url, const PictureFit &fit);

    QPixmap _placeholder;
    QPixmap _fallback;
    QPixmap _picture;
    QString _url;
    QString _key; // the cache key of the picture asked for
    bool _waiting = false; // joined the shared load of _key
    QSize _decodeSize;
    bool _cover = false;
    qreal _radius = 8;
    Phase _phase = Phase::placeholder;
    qreal _opacity = 1.0;
};

} // namespace velmora
