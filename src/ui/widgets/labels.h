#pragma once

#include "ui/theme/app_colors.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace velmora {

struct AppTextStyle;

// A QLabel that works out its sizes once for a text, font and box, and a height once for each
// of the last few widths asked. QLabel shapes its whole text again for every size asked, and
// forgets the sizes it knows at every font, style or contents change: a page of wrapped texts
// coming into a styled window is shaped dozens of times a label before it is first drawn.
// Whatever sets the text (QLabel::setText is not virtual) is seen at the next question.
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(const QString &text, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

private:
    // Everything QLabel's sizes depend on.
    struct Inputs {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = -1;
        int minimumWidth = 0;
        int maximumWidth = 0;
        Qt::Alignment alignment;
        Qt::TextInteractionFlags interaction;
        Qt::TextFormat format = Qt::AutoText;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool wordWrap = false;
        bool hasPixmap = false;
        bool operator==(const Inputs &) const = default;
    };
    [[nodiscard]] Inputs _inputs() const;
    // Forgets what was worked out for other inputs.
    void _follow() const;

    mutable Inputs _known;
    mutable std::optional<QSize> _hint;
    mutable std::optional<QSize> _minimum;
    mutable std::array<std::pair<int, int>, 4> _heights{}; // width, height; width 0: empty
    mutable int _nextHeight = 0;
};

// A label for server, customer or product text: always plain text, never rich text, and
// no longer than a label can show (see boundedText).
[[nodiscard]] QLabel *plainTextLabel(const QString &text, const AppTextStyle &style, bool wrap = true);

// Gives the widget a tooltip that shows `text` as it is written. Qt takes a tooltip that
// looks like markup for rich text, so a product named "<b>x</b><img src=…>" would show bold
// with a picture; shown through here it reads as typed, its lines as they are (not wrapped
// again, as Qt shows a plain tooltip) and its spaces kept, cut as a wrapped label's text is
// (boundedText). `toolTip()` keeps the text itself. Every
// tooltip of the program is set through here; an empty text clears it.
void setPlainToolTip(QWidget *widget, const QString &text);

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
