#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>

namespace velmora {

// The named channel between the program and the host's order-banner window
// ("owner/windows_order_banner"). Each call carries a method name and an argument map of
// texts; the answer is empty or an error.
class OrderBannerChannel : public QObject {
    Q_OBJECT
public:
    using TextMap = QMap<QString, QString>;
    // Handles one call of the host. The host takes the end of the task as the empty answer
    // and a throw as an error answer. The arguments come as the host sent them.
    using CallHandler = std::function<QCoro::Task<void>(QString method, QVariant arguments)>;

    using QObject::QObject;

    // Calls the host; resolves with its empty answer, throws its error.
    virtual QCoro::Task<void> invokeMethod(QString method, TextMap arguments) = 0;
    // The one handler of the host's calls (a later one replaces it).
    virtual void setMethodCallHandler(CallHandler handler) = 0;
};

} // namespace velmora
