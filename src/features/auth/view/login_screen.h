#pragma once

#include "features/auth/bloc/auth_state.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace velmora {

class AppRouter;
class AuthBloc;
class AuthFab;
class FabPlacer;

// The phone screen: the mobile number, sent as Latin digits; on success the code
// screen is pushed over it.
class LoginScreen final : public QWidget {
    Q_OBJECT
public:
    LoginScreen(AuthBloc &bloc, AppRouter &router, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *phoneField() const { return _phone; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _submit();
    void _onState();

    QPointer<AuthBloc> _bloc;
    QPointer<AppRouter> _router;
    QLineEdit *_phone;
    QString _sentTo;
    AuthFab *_fab;
    FabPlacer *_placer;
    AuthState _previous;
};

} // namespace velmora
