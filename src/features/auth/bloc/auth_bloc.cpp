/*
 * Runs the two steps of signing in by phone: sending a code and verifying it. add() starts a
 * coroutine for each event and returns at once; the outcome arrives as an emitted state. A flag
 * for each step drops repeated events while that step runs, and the coroutines hold the bloc by
 * QPointer because it can be destroyed while they wait.
 */
#include "features/auth/bloc/auth_bloc.h"

#include "core/async/fire_and_forget.h"
#include "core/services/device/device_registration_service.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/utils/error_info.h"
#include "features/auth/data/texts.h"
#include "features/auth/domain/auth_repository.h"

namespace velmora {

AuthBloc::AuthBloc(AuthRepository &repository, TokenStorage &tokens, AuthSession &session,
                   DeviceRegistrationService &device, QObject *parent)
    : Cubit<AuthState>(AuthInitial{}, parent)
    , _repository(repository)
    , _tokens(tokens)
    , _session(session)
    , _device(device)
{
}

void AuthBloc::add(const AuthEvent &event)
{
    if (isClosed())
        return;
    if (const auto *phone = std::get_if<PhoneSubmitted>(&event)) {
        if (_sending)
            return;
        // Set before the start, because the coroutine runs at once up to its first real wait and
        // may even finish; setting the flag afterwards could undo its reset.
        _sending = true;
        fireAndForget(_onPhoneSubmitted(QPointer<AuthBloc>(this), *phone), QStringLiteral("auth.send-otp"));
    } else if (const auto *verify = std::get_if<OtpVerifySubmitted>(&event)) {
        if (_verifying)
            return;
        _verifying = true;
        fireAndForget(_onOtpVerifySubmitted(QPointer<AuthBloc>(this), *verify), QStringLiteral("auth.verify-otp"));
    }
}

QCoro::Task<void> AuthBloc::_onPhoneSubmitted(QPointer<AuthBloc> self, PhoneSubmitted event)
{
    self->emit(AuthLoading{});
    AuthRepository &repository = self->_repository;
    const ApiResult<bool> result = co_await repository.sendOtp(event.phone);
    if (!self)
        co_return;
    // Cleared before a state is emitted, so a listener that submits again in response is not
    // turned away.
    self->_sending = false;
    if (self->isClosed())
        co_return;
    // Success without data, or with false as data, is reported as an error too.
    if (result.isSuccess && result.data.value_or(false))
        self->emit(OtpSentSuccess{});
    else
        self->emit(AuthError{result.message.value_or(auth_texts::unknownError)});
}

QCoro::Task<void> AuthBloc::_onOtpVerifySubmitted(QPointer<AuthBloc> self, OtpVerifySubmitted event)
{
    self->emit(AuthLoading{});
    // Registry singletons: they outlive the holder.
    AuthRepository &repository = self->_repository;
    TokenStorage &tokens = self->_tokens;
    AuthSession &session = self->_session;
    DeviceRegistrationService &device = self->_device;
    try {
        const ApiResult<AuthResponse> result = co_await repository.verifyOtp(event.phone, event.code);
        // If the bloc is gone or closed by now, the answer is dropped: no token is saved and the
        // session stays as it was.
        if (!self || self->isClosed()) {
            if (self)
                self->_verifying = false;
            co_return;
        }
        if (!result.isSuccess || !result.data) {
            self->_verifying = false;
            self->emit(AuthError{result.message.value_or(auth_texts::unknownError)});
            co_return;
        }
        const QString token = result.data->token;
        // The token is stored before the session hears of it, so whatever setHasToken sets off can
        // already find it. From here to the end of the device sync the bloc is not used, so
        // signing in goes on even if it is destroyed.
        co_await tokens.saveToken(token);
        // Starts the signed-in hook and tells the router.
        session.setHasToken(true);
        co_await device.sync();
        if (!self)
            co_return;
        self->_verifying = false;
        if (self->isClosed())
            co_return;
        // Emitted last, when the token is saved, the session updated and the device sync over.
        self->emit(OtpVerifySuccess{});
    } catch (...) {
        const QString text = describeException(std::current_exception()).text;
        if (self) {
            // Like the other ways out with a living bloc, this one clears the flag; otherwise no
            // further code could be submitted.
            self->_verifying = false;
            if (!self->isClosed())
                self->emit(AuthError{text});
        }
    }
}

} // namespace velmora
