#include "features/auth/view/login_screen.h"

#include "core/utils/digits.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/auth/view/auth_fab.h"
#include "features/auth/view/sign_in_parts.h"
#include "features/auth/view/texts.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/my_snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSvgWidget>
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

    auto *picture = new QSvgWidget(QStringLiteral(":/assets/icons/login/login.svg"));
    picture->setObjectName(QStringLiteral("login-picture"));
    picture->setFixedSize(240, 180);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    auto *prompt = new QLabel(login_texts::phonePrompt);
    prompt->setObjectName(QStringLiteral("login-prompt"));
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setWordWrap(true);
    AppTextStyles::apply(prompt, AppTextStyles::title);
    column->addWidget(prompt);
    column->addSpacing(20);

    column->addWidget(makeDigitField(login_texts::phoneLabel, 250, 60, 11, QStringLiteral("login-phone"), &_phone), 0,
                      Qt::AlignHCenter);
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
    if (_bloc)
        _bloc->add(PhoneSubmitted{toLatinDigits(_phone->text())});
}

void LoginScreen::_onState()
{
    if (!_bloc)
        return;
    const AuthState state = _bloc->state();
    if (state == _previous)
        return;
    _previous = state;
    _fab->setLoading(holds<AuthLoading>(state));
    if (holds<OtpSentSuccess>(state)) {
        if (_router)
            _router->pushNamed(QStringLiteral("otp"), {}, toLatinDigits(_phone->text()));
    } else if (const auto *error = std::get_if<AuthError>(&state)) {
        MySnackBar(this).show(error->message);
    }
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window coming back from the task bar keeps its own focus.
    if (!event->spontaneous())
        focusWhenShown(_phone);
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placer->place();
}

} // namespace velmora
