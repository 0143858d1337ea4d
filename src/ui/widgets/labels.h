#pragma once

#include "ui/theme/app_colors.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;

namespace velmora {

struct AppTextStyle;

// A label for server, customer or product text: always plain text, never rich text, and
// no longer than a label can show (see boundedText).
[[nodiscard]] QLabel *plainTextLabel(const QString &text, const AppTextStyle &style, bool wrap = true);

// Starts the label's text at the start of its line in the program's direction (the right edge,
// right to left), whatever the text's own first letter: a plain-text QLabel follows the
// direction of its text, so a product name in Latin letters would stand at the far left of a
// right-to-left row. The vertical alignment is kept.
void alignToLineStart(QLabel *label);

// A plain-text label at a pixel size and weight in a fixed colour (a style sheet colour, so
// that a parent's style sheet does not override it); its text bounded as plainTextLabel's.
[[nodiscard]] QLabel *fixedColourTextLabel(const QString &text, int pixelSize, int weight, QRgb colour,
                                           bool wrap = false);
// A rounded square tinted with `colour` holding one of the kit's icons in that colour.
[[nodiscard]] QWidget *tintedIconTile(const QString &icon, QRgb colour, int size = 34, int iconSize = 18);

// One of the kit's icons, tinted, at a fixed square size (drawn at twice the size, so it
// stays sharp on high-density screens).
[[nodiscard]] QLabel *iconLabel(const QString &name, QColor colour, int size);
// The same in a role of the theme, drawn again when another theme is put in use.
[[nodiscard]] QLabel *iconLabel(const QString &name, AppColors::Role colour, int size);
// Shows `name` in `colour` on `label` now and again after each theme change.
void setThemedIcon(QLabel *label, const QString &name, AppColors::Role colour, int size);

// A frame that runs `action` when pressed and released over it (not over its buttons).
class PressFrame final : public QFrame {
public:
    explicit PressFrame(std::function<void()> action, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> _action;
};

} // namespace velmora
