#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QWidget>

namespace velmora {

struct CropControlOptions {
    int padding = 24;             // space around the picture
    double dimOpacity = 0.54;     // black over the area outside the frame
    double lineOpacity = 0.7;     // white frame lines
    int thinLine = 2;
    int thickLine = 5;            // the corner handles' strokes
    int handleSize = 25;          // corner handles, and how near a corner a press grabs it
    int minSide = 100;            // the frame's side on screen
    int maxSide = 1600;
    double initialMargin = 0.05;  // the first frame: this share off every side, then square
};

// A square crop frame over a picture. The owner drags a corner (a press within the handle
// size of it) or moves the whole frame (a press anywhere else); the thirds show while the
// frame is dragged; quarter turns turn the picture under the frame. The picture shown is a
// preview decoded at about the size it is shown at; the frame is reported in pixels of the
// full upright, turned picture, which is what a cropper cuts from.
class CropControl final : public QWidget {
    Q_OBJECT
public:
    explicit CropControl(CropControlOptions options = {}, QWidget *parent = nullptr);

    // The preview and the full picture's upright size (EXIF applied). A null preview shows
    // nothing and gives no frame.
    void setImage(const QImage &preview, QSize sourceSize);
    [[nodiscard]] bool hasImage() const { return !_preview.isNull(); }

    // Positive turns right, negative left; the frame goes back to the initial one.
    void rotate(int quarterTurns);
    [[nodiscard]] int quarterTurns() const { return _turns; }

    // The frame in pixels of the full picture as turned; empty without an image.
    [[nodiscard]] QRect sourceFrame() const;
    // The frame on screen, in this widget's coordinates.
    [[nodiscard]] QRectF frameOnScreen() const { return _frame; }
    void setFrameOnScreen(const QRectF &frame);
    [[nodiscard]] QRectF imageRect() const;
    [[nodiscard]] bool isDragging() const { return _drag != Drag::none; }

Q_SIGNALS:
    void frameChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Drag { none, move, topLeft, topRight, bottomLeft, bottomRight };

    [[nodiscard]] QSize turnedSourceSize() const;
    [[nodiscard]] QImage turnedPreview() const;
    void resetFrame();
    void clampFrame();

    CropControlOptions _options;
    QImage _preview;
    QImage _turnedPreview;
    QSize _sourceSize;
    int _turns = 0;
    QRectF _frame;
    QRectF _relative; // the frame as shares of the picture, kept across resizes
    Drag _drag = Drag::none;
    QPointF _pressPos;
    QRectF _pressFrame;
};

} // namespace velmora
