#pragma once

#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora::update_widgets {

// Pieces both update dialogs share.
[[nodiscard]] QLabel *text(const QString &value, int pixelSize, int weight, const QString &name);
// Light grey track, bar in the brand colour.
[[nodiscard]] QProgressBar *progressBar(const QString &name);
[[nodiscard]] QPushButton *button(const QString &label, const QString &name, bool primary, int width);

} // namespace velmora::update_widgets
