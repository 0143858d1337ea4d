#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace velmora {

// An application-wide event filter that looks at the events of widgets only.
class WidgetEventFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // True takes the event: it goes no further.
    virtual bool widgetEvent(QWidget *widget, QEvent *event) = 0;

    bool eventFilter(QObject *watched, QEvent *event) final
    {
        return watched->isWidgetType() && widgetEvent(static_cast<QWidget *>(watched), event);
    }
};

// Installs one application-wide event filter of type Filter, named `name`; the application
// owns it. A second call with the same name changes nothing.
template <typename Filter>
void installAppEventFilter(QApplication &app, const QString &name)
{
    if (app.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new Filter(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
}

} // namespace velmora
