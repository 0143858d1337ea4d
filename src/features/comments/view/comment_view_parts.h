#pragma once

#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"

#include <QColor>
#include <QString>

class QLabel;
class QToolButton;

namespace velmora::comment_parts {

// A plain-text label in the app font.
[[nodiscard]] QLabel *label(const QString &content, int pixelSize, int weight, QColor colour, bool wrap = false);
[[nodiscard]] QLabel *label(const QString &content, int pixelSize, int weight, AppColors::Role colour, bool wrap = false);
// A round icon button with a tooltip.
[[nodiscard]] QToolButton *iconButton(const QString &objectName, const QString &icon, AppColors::Role colour,
                                      const QString &tooltip);

} // namespace velmora::comment_parts
