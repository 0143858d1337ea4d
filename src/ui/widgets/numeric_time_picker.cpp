/*
 * Lets the user type an hour and a minute in a modal dialog and hands the time to a waiting
 * coroutine. showNumericTimePicker opens the form on a ModalSurface and waits for its result;
 * confirm checks both fields and closes the surface with a QTime, while the cancel button closes
 * it without one. The clock button starts a second coroutine that writes its pick into the same
 * fields through setTime, so a time from the clock still has to be confirmed. Errors stay hidden
 * until the first validation sets _validated.
 */
#include "ui/widgets/numeric_time_picker.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/input_formatters.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kit_styles.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/clock_time_picker.h"
#include "ui/widgets/fitted_scroll_area.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

// toInt reports an empty or non-numeric text through `ok`, so it gets the same error as a number
// out of range. With max 23, "7" and "07" both pass, while "24" gives the prefix followed by 23.
QString timeFieldError(const QString &text, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value >= 0 && value <= max)
        return {};
    return kit_texts::rangePrefix + QString::number(max);
}

namespace {

// The field has no parent yet; the row layout in the constructor adopts it. The inner line edit
// gets the same name with "-edit" appended, so the two can be found separately.
AppTextField *timeField(const QString &label, const QString &name)
{
    auto *field = new AppTextField(label);
    field->setObjectName(name);
    // The row of fields reads left to right; the label and the error stay Persian text.
    field->setLayoutDirection(Qt::RightToLeft);
    QLineEdit *edit = field->lineEdit();
    edit->setObjectName(name + QStringLiteral("-edit"));
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setAlignment(Qt::AlignCenter);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // Two characters are enough for the largest values, 23 and 59. The chain is given no maximum,
    // so a text such as 99 is left for timeFieldError to reject.
    edit->setValidator(new InputFormatterChain(
        {new EnglishDigitInputFormatter, new DigitsOnlyInputFormatter, new LengthLimitingInputFormatter(2)}, edit));
    field->setFixedWidth(110);
    return field;
}

// Runs after the clock face closes; the time dialog may be gone by then.
QCoro::Task<void> fillFromClock(QPointer<NumericTimePicker> form)
{
    // The form is held by a QPointer taken by value: the coroutine keeps its own copy across this
    // wait, and it turns null if the form is destroyed meanwhile.
    const std::optional<QTime> picked = co_await showClockTimePicker(form, QTime(12, 0));
    if (!picked || !form)
        co_return;
    // A form that still exists may sit in a surface that is already closing, and then its fields
    // are left alone. A form outside any surface is filled.
    const ModalSurface *surface = ModalSurface::of(form);
    if (!surface || !surface->isClosing())
        form->setTime(*picked);
}

} // namespace

