#pragma once

// What the socket's connection and its channel subscriptions share: their log, their
// detached work and the reading of a frame's data.

#include "core/json/json.h"

#include <QLoggingCategory>
#include <QString>

#include <QCoro/QCoroTask>

namespace velmora::socket_support {

Q_DECLARE_LOGGING_CATEGORY(lcSocket)

// The "data" of a frame: decoded once more when the server sent it as a JSON text.
[[nodiscard]] Json frameData(const Json &frame);

// Detached work of the socket logs its own failures: none of them is the user's business.
void runDetached(QCoro::Task<void> task, const QString &label);

} // namespace velmora::socket_support
