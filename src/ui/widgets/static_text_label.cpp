#include "ui/widgets/static_text_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLine>

#include <cmath>

namespace velmora {

StaticTextLabel::StaticTextLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

void StaticTextLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        _valid = false;
    QLabel::changeEvent(event);
}

void StaticTextLabel::paintEvent(QPaintEvent *event)
{
    const QString content = text();
    if (wordWrap() || textFormat() != Qt::PlainText || content.contains(u'\n') || !pixmap().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    if (content.isEmpty())
        return;
    if (!_valid || content != _laidOut) {
        // As the label's own drawing lays it out: the widget's direction for the paragraph.
        _layout.clearLayout();
        _layout.setText(content);
        _layout.setFont(font());
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setTextDirection(layoutDirection());
        _layout.setTextOption(option);
        _layout.setCacheEnabled(true);
        _layout.beginLayout();
        QTextLine line = _layout.createLine();
        line.setLineWidth(1e6);
        line.setLineWidth(line.naturalTextWidth());
        _layout.endLayout();
        _laidOut = content;
        _valid = true;
    }
    QRect area = contentsRect();
    const int m = margin();
    area.adjust(m, m, -m, -m);
    // A label aligns by the direction of its text.
    const Qt::Alignment align =
        QStyle::visualAlignment(content.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    const QTextLine line = _layout.lineAt(0);
    const qreal leading = QFontMetricsF(font()).leading();
    const qreal width = line.naturalTextWidth();
    const qreal height = leading + line.height();
    qreal x = area.left();
    if (align & Qt::AlignRight)
        x = area.left() + area.width() - width;
    else if (align & Qt::AlignHCenter)
        x = area.left() + (area.width() - width) / 2;
    qreal y = area.top();
    if (align & Qt::AlignBottom)
        y = area.top() + area.height() - height;
    else if (align & Qt::AlignVCenter)
        y = area.top() + std::floor((area.height() - height) / 2);
    painter.setClipRect(area);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    _layout.draw(&painter, QPointF(x, y + leading));
}

} // namespace velmora
