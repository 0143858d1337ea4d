#pragma once

#include "features/products/domain/product.h"

#include <QMap>
#include <QScrollArea>

#include <functional>

class QPushButton;

namespace velmora {

// The row of category chips of the narrow products page: one chip per category, the one
// whose id is the selected id filled with the brand colour. A tap reports the chip's id,
// also for the chip already selected; the row never changes the selection itself. The
// row scrolls sideways under the wheel and by dragging with the mouse, and makes widgets only
// for the chips in view.
class CategoriesWidget final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    explicit CategoriesWidget(std::function<void(qint64)> onCategory, QWidget *parent = nullptr);

    void setCategories(const QList<Category> &categories, qint64 selectedId);

    // Chip widgets alive now: only those in view (and a few kept for reuse).
    [[nodiscard]] int liveChips() const { return int(_bound.size() + _spare.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void _placeChips(bool rebind);
    void _bind(QPushButton *chip, int index);
    [[nodiscard]] QPushButton *_makeChip();

    std::function<void(qint64)> _onCategory;
    QList<Category> _categories;
    QList<int> _offsets; // each chip's start along the row, then the row's end
    qint64 _selected = -1;
    QWidget *_row;
    QMap<int, QPushButton *> _bound;
    QList<QPushButton *> _spare;
    int _dragStartX = -1;
    int _dragStartValue = 0;
    bool _dragged = false;
};

} // namespace velmora
