#pragma once

#include "core/async/completion.h"
#include "core/session/user.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace velmora {

// Whether the owner is signed in, who they are, and the two hooks start-up attaches for
// the beginning and the end of a session. Ending a session is single-flight: every
// caller of clear() while a clean-up runs waits for that same run.
class AuthSession final : public QObject {
    Q_OBJECT
public:
    using SignedInHook = std::function<void()>;
    using SignedOutHook = std::function<QCoro::Task<void>()>;

    AuthSession() = default;

    [[nodiscard]] bool hasToken() const { return _hasToken; }
    // Compared by identity: the same object again is no change.
    [[nodiscard]] const std::shared_ptr<const User> &user() const { return _user; }

    void setHasToken(bool value);
    void setUser(std::shared_ptr<const User> user);
    [[nodiscard]] bool can(const QString &permission) const;

    // Signs out; completes when the clean-up (if one runs) has finished.
    QCoro::Task<void> clear();

    // True while a clean-up runs.
    [[nodiscard]] bool isCleaningUp() const { return static_cast<bool>(_logout); }
    // Waits for the clean-up that runs now, if any, and signs nothing out itself: how a
    // late party joins a sign-out already under way without touching a session begun
    // since. Completes at once when none runs.
    QCoro::Task<void> cleanUpFinished();

    SignedInHook onSignedIn;
    SignedOutHook onSignedOut;

Q_SIGNALS:
    void changed();

private:
    void _startLogout();
    static QCoro::Task<void> _runLogout(QPointer<AuthSession> self, std::shared_ptr<Completion> done);

    bool _hasToken = false;
    std::shared_ptr<const User> _user;
    std::shared_ptr<Completion> _logout;
};

} // namespace velmora
