#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace velmora {

// The spinning ring of the waiting states: a fixed square, a line width and a colour.
class CircularProgress final : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(int size = 20, qreal lineWidth = 4.0, QColor colour = {}, QWidget *parent = nullptr);

    void setColour(QColor colour);
    [[nodiscard]] QColor colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal _lineWidth;
    QColor _colour;
    QVariantAnimation *_spin;
    qreal _phase = 0.0;
};

} // namespace velmora
