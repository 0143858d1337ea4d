#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace velmora {

// A rounded box with a one-pixel border, as an antialiased rounded rectangle inset by half a
// pixel draws it, but painted from four small cached corners and plain rectangles: the
// rectangle of a tall list card rasterised on every scroll step costs several times as much.
// The colours must be opaque.
void paintRoundedBox(QPainter &painter, const QRect &rect, int radius, QColor fill, QColor border);

} // namespace velmora
