// The receipt's text measuring and painting: fonts and metrics per size, and the layouts
// QPainter::drawText would make, shaped once per document.

#include "features/printing/data/receipt_ink.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora::receipt {
namespace {

constexpr double kHugeHeight = 1.0e6;

} // namespace

const QFont &Ink::font(double size) const
{
    auto it = _fonts.find(size);
    if (it == _fonts.end()) {
        QFont f(family);
        // Medium is the only face: asking for bold would pull in another file or a faked one.
        f.setWeight(QFont::Medium);
        f.setPointSizeF(size);
        f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(true);
        it = _fonts.emplace(size, f).first;
    }
    return it->second;
}

const QFontMetricsF &Ink::metrics(double size) const
{
    auto it = _metrics.find(size);
    if (it == _metrics.end())
        it = _metrics.emplace(size, QFontMetricsF(font(size), device)).first;
    return it->second;
}

QRectF Ink::bounds(double size, double width, int flags, const QString &text) const
{
    const QFontMetricsF &m = metrics(size);
    if (text.isEmpty())
        return QRectF(0, 0, 0, m.height());
    QHash<QString, QRectF> &known = _bounds[std::make_tuple(size, width, flags)];
    auto it = known.constFind(text);
    if (it == known.constEnd())
        it = known.insert(text, m.boundingRect(QRectF(0, 0, width, kHugeHeight), flags, text));
    return *it;
}

double Ink::naturalWidth(double size, const QString &text) const
{
    if (text.isEmpty())
        return 0;
    QHash<QString, double> &known = _naturalWidths[size];
    auto it = known.constFind(text);
    if (it == known.constEnd()) {
        double advance = 0;
        double inked = 0;
        if (oneDirection(text)) {
            // Both figures from one shaping: the line's advance is horizontalAdvance's sum,
            // its natural width boundingRect's (the advance and the ink past its end).
            QTextLayout layout(text, font(size), device);
            QTextOption option;
            option.setTextDirection(Qt::LeftToRight); // boundingRect's without a painter
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(kHugeHeight);
            advance = line.horizontalAdvance();
            inked = line.naturalTextWidth();
            layout.endLayout();
        } else {
            // horizontalAdvance lays the text out in its own direction, boundingRect left to
            // right: where that changes the runs (a bracket next to a Persian word is
            // mirrored in one and not the other) the two widths differ.
            const QFontMetricsF &m = metrics(size);
            advance = m.horizontalAdvance(text);
            inked = m.boundingRect(QRectF(0, 0, kHugeHeight, kHugeHeight), Qt::AlignLeft, text).width();
        }
        it = known.insert(text, std::ceil(std::max(advance, inked)) + 1.0);
    }
    return *it;
}

double Ink::height(double size, double width, int flags, Qt::LayoutDirection direction, const QString &text) const
{
    if (text.isEmpty())
        return metrics(size).height();
    const LaidText *laid = laidOut(size, width, flags, direction, text);
    return laid ? laid->lines.back().bottom : bounds(size, width, flags, text).height();
}

void Ink::draw(QPainter &p, const QRectF &rect, int flags, double size, Qt::LayoutDirection direction,
               const QString &text) const
{
    if (text.isEmpty())
        return;
    const LaidText *laid = laidOut(size, rect.width(), flags, direction, text);
    if (!laid) {
        p.save();
        p.setLayoutDirection(direction);
        p.setFont(font(size));
        p.drawText(rect, flags, text);
        p.restore();
        return;
    }
    // drawText lays out no line below the first that reaches the rectangle's foot, and
    // clips to the rectangle when what it laid out is not inside it.
    size_t count = 0;
    double width = 0;
    double height = 0;
    for (const LaidText::Line &line : laid->lines) {
        ++count;
        width = std::max(width, line.naturalWidth);
        height = line.bottom;
        if (height >= rect.height())
            break;
    }
    double x = 0;
    if (flags & Qt::AlignRight)
        x = rect.width() - width;
    else if (flags & Qt::AlignHCenter)
        x = (rect.width() - width) / 2;
    const bool clip = !rect.contains(QRectF(rect.x() + x, rect.y(), width, height));
    if (clip) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    for (size_t i = 0; i < count; ++i) {
        const LaidText::Line &line = laid->lines[i];
        x = 0;
        if (flags & Qt::AlignRight)
            x = rect.width() - line.advance - line.trailing;
        else if (flags & Qt::AlignHCenter)
            x = (rect.width() - line.advance) / 2;
        laid->layout.lineAt(int(i)).draw(&p, QPointF(rect.x() + x, rect.y()));
    }
    if (clip)
        p.restore();
}