NumericTimePicker::NumericTimePicker(QWidget *parent)
    : QWidget(parent)
    , _hour(timeField(kit_texts::hour, QStringLiteral("time-hour")))
    , _minute(timeField(kit_texts::minute, QStringLiteral("time-minute")))
{
    setObjectName(QStringLiteral("numeric-time-picker"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(16);

    auto *title = new QLabel(kit_texts::timePickerTitle);
    title->setObjectName(QStringLiteral("time-picker-title"));
    AppTextStyles::apply(title, AppTextStyles::title);
    outer->addWidget(title);

    // The fields scroll when the window is too short for them.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *hint = new QLabel(kit_texts::timePickerHint);
    hint->setWordWrap(true);
    AppTextStyles::apply(hint, AppTextStyles::body);
    column->addWidget(hint);
    column->addSpacing(20);

    // Hour, colon, minute: read left to right like any clock.
    auto *fields = new QWidget;
    fields->setLayoutDirection(Qt::LeftToRight);
    setThemedStyleSheet(fields, [] { return KitStyles::timePicker(themeColors()); });
    auto *row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(_hour, 0, Qt::AlignTop);
    auto *colon = new QLabel(QStringLiteral(":"));
    colon->setProperty("timeColon", true);
    colon->setContentsMargins(12, 0, 12, 0);
    row->addWidget(colon, 0, Qt::AlignTop);
    row->addWidget(_minute, 0, Qt::AlignTop);
    row->addStretch(1);
    column->addWidget(fields);
    column->addSpacing(12);

    auto *clock = new QPushButton(kit_texts::pickFromClock);
    clock->setObjectName(QStringLiteral("time-clock-button"));
    clock->setIcon(AppIcons::icon(AppIcons::schedule, QColor::fromRgba(AppColors::brand)));
    clock->setIconSize(QSize(18, 18));
    AppButtonStyles::apply(clock, AppButtonStyles::text);
    column->addWidget(clock, 0, Qt::AlignHCenter);
    outer->addWidget(new FittedScrollArea(body), 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *cancel = new QPushButton(kit_texts::timeCancel);
    cancel->setObjectName(QStringLiteral("time-cancel"));
    AppButtonStyles::apply(cancel, AppButtonStyles::text);
    auto *ok = new QPushButton(kit_texts::timeConfirm);
    ok->setObjectName(QStringLiteral("time-confirm"));
    AppButtonStyles::apply(ok, AppButtonStyles::filled);
    ok->setMinimumWidth(88);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    outer->addLayout(actions);

    // Both fields start out valid, so confirming without an edit gives 12:00.
    _hour->setText(QStringLiteral("12"));
    _minute->setText(QStringLiteral("00"));

    connect(cancel, &QPushButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(clock, &QPushButton::clicked, this, [this] {
        // A click handler cannot await, so the coroutine runs detached and must not rely on this
        // widget outliving it.
        fireAndForget(fillFromClock(QPointer<NumericTimePicker>(this)), QStringLiteral("ui.time-picker-clock"));
    });
    for (AppTextField *f : {_hour, _minute}) {
        // QLineEdit emits returnPressed only while its validator accepts the text; confirm then
        // checks the ranges of both fields.
        connect(f->lineEdit(), &QLineEdit::returnPressed, this, [this] { confirm(); });
        // Once a confirm failed, the errors follow the edits.
        connect(f->lineEdit(), &QLineEdit::textChanged, this, [this] {
            if (_validated)
                validate();
        });
    }
}

// Works out both errors before returning, so that two bad fields are marked in one go; an empty
// error text stands for a valid field. _validated stays set from here on, which makes the
// textChanged handlers call this again on later edits.
bool NumericTimePicker::validate()
{
    _validated = true;
    const QString hourError = timeFieldError(_hour->text(), 23);
    const QString minuteError = timeFieldError(_minute->text(), 59);
    _hour->setErrorText(hourError);
    _minute->setErrorText(minuteError);
    return hourError.isEmpty() && minuteError.isEmpty();
}

void NumericTimePicker::confirm()
{
    if (!validate())
        return;
    // validate has just shown that both texts parse and are in range, so toInt needs no check
    // here: "7" and "05" close the dialog with 07:05.
    ModalSurface::closeWith(this, QTime(_hour->text().toInt(), _minute->text().toInt()));
}

// Expects a valid time, since hour() and minute() return -1 for an invalid one. 9:05 becomes "09"
// and "05". Each setText that changes a field also fires textChanged, so errors already on show
// are brought up to date.
void NumericTimePicker::setTime(QTime time)
{
    _hour->setText(QString::number(time.hour()).rightJustified(2, u'0'));
    _minute->setText(QString::number(time.minute()).rightJustified(2, u'0'));
}

QCoro::Task<std::optional<QTime>> showNumericTimePicker(QWidget *context)
{
    ModalOptions options;
    options.form = ModalForm::dialog;
    options.dialogWidth = 360;
    options.objectName = QStringLiteral("numeric-time-picker-surface");
    ModalSurface *surface = ModalSurface::open(context, new NumericTimePicker, options);
    if (!surface)
        co_return std::nullopt;
    const QVariant result = co_await surface->result();
    // A surface closed without a time ends here. The second test is needed because canConvert
    // looks at the type alone: a null QTime passes it but is not a valid time.
    if (!result.canConvert<QTime>() || !result.toTime().isValid())
        co_return std::nullopt;
    co_return result.toTime();
}

} // namespace velmora
