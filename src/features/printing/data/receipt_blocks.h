#pragma once

// The pieces a receipt page is laid out from: each measures itself for a width and paints
// itself into a rectangle of that width and its measured height (text, rows, columns,
// boxes, the products table).

#include "features/printing/data/receipt_ink.h"

#include <QColor>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::receipt {

// A laid-out piece of the page: it measures itself for a width and paints itself into a
// rectangle of that width and its measured height.
class Block {
public:
    virtual ~Block() = default;
    // Measured once per width: painting asks again for every child of every box.
    [[nodiscard]] double height(double width, const Ink &ink) const
    {
        if (width != _measuredWidth) {
            _measuredHeight = measure(width, ink);
            _measuredWidth = width;
        }
        return _measuredHeight;
    }
    virtual void paint(QPainter &p, const QRectF &rect, const Ink &ink) const = 0;

protected:
    [[nodiscard]] virtual double measure(double width, const Ink &ink) const = 0;

private:
    mutable double _measuredWidth = -1;
    mutable double _measuredHeight = 0;
};
using BlockPtr = std::shared_ptr<Block>;
using Blocks = std::vector<BlockPtr>;

class Gap final : public Block {
public:
    explicit Gap(double h)
        : _h(h)
    {
    }
    double measure(double, const Ink &) const override { return _h; }
    void paint(QPainter &, const QRectF &, const Ink &) const override {}

private:
    double _h;
};

// Wrapping text; the flags hold the horizontal alignment. The paragraph runs in the
// direction of its first strong letter, right to left when it has none, unless told.
class Text final : public Block {
public:
    Text(QString text, double size, Qt::Alignment align = Qt::AlignRight,
         std::optional<Qt::LayoutDirection> direction = std::nullopt)
        : _text(std::move(text))
        , _size(size)
        , _align(align)
        , _direction(direction)
    {
    }
    double measure(double width, const Ink &ink) const override
    {
        return ink.height(_size, width, _flags(width, ink), _paragraphDirection(), _text);
    }
    void paint(QPainter &p, const QRectF &rect, const Ink &ink) const override
    {
        ink.draw(p, rect, _flags(rect.width(), ink), _size, _paragraphDirection(), _text);
    }

private:
    [[nodiscard]] Qt::LayoutDirection _paragraphDirection() const
    {
        if (_direction)
            return *_direction;
        for (QChar c : _text) {
            switch (c.direction()) {
            case QChar::DirL:
                return Qt::LeftToRight;
            case QChar::DirR:
            case QChar::DirAL:
                return Qt::RightToLeft;
            default:
                break;
            }
        }
        return Qt::RightToLeft;
    }
    // Lines break between words; a word wider than the line (a long number, a name typed
    // without spaces) breaks anywhere instead of running off the paper.
    [[nodiscard]] int _flags(double width, const Ink &ink) const
    {
        if (_longestWord < 0) {
            // Word by word: a text's natural width bounds its words', and the words repeat
            // from line to line (a product name's) where the whole texts do not. Found once:
            // painting asks again at the width it paints at.
            _longestWord = 0;
            static const QRegularExpression blanks(QStringLiteral("\\s+"));
            for (const QString &word : _text.split(blanks, Qt::SkipEmptyParts))
                _longestWord = std::max(_longestWord, ink.naturalWidth(_size, word));
        }
        return int(_align | Qt::AlignAbsolute | Qt::AlignTop) | (_longestWord > width ? Qt::TextWrapAnywhere : Qt::TextWordWrap);
    }

    QString _text;
    double _size;
    Qt::Alignment _align;
    std::optional<Qt::LayoutDirection> _direction;
    mutable double _longestWord = -1; // in the document the text is measured for
};

// Two texts pushed to the two ends of a row: the first at the right (the start).
class EndsRow final : public Block {
public:
    EndsRow(QString start, QString end, double size)
        : _start(std::move(start))
        , _end(std::move(end))
        , _size(size)
    {
    }
    double measure(double width, const Ink &ink) const override
    {
        const auto [startWidth, endWidth] = _widths(width, ink);
        // Painted in the page's direction.
        return std::max(ink.height(_size, startWidth, _flags(Qt::AlignRight), Qt::RightToLeft, _start),
                        ink.height(_size, endWidth, _flags(Qt::AlignLeft), Qt::RightToLeft, _end));
    }
    void paint(QPainter &p, const QRectF &rect, const Ink &ink) const override
    {
        const auto [startWidth, endWidth] = _widths(rect.width(), ink);
        ink.draw(p, QRectF(rect.right() - startWidth, rect.top(), startWidth, rect.height()), _flags(Qt::AlignRight), _size,
                 Qt::RightToLeft, _start);
        ink.draw(p, QRectF(rect.left(), rect.top(), endWidth, rect.height()), _flags(Qt::AlignLeft), _size, Qt::RightToLeft,
                 _end);
    }

private:
    static int _flags(Qt::Alignment a) { return int(a | Qt::AlignAbsolute | Qt::AlignTop) | Qt::TextWordWrap; }
    // Each text keeps its natural width while both fit; else the width is shared by the
    // two in proportion, so that neither runs into the other.
    [[nodiscard]] std::pair<double, double> _widths(double width, const Ink &ink) const
    {
        const double a = ink.naturalWidth(_size, _start);
        const double b = ink.naturalWidth(_size, _end);
        if (a + b <= width)
            return {a, b};
        const double share = width / (a + b);
        return {a * share, b * share};
    }

