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

    QPixmap _placeholder;
    QPixmap _fallback;
    QPixmap _picture;
    QString _url;
    Phase _phase = Phase::placeholder;
    qreal _opacity = 1.0;
    QPointer<QNetworkReply> _reply;
};

} // namespace velmora
