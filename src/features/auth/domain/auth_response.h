#pragma once

#include "core/json/json.h"

#include <QString>

namespace velmora {

// The accepted-code answer: the session's bearer token.
struct AuthResponse {
    QString token;

    // Needs "token" as a text and "owner" as a valid user record; keeps only the token.
    // Throws AppError otherwise.
    [[nodiscard]] static AuthResponse fromJson(const Json &body);

    bool operator==(const AuthResponse &) const = default;
};

} // namespace velmora
