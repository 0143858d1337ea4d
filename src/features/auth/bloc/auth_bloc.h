#pragma once

#include "core/bloc/cubit.h"
#include "features/auth/bloc/auth_event.h"
#include "features/auth/bloc/auth_state.h"

#include <QPointer>

#include <QCoro/QCoroTask>

namespace velmora {

class AuthRepository;
class AuthSession;
class DeviceRegistrationService;
class TokenStorage;

// Sign-in by events, shared by the phone and the code screen for the whole run.
//
// An event of a step whose request is still running is ignored: the code screen can
// submit twice at once (Enter and the sixth digit), and a second verify would store the
// token and register the device twice. The two steps do not block each other.
class AuthBloc final : public Cubit<AuthState> {
    Q_OBJECT
public:
    AuthBloc(AuthRepository &repository, TokenStorage &tokens, AuthSession &session,
             DeviceRegistrationService &device, QObject *parent = nullptr);

    void add(const AuthEvent &event);

    [[nodiscard]] bool isSendingOtp() const { return _sending; }
    [[nodiscard]] bool isVerifyingOtp() const { return _verifying; }

private:
    static QCoro::Task<void> _onPhoneSubmitted(QPointer<AuthBloc> self, PhoneSubmitted event);
    static QCoro::Task<void> _onOtpVerifySubmitted(QPointer<AuthBloc> self, OtpVerifySubmitted event);

    AuthRepository &_repository;
    TokenStorage &_tokens;
    AuthSession &_session;
    DeviceRegistrationService &_device;
    bool _sending = false;
    bool _verifying = false;
};

} // namespace velmora
