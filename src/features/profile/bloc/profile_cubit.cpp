/*
 * Keeps the cubit's user and the session's in step both ways: setUser and clear write to the
 * session, whose changed signal leads back to _followSession.
 */
#include "features/profile/bloc/profile_cubit.h"

#include "core/session/auth_session.h"

namespace velmora {

ProfileCubit::ProfileCubit(AuthSession &session, QObject *parent)
    : CloseAwareCubit<ProfileState>(nullptr, parent)
    , _session(&session)
{
    connect(&session, &AuthSession::changed, this, &ProfileCubit::_followSession);
}

void ProfileCubit::setUser(ProfileState user)
{
    if (_session)
        _session->setUser(user);
    emit(std::move(user));
}

void ProfileCubit::clear()
{
    if (_session)
        _session->setUser(nullptr);
    emit(nullptr);
}

void ProfileCubit::_followSession()
{
    // An already empty cubit emits nothing again.
    if (_session && !_session->user() && state())
        emit(nullptr);
}

} // namespace velmora
