#include "ui/widgets/flow_box.h"

#include <algorithm>

namespace velmora {

FlowBox::FlowBox(int gap, QWidget *parent)
    : QWidget(parent)
    , _gap(gap)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize FlowBox::sizeHint() const
{
    return {300, heightForWidth(width() > 0 ? width() : 300)};
}

QSize FlowBox::minimumSizeHint() const
{
    return {50, heightForWidth(width() > 0 ? width() : 300)};
}

void FlowBox::add(QWidget *widget)
{
    widget->setParent(this);
    _items.append(widget);
    widget->show();
    place(width(), true);
    updateGeometry();
}

void FlowBox::clear()
{
    for (const QPointer<QWidget> &w : std::as_const(_items))
        if (w) {
            w->hide();
            w->deleteLater();
        }
    _items.clear();
    updateGeometry();
}

void FlowBox::resizeEvent(QResizeEvent *)
{
    // Layouts above do not all ask for the height at a width: say it plainly.
    const int h = place(width(), true);
    if (minimumHeight() != h)
        setMinimumHeight(h);
}

int FlowBox::place(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (const QPointer<QWidget> &w : _items) {
        if (!w)
            continue;
        // The size the widget will really take: a fixed height or width (chips) wins over
        // the hint, and nothing is wider than the row.
        QSize s = w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
        if (width > 0)
            s.setWidth(std::min(s.width(), width));
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowHeight + _gap;
            rowHeight = 0;
        }
        if (apply)
            w->setGeometry(rtl ? width - x - s.width() : x, y, s.width(), s.height());
        x += s.width() + _gap;
        rowHeight = std::max(rowHeight, s.height());
    }
    return y + rowHeight;
}

} // namespace velmora
