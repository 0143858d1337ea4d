#include "core/utils/picture_decoding.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace velmora {

QImage decodePicture(const QByteArray &bytes, PictureFit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty() || qint64(stored.width()) * stored.height() > fit.maxPixels)
        return {};
    if (!fit.box.isEmpty()) {
        // The decoder scales the picture as stored, before it is turned upright.
        QSize box = fit.box;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            box.transpose();
        const QSize scaled =
            stored.scaled(box, fit.cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (scaled.width() < stored.width() || scaled.height() < stored.height())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

QCoro::Task<QImage> decodePictureOnWorker(QByteArray bytes, PictureFit fit)
{
    co_return co_await QtConcurrent::run(&decodePicture, std::move(bytes), fit);
}

} // namespace velmora
