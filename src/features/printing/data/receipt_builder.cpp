#include "features/printing/data/receipt_builder.h"

#include "core/config/app_config.h"
#include "core/utils/error_info.h"
#include "core/utils/money.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace velmora {
namespace {

constexpr double kMarginTopMm = 2.0;
constexpr double kMarginBottomMm = 2.0;
constexpr double kMarginSideMm = 4.0;
constexpr double kHugeHeight = 1.0e6;

const QColor kHeaderFill(0xF5, 0xF5, 0xF5);
const QColor kOptionFill(0xF5, 0xF5, 0xF5);
const QColor kHeadingFill(0xE0, 0xE0, 0xE0);
const QColor kExtrasTitleFill(0xEE, 0xEE, 0xEE);

double mm(double millimetres) { return millimetres * ReceiptBuilder::kPointsPerMm; }

// Texts of the printout.
namespace receipt_texts {
const QString orderNumber = QStringLiteral("سفارش #");
const QString amount = QStringLiteral("مبلغ");
const QString count = QStringLiteral("تعداد");
const QString productName = QStringLiteral("نام محصول");
const QString extras = QStringLiteral("موارد اضافه");
const QString total = QStringLiteral("مجموع");
const QString customerCard = QStringLiteral("اطلاعات مشتری");
const QString customer = QStringLiteral("مشتری");
const QString phone = QStringLiteral("تلفن");
const QString address = QStringLiteral("آدرس");
const QString descriptionCard = QStringLiteral("توضیحات مشتری");
const QString statusCard = QStringLiteral("وضعیت سفارش");
const QString courier = QStringLiteral("سفیر");
const QString store = QStringLiteral("فروشگاه");
const QString preparationMeta = QStringLiteral("زمان آماده‌سازی");
const QString preparationTicket = QStringLiteral("زمان آماده سازی");
const QString minutes = QStringLiteral(" دقیقه");
const QString paymentStatus = QStringLiteral("وضعیت پرداخت");
const QString toCollect = QStringLiteral("مبلغ قابل دریافت از مشتری");
const QString toman = QStringLiteral(" تومان");
const QString brand = QStringLiteral("ولمورا");
} // namespace receipt_texts

// A text laid out as QPainter::drawText(rect, flags, text) lays it out, with the figures
// its painting needs per line. Shaping is most of a receipt's cost, and drawText shapes
// every cell again although the amounts, counts and option names repeat from line to line:
// each distinct text is laid out once per document and drawn from here wherever it stands.
struct LaidText {
    struct Line {
        double bottom;       // the text's height down to this line's foot
        double naturalWidth; // the inked width
        double advance;      // the width without the spaces hanging past its end
        double trailing;     // those spaces' width, where drawText counts it
    };
    QTextLayout layout;
    std::vector<Line> lines;
};

// What every block measures and paints with: the one font at a size, on the writer. The
// fonts and their metrics are made once per size and document.
struct Ink {
    QString family;
    const QPaintDevice *device = nullptr;

    [[nodiscard]] const QFont &font(double size) const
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

    [[nodiscard]] const QFontMetricsF &metrics(double size) const
    {
        auto it = _metrics.find(size);
        if (it == _metrics.end())
            it = _metrics.emplace(size, QFontMetricsF(font(size), device)).first;
        return it->second;
    }

    // drawText's bounds for the texts painted by drawText itself (see laidOut) and the test
    // page's centred box; kept per document, as measuring shapes the text each time.
    [[nodiscard]] QRectF bounds(double size, double width, int flags, const QString &text) const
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

    // The width the text takes on one line, as the layout measures it (the advance alone
    // can fall short of it for right-to-left runs, and the text would wrap).
    [[nodiscard]] double naturalWidth(double size, const QString &text) const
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

    // The height drawText(flags, text) takes at a width in a direction, from the layout it
    // will be painted from.
    [[nodiscard]] double height(double size, double width, int flags, Qt::LayoutDirection direction,
                                const QString &text) const
    {
        if (text.isEmpty())
            return metrics(size).height();
        const LaidText *laid = laidOut(size, width, flags, direction, text);
        return laid ? laid->lines.back().bottom : bounds(size, width, flags, text).height();
    }

