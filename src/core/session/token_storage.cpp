/*
 * Forwards reading, saving and deleting the token to the SecureStore, each as a coroutine that
 * ends when the store's own task ends.
 */
#include "core/session/token_storage.h"

namespace velmora {

QCoro::Task<std::optional<QString>> TokenStorage::readToken()
{
    co_return co_await _store.read(QString::fromLatin1(kTokenKey));
}

QCoro::Task<void> TokenStorage::saveToken(QString token)
{
    co_await _store.write(QString::fromLatin1(kTokenKey), token);
}

QCoro::Task<void> TokenStorage::deleteToken()
{
    co_await _store.remove(QString::fromLatin1(kTokenKey));
}

} // namespace velmora