bool Ink::oneDirection(const QString &text)
{
    bool rightToLeft = false;
    bool other = false;
    for (QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
            rightToLeft = true;
            break;
        case QChar::DirNSM:
        case QChar::DirBN:
            break;
        default:
            other = true;
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\t'
                || c == QChar(0x9c))
                return false;
        }
    }
    return !(rightToLeft && other);
}

const LaidText *Ink::laidOut(double size, double width, int flags, Qt::LayoutDirection direction,
                             const QString &text) const
{
    const int ownFlags = Qt::AlignAbsolute | Qt::AlignHorizontal_Mask | Qt::AlignTop | Qt::TextWordWrap
        | Qt::TextWrapAnywhere;
    if (!(flags & Qt::AlignAbsolute) || (flags & ~ownFlags) || !(flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere)))
        return nullptr;
    // A line's width is kept in 64ths of a point, cut down (QFixed): widths that differ
    // below that, as a cell's does between measuring and painting, lay out alike.
    width = std::max(0.0, width);
    const qint64 fixedWidth = qint64(width * 64.0);
    QHash<QString, std::shared_ptr<LaidText>> &known = _laid[std::make_tuple(size, fixedWidth, flags, int(direction))];
    auto it = known.constFind(text);
    if (it != known.constEnd())
        return it->get();
    std::shared_ptr<LaidText> laid;
    if (!text.contains(u'\n') && !text.contains(QChar(0x9c))) {
        QString plain = text;
        // drawText prints carriage returns and tabs as spaces.
        for (QChar &c : plain)
            if (c == u'\r' || c == u'\t')
                c = u' ';
        laid = std::make_shared<LaidText>();
        laid->layout.setText(plain);
        laid->layout.setFont(QFont(font(size), device));
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft); // aligned line by line below, as drawText does
        if (flags & Qt::TextWrapAnywhere)
            option.setWrapMode(QTextOption::WrapAnywhere);
        laid->layout.setTextOption(option);
        laid->layout.setCacheEnabled(true); // keeps the shaped glyphs for drawing
        const QFontMetricsF &m = metrics(size);
        const double leading = m.leading();
        double height = -leading;
        laid->layout.beginLayout();
        for (QTextLine line = laid->layout.createLine(); line.isValid(); line = laid->layout.createLine()) {
            line.setLineWidth(width);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            // drawText moves a right-aligned right-to-left line left by the width of the
            // spaces that hang past its end: those it broke after, and those that end the
            // text when the line is too full to take them. Hanging spaces take no room on
            // the line: the cursor does not move across them.
            double trailing = 0;
            const int end = line.textStart() + line.textLength();
            if (direction == Qt::RightToLeft && (flags & Qt::AlignRight) && end > line.textStart()
                && plain.at(end - 1).isSpace() && line.cursorToX(end - 1) == line.cursorToX(end)) {
                int from = end;
                while (from > line.textStart() && plain.at(from - 1).isSpace())
                    --from;
                trailing = m.horizontalAdvance(plain.mid(from, end - from));
            }
            laid->lines.push_back({height, line.naturalTextWidth(), line.horizontalAdvance(), trailing});
        }
        laid->layout.endLayout();
    }
    known.insert(text, laid);
    return laid.get();
}

} // namespace velmora::receipt
