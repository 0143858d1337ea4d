#pragma once

#include <QtGlobal>

#include <chrono>

class QNetworkReply;

namespace velmora {

// A picture from an address the platform handed over is read only this far: an oversized
// or endless answer ends as a failed picture.
inline constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;
// However slowly its bytes come (Qt's transfer time-out restarts at each byte).
inline constexpr std::chrono::milliseconds kPictureWholeTimeout{60000};

// Aborts the reply once more than `maxBytes` come or are announced, and once `whole` has
// passed since now, however its bytes come. The reply then finishes with
// OperationCanceledError.
void boundReply(QNetworkReply *reply, qint64 maxBytes = kMaxPictureBytes,
                std::chrono::milliseconds whole = kPictureWholeTimeout);

} // namespace velmora
