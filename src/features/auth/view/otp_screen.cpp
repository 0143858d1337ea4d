/*
 * Builds the code screen and ties it to the shared AuthBloc. The button, Enter and the sixth typed
 * digit all end in _submit, which adds an event with the typed code and the phone number fixed at
 * construction. The answer returns through the bloc's changed signal to _onState, which updates
 * the button and the error bar and, once the code is accepted, sends the router to the splash. The
 * bloc and the router are held as QPointer and tested before use, so either may be destroyed
 * before the screen.
 */
#include "features/auth/view/otp_screen.h"

#include "core/utils/digits.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/auth/view/auth_fab.h"
#include "features/auth/view/sign_in_parts.h"
#include "features/auth/view/texts.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

QWidget *phoneChip(const QString &phone)
{
    auto *chip = new QWidget;
    chip->setObjectName(QStringLiteral("otp-phone-chip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    // The selector needs the object name set above. It also keeps the border and background off
    // the two labels inside, which a rule without a selector would reach.
    chip->setStyleSheet(QStringLiteral("#otp-phone-chip { background: %1; border: 1px solid %2; border-radius: 18px; }")
                            .arg(AppColors::withOpacity(AppColors::brand, 0.06).name(QColor::HexArgb),
                                 AppColors::withOpacity(AppColors::brand, 0.2).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(8);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("otp-phone-icon"));
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("login/message"), QColor::fromRgba(AppColors::brand), 24,
                                     chip->devicePixelRatioF()));
    icon->setFixedSize(24, 24);
    row->addWidget(icon);
    auto *number = new QLabel(phone);
    number->setObjectName(QStringLiteral("otp-phone"));
    // Shown character by character: by default a QLabel guesses from the content whether it is
    // rich text.
    number->setTextFormat(Qt::PlainText);
    QFont font = number->font();
    font.setBold(true);
    font.setPixelSize(15);
    number->setFont(font);
    number->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(number);
    return chip;
}

} // namespace

// _previous starts as the bloc's present state, such as the OtpSentSuccess that opened this
// screen, so only a later change counts as news.
OtpScreen::OtpScreen(QString phone, AuthBloc &bloc, AppRouter &router, QWidget *parent)
    : QWidget(parent)
    , _phone(std::move(phone))
    , _bloc(&bloc)
    , _router(&router)
    , _fab(new AuthFab(QStringLiteral("login/check"), false, this))
    , _placer(new FabPlacer(_fab, this))
    , _back(new QToolButton)
    , _previous(bloc.state())
{
    setObjectName(QStringLiteral("otp-screen"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // The app bar: the back arrow, pointing to where the phone screen lies.
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    _back->setObjectName(QStringLiteral("otp-back"));
    _back->setAutoRaise(true);
    _back->setIconSize(QSize(24, 24));
    _back->setFixedSize(44, 44);
    _back->setCursor(Qt::PointingHandCursor);
    _back->setAccessibleName(QStringLiteral("بازگشت"));
    // The arrow is a pixmap with its colour drawn in, so a new theme needs a new one. The lambda
    // captures the button alone, not the screen.
    onThemeChange(_back, [back = _back] {
        QPixmap arrow = AppIcons::pixmap(QStringLiteral("login/arrow_back"), QColor::fromRgba(AppColors::label), 24,
                                         back->devicePixelRatioF());
        if (QApplication::layoutDirection() == Qt::RightToLeft)
            arrow = QPixmap::fromImage(arrow.toImage().mirrored(true, false));
        back->setIcon(QIcon(arrow));
    });
    bar->addWidget(_back, 0, Qt::AlignLeading);
    bar->addStretch(1);
    page->addLayout(bar);

    auto *column = new QVBoxLayout;
    // The round button takes 56 and the gap FabPlacer leaves under it 16, together 72 of these 88,
    // so the column ends 16 above the button.
    column->setContentsMargins(24, 0, 24, 88);
    column->setSpacing(0);
    column->addStretch(1);
    addSignInHeading(column, QStringLiteral("otp"), QStringLiteral(":/assets/icons/login/fingerprint.svg"), QSize(150, 150),
                     login_texts::codePrompt, AppTextStyles::label);
    column->addSpacing(12);
    column->addWidget(phoneChip(_phone), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    // Sets _code, so the lines that use the field must come after it. The length limit is the same
    // constant that triggers the automatic submit; with a lower limit that submit would never
    // fire.
    column->addWidget(makeDigitField(login_texts::codeLabel, 180, 60, kCodeLength, QStringLiteral("otp-code"), &_code,
                                     DigitFieldKind::code),
                      0, Qt::AlignHCenter);
    // The desktop has no one-time-code autofill; the hint still tells input methods what
    // the field takes.
    _code->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    column->addStretch(1);
    page->addLayout(column, 1);

    _fab->setObjectName(QStringLiteral("otp-submit"));
    connect(_fab, &QPushButton::clicked, this, &OtpScreen::_submit);
    connect(_code, &QLineEdit::returnPressed, this, &OtpScreen::_submit);
    // textEdited comes from the user's edits only, so a code put in with setText is not sent by
    // itself. Deleting one digit of six sends nothing; typing it again sends the code.
    connect(_code, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.size() == kCodeLength)
            _submit();
    });
    connect(_back, &QToolButton::clicked, this, [this] {
        if (_router)
            _router->pop();
    });
    connect(&bloc, &CubitBase::changed, this, &OtpScreen::_onState);
    // A screen built while a request is running starts with the ring, since no change will
    // announce that state.
    _fab->setLoading(holds<AuthLoading>(_previous));
    setFocusProxy(_code);
}

void OtpScreen::_submit()
{
    // Neither length nor loading is checked: five digits and Enter go out as five, and a repeat
    // during a running verify is dropped by the bloc.
    if (_bloc)
        _bloc->add(OtpVerifySubmitted{_phone, toLatinDigits(_code->text())});
}

void OtpScreen::_onState()
{
    if (!_bloc)
        return;
    // The order of the tests matters: takeSignInState writes the new state into _previous, and
    // only then can holds look at it there. States of the phone step come through here as well and
    // lead nowhere.
    if (takeSignInState(this, _fab, _bloc->state(), _previous) && holds<OtpVerifySuccess>(_previous) && _router)
        _router->goNamed(QStringLiteral("splash"));
}

void OtpScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window coming back from the task bar keeps its own focus.
    if (!event->spontaneous())
        focusWhenShown(_code);
}

} // namespace velmora
