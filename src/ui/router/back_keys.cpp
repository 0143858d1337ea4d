#include "ui/router/back_keys.h"

#include "ui/theme/app_event_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace velmora {

namespace {

class BackKeys final : public WidgetEventFilter {
public:
    using WidgetEventFilter::WidgetEventFilter;

protected:
    bool widgetEvent(QWidget *widget, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() != Qt::Key_Left || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
                return false;
            sendBack(widget);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The press belongs to the back gesture alone: a list must not take it as a tap.
            return static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() != Qt::BackButton)
                return false;
            sendBack(widget);
            return true;
        default:
            return false;
        }
    }

private:
    static void sendBack(QWidget *target)
    {
        QPointer<QWidget> guard(target);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        // The back rule may have closed the page and the widget with it.
        if (!guard)
            return;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Back, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
};

} // namespace

void installBackKeys(QApplication &app)
{
    installAppEventFilter<BackKeys>(app, QStringLiteral("back-keys"));
}

} // namespace velmora
