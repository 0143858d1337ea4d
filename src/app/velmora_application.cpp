/*
 * Wraps Qt's event delivery in a catch-all, since exceptions must not unwind through Qt's event
 * loop; what is caught goes to the framework error hook with the receiver's class name.
 */
#include "app/velmora_application.h"

#include "core/async/fire_and_forget.h"

namespace velmora {

VelmoraApplication::VelmoraApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool VelmoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const ErrorInfo error = describeException(std::current_exception());
        const QString context = receiver ? QStringLiteral("while delivering an event to %1")
                                               .arg(QString::fromLatin1(receiver->metaObject()->className()))
                                         : QStringLiteral("while delivering an event");
        reportFrameworkError({error, QStringLiteral("Qt"), context});
        // The event counts as unhandled, since its delivery did not complete.
        return false;
    }
}

} // namespace velmora
