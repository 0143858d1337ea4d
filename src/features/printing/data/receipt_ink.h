#pragma once

// The receipt's text measuring and painting: the one font at each size, and each distinct
// text shaped once per document and drawn from that layout wherever it stands.

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

class QPaintDevice;
class QPainter;

namespace velmora::receipt {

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

    [[nodiscard]] const QFont &font(double size) const;
    [[nodiscard]] const QFontMetricsF &metrics(double size) const;

    // drawText's bounds for the texts painted by drawText itself (see laidOut) and the test
    // page's centred box; kept per document, as measuring shapes the text each time.
    [[nodiscard]] QRectF bounds(double size, double width, int flags, const QString &text) const;

    // The width the text takes on one line, as the layout measures it (the advance alone
    // can fall short of it for right-to-left runs, and the text would wrap).
    [[nodiscard]] double naturalWidth(double size, const QString &text) const;

    // The height drawText(flags, text) takes at a width in a direction, from the layout it
    // will be painted from.
    [[nodiscard]] double height(double size, double width, int flags, Qt::LayoutDirection direction,
                                const QString &text) const;

    // Paints as p.drawText(rect, flags, text) would in that direction with the font at that
    // size, from the document's one layout of the text at that width. The painter's state
    // is left as it was.
    void draw(QPainter &p, const QRectF &rect, int flags, double size, Qt::LayoutDirection direction,
              const QString &text) const;

private:
    // Whether the text is laid out alike in either paragraph direction, so that its own
    // direction and left to right give the same runs: it holds no right-to-left letter, or
    // nothing else (marks aside), and no line break.
    [[nodiscard]] static bool oneDirection(const QString &text);

    // The layout QPainter::drawText makes for these flags, or none where this copy of its
    // steps does not hold (a relative alignment, line breaks in the text, several length
    // variants): those are left to drawText.
    [[nodiscard]] const LaidText *laidOut(double size, double width, int flags, Qt::LayoutDirection direction,
                                          const QString &text) const;

    mutable std::map<double, QFont> _fonts;
    mutable std::map<double, QFontMetricsF> _metrics;
    mutable std::map<double, QHash<QString, double>> _naturalWidths;
    mutable std::map<std::tuple<double, double, int>, QHash<QString, QRectF>> _bounds;
    mutable std::map<std::tuple<double, qint64, int, int>, QHash<QString, std::shared_ptr<LaidText>>> _laid;
};

} // namespace velmora::receipt
