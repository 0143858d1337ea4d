#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora {

// A picture loaded from an address: the placeholder while it loads (and alone when there
// is no address), the fallback when loading fails, the picture faded in once it arrives.
// Loaded pictures are kept in memory for the run, so a rebuilt frame shows them at once.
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
    // Pictures decoded at a size are cached per size. An empty size decodes in full.
    void setDecodeSize(QSize size);
    [[nodiscard]] Phase phase() const { return _phase; }

    // The connection every picture uses; by default one made on first use.
    static void setNetwork(QNetworkAccessManager *network);
    static void clearCache();
    [[nodiscard]] static bool isCached(const QString &url);

Q_SIGNALS:
    void phaseChanged(velmora::NetworkImage::Phase phase);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _setPhase(Phase phase);
    void _finished(QNetworkReply *reply, const QString &url);
    [[nodiscard]] QString _cacheKey() const;

    QPixmap _placeholder;
    QPixmap _fallback;
    QPixmap _picture;
    QString _url;
    QSize _decodeSize;
    bool _cover = false;
    qreal _radius = 8;
    Phase _phase = Phase::placeholder;
    qreal _opacity = 1.0;
    QPointer<QNetworkReply> _reply;
};

} // namespace velmora
