/*
 * Supplies the layout and label helpers of the employee pages. FlowLayout measures and places its
 * items with one routine, _arrange, so the height it promises for a width is the height its rows
 * then take. ElidedLabel keeps the full text apart from the text on show and asks for the width of
 * the full one, so cutting the text does not shrink the width it wishes for.
 */
#include "features/employees/view/employee_view_parts.h"

#include "features/employees/view/texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>
#include <QWidget>

namespace velmora {

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , _spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items but not their widgets, which belong to the parent widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    _arrange(rect, true);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int FlowLayout::_arrange(const QRect &rect, bool place) const
{
    const bool rightToLeft = (parentWidget() ? parentWidget()->layoutDirection() : Qt::RightToLeft) == Qt::RightToLeft;
    int x = 0;
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem *item : _items) {
        const QSize hint = item->sizeHint();
        // Testing x > 0 keeps an item wider than the whole row from leaving an empty row above it.
        // At width 200 and spacing 6, items of 90, 90 and 50 break before the third, as 192 + 50
        // is over 200.
        if (x > 0 && x + hint.width() > rect.width()) {
            x = 0;
            y += rowHeight + _spacing;
            rowHeight = 0;
        }
        if (place) {
            // right() is the last pixel inside the rect, hence the + 1: in a rect that starts at 0
            // and is 200 wide, a first item of 90 lands at 110.
            const int left = rightToLeft ? rect.right() + 1 - x - hint.width() : rect.x() + x;
            item->setGeometry(QRect(QPoint(left, y), hint));
        }
        x += hint.width() + _spacing;
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y();
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
    , _full(text)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setPlainToolTip(this, text);
    QLabel::setText(text);
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(_full) + 2, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The small minimum lets a row squeeze the label below its full width; resizeEvent then cuts
    // the text to fit.
    return {10, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    QLabel::setText(fontMetrics().elidedText(_full, Qt::ElideRight, std::max(10, event->size().width())));
}

namespace employee_parts {

QLabel *text(const QString &content, int pixelSize, int weight, QRgb colour, bool wrap)
{
    auto *l = new QLabel(content);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    QFont font = l->font();
    font.setFamily(registerAppFonts());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(cssColour(colour)));
    return l;
}

QWidget *centred(QWidget *inner, int maxWidth)
{
    auto *holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    inner->setMaximumWidth(maxWidth);
    row->addStretch(1);
    // The stretch of 1000 against 1 gives inner nearly the whole row until it reaches maxWidth.
    // Past that the sides share the rest: a row of 1200 with a limit of 1000 leaves 100 on each
    // side.
    row->addWidget(inner, 1000);
    row->addStretch(1);
    return holder;
}

} // namespace employee_parts
} // namespace velmora
