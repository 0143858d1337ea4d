#include "core/async/workers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace velmora {

QThreadPool &workerPool(Workers kind)
{
    static QPointer<QThreadPool> pools[2];
    QPointer<QThreadPool> &pool = pools[kind == Workers::pictures ? 0 : 1];
    if (!pool) {
        // Owned by the application, whose end waits for the work under way.
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setObjectName(kind == Workers::pictures ? QStringLiteral("velmora-pictures")
                                                      : QStringLiteral("velmora-answers"));
        pool->setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
    }
    return *pool;
}

} // namespace velmora
