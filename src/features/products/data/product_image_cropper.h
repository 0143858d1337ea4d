#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

#include <memory>
#include <optional>

class QLockFile;
class QTemporaryDir;

namespace velmora {

// The picture's size in pixels as its header states it, upright (EXIF
// orientation applied); none when it cannot be read. Decodes nothing.
[[nodiscard]] std::optional<QSize> pixelSize(const QString &path);

// What the crop screen hands over: the picked file, the quarter turns the owner
// gave it (positive to the right, negative to the left) and the square frame in
// pixels of the upright, turned picture.
struct ProductImageCrop {
  QString sourcePath;
  int quarterTurns = 0;
  QRect frame;
};

struct ProductImageCropResult {
  QString path; // "" on failure
  QSize size;
  QString error; // for the log only; the screen shows its own text
};

// The private folder of this run for cropped pictures: made 0700 on first use,
// removed at exit; a crashed run's folder goes at the next start.
class ProductImageFolder final {
public:
  // `base` = the system's temporary folder unless given (tests).
  explicit ProductImageFolder(QString base = {});
  ~ProductImageFolder();
  ProductImageFolder(const ProductImageFolder &) = delete;
  ProductImageFolder &operator=(const ProductImageFolder &) = delete;

  // The folder's path; "" when it cannot be made.
  [[nodiscard]] QString path();

  // The one folder of the process.
  [[nodiscard]] static ProductImageFolder &instance();

private:
  void _removeAbandoned();

  QString _base;
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<QLockFile> _lock;
};

struct ProductImageLimits {
  int maxSide = 1200; // the longer side of the written square
  qint64 allocationLimitBytes = 128ll << 20; // Qt's image allocation limit
  // A decoder that cannot decode at a smaller size makes the whole bitmap first
  // (BMP, WebP, TIFF; grey, palette, 16-bit or interlaced PNG): allowed up to
  // this, on the worker and only until it is scaled down.
  qint64 wholeDecodeLimitBytes = 256ll << 20;
  int quality = 85;
  std::function<qint64()>
      nowMicros; // the file name's time stamp; none = the system clock
};

// The picture upright (EXIF orientation applied) at `scale` (0 < scale <= 1)
// of its size, asked of the decoder before it reads, so that a large JPEG or
// 8-bit PNG never becomes a full bitmap. Null when it cannot be read or does
// not fit the limits; `error` then says why, for the log.
[[nodiscard]] QImage decodeScaled(const QString &path, double scale,
                                  const ProductImageLimits &limits,
                                  QString *error = nullptr);

// Cuts the frame out, scales it to at most maxSide and writes a baseline JPEG
// "product-<µs>.jpg" into `folder`, created exclusively and flushed to the
// disk. Runs on a worker thread; values in, values out.
[[nodiscard]] ProductImageCropResult
cropProductImageNow(ProductImageCrop crop, QString folder,
                    ProductImageLimits limits = {});

// The same on a QtConcurrent worker, so the window never waits for the decoder.
QCoro::Task<ProductImageCropResult>
cropProductImage(ProductImageCrop crop, QString folder,
                 ProductImageLimits limits = {});

} // namespace velmora
