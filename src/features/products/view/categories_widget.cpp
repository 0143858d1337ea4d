#include "features/products/view/categories_widget.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

namespace velmora {
namespace {

// A move of this many pixels turns a press on a chip into a drag of the row.
constexpr int kDragThreshold = 6;

} // namespace

namespace {

constexpr int kChipHeight = 34;
constexpr int kChipPadding = 14; // inside a chip, on each side of its label
constexpr int kChipGap = 12;     // 6 on each side of every chip
constexpr int kRowInset = 8;

QFont chipFont(const QWidget *w)
{
    QFont f = w->font();
    f.setPixelSize(13);
    return f;
}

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
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    _row = new QWidget;
    _row->setAutoFillBackground(false);
    setWidget(_row);
    viewport()->installEventFilter(this);
}

QPushButton *CategoriesWidget::_makeChip()
{
    auto *chip = new QPushButton(_row);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(kChipHeight);
    setThemedStyleSheet(chip, [] {
        return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                              " padding: 0 %6px; font-size: 13px; }"
                              "QPushButton:checked { background: %4; color: %5; border-color: %4; }")
            .arg(QColor::fromRgba(AppColors::surface).name(), QColor::fromRgba(AppColors::textPrimary).name(),
                 QColor::fromRgba(AppColors::outline).name(), QColor::fromRgba(AppColors::brand).name(),
                 QColor::fromRgba(AppColors::onBrand).name())
            .arg(kChipPadding);
    });
    connect(chip, &QPushButton::clicked, this, [this, chip] {
        const qint64 id = chip->property("categoryId").toLongLong();
        chip->setChecked(id == _selected); // the owner decides the selection
        if (!_dragged && _onCategory)
            _onCategory(id);
    });
    chip->installEventFilter(this);
    return chip;
}

void CategoriesWidget::_bind(QPushButton *chip, int index)
{
    const Category &category = _categories.at(index);
    chip->setObjectName(QStringLiteral("product-category-chip-%1").arg(category.id));
    chip->setProperty("categoryId", category.id);
    chip->setText(category.name);
    chip->setChecked(category.id == _selected);
}

void CategoriesWidget::setCategories(const QList<Category> &categories, qint64 selectedId)
{
    if (categories == _categories && selectedId == _selected)
        return;
    const bool sameList = categories == _categories;
    _categories = categories;
    _selected = selectedId;
    if (!sameList) {
        // Where each chip stands along the row, from its label's width.
        const QFontMetrics metrics(chipFont(this));
        _offsets.clear();
        int x = kRowInset + kChipGap / 2;
        for (const Category &c : _categories) {
            _offsets.append(x);
            x += metrics.horizontalAdvance(c.name) + 2 * kChipPadding + 2 + kChipGap;
        }
        _offsets.append(x - kChipGap / 2 + kRowInset);
    }
    _placeChips(true);
}

void CategoriesWidget::_placeChips(bool rebind)
{
    const int total = _offsets.isEmpty() ? 0 : _offsets.last();
    _row->resize(std::max(total, viewport()->width()), kHeight);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // What the viewport shows, in the row's own coordinates; chips are laid from the row's
    // start, its right edge right to left.
    const QPoint shownAt = _row->mapFrom(viewport(), QPoint(0, 0));
    const int rowWidth = _row->width();
    auto rowX = [rtl, rowWidth](int start, int width) { return rtl ? rowWidth - start - width : start; };
    auto inView = [&](int i) {
        const int start = _offsets.at(i);
        const int width = _offsets.at(i + 1) - kChipGap - start;
        const int x = rowX(start, width);
        return x + width > shownAt.x() && x < shownAt.x() + viewport()->width();
    };
    QMap<int, QPushButton *> kept;
    for (auto it = _bound.begin(); it != _bound.end(); ++it) {
        const int i = it.key();
        if (i < _categories.size() && inView(i) && !rebind) {
            kept.insert(i, it.value());
        } else {
            // A focused chip that hides would hand the focus to the next chip, and the scroll
            // area would scroll back to show it, placing the chips again in the middle of this
            // loop; the row itself keeps the focus instead.
            if (it.value()->hasFocus())
                setFocus(Qt::OtherFocusReason);
            it.value()->hide();
            _spare.append(it.value());
        }
    }
    _bound = kept;
    for (int i = 0; i < _categories.size(); ++i) {
        if (!inView(i))
            continue;
        const int start = _offsets.at(i);
        const int end = _offsets.at(i + 1) - kChipGap;
        QPushButton *chip = _bound.value(i);
        if (!chip) {
            chip = _spare.isEmpty() ? _makeChip() : _spare.takeLast();
            _bind(chip, i);
            _bound.insert(i, chip);
        }
        const int width = end - start;
        const int x = rowX(start, width);
        chip->setGeometry(x, (kHeight - kChipHeight) / 2, width, kChipHeight);
        chip->show();
    }
    while (_spare.size() > 4)
        _spare.takeLast()->deleteLater(); // the chip whose tap led here goes after the event
}

void CategoriesWidget::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    _placeChips(false);
}

void CategoriesWidget::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    _placeChips(false);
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
