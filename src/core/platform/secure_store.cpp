/*
 * Keeps text values by key, either in the system keychain or in a map in memory. Each keychain
 * call makes a job for the service name, starts it, suspends until the job's finished signal and
 * only then reads its error and result. A missing entry counts as an ordinary answer; other
 * keychain errors become an AppError carrying the job's own text.
 */
#include "core/platform/secure_store.h"

#include "core/utils/error_info.h"

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace velmora {
namespace {
// The coroutine can resume from inside the job's own finished signal, so deleting the job outright
// on the way out could destroy an object that is still emitting. deleteLater leaves that to the
// event loop.
struct Later {
    void operator()(QObject *o) const { o->deleteLater(); }
};
} // namespace

KeychainSecureStore::KeychainSecureStore(QString serviceName)
    : _service(std::move(serviceName))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    std::unique_ptr<QKeychain::ReadPasswordJob, Later> owned(new QKeychain::ReadPasswordJob(_service));
    auto *job = owned.get();
    job->setAutoDelete(false); // its result is read after the signal
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // This must come before the general error check, which would turn a key that was never stored
    // into an exception.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw AppError(QStringLiteral("secure store read failed: ") + job->errorString());
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    std::unique_ptr<QKeychain::WritePasswordJob, Later> owned(new QKeychain::WritePasswordJob(_service));
    auto *job = owned.get();
    job->setAutoDelete(false); // its result is read after the signal
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw AppError(QStringLiteral("secure store write failed: ") + job->errorString());
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    std::unique_ptr<QKeychain::DeletePasswordJob, Later> owned(new QKeychain::DeletePasswordJob(_service));
    auto *job = owned.get();
    job->setAutoDelete(false); // its result is read after the signal
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // Deleting a key that is already gone succeeds, so a repeated remove does not throw; the erase
    // in the memory store behaves the same.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw AppError(QStringLiteral("secure store delete failed: ") + job->errorString());
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    auto it = values.find(key);
    if (it == values.end())
        co_return std::nullopt;
    // g++ 12 moves from an lvalue named in co_return, even a member: copy explicitly.
    QString copy = it->second;
    co_return copy;
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    values[key] = value;
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    values.erase(key);
    co_return;
}

} // namespace velmora
