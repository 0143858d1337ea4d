#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

namespace owner_sim {

// A 256-pixel PNG: a light background, a grid, a border and `label` (digits and "/") in the middle.
[[nodiscard]] QByteArray drawTile(const QString &label, QColor background, QColor ink);

} // namespace owner_sim
