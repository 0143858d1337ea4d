/*
 * Computes HMAC-SHA256 as hex and builds the Pusher channel signature from it, with the app key in
 * front.
 */
#include "hmac.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace owner_sim {

QByteArray hmacSha256Hex(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex();
}

QString pusherAuth(const QString &appKey, const QString &appSecret, const QString &socketId,
                   const QString &channel, const QString &channelData)
{
    QByteArray toSign = socketId.toUtf8() + ':' + channel.toUtf8();
    // Without channel data the colon is left out too, since an extra one would change the
    // signature.
    if (!channelData.isEmpty())
        toSign += ':' + channelData.toUtf8();
    return appKey + QLatin1Char(':') + QString::fromLatin1(hmacSha256Hex(appSecret.toUtf8(), toSign));
}

} // namespace owner_sim
