#pragma once

#include "features/auth/bloc/auth_state.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace velmora {

class AppRouter;
class AuthBloc;
class AuthFab;
class FabPlacer;

// The code screen. The code goes out with the button, with Enter (whatever was typed)
// and by itself when an edit leaves exactly six digits; on success the splash takes over.
class OtpScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCodeLength = 6;

    OtpScreen(QString phone, AuthBloc &bloc, AppRouter &router, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *codeField() const { return _code; }
    [[nodiscard]] const QString &phone() const { return _phone; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _submit();
    void _onState();

    QString _phone;
    QPointer<AuthBloc> _bloc;
    QPointer<AppRouter> _router;
    QLineEdit *_code;
    AuthFab *_fab;
    FabPlacer *_placer;
    QToolButton *_back;
    AuthState _previous;
};

} // namespace velmora
