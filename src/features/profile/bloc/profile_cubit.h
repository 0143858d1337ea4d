#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "core/session/user.h"

#include <QPointer>

#include <memory>

namespace velmora {

class AuthSession;

// The current user or none; the same object the session holds.
using ProfileState = std::shared_ptr<const User>;

// The app-wide holder of the signed-in user, from which screens rebuild. Every change
// goes to the session first. It also follows the session: when the session loses its
// user without passing through here (a 401 answer clears the session alone), the holder
// empties itself, so the next person to sign in never sees the previous user's sections.
class ProfileCubit final : public CloseAwareCubit<ProfileState> {
    Q_OBJECT
public:
    explicit ProfileCubit(AuthSession &session, QObject *parent = nullptr);

    void setUser(ProfileState user);
    void setUser(const User &user) { setUser(std::make_shared<const User>(user)); }
    void clear();

    [[nodiscard]] const ProfileState &user() const { return state(); }

private:
    void _followSession();

    QPointer<AuthSession> _session;
};

} // namespace velmora