    QString _start;
    QString _end;
    double _size;
};

// Children one below the other.
class Column final : public Block {
public:
    explicit Column(Blocks children)
        : _children(std::move(children))
    {
    }
    double measure(double width, const Ink &ink) const override
    {
        double h = 0;
        for (const BlockPtr &c : _children)
            h += c->height(width, ink);
        return h;
    }
    void paint(QPainter &p, const QRectF &rect, const Ink &ink) const override
    {
        double y = rect.top();
        for (const BlockPtr &c : _children) {
            const double h = c->height(rect.width(), ink);
            c->paint(p, QRectF(rect.left(), y, rect.width(), h), ink);
            y += h;
        }
    }

private:
    Blocks _children;
};

// A box with an optional fill, a border on all sides, rounded corners and padding.
class Box final : public Block {
public:
    Box(BlockPtr child, double border, double radius, double padding, std::optional<QColor> fill = std::nullopt)
        : _child(std::move(child))
        , _border(border)
        , _radius(radius)
        , _padding(padding)
        , _fill(fill)
    {
    }
    double measure(double width, const Ink &ink) const override
    {
        return _child->height(_inner(width), ink) + 2 * (_padding + _border);
    }
    void paint(QPainter &p, const QRectF &rect, const Ink &ink) const override
    {
        const double half = _border / 2;
        const QRectF frame = rect.adjusted(half, half, -half, -half);
        p.save();
        p.setPen(_border > 0 ? QPen(Qt::black, _border) : QPen(Qt::NoPen));
        p.setBrush(_fill ? QBrush(*_fill) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(frame, _radius, _radius);
        p.restore();
        const double inset = _padding + _border;
        _child->paint(p, rect.adjusted(inset, inset, -inset, -inset), ink);
    }

private:
    [[nodiscard]] double _inner(double width) const { return std::max(0.0, width - 2 * (_padding + _border)); }

    BlockPtr _child;
    double _border;
    double _radius;
    double _padding;
    std::optional<QColor> _fill;
};

// A centred box of its content's natural width (the test page's last line).
class Centred final : public Block {
public:
    Centred(QString text, double size, double border, double padding)
        : _text(std::move(text))
        , _size(size)
        , _border(border)
        , _padding(padding)
    {
    }
    double measure(double width, const Ink &ink) const override
    {
        return ink.bounds(_size, width, Qt::AlignHCenter | Qt::TextWordWrap, _text).height() + 2 * (_border + _padding);
    }
    void paint(QPainter &p, const QRectF &rect, const Ink &ink) const override
    {
        const double w = std::min(rect.width(), ink.naturalWidth(_size, _text) + 1 + 2 * (_border + _padding));
        const QRectF box(rect.center().x() - w / 2, rect.top(), w, rect.height());
        Box(std::make_shared<Text>(_text, _size, Qt::AlignHCenter), _border, 0, _padding).paint(p, box, ink);
    }

private:
    QString _text;
    double _size;
    double _border;
    double _padding;
};

class Divider final : public Block {
public:
    double measure(double, const Ink &) const override { return 5.0; }
    void paint(QPainter &p, const QRectF &rect, const Ink &) const override
    {
        p.save();
        p.setPen(QPen(Qt::black, 0.5));
        const double y = rect.center().y();
        p.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        p.restore();
    }
};

// 4 pt of space, then the label and ": " at the start and the value filling the rest.
class InfoRow final : public Block {
public:
    InfoRow(QString label, QString value)
        : _labelText(label + QStringLiteral(": "))
        , _label(_labelText, 7)
        , _value(std::move(value), 8)
    {
    }
    double measure(double width, const Ink &ink) const override
    {
        const double labelWidth = _labelWidth(width, ink);
        return 4.0 + std::max(_label.height(labelWidth, ink), _value.height(width - labelWidth, ink));
    }
    void paint(QPainter &p, const QRectF &rect, const Ink &ink) const override
    {
        const double labelWidth = _labelWidth(rect.width(), ink);
        const QRectF row = rect.adjusted(0, 4.0, 0, 0);
        _label.paint(p, QRectF(row.right() - labelWidth, row.top(), labelWidth, row.height()), ink);
        _value.paint(p, QRectF(row.left(), row.top(), row.width() - labelWidth, row.height()), ink);
    }

private:
    // The label keeps its natural width; the value fills the rest, but never less than a
    // quarter of the row.
    [[nodiscard]] double _labelWidth(double width, const Ink &ink) const
    {
        return std::min(width * 3 / 4, ink.naturalWidth(7, _labelText));
    }

