#include "features/products/view/categories_widget.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

namespace velmora {
namespace {

// A move of this many pixels turns a press on a chip into a drag of the row.
constexpr int kDragThreshold = 6;

} // namespace

CategoriesWidget::CategoriesWidget(std::function<void(qint64)> onCategory, QWidget *parent)
    : QScrollArea(parent)
    , _onCategory(std::move(onCategory))
{
    setObjectName(QStringLiteral("product-category-chips"));
    setFixedHeight(kHeight);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    _row = new QWidget;
    _row->setAutoFillBackground(false);
    _layout = new QHBoxLayout(_row);
    _layout->setContentsMargins(8, 0, 8, 0);
    _layout->setSpacing(12); // 6 on each side of every chip
    _layout->addStretch(1);
    setWidget(_row);
    viewport()->installEventFilter(this);
}

void CategoriesWidget::setCategories(const QList<Category> &categories, qint64 selectedId)
{
    if (categories == _categories && selectedId == _selected)
        return;
    _categories = categories;
    _selected = selectedId;
    // The chip whose tap led here goes after the event.
    while (QLayoutItem *item = _layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const Category &category : categories) {
        auto *chip = new QPushButton(category.name);
        chip->setObjectName(QStringLiteral("product-category-chip-%1").arg(category.id));
        chip->setCheckable(true);
        chip->setChecked(category.id == selectedId);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFixedHeight(34);
        setThemedStyleSheet(chip, [] {
            return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                                  " padding: 0 14px; font-size: 13px; }"
                                  "QPushButton:checked { background: %4; color: %5; border-color: %4; }")
                .arg(QColor::fromRgba(AppColors::surface).name(), QColor::fromRgba(AppColors::textPrimary).name(),
                     QColor::fromRgba(AppColors::outline).name(), QColor::fromRgba(AppColors::brand).name(),
                     QColor::fromRgba(AppColors::onBrand).name());
        });
        const qint64 id = category.id;
        connect(chip, &QPushButton::clicked, this, [this, chip, id] {
            chip->setChecked(id == _selected); // the owner decides the selection
            if (!_dragged && _onCategory)
                _onCategory(id);
        });
        chip->installEventFilter(this);
        _layout->addWidget(chip);
    }
    _layout->addStretch(1);
}

bool CategoriesWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        _dragStartX = int(mouse->globalPosition().x());
        _dragStartValue = horizontalScrollBar()->value();
        _dragged = false;
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_dragStartX >= 0 && (mouse->buttons() & Qt::LeftButton)) {
            const int dx = int(mouse->globalPosition().x()) - _dragStartX;
            if (std::abs(dx) > kDragThreshold)
                _dragged = true;
            if (_dragged) {
                // Right to left: the row's start is at the right, so a drag to the right
                // shows chips further along the row.
                const int sign = layoutDirection() == Qt::RightToLeft ? 1 : -1;
                horizontalScrollBar()->setValue(_dragStartValue + sign * dx);
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        _dragStartX = -1;
        if (_dragged && watched != viewport()) {
            // The chip under a drag is not tapped.
            if (auto *chip = qobject_cast<QPushButton *>(watched))
                chip->setDown(false);
            return true;
        }
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void CategoriesWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta / 2);
    event->accept();
}

} // namespace velmora
