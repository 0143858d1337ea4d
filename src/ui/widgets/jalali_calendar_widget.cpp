/*
 * Turns Qt's calendar into a Persian month page that draws its own day cells and leaves
 * neighbouring months' cells blank. paintCell records where each day of the shown month was drawn;
 * dateAt and cellCentre read that record, and eventFilter uses it to stop mouse events over blank
 * cells. Accepted clicks and key activations set the chosen day, then emit dayTapped. The chosen
 * day is kept apart from Qt's selectedDate, which also moves with the keyboard.
 */
#include "ui/widgets/jalali_calendar_widget.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/focus_marks.h"
#include "core/utils/digits.h"
#include "core/utils/jalali.h"
#include "ui/theme/kit_styles.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace velmora {

namespace {
constexpr QRgb todayColour = 0xFF1976D2; // the theme's dark primary colour
constexpr QRgb fridayColour = AppColors::red;
} // namespace

JalaliCalendarWidget::JalaliCalendarWidget(QWidget *parent)
    : QCalendarWidget(parent)
    , _today(QDate::currentDate())
{
    setObjectName(QStringLiteral("jalali-calendar"));
    setThemedStyleSheet(this, [] { return KitStyles::calendar(themeColors()); });
    setCalendar(jalaliCalendar());
    setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    setLayoutDirection(Qt::RightToLeft);
    setFirstDayOfWeek(Qt::Saturday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setGridVisible(false);

    // Qt marks Saturday and Sunday whatever the locale says; the Persian week has one
    // weekend day, Friday.
    onThemeChange(this, [this] {
        // A text format holds finished colours, not theme roles, so the formats have to be built
        // anew for each theme.
        QTextCharFormat header;
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(QFont::Medium);
        header.setFont(font);
        header.setForeground(QColor::fromRgba(AppColors::textPrimary));
        header.setBackground(QColor::fromRgba(AppColors::card));
        setHeaderTextFormat(header);
        QTextCharFormat red = header;
        red.setForeground(QColor::fromRgba(fridayColour));
        for (int d = Qt::Monday; d <= Qt::Sunday; ++d)
            setWeekdayTextFormat(Qt::DayOfWeek(d), d == Qt::Friday ? red : header);
    });

    applyArrows();
    // The dates the pickers show are written in Latin digits; so are the calendar's. Qt
    // writes the year in the locale's digits at every page change, so it is written again.
    if (auto *yearEdit = findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit")))
        yearEdit->setLocale(QLocale::c());
    connect(this, &QCalendarWidget::currentPageChanged, this, [this] { applyLatinYear(); });
    // The signal comes only with a page change, so the first page needs its own call.
    applyLatinYear();

    if (QWidget *view = daysView()) {
        view->installEventFilter(this);
        if (auto *table = qobject_cast<QAbstractItemView *>(view))
            table->viewport()->installEventFilter(this);
    }
    // Chosen before the signal goes out, so a slot on dayTapped already finds the new day marked.
    // Qt sends activated for Enter and for a double click, so a double click can report the same
    // day more than once.
    const auto tap = [this](QDate d) {
        if (!inShownMonth(d))
            return;
        setChosenDate(d);
        Q_EMIT dayTapped(d);
    };
    connect(this, &QCalendarWidget::clicked, this, tap);
    connect(this, &QCalendarWidget::activated, this, tap);
}

// The previous month points to where reading starts: right, in a right-to-left calendar.
// Qt puts its own arrows back on every style or direction change, so this runs again then.
void JalaliCalendarWidget::applyArrows()
{
    const AppColors::Role arrow = AppColors::body;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The buttons are found by the object names Qt gives them inside its calendar. If a name is
    // not found, that button keeps Qt's icon.
    if (auto *prev = findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        prev->setIcon(AppIcons::icon(rtl ? AppIcons::chevronRight : AppIcons::chevronLeft, arrow));
    if (auto *next = findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(AppIcons::icon(rtl ? AppIcons::chevronLeft : AppIcons::chevronRight, arrow));
}

void JalaliCalendarWidget::applyLatinYear()
{
    // QString::number writes Latin digits whatever the widget's locale is.
    if (auto *year = findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton")))
        year->setText(QString::number(yearShown()));
}

void JalaliCalendarWidget::changeEvent(QEvent *event)
{
    // The base class goes first: it sets its own icons and texts, which would otherwise overwrite
    // the ones set below.
    QCalendarWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutDirectionChange)
        applyArrows();
    if (event->type() == QEvent::LocaleChange)
        applyLatinYear();
}

QWidget *JalaliCalendarWidget::daysView() const
{
    return findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
}

// An empty value removes the mark. Neither the page shown nor Qt's selected date moves.
void JalaliCalendarWidget::setChosenDate(std::optional<QDate> date)
{
    _chosen = date;
    updateCells();
}

void JalaliCalendarWidget::setToday(QDate today)
{
    _today = today;
    updateCells();
}

// Compared in Persian years and months, as yearShown and monthShown follow the calendar set in the
// constructor. On the page of Farvardin 1403, 20 March 2024 is day 1 and belongs; 19 March is 29
// Esfand 1402 and does not.
bool JalaliCalendarWidget::inShownMonth(QDate date) const
{
    const JalaliDate j = JalaliDate::fromGregorian(date);
    return j.year == yearShown() && j.month == monthShown();
}

void JalaliCalendarWidget::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    // A page of six weeks has 42 cells. Emptying the list past 60 keeps leftovers of earlier sizes
    // and pages from piling up.
    if (_cells.size() > 60)
        _cells.clear();
    // An old entry for this place or this day would give a wrong answer, so both go before the new
    // one is added. After a removal the next entry slides into the same index, hence the step
    // back.
    for (qsizetype i = 0; i < _cells.size(); ++i)
        if (_cells[i].first == rect || _cells[i].second == date)
            _cells.removeAt(i--);

    painter->save();
    painter->fillRect(rect, QColor::fromRgba(AppColors::card));
    // Checked after the old entry is dropped and before a new one is added, so a blank cell has no
    // date for dateAt to find.
    if (!inShownMonth(date)) {
        painter->restore();
        return;
    }
    _cells.append({rect, date});

    painter->setRenderHint(QPainter::Antialiasing);
    QColor text = QColor::fromRgba(AppColors::textPrimary);
    QFont font = this->font();
    font.setPixelSize(14);
    const bool chosen = _chosen && date == *_chosen;
    // The keyboard's place, while it differs from the chosen day.
    if (!chosen && date == selectedDate() && showsFocusMark(daysView())) {
        // The smaller side less 6 leaves a margin of about 3 around the ring: a 40x36 cell gives
        // 30.
        const int d = std::min(rect.width(), rect.height()) - 6;
        painter->setPen(QPen(QColor::fromRgba(AppColors::brand), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QRectF(rect.center().x() - d / 2.0 + 0.5, rect.center().y() - d / 2.0 + 0.5, d, d));
    }
    // The order of the cases decides which look wins: chosen, today, out of range, Friday. A
    // chosen Friday is therefore not red, and today keeps its colour even outside the allowed
    // range.
    if (chosen) {
        const int d = std::min(rect.width(), rect.height()) - 6;
        // QRect::center names a whole pixel, and the 0.5 moves to its middle: in a cell 41 wide
        // starting at 0 that is pixel 20, so the disc is centred on 20.5.
        const QRectF disc(rect.center().x() - d / 2.0 + 0.5, rect.center().y() - d / 2.0 + 0.5, d, d);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(AppColors::brand));
        painter->drawEllipse(disc);
        text = QColor::fromRgba(AppColors::onBrand);
        font.setWeight(QFont::Medium);
    } else if (date == _today) {
        text = QColor::fromRgba(todayColour);
        font.setWeight(QFont::Bold);
    } else if (date < minimumDate() || date > maximumDate()) {
        // Outside the allowed range the toolkit refuses the tap; the day looks it.
        text = QColor::fromRgba(AppColors::disabledText);
    } else if (date.dayOfWeek() == Qt::Friday) {
        text = QColor::fromRgba(fridayColour);
    }
    painter->setFont(font);
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, formatInteger(JalaliDate::fromGregorian(date).day));
    painter->restore();
}

// Works from the last painting, so before the first one it returns an invalid date. The month is
// checked again because entries of the previous page can remain until their cells are repainted.
QDate JalaliCalendarWidget::dateAt(QPoint viewportPos) const
{
    for (const auto &[r, d] : _cells)
        if (r.contains(viewportPos) && inShownMonth(d))
            return d;
    return {};
}

// Gives (-1, -1) for a day with no recorded cell, such as one of another month.
QPoint JalaliCalendarWidget::cellCentre(QDate date) const
{
    for (const auto &[r, d] : _cells)
        if (d == date)
            return r.center();
    return {-1, -1};
}

bool JalaliCalendarWidget::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QAbstractItemView *>(daysView());
    if (view && watched == view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            // A day of another month is an empty cell here: pressing it does nothing.
            const QModelIndex index = view->indexAt(pos);
            // Row 0 holds the weekday names. It has no dates either, but its events are left to
            // Qt.
            const bool header = index.isValid() && index.row() == 0;
            // Moves and releases are stopped as well as presses, so a drag begun on a day cannot
            // carry on into a blank cell.
            if (!header && !dateAt(pos).isValid())
                return true;
            break;
        }
        default:
            break;
        }
    }
    // QCalendarWidget has its own use for this filter, so whatever is not stopped above must still
    // reach it.
    return QCalendarWidget::eventFilter(watched, event);
}

} // namespace velmora