    QString _labelText;
    Text _label;
    Text _value;
};

// One cell: padded 3 pt left and right and 5 pt top and bottom, wrapping.
struct Cell {
    QString text;
    double size = 8;
    Qt::Alignment align = Qt::AlignRight;

    [[nodiscard]] Text block() const { return Text(text, size, align); }
};

// The products table: 1 pt lines around and between every cell, three columns sharing
// the width 3 : 2 : 5 placed left to right as amount, count, name whatever the page's
// direction, cells aligned to the top of their row.
class Table final : public Block {
public:
    struct Row {
        Cell amount;
        Cell count;
        Cell name;
        std::optional<QColor> fill;
    };

    explicit Table(std::vector<Row> rows)
        : _rows(std::move(rows))
    {
        for (const Row &r : _rows)
            _texts.push_back({r.amount.block(), r.count.block(), r.name.block()});
    }
    double measure(double width, const Ink &ink) const override
    {
        double h = kLine;
        for (double row : _rowHeights(width, ink))
            h += row + kLine;
        return h;
    }
    void paint(QPainter &p, const QRectF &rect, const Ink &ink) const override
    {
        const std::array<double, 4> x = _edges(rect.left(), rect.width());
        const std::vector<double> &heights = _rowHeights(rect.width(), ink);
        double y = rect.top() + kLine;
        std::vector<double> lines{rect.top() + kLine / 2};
        for (size_t r = 0; r < _rows.size(); ++r) {
            const double h = heights[r];
            if (_rows[r].fill)
                p.fillRect(QRectF(x[0], y, x[3] - x[0], h), *_rows[r].fill);
            for (int i = 0; i < 3; ++i) {
                const QRectF cell(x[i] + kLine / 2 + kPadX, y + kPadY, _columnWidth(x, i) - 2 * kPadX, h - 2 * kPadY);
                _texts[r][i].paint(p, cell, ink);
            }
            y += h;
            lines.push_back(y + kLine / 2);
            y += kLine;
        }
        p.save();
        p.setPen(QPen(Qt::black, kLine, Qt::SolidLine, Qt::SquareCap));
        const double top = lines.front();
        const double bottom = lines.back();
        for (double ly : lines)
            p.drawLine(QPointF(x[0] + kLine / 2, ly), QPointF(x[3] - kLine / 2, ly));
        for (int i = 0; i < 4; ++i) {
            double lx = x[i];
            if (i == 0)
                lx += kLine / 2;
            else if (i == 3)
                lx -= kLine / 2;
            p.drawLine(QPointF(lx, top), QPointF(lx, bottom));
        }
        p.restore();
    }

private:
    static constexpr double kLine = 1.0;
    static constexpr double kPadX = 3.0;
    static constexpr double kPadY = 5.0;

    [[nodiscard]] static std::array<double, 4> _edges(double left, double width)
    {
        return {left, left + width * 3 / 10, left + width * 5 / 10, left + width};
    }
    [[nodiscard]] static double _columnWidth(const std::array<double, 4> &x, int i)
    {
        return x[i + 1] - x[i] - kLine;
    }
    [[nodiscard]] const std::vector<double> &_rowHeights(double width, const Ink &ink) const
    {
        if (width == _heightsWidth)
            return _heights;
        const std::array<double, 4> x = _edges(0, width);
        _heights.clear();
        for (const auto &texts : _texts) {
            double h = 0;
            for (int i = 0; i < 3; ++i)
                h = std::max(h, texts[i].height(std::max(1.0, _columnWidth(x, i) - 2 * kPadX), ink));
            _heights.push_back(h + 2 * kPadY);
        }
        _heightsWidth = width;
        return _heights;
    }

    std::vector<Row> _rows;
    std::vector<std::array<Text, 3>> _texts;
    mutable std::vector<double> _heights;
    mutable double _heightsWidth = -1;
};

} // namespace velmora::receipt