    // Paints as p.drawText(rect, flags, text) would in that direction with the font at that
    // size, from the document's one layout of the text at that width. The painter's state
    // is left as it was.
    void draw(QPainter &p, const QRectF &rect, int flags, double size, Qt::LayoutDirection direction,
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

private:
    // Whether the text is laid out alike in either paragraph direction, so that its own
    // direction and left to right give the same runs: it holds no right-to-left letter, or
    // nothing else (marks aside), and no line break.
    [[nodiscard]] static bool oneDirection(const QString &text)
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

    // The layout QPainter::drawText makes for these flags, or none where this copy of its
    // steps does not hold (a relative alignment, line breaks in the text, several length
    // variants): those are left to drawText.
    [[nodiscard]] const LaidText *laidOut(double size, double width, int flags, Qt::LayoutDirection direction,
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

    mutable std::map<double, QFont> _fonts;
    mutable std::map<double, QFontMetricsF> _metrics;
    mutable std::map<double, QHash<QString, double>> _naturalWidths;
    mutable std::map<std::tuple<double, double, int>, QHash<QString, QRectF>> _bounds;
    mutable std::map<std::tuple<double, qint64, int, int>, QHash<QString, std::shared_ptr<LaidText>>> _laid;
};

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

BlockPtr gap(double h) { return std::make_shared<Gap>(h); }

template <typename T, typename... A>
BlockPtr make(A &&...args)
{
    return std::make_shared<T>(std::forward<A>(args)...);
}

Cell leftCell(QString text, double size) { return Cell{std::move(text), size, Qt::AlignLeft}; }
Cell centreCell(QString text, double size) { return Cell{std::move(text), size, Qt::AlignHCenter}; }
Cell rightCell(QString text, double size) { return Cell{std::move(text), size, Qt::AlignRight}; }

bool collectsCash(const OrderSummary &order)
{
    return order.paymentMethod == PaymentMethod::cod && !order.isDeliveryByPlatform;
}

BlockPtr sectionCard(QString title, Blocks rows)
{
    Blocks column{make<Text>(std::move(title), 8), gap(3)};
    for (BlockPtr &r : rows)
        column.push_back(std::move(r));
    return make<Box>(make<Column>(std::move(column)), 0.5, 3, 5);
}

BlockPtr header(const OrderSummary &order)
{
    Blocks column{make<Text>(order.storeName, 11, Qt::AlignHCenter), gap(3),
                  make<EndsRow>(receipt_texts::orderNumber + order.id, order.createdAt, 7)};
    return make<Box>(make<Column>(std::move(column)), 0.7, 3, 5, kHeaderFill);
}

BlockPtr products(const OrderSummary &order, bool includeExtrasAndTotal)
{
    std::vector<Table::Row> rows;
    rows.push_back({leftCell(receipt_texts::amount, 8), centreCell(receipt_texts::count, 8),
                    rightCell(receipt_texts::productName, 8), kHeadingFill});
    for (const OrderProduct &line : order.products) {
        const qint64 amount = line.subtotal ? *line.subtotal : line.price * line.count;
        rows.push_back({leftCell(formatGrouped(amount), 8), centreCell(QString::number(line.count), 10),
                        rightCell(line.name, 7), std::nullopt});
        // An option's amount is its own price times its quantity, not times the line's count.
        for (const OrderProductDetails &option : line.details)
            rows.push_back({leftCell(formatGrouped(option.price * double(option.quantity)), 7),
                            centreCell(QString::number(option.quantity), 10), rightCell(option.name, 7), kOptionFill});
    }
    if (includeExtrasAndTotal) {
        if (!order.extras.isEmpty()) {
            rows.push_back({leftCell({}, 8), centreCell({}, 8), rightCell(receipt_texts::extras, 8), kExtrasTitleFill});
            for (const OrderExtra &extra : order.extras)
                rows.push_back({leftCell({}, 8), centreCell(QString::number(extra.quantity), 8),
                                rightCell(extra.name, 8), std::nullopt});
        }
        rows.push_back({leftCell(formatGrouped(order.totalPrice), 9), centreCell({}, 9),
                        rightCell(receipt_texts::total, 9), kHeadingFill});
    }
    return make<Table>(std::move(rows));
}

BlockPtr customer(const OrderSummary &order)
{
    if (order.isDeliveryByPlatform)
        return nullptr;
    Blocks rows{make<InfoRow>(receipt_texts::customer, order.customer.name),
                make<InfoRow>(receipt_texts::phone, order.customer.phone)};
    if (!order.address.text.isEmpty())
        rows.push_back(make<InfoRow>(receipt_texts::address, order.address.text));
    return sectionCard(receipt_texts::customerCard, std::move(rows));
}

BlockPtr descriptionSection(const OrderSummary &order)
{
    if (!order.description || order.description->isEmpty())
        return nullptr;
    return sectionCard(receipt_texts::descriptionCard, {gap(4), make<Text>(*order.description, 8)});
}

BlockPtr orderMeta(const OrderSummary &order)
{
    Blocks rows{make<InfoRow>(receipt_texts::courier, order.courier ? order.courier->name : receipt_texts::store),
                make<InfoRow>(receipt_texts::preparationMeta, QString::number(order.deliveryTime) + receipt_texts::minutes),
                make<InfoRow>(receipt_texts::paymentStatus, order.paymentStatus)};
    if (collectsCash(order))
        rows.push_back(make<InfoRow>(receipt_texts::toCollect, formatGrouped(order.totalPrice) + receipt_texts::toman));
    return sectionCard(receipt_texts::statusCard, std::move(rows));
}

BlockPtr orderTime(const OrderSummary &order)
{
    return make<EndsRow>(receipt_texts::preparationTicket, QString::number(order.deliveryTime) + receipt_texts::minutes, 8);
}

BlockPtr footer(const QString &webHost)
{
    return make<Column>(Blocks{make<Text>(receipt_texts::brand, 7, Qt::AlignHCenter), make<Text>(webHost, 7, Qt::AlignHCenter)});
}

void append(Blocks &blocks, BlockPtr block)
{
    if (block)
        blocks.push_back(std::move(block));
}

Blocks buildFull(const OrderSummary &order, const QString &webHost)
{
    Blocks b;
    append(b, header(order));
    append(b, gap(8));
    append(b, products(order, true));
    append(b, gap(8));
    append(b, customer(order));
    append(b, gap(8));
    append(b, descriptionSection(order));
    append(b, gap(8));
    append(b, orderMeta(order));
    append(b, gap(4));
    append(b, footer(webHost));
    return b;
}

Blocks buildCompact(const OrderSummary &order, const QString &webHost)
{
    Blocks b;
    append(b, header(order));
    append(b, gap(8));
    append(b, products(order, false));
    append(b, gap(8));
    append(b, descriptionSection(order));
    append(b, gap(8));
    append(b, orderTime(order));
    if (collectsCash(order))
        append(b, make<InfoRow>(receipt_texts::toCollect, formatGrouped(order.totalPrice) + receipt_texts::toman));
    append(b, make<Divider>());
    append(b, footer(webHost));
    return b;
}

Blocks buildTestPage(const PrintProfile &profile, double widthMm)
{
    const QString ruler = QStringLiteral("0       10       20        30        40        50        60       70       80");
    const Blocks alignment{make<Text>(QStringLiteral("LEFT START TEST ----------- RIGHT END TEST"), 9), gap(4),
                           make<Text>(QStringLiteral("1234567890123456789012345678901234567"), 9, Qt::AlignRight,
                                      Qt::LeftToRight)};
    const Blocks paper{make<Text>(QStringLiteral("Paper: ") + toJson(profile.paperSize), 9),
                       make<Text>(QStringLiteral("Width(mm): ") + QString::number(widthMm, 'f', 1), 9),
                       make<Text>(QStringLiteral("Scale test active"), 9)};
    return Blocks{make<Box>(make<Text>(QStringLiteral("PRINTER TEST / تست پرینتر"), 12, Qt::AlignHCenter), 1, 0, 2),
                  gap(6),
                  make<Box>(make<Column>(alignment), 1, 0, 2),
                  gap(6),
                  make<Text>(ruler, 8, Qt::AlignRight, Qt::LeftToRight),
                  make<Divider>(),
                  make<Box>(make<Column>(paper), 1, 0, 2),
                  gap(8),
                  make<Centred>(QStringLiteral("CENTER ALIGN TEST"), 10, 1, 2)};
}

// Lays the blocks out, sizes the page to max(the estimate, the content and the margins)
// and writes it.
ReceiptDocument writePage(const QString &family, double widthMm, double estimatedHeight,
                          const std::function<Blocks()> &blocks, const QString &title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ReceiptDocument doc;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one device unit is one point
        writer.setCreator(QStringLiteral("Velmora Owner"));
        writer.setTitle(title);
        Ink ink;
        ink.family = family;
        ink.device = &writer;
        const Blocks content = blocks();
        const Column column(content);
        const double width = mm(widthMm);
        const double contentWidth = width - 2 * mm(kMarginSideMm);
        doc.contentHeight = column.height(contentWidth, ink);
        const double height = std::max(estimatedHeight, doc.contentHeight + mm(kMarginTopMm) + mm(kMarginBottomMm));
        doc.pagePoints = QSizeF(width, height);
        const QPageSize size(QSizeF(width, height), QPageSize::Point, QStringLiteral("receipt"), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(QStringLiteral("the PDF writer could not start"));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.setPen(Qt::black);
        column.paint(painter, QRectF(mm(kMarginSideMm), mm(kMarginTopMm), contentWidth, doc.contentHeight), ink);
        if (!painter.end())
            throw AppError(QStringLiteral("the PDF writer could not finish the page"));
    }
    doc.pdf = buffer.data();
    if (doc.pdf.isEmpty())
        throw AppError(QStringLiteral("the PDF writer wrote nothing"));
    return doc;
}

} // namespace

ReceiptBuilder::ReceiptBuilder(QString fontPath, QString webHost)
    : _fontPath(std::move(fontPath))
    , _webHost(webHost.isEmpty() ? AppConfig::current().webHost : std::move(webHost))
{
}

double ReceiptBuilder::pageWidthMm(PaperSize paperSize)
{
    return paperSize == PaperSize::mm80 ? 73.0 : 58.0;
}

QString ReceiptBuilder::_loadFont() const
{
    // Loaded once per process and file; every later document reuses the family.
    static QHash<QString, QString> families;
    const auto it = families.constFind(_fontPath);
    if (it != families.constEnd())
        return *it;
    const int id = QFontDatabase::addApplicationFont(_fontPath);
    const QStringList loaded = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (loaded.isEmpty())
        throw AppError(QStringLiteral("receipt font not found: ") + _fontPath);
    families.insert(_fontPath, loaded.first());
    return loaded.first();
}

int ReceiptBuilder::_estimatedLineCount(const QString &text, int charsPerLine)
{
    if (text.isEmpty())
        return 1;
    const int n = std::max(1, charsPerLine);
    int lines = 0;
    for (const QString &piece : text.split(QLatin1Char('\n')))
        lines += int((piece.size() + n - 1) / n);
    return lines;
}

double ReceiptBuilder::_calculatePageHeight(const OrderSummary &order, PrintTemplate printTemplate, double widthMm)
{
    const int c = widthMm == 58.0 ? 20 : 32;
    double h = 0;
    for (const OrderProduct &line : order.products) {
        h += 38 + 10 * (_estimatedLineCount(line.name, c - 7) - 1);
        for (const OrderProductDetails &option : line.details)
            h += 14 + 10 * (_estimatedLineCount(option.name, c - 8) - 1);
    }
    // The ticket does not print the extras; the estimate still counts them.
    h += 16.0 * double(order.extras.size());
    if (printTemplate == PrintTemplate::full && !order.isDeliveryByPlatform)
        h += 10 * _estimatedLineCount(order.address.text, c) + 10 * _estimatedLineCount(order.description.value_or(QString()), c)
            + 52;
    if (printTemplate == PrintTemplate::full)
        h += mm(98) + 76;
    else
        h += mm(42) + 32;
    return h;
}

ReceiptDocument ReceiptBuilder::render(const OrderSummary &order, PaperSize paperSize, PrintTemplate printTemplate) const
{
    const QString family = _loadFont();
    const double widthMm = pageWidthMm(paperSize);
    const QString webHost = _webHost;
    return writePage(
        family, widthMm, _calculatePageHeight(order, printTemplate, widthMm),
        [&order, printTemplate, webHost] {
            return printTemplate == PrintTemplate::full ? buildFull(order, webHost) : buildCompact(order, webHost);
        },
        QStringLiteral("receipt"));
}

ReceiptDocument ReceiptBuilder::renderTest(const PrintProfile &profile) const
{
    const QString family = _loadFont();
    const double widthMm = pageWidthMm(profile.paperSize);
    const double heightMm = 96 + (widthMm != 58.0 ? 12 : 8);
    return writePage(family, widthMm, mm(heightMm), [profile, widthMm] { return buildTestPage(profile, widthMm); },
                     QStringLiteral("printer test"));
}

QCoro::Task<QByteArray> ReceiptBuilder::build(OrderSummary order, PaperSize paperSize, PrintTemplate printTemplate)
{
    co_return render(order, paperSize, printTemplate).pdf;
}

QCoro::Task<QByteArray> ReceiptBuilder::buildTest(PrintProfile profile)
{
    co_return renderTest(profile).pdf;
}

} // namespace velmora
