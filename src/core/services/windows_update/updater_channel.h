#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

namespace velmora {

// The named channel "owner/windows_update" between the program and the host's updater
// runner: "ready" (no argument), "configuration" (a map with "channel", "build" and
// "root", or null when the host runs no updater) and "activate" (the build number).
// A failed call throws; an empty answer is a null QVariant.
class UpdaterChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) = 0;
};

} // namespace velmora
