/*
 * Shows messages through one QSystemTrayIcon, which the first showMessage creates and later ones
 * reuse; clicks on a message are passed on as the base class's messageClicked.
 */
#include "ui/notification/qt_tray_notifier.h"

#include <QSystemTrayIcon>

namespace velmora {

QtTrayNotifier::QtTrayNotifier(QIcon icon, QObject *parent)
    : NotificationTray(parent)
    , _icon(std::move(icon))
{
}

QtTrayNotifier::~QtTrayNotifier() = default;

bool QtTrayNotifier::isAvailable() const
{
    // A tray can exist without support for messages, so both are checked.
    return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

void QtTrayNotifier::showMessage(const QString &title, const QString &body)
{
    if (!_tray) {
        _tray = std::make_unique<QSystemTrayIcon>(_icon);
        connect(_tray.get(), &QSystemTrayIcon::messageClicked, this, &NotificationTray::messageClicked);
        _tray->show();
    }
    _tray->showMessage(title, body, _icon);
}

} // namespace velmora
