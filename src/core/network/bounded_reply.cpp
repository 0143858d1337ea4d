/*
 * Puts a size limit and a total time limit on a reply by aborting it. Both handlers use the reply
 * as context, so they end with it.
 */
#include "core/network/bounded_reply.h"

#include <QNetworkReply>
#include <QTimer>

namespace velmora {

void boundReply(QNetworkReply *reply, qint64 maxBytes, std::chrono::milliseconds whole)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64 total) {
        // An unknown length is reported as -1, so then only the received count can exceed the
        // limit.
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    // A child of the reply: it goes with it.
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    });
    limit->start(whole);
}

} // namespace velmora
