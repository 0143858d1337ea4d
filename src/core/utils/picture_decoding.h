#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <QCoro/QCoroTask>

namespace velmora {

// Pictures from the platform (products, logos, couriers, banners) are outside input: a few
// hundred kilobytes of PNG can state 20000 × 20000 pixels. The largest the program ever
// shows is a banner across a large screen; a picture whose header states more pixels than
// this is refused before a single row is decoded.
inline constexpr qint64 kMaxPicturePixels = 50'000'000;

// How a picture is decoded: scaled while decoding (never made whole first where the format
// allows it) down to fit inside `box`, or to cover it, in device pixels; never scaled up.
struct PictureFit {
    QSize box;
    bool cover = false;
    qint64 maxPixels = kMaxPicturePixels;
};

// The picture upright (EXIF orientation applied) at most as large as `fit` asks; null when
// the bytes are no picture, state no size, state more pixels than allowed or do not decode.
// Runs on any thread.
[[nodiscard]] QImage decodePicture(const QByteArray &bytes, PictureFit fit);

// The same on a worker, the bytes and the picture handed over by value, so that a large
// picture never holds the window's event loop.
QCoro::Task<QImage> decodePictureOnWorker(QByteArray bytes, PictureFit fit);

} // namespace velmora
