#pragma once

#include "core/platform/secure_store.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// The bearer token, kept in the encrypted store under one key. Store failures reach the caller.
class TokenStorage {
public:
    static constexpr const char kTokenKey[] = "auth_token";

    explicit TokenStorage(SecureStore &store)
        : _store(store)
    {
    }
    virtual ~TokenStorage() = default;

    virtual QCoro::Task<std::optional<QString>> readToken();
    virtual QCoro::Task<void> saveToken(QString token);
    virtual QCoro::Task<void> deleteToken();

private:
    SecureStore &_store;
};

} // namespace velmora
