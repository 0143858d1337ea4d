#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

namespace owner_sim {

// A 256-pixel PNG: a light background, a grid, a border and `label` (digits and "/") in the middle.
[[nodiscard]] QByteArray drawTile(const QString &label, QColor background, QColor ink);
// A 256-pixel map tile: the same ground with its address ("z/x/y") small in the top left corner.
[[nodiscard]] QByteArray drawMapTile(const QString &address, QColor background, QColor ink);

} // namespace owner_sim
