/*
 * Builds the program's text and icon labels, its tooltips, and a frame that runs an action on a
 * click. PlainLabel answers each size question by first comparing its present state with the state
 * it last measured, dropping the kept sizes when they differ. The text factories cut the text, fix
 * its format to plain text and return a label without a parent, which the caller has to place or
 * own. Tooltips pass through one event filter shared by the widgets that were given one, which
 * draws their text as escaped markup.
 */
#include "ui/widgets/labels.h"

#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/text_limits.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

namespace velmora {

namespace {

// A label lays out and draws its whole text on every layout pass and paint, though it shows
// only as much as its place holds.
QString labelShownPart(const QString &text, bool wrap) { return boundedText(text, wrap ? kWrappedTextBound : kLineTextBound); }

// Shows the tooltip of the widgets it watches as markup that reads as their text.
class PlainToolTips final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget check comes before the cast below, since a filter can be installed on objects
        // that are not widgets.
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QString text = widget->toolTip();
        if (text.isEmpty())
            return false; // on to the parent, as Qt does
        // The text is bounded before it is escaped, so the cut cannot fall inside an escape
        // sequence and the bound counts characters as they are read. Markup would otherwise fold
        // line breaks and runs of spaces; the pre style keeps them.
        const QString shown = QStringLiteral("<p style=\"white-space:pre\">")
                              + boundedText(text, kWrappedTextBound).toHtmlEscaped() + QStringLiteral("</p>");
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), shown, widget, QRect(), widget->toolTipDuration());
        return true;
    }
};

QObject *plainToolTips()
{
    // The filter is a child of the application object and dies with it. The QPointer then reads
    // null, so a later call makes a new filter instead of handing out a dangling one.
    static QPointer<PlainToolTips> filter;
    if (!filter)
        filter = new PlainToolTips(QCoreApplication::instance());
    return filter;
}

} // namespace

void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(text);
    // Installed again, a filter is moved to the front, not added twice.
    widget->installEventFilter(plainToolTips());
}

PlainLabel::PlainLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

// The values stand in the order of the fields of Inputs. A new field needs its value at the same
// place here: two neighbouring ints that are swapped would still compile.
PlainLabel::Inputs PlainLabel::_inputs() const
{
    return {text(),         font(),      contentsMargins(),      margin(),     indent(),          minimumWidth(),
            maximumWidth(), alignment(), textInteractionFlags(), textFormat(), layoutDirection(), wordWrap(),
            !pixmap().isNull()};
}

void PlainLabel::_follow() const
{
    Inputs now = _inputs();
    if (now == _known)
        return;
    _known = std::move(now);
    _hint.reset();
    _minimum.reset();
    _heights = {};
}

QSize PlainLabel::sizeHint() const
{
    _follow();
    if (!_hint)
        _hint = QLabel::sizeHint();
    return *_hint;
}

QSize PlainLabel::minimumSizeHint() const
{
    _follow();
    if (!_minimum)
        _minimum = QLabel::minimumSizeHint();
    return *_minimum;
}

int PlainLabel::heightForWidth(int width) const
{
    _follow();
    // Width 0 marks an empty slot in `_heights`, so a width of 0 must not reach the search below,
    // where it would match an empty slot and give height 0.
    if (width <= 0)
        return QLabel::heightForWidth(width);
    for (const auto &[w, h] : _heights)
        if (w == width)
            return h;
    // The slots are filled in turn and the oldest is overwritten: starting at slot 0, widths 100,
    // 200, 300 and 400 take slots 0 to 3, and 500 then replaces 100.
    const int height = QLabel::heightForWidth(width);
    _heights[std::size_t(_nextHeight)] = {width, height};
    _nextHeight = (_nextHeight + 1) % int(_heights.size());
    return height;
}

QLabel *plainTextLabel(const QString &text, const AppTextStyle &style, bool wrap)
{
    // The label holds the cut text, so text() on it does not give a long text back in full.
    auto *label = new PlainLabel(labelShownPart(text, wrap));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    AppTextStyles::apply(label, style);
    return label;
}

void alignToLineStart(QLabel *label)
{
    const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // Qt swaps left and right in a right-to-left widget unless AlignAbsolute is set; with it, the
    // side chosen here is the side drawn.
    label->setAlignment(vertical | Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

QLabel *fixedColourTextLabel(const QString &text, int pixelSize, int weight, QRgb colour, bool wrap)
{
    auto *label = new PlainLabel(labelShownPart(text, wrap));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    // A style sheet colour, not the palette: a parent's style sheet would override that.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(colour)));
    return label;
}

QWidget *tintedIconTile(const QString &icon, QRgb colour, int size, int iconSize)
{
    auto *tile = new QLabel;
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    // The corner radius is a whole number: a tile of 34 gets 11.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(cssColour(colour, 0.10)).arg(size / 3));
    tile->setPixmap(AppIcons::pixmap(icon, QColor::fromRgba(colour), iconSize, 2.0));
    // Clicks fall through to the widget under the tile, so a tile inside a pressable row does not
    // block it.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

QLabel *iconLabel(const QString &name, QColor colour, int size)
{
    auto *label = new QLabel;
    label->setFixedSize(size, size);
    label->setPixmap(AppIcons::pixmap(name, colour, size, 2.0));
    label->setScaledContents(true);
    return label;
}

QLabel *iconLabel(const QString &name, AppColors::Role colour, int size)
{
    auto *label = new QLabel;
    label->setFixedSize(size, size);
    label->setScaledContents(true);
    setThemedIcon(label, name, colour, size);
    return label;
}

void setThemedIcon(QLabel *label, const QString &name, AppColors::Role colour, int size)
{
    // The role is turned into a colour inside the callback, so that a later run reads the theme in
    // use then. A QColor captured here would stay that of the first theme.
    onThemeChange(label, [label, name, colour, size] { label->setPixmap(AppIcons::pixmap(name, QColor::fromRgba(colour), size, 2.0)); });
}

PressFrame::PressFrame(std::function<void()> action, QWidget *parent)
    : QFrame(parent)
    , _action(std::move(action))
{
    setCursor(Qt::PointingHandCursor);
}

void PressFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that took the press, wherever the pointer is by then, so
    // the position check drops a press that was dragged off the frame. The frame has to outlive
    // the action, as the base class still handles the event after it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _action)
        _action();
    QFrame::mouseReleaseEvent(event);
}

} // namespace velmora
