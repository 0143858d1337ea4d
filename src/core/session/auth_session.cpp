/*
 * Keeps the sign-in state and runs the clean-up of an ended session. clear() drops the user and
 * the token before changed() is emitted, then starts _runLogout() unless one is under way. _logout
 * is both the running flag and the Completion its waiters share.
 */
#include "core/session/auth_session.h"

#include "core/async/fire_and_forget.h"

#include <QPointer>

namespace velmora {

void AuthSession::setHasToken(bool value)
{
    if (!value) {
        fireAndForget(clear(), QStringLiteral("auth session clear"));
        return;
    }
    if (_hasToken)
        return;
    _hasToken = true;
    if (onSignedIn)
        onSignedIn();
    Q_EMIT changed();
}

void AuthSession::setUser(std::shared_ptr<const User> user)
{
    if (user == _user)
        return;
    _user = std::move(user);
    Q_EMIT changed();
}

bool AuthSession::can(const QString &permission) const
{
    return _user && _user->can(permission);
}

QCoro::Task<void> AuthSession::clear()
{
    const bool wasSignedIn = _hasToken || _user;
    _user.reset();
    _hasToken = false;
    if (wasSignedIn) {
        Q_EMIT changed();
        if (!_logout)
            _startLogout();
    }
    // Already empty if the hook finished without waiting.
    if (!_logout)
        co_return;
    co_await Completion::wait(_logout);
}

QCoro::Task<void> AuthSession::cleanUpFinished()
{
    if (!_logout)
        co_return;
    co_await Completion::wait(_logout);
}

void AuthSession::_startLogout()
{
    // Set before the coroutine starts, which may finish and reset it at once; set afterwards, it
    // would stay behind as a clean-up that never ends.
    _logout = std::make_shared<Completion>();
    // Eager coroutine: the hook runs synchronously up to its first wait.
    fireAndForget(_runLogout(QPointer<AuthSession>(this), _logout), QStringLiteral("auth session clean-up"));
}

// The session may be destroyed while the hook waits, hence the QPointer; `done` keeps the
// Completion alive for its waiters.
QCoro::Task<void> AuthSession::_runLogout(QPointer<AuthSession> self, std::shared_ptr<Completion> done)
{
    std::exception_ptr handOverFailure;
    if (self && self->onSignedOut) {
        try {
            co_await self->onSignedOut();
        } catch (...) {
            // A failed clean-up is not silent, but it does not fail the sign-out itself.
            try {
                reportFrameworkError({describeException(std::current_exception()), QStringLiteral("auth session"),
                                      QStringLiteral("while cleaning up a signed-out session")});
            } catch (...) {
                handOverFailure = std::current_exception();
            }
        }
    }
    // Reset before finish(), so a resumed waiter no longer sees this run as active.
    if (self && self->_logout == done)
        self->_logout.reset();
    done->finish(handOverFailure);
}

} // namespace velmora
