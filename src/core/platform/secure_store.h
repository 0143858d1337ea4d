#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <map>
#include <optional>

namespace velmora {

// The encrypted key-value store. Failures of the backing store are thrown to the caller.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The system's secret service (Secret Service on Linux, Credential Store on Windows).
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString serviceName = QStringLiteral("Velmora Owner"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString _service;
};

// Keeps values for this run only: unit tests, and machines without a secret service.
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    std::map<QString, QString> values;
};

} // namespace velmora
