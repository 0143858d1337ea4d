#pragma once

#include "features/products/domain/product.h"

#include <QScrollArea>

#include <functional>

class QHBoxLayout;

namespace velmora {

// The row of category chips of the narrow products page: one chip per category, the one
// whose id is the selected id filled with the brand colour. A tap reports the chip's id,
// also for the chip already selected; the row never changes the selection itself. The
// row scrolls sideways under the wheel and by dragging with the mouse.
class CategoriesWidget final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    explicit CategoriesWidget(std::function<void(qint64)> onCategory, QWidget *parent = nullptr);

    void setCategories(const QList<Category> &categories, qint64 selectedId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    std::function<void(qint64)> _onCategory;
    QList<Category> _categories;
    qint64 _selected = -1;
    QWidget *_row;
    QHBoxLayout *_layout;
    int _dragStartX = -1;
    int _dragStartValue = 0;
    bool _dragged = false;
};

} // namespace velmora
