#include "features/auth/view/login_screen.h"

#include "core/utils/digits.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/auth/view/auth_fab.h"
#include "features/auth/view/sign_in_parts.h"
#include "features/auth/view/texts.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_styles.h"

#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmora {

LoginScreen::LoginScreen(AuthBloc &bloc, AppRouter &router, QWidget *parent)
    : QWidget(parent)
    , _bloc(&bloc)
    , _router(&router)
    , _fab(new AuthFab(QStringLiteral("login/arrow_forward"), true, this))
    , _placer(new FabPlacer(_fab, this))
    , _previous(bloc.state())
{
    setObjectName(QStringLiteral("login-screen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 88);
    column->setSpacing(0);
    column->addStretch(1);

    addSignInHeading(column, QStringLiteral("login"), QStringLiteral(":/assets/icons/login/login.svg"), QSize(240, 180),
                     login_texts::phonePrompt, AppTextStyles::title);
    column->addSpacing(20);

    column->addWidget(makeDigitField(login_texts::phoneLabel, 250, 60, 11, QStringLiteral("login-phone"), &_phone,
                                     DigitFieldKind::phoneNumber),
                      0, Qt::AlignHCenter);
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly | Qt::ImhNoPredictiveText);
    column->addStretch(1);

    _fab->setObjectName(QStringLiteral("login-submit"));
    connect(_fab, &QPushButton::clicked, this, &LoginScreen::_submit);
    connect(_phone, &QLineEdit::returnPressed, this, &LoginScreen::_submit);
    connect(&bloc, &CubitBase::changed, this, &LoginScreen::_onState);
    _fab->setLoading(holds<AuthLoading>(_previous));
    setFocusProxy(_phone);
}

void LoginScreen::_submit()
{
    // Nothing is checked here: an empty number goes to the server as it is.
    // A number is sent once at a time: the holder drops a second submit while one runs, and
    // so does the number the code screen will name.
    if (!_bloc || holds<AuthLoading>(_bloc->state()))
        return;
    _sentTo = toLatinDigits(_phone->text());
    _bloc->add(PhoneSubmitted{_sentTo});
}

void LoginScreen::_onState()
{
    if (!_bloc)
        return;
    if (takeSignInState(this, _fab, _bloc->state(), _previous) && holds<OtpSentSuccess>(_previous) && _router)
        // The number the code went to: keys typed into the field while it was being sent
        // (a quick hand typing the code) do not change it.
        _router->pushNamed(QStringLiteral("otp"), {}, _sentTo);
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window coming back from the task bar keeps its own focus.
    if (!event->spontaneous())
        focusWhenShown(_phone);
}

} // namespace velmora
