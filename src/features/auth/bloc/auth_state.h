#pragma once

#include <QString>

#include <variant>

namespace velmora {

// Nothing sent yet.
struct AuthInitial {
    bool operator==(const AuthInitial &) const = default;
};
// A request of either step runs.
struct AuthLoading {
    bool operator==(const AuthLoading &) const = default;
};
// The platform accepted the number and sent a code.
struct OtpSentSuccess {
    bool operator==(const OtpSentSuccess &) const = default;
};
// The code was accepted: token stored, session signed in, device registered.
struct OtpVerifySuccess {
    bool operator==(const OtpVerifySuccess &) const = default;
};
// A step failed; the text is shown to the user.
struct AuthError {
    QString message;
    bool operator==(const AuthError &) const = default;
};

using AuthState = std::variant<AuthInitial, AuthLoading, OtpSentSuccess, OtpVerifySuccess, AuthError>;

template <typename T>
[[nodiscard]] bool holds(const AuthState &state)
{
    return std::holds_alternative<T>(state);
}

} // namespace velmora
