#pragma once

#include <QApplication>

namespace velmora {

// The application object. An exception that escapes an event handler is caught here,
// as the last resort, and handed to the toolkit's error report instead of ending the run.
class VelmoraApplication final : public QApplication {
    Q_OBJECT
public:
    VelmoraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace velmora
