#include "ui/theme/focus_marks.h"

#include "ui/theme/app_event_filter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QWidget>

namespace velmora {

namespace {

// The focused widget follows its window's keyboard use: its property for the style sheets
// (only buttons' rules read it, so only they are styled again) and its painting.
void refreshFocusMark(QWidget *widget)
{
    const bool on = showsFocusMark(widget);
    if (widget->property(kKeyboardFocusProperty).toBool() == on)
        return;
    widget->setProperty(kKeyboardFocusProperty, on);
    if (qobject_cast<QAbstractButton *>(widget)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
    widget->update();
}

void setKeyboardUse(QWidget *window, bool on)
{
    if (!window || window->testAttribute(Qt::WA_KeyboardFocusChange) == on)
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange, on);
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == window)
        refreshFocusMark(focus);
}

bool movesAbout(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt+Left is the back key, no move about the window.
        return !(key->modifiers() & Qt::AltModifier);
    default:
        return false;
    }
}

class FocusMarks final : public WidgetEventFilter {
public:
    using WidgetEventFilter::WidgetEventFilter;

protected:
    bool widgetEvent(QWidget *widget, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            setKeyboardUse(widget->window(), false);
            break;
        case QEvent::KeyPress:
            // Before the key moves the focus: where it lands shows its mark.
            if (movesAbout(static_cast<QKeyEvent *>(event)))
                setKeyboardUse(widget->window(), true);
            break;
        case QEvent::FocusIn:
            // A click gives the focus before the press reaches any filter.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
                setKeyboardUse(widget->window(), false);
            refreshFocusMark(widget);
            break;
        case QEvent::FocusOut:
            refreshFocusMark(widget);
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void installFocusMarks(QApplication &app)
{
    installAppEventFilter<FocusMarks>(app, QStringLiteral("focus-marks"));
}

bool showsFocusMark(const QWidget *widget)
{
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace velmora
