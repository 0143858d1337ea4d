/*
 * Turns a picked picture and a square frame into an upright JPEG in a folder that belongs to this
 * run. A crop first reads the size and orientation, then takes one of two routes: JPEG is clipped
 * inside the decoder, other formats are decoded scaled and cut afterwards. Both routes meet at the
 * conversion to opaque pixels and the write to disk, and failures come back as text in the result.
 * The folder object holds a lock file, by which a later run tells an abandoned folder from one in
 * use.
 */
#include "features/products/data/product_image_cropper.h"

#include "core/async/workers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QLockFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <chrono>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velmora {
namespace {

// The clean-up finds folders by this prefix, so after a change those made under the former one
// stay behind.
const QString kFolderPrefix = QStringLiteral("velmora-product-images-");
const QString kLockName = QStringLiteral(".lock");

// Maps pixels of the file as stored to pixels of the picture the owner saw: the
// EXIF orientation as Qt applies it (mirror, flip, then a quarter turn), then
// the owner's turns.
QTransform fileToShown(QImageIOHandler::Transformations exif, QSize fileSize,
                       int quarterTurns, QSize *shownSize) {
  // In Qt, t * step applies the step after those already in t. The offsets depend on the size
  // reached so far, which w and h track.
  QTransform t;
  qreal w = fileSize.width();
  qreal h = fileSize.height();
  auto rotateRight = [&] {
    // Sends (x, y) to (h - y, x): in a 4000x3000 picture the corner (0, 0) lands on (3000, 0), and
    // the size becomes 3000x4000.
    t = t * QTransform(0, 1, -1, 0, h, 0);
    std::swap(w, h);
  };
  if (exif & QImageIOHandler::TransformationMirror)
    t = t * QTransform(-1, 0, 0, 1, w, 0);
  if (exif & QImageIOHandler::TransformationFlip)
    t = t * QTransform(1, 0, 0, -1, 0, h);
  if (exif & QImageIOHandler::TransformationRotate90)
    rotateRight();
  // The double remainder brings negative turns into 0..3: -1 % 4 is -1, plus 4 is 3, so one turn
  // left is made as three to the right.
  for (int i = 0, n = ((quarterTurns % 4) + 4) % 4; i < n; ++i)
    rotateRight();
  *shownSize = QSize(int(w), int(h));
  return t;
}

QImage turned(const QImage &image, int quarterTurns) {
  // Must count turns as fileToShown does, or the pixels and the mapped frame would disagree.
  const int n = ((quarterTurns % 4) + 4) % 4;
  return n == 0 ? image : image.transformed(QTransform().rotate(90 * n));
}

// JPEG has no alpha: transparent parts are laid on white, not on black.
QImage opaque(const QImage &image) {
  if (!image.hasAlphaChannel())
    return image.convertToFormat(QImage::Format_RGB32);
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  painter.end();
  return out;
}

ProductImageCropResult failed(QString why) {
  return ProductImageCropResult{QString(), QSize(), std::move(why)};
}

// A name of its own in the private folder, created exclusively: an existing
// entry, a planted link included, is never opened.
bool openNew(QFile &file, const QString &folder,
             const std::function<qint64()> &nowMicros) {
  using namespace std::chrono;
  qint64 micros =
      nowMicros
          ? nowMicros()
          : duration_cast<microseconds>(system_clock::now().time_since_epoch())
                .count();
  // A taken name moves on by one microsecond, from product-1000.jpg to product-1001.jpg, for at
  // most 16 names.
  for (int attempt = 0; attempt < 16; ++attempt, ++micros) {
    file.setFileName(folder + QStringLiteral("/product-") +
                     QString::number(micros) + QStringLiteral(".jpg"));
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      return true;
    // exists() follows links and says no for a dangling one, so isSymLink() is asked too; such a
    // name counts as taken.
    const QFileInfo taken(file.fileName());
    if (!taken.exists() && !taken.isSymLink())
      return false; // not a name clash: the folder itself is unusable
  }
  return false;
}

bool syncToDisk(QFile &file) {
  // flush() only hands QFile's own buffer to the system. It must come before the call below, which
  // can put on the disk only what the system already has.
  if (!file.flush())
    return false;
#ifdef Q_OS_WIN
  return _commit(file.handle()) == 0;
#else
  return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

std::optional<QSize> pixelSize(const QString &path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!size.isValid())
    return std::nullopt;
  // size() is the stored size, before the automatic transform. The quarter-turn bit is also set
  // for 270 degrees and for mirrored quarter turns, so this one test covers each case where width
  // and height swap.
  return reader.transformation() & QImageIOHandler::TransformationRotate90
             ? size.transposed()
             : size;
}

QImage decodeScaled(const QString &path, double scale,
                    const ProductImageLimits &limits, QString *error) {
  const auto megabytes = [](qint64 bytes) {
    // Qt counts this limit in whole megabytes and takes 0 as no limit at all, so smaller values
    // are raised to 1.
    return int(std::max<qint64>(1, bytes >> 20));
  };
  const auto fail = [error](QString why) {
    if (error)
      *error = std::move(why);
    return QImage();
  };
  QImageReader reader(path);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(megabytes(limits.allocationLimitBytes));
  const QSize raw = reader.size();
  if (!raw.isValid())
    return fail(QStringLiteral("unreadable picture: ") + reader.errorString());
  QSize target = raw;
  // The lower bound of 1 keeps a thin picture from vanishing: 3000x1 at scale 0.1 gives 300x1, not
  // 300x0.
  if (scale < 1)
    target = QSize(std::max(1, qRound(raw.width() * scale)),
                   std::max(1, qRound(raw.height() * scale)));
  if (target != raw)
    reader.setScaledSize(target);
  QImage image = reader.read();
  if (!image.isNull())
    return image;
  // The decoder made the whole bitmap before scaling it, and that did not fit:
  // once more under the larger limit for a whole decode.
  if (qint64(raw.width()) * raw.height() * 4 > limits.wholeDecodeLimitBytes)
    return fail(QStringLiteral("picture too large to decode: ") +
                reader.errorString());
  // A fresh reader starts again at the beginning of the file. At 4 bytes a pixel, the default
  // limit lets pictures up to 8192x8192 get this far.
  QImageReader whole(path);
  whole.setAutoTransform(true);
  whole.setAllocationLimit(megabytes(limits.wholeDecodeLimitBytes));
  if (target != raw)
    whole.setScaledSize(target);
  image = whole.read();
  if (image.isNull())
    return fail(QStringLiteral("undecodable picture: ") + whole.errorString());
  return image;
}

ProductImageCropResult cropProductImageNow(ProductImageCrop crop,
                                           QString folder,
                                           ProductImageLimits limits) {
  if (folder.isEmpty())
    return failed(QStringLiteral("no folder for the cropped picture"));
  QImageReader reader(crop.sourcePath);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(
      int(std::max<qint64>(1, limits.allocationLimitBytes >> 20)));
  const QSize fileSize = reader.size();
  if (!fileSize.isValid())
    return failed(QStringLiteral("unreadable picture: ") +
                  reader.errorString());

  QSize shownSize;
  const QTransform toShown = fileToShown(reader.transformation(), fileSize,
                                         crop.quarterTurns, &shownSize);
  // Cut to the picture first, then made square on the shorter side from the same top left corner,
  // so the square stays inside: a remainder of 900x880 becomes 880x880.
  QRect frame = crop.frame.intersected(QRect(QPoint(0, 0), shownSize));
  const int side = std::min(frame.width(), frame.height());
  if (side <= 0)
    return failed(QStringLiteral("the frame lies outside the picture"));
  frame.setSize(QSize(side, side));
  // Only ever shrinks: with the default limit a side of 800 stays 800 and one of 2400 becomes
  // 1200.
  const int outSide = std::min(side, limits.maxSide);

  QImage image;
  if (reader.format() == "jpeg") {
    // Only the frame is decoded, already at its final size: a 12-megapixel
    // photo never becomes a full bitmap.
    reader.setClipRect(toShown.inverted().mapRect(QRectF(frame)).toRect());
    // Clip and scaling both act before the EXIF transform, which is why the frame was mapped back
    // to stored pixels. The output is square, so a quarter turn does not change its size.
    reader.setScaledSize(QSize(outSide, outSide));
    image = reader.read();
    if (image.isNull())
      return failed(QStringLiteral("undecodable picture: ") +
                    reader.errorString());
    // Reading applied the EXIF orientation only; the owner's turns are still to be made.
    image = turned(image, crop.quarterTurns);
  } else {
    // The whole picture at the scale the square needs, then the frame out of
    // it.
    QString why;
    // For a side of 2400 and an output of 1200 the scale is 0.5, so a 4000x3000 picture is decoded
    // at 2000x1500.
    image = decodeScaled(crop.sourcePath,
                         std::min(1.0, double(outSide) / side), limits, &why);
    if (image.isNull())
      return failed(why);
    image = turned(image, crop.quarterTurns);
    // Measured from the decoded picture, because rounding each side may move it slightly off the
    // requested scale. At 0.5 a frame at (100, 200) moves to (50, 100).
    const double sx = double(image.width()) / shownSize.width();
    const double sy = double(image.height()) / shownSize.height();
    // toAlignedRect() grows outward to whole pixels and can step over the edge, so the result is
    // cut to the image.
    const QRect scaledFrame =
        QRectF(frame.x() * sx, frame.y() * sy, side * sx, side * sy)
            .toAlignedRect()
            .intersected(image.rect());
    image = image.copy(scaledFrame);
    // That rounding can leave the piece a pixel too large or not quite square; this brings it to
    // the exact output size.
    if (image.size() != QSize(outSide, outSide))
      image = image.scaled(outSide, outSide, Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
  }
  image = opaque(image);

  QFile file;
  // Created only after decoding has succeeded, so an unreadable picture leaves no empty file.
  if (!openNew(file, folder, limits.nowMicros))
    return failed(QStringLiteral("cannot create the cropped file: ") +
                  file.errorString());
  QImageWriter writer(&file, "jpeg");
  writer.setQuality(limits.quality);
  writer.setProgressiveScanWrite(false);
  if (!writer.write(image) || !syncToDisk(file)) {
    const QString why = writer.errorString();
    file.close();
    file.remove();
    return failed(QStringLiteral("cannot write the cropped file: ") + why);
  }
  file.close();
  return ProductImageCropResult{file.fileName(), image.size(), QString()};
}

QCoro::Task<ProductImageCropResult>
cropProductImage(ProductImageCrop crop, QString folder,
                 ProductImageLimits limits) {
  // The lambda owns its copies of the input, so the work does not depend on the caller's
  // variables. It is mutable so that they can be moved on.
  return onWorker(
      Workers::pictures,
      [crop = std::move(crop), folder = std::move(folder), limits]() mutable {
        return cropProductImageNow(std::move(crop), std::move(folder), limits);
      });
}

ProductImageFolder::ProductImageFolder(QString base)
    : _base(base.isEmpty() ? QDir::tempPath() : std::move(base)) {}

ProductImageFolder::~ProductImageFolder() {
  // The lock must go before the folder. The member order agrees: _lock is declared after _dir and
  // is therefore destroyed first.
  if (_lock)
    _lock->unlock();
}

QString ProductImageFolder::path() {
  if (_dir && _dir->isValid())
    return _dir->path();
  _removeAbandoned();
  // QTemporaryDir makes the folder readable by its owner only.
  _dir = std::make_unique<QTemporaryDir>(
      _base + QLatin1Char('/') + kFolderPrefix + QStringLiteral("XXXXXX"));
  // An invalid folder is not reused, so the next call tries again from the start.
  if (!_dir->isValid())
    return {};
  _lock = std::make_unique<QLockFile>(_dir->filePath(kLockName));
  _lock->setStaleLockTime(0); // stale only when its process is gone
  if (!_lock->tryLock(0))
    return {};
  return _dir->path();
}

void ProductImageFolder::_removeAbandoned() {
  const QDir base(_base);
  const QFileInfoList entries =
      base.entryInfoList({kFolderPrefix + QLatin1Char('*')},
                         QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo &entry : entries) {
    if (entry.isSymLink() || !entry.isDir() || !entry.isWritable())
      continue;
    QLockFile lock(entry.absoluteFilePath() + QLatin1Char('/') + kLockName);
    lock.setStaleLockTime(0);
    // Taken only when the run that made the folder has ended without removing
    // it.
    if (lock.tryLock(0)) {
      // Released before the removal, since Windows may refuse to delete a lock file that is still
      // open.
      lock.unlock();
      QDir(entry.absoluteFilePath()).removeRecursively();
    }
  }
}

ProductImageFolder &ProductImageFolder::instance() {
  // Built on first use and destroyed at normal process exit, when QTemporaryDir removes the
  // folder.
  static ProductImageFolder folder;
  return folder;
}

} // namespace velmora
