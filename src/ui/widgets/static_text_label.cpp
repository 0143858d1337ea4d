/*
 * Paints one-line labels from text layouts kept between paints. `paintEvent` fetches a layout from
 * `sharedLineLayout` when the label holds none or its text, font or direction changed, then only
 * works out where to draw it. The labels own the layouts; the table behind them holds weak
 * references.
 */
#include "ui/widgets/static_text_label.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QTextLine>

#include <cmath>

namespace velmora {

std::shared_ptr<const QTextLayout> sharedLineLayout(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    static QHash<QString, std::weak_ptr<const QTextLayout>> known;
    const QString key = font.key() + QLatin1Char(direction == Qt::RightToLeft ? '<' : '>') + text;
    if (auto it = known.constFind(key); it != known.constEnd())
        if (std::shared_ptr<const QTextLayout> kept = it->lock())
            return kept;
    auto layout = std::make_shared<QTextLayout>(text, font);
    // Absolute left keeps a right-to-left line at the layout's left edge too, so `paintEvent`
    // alone decides its place.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    // Wide enough at first for the text to stay on one line, then narrowed to what it takes.
    line.setLineWidth(1e6);
    line.setLineWidth(line.naturalTextWidth());
    layout->endLayout();
    // Entries whose layout no one holds are dropped only from 1024 on; those in use stay, so the
    // table may grow past that.
    if (known.size() >= 1024)
        known.removeIf([](const auto &entry) { return entry.value().expired(); });
    known.insert(key, layout);
    return layout;
}

StaticTextLabel::StaticTextLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // `paintEvent` leaves any other format, a label's automatic default included, to `QLabel`.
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
    // A new text is noticed here by comparison; `changeEvent` reports only font and direction.
    if (!_valid || content != _laidOut || !_layout) {
        _layout = sharedLineLayout(content, font(), layoutDirection());
        _laidOut = content;
        _valid = true;
    }
    QRect area = contentsRect();
    const int m = margin();
    area.adjust(m, m, -m, -m);
    // A label aligns by the direction of its text.
    const Qt::Alignment align =
        QStyle::visualAlignment(content.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    const QTextLine line = _layout->lineAt(0);
    const qreal leading = QFontMetricsF(font()).leading();
    const qreal width = line.naturalTextWidth();
    const qreal height = leading + line.height();
    qreal x = area.left();
    if (align & Qt::AlignRight)
        x = area.left() + area.width() - width;
    else if (align & Qt::AlignHCenter)
        x = area.left() + (area.width() - width) / 2;
    // The leading counts as space above the line: in a height of 30, a line of 16 with a leading
    // of 1 takes 17, so y is 6 (6.5 rounded down) and the glyphs are drawn from 7.
    qreal y = area.top();
    if (align & Qt::AlignBottom)
        y = area.top() + area.height() - height;
    else if (align & Qt::AlignVCenter)
        y = area.top() + std::floor((area.height() - height) / 2);
    painter.setClipRect(area);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    _layout->draw(&painter, QPointF(x, y + leading));
}

} // namespace velmora
