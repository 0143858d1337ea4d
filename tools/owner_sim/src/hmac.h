#pragma once

#include <QByteArray>
#include <QString>

namespace owner_sim {

// Lower-case hex of HMAC-SHA256(key, message).
[[nodiscard]] QByteArray hmacSha256Hex(const QByteArray &key, const QByteArray &message);

// The Pusher channel signature: "<key>:" + hex HMAC-SHA256(secret, "socket_id:channel[:channel_data]").
[[nodiscard]] QString pusherAuth(const QString &appKey, const QString &appSecret, const QString &socketId,
                                 const QString &channel, const QString &channelData = {});

} // namespace owner_sim
