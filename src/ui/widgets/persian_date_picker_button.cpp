/*
 * Shows a chosen date as Jalali text on a button and opens a calendar dialog to pick another. The
 * button does not change its own date: a tapped day is announced with selected and the clear
 * button with cleared, and the owner answers by calling setSelectedDate. That call and every
 * resize go through refresh, which derives the visible text, tooltip and clear button from _date.
 */
#include "ui/widgets/persian_date_picker_button.h"

#include "core/utils/jalali.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kit_styles.h"
#include "ui/widgets/jalali_calendar_widget.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Mouse events pass through to the button beneath, so a click on the text still opens the
// calendar. The Ignored width policy lets the layout squeeze the label below its text's width, and
// keeps the text that refresh sets from influencing the width it was cut to.
QLabel *passiveLabel()
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

PersianDatePickerButton::PersianDatePickerButton(const QString &label, bool prominent, QWidget *parent)
    : QPushButton(parent)
    , _label(label)
    , _prominent(prominent)
    , _text(passiveLabel())
    , _clear(new QToolButton)
{
    setObjectName(QStringLiteral("persian-date-picker"));
    setThemedStyleSheet(this, [] { return KitStyles::datePicker(themeColors()); });
    setFixedHeight(55);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);

    if (prominent) {
        setProperty("datePicker", QStringLiteral("prominent"));
        row->setContentsMargins(12, 0, 12, 0);
        auto *badge = new QLabel;
        badge->setObjectName(QStringLiteral("date-picker-badge"));
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setFixedSize(32, 32);
        badge->setAlignment(Qt::AlignCenter);
        badge->setPixmap(AppIcons::pixmap(AppIcons::calendar, QColor::fromRgba(AppColors::brand), 17, devicePixelRatioF()));
        row->addWidget(badge);
        row->addSpacing(9);
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        _caption = passiveLabel();
        _caption->setObjectName(QStringLiteral("date-picker-caption"));
        _caption->setText(label);
        // Equal stretches above and below keep the caption centred when refresh hides the empty
        // date text.
        column->addStretch(1);
        column->addWidget(_caption);
        column->addWidget(_text);
        column->addStretch(1);
        row->addLayout(column, 1);
    } else {
        setProperty("datePicker", QStringLiteral("plain"));
        AppButtonStyles::apply(this, AppButtonStyles::secondary);
        row->setContentsMargins(12, 0, 8, 0);
        _text->setAlignment(Qt::AlignCenter);
        row->addWidget(_text, 1);
    }
    _text->setObjectName(QStringLiteral("date-picker-text"));

    _clear->setObjectName(QStringLiteral("date-picker-clear"));
    _clear->setProperty("dateClear", true);
    _clear->setIcon(prominent ? AppIcons::icon(AppIcons::close, AppColors::body) : AppIcons::icon(AppIcons::close, QColor::fromRgba(AppColors::blue)));
    _clear->setIconSize(QSize(18, 18));
    _clear->setFixedSize(26, 26);
    _clear->setCursor(Qt::PointingHandCursor);
    // The clear button stays out of the tab order and leaves the focus where it was when clicked.
    _clear->setFocusPolicy(Qt::NoFocus);
    row->addSpacing(4);
    row->addWidget(_clear, 0, Qt::AlignVCenter);
    // The clear button takes its own clicks, so clearing does not also open the calendar.
    connect(_clear, &QToolButton::clicked, this, [this] { Q_EMIT cleared(); });
    connect(this, &QPushButton::clicked, this, [this] { openCalendar(); });
    refresh();
}

// The labels ignore their width and the button has no text of its own, so a usable width has to be
// given here.
QSize PersianDatePickerButton::sizeHint() const
{
    return {_prominent ? 220 : 180, 55};
}

void PersianDatePickerButton::setSelectedDate(std::optional<QDate> date)
{
    // An invalid date counts as none, so _date is either empty or valid, which the formatting and
    // the calendar build on.
    if (date && !date->isValid())
        date.reset();
    _date = date;
    refresh();
}

// Without a date the plain form shows its label in place of the date; the prominent form returns
// nothing, as its caption already carries the label.
QString PersianDatePickerButton::displayedText() const
{
    return _date ? formatJalaliDayMonthYear(*_date) : (_prominent ? QString() : _label);
}

void PersianDatePickerButton::refresh()
{
    const QString full = displayedText();
    _text->setVisible(!full.isEmpty());
    setPlainToolTip(_text, full);
    // The cut is made from the full text each time, not from what the label shows, so a wider
    // button brings the missing part back. With no width the text is set whole.
    const int room = std::max(0, _text->width());
    _text->setText(room > 0 ? _text->fontMetrics().elidedText(full, Qt::ElideRight, room) : full);
    _clear->setVisible(_date.has_value());
}

void PersianDatePickerButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    refresh();
}

// Returns the calendar inside the opened dialog, or null when no surface could be opened.
JalaliCalendarWidget *PersianDatePickerButton::openCalendar()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("date-picker-dialog"));
    auto *box = new QVBoxLayout(content);
    box->setContentsMargins(8, 8, 8, 8);
    auto *calendar = new JalaliCalendarWidget;
    calendar->setMinimumHeight(320);
    calendar->setChosenDate(_date);
    if (_date) {
        calendar->setSelectedDate(*_date);
    } else {
        // With no date the calendar opens on the current Jalali month and nothing is selected: on
        // 1 May 2025, which is 11 Ordibehesht 1404, the page is year 1404, month 2.
        const JalaliDate now = JalaliDate::fromGregorian(QDate::currentDate());
        calendar->setCurrentPage(now.year, now.month);
    }
    box->addWidget(calendar);

    ModalOptions options;
    options.form = ModalForm::dialog;
    options.dialogWidth = 450;
    options.objectName = QStringLiteral("date-picker-surface");
    ModalSurface *surface = ModalSurface::open(this, content, options);
    if (!surface)
        return nullptr;
    // The handlers of selected run before the dialog is told to close. With this button as the
    // context, the connection ends if the button is destroyed first.
    connect(calendar, &JalaliCalendarWidget::dayTapped, this, [this, calendar](QDate day) {
        Q_EMIT selected(day);
        ModalSurface::closeWith(calendar, day);
    });
    return calendar;
}

} // namespace velmora
