/*
 * Shows a store's weekly hours, its activation switch and its dated exceptions, and hands the
 * user's edits to the cubit. Edits do not touch the widgets' data directly: the cubit's changed
 * signal runs _render, which picks the visible page and passes a new schedule to _renderSchedule,
 * and that rebuilds just the cards whose data differ from what was last shown. Saving, time
 * picking, exceptions and leaving run as coroutines that check the screen still exists before
 * using it after a wait. Leaving goes through requestLeave, which settles unsaved changes before
 * closeRequested is emitted.
 */
#include "features/stores/view/store_schedule_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "core/utils/digits.h"
#include "features/stores/bloc/store_schedule_cubit.h"
#include "features/stores/domain/store_schedule_texts.h"
#include "ui/widgets/progress_button.h"
#include "features/stores/view/store_schedule_controls.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/clock_time_picker.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/persian_date_picker_button.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace velmora {

namespace {

namespace ScheduleT = schedule_texts;

QLabel *scheduleIcon(const char *name, QColor colour, int size = 20)
{
    return velmora::iconLabel(QLatin1String(name), colour, size);
}

// One time of a shift: its small grey label above the time, on a card-coloured button 55 high.
QPushButton *timeButton(const QString &label, const QString &time, const QString &objectName)
{
    auto *button = new QPushButton;
    button->setObjectName(objectName);
    // QPushButton works out its size from its own text and icon, both empty here, and not from a
    // layout placed inside it. The fixed height and minimum width are what keep the two labels
    // from being squeezed.
    button->setFixedHeight(55);
    button->setMinimumWidth(96);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %3; border: 1px solid %1; border-radius: 12px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(QColor::fromRgba(AppColors::border).name(), QColor::fromRgba(AppColors::labelFill).name(),
                                   QColor::fromRgba(AppColors::card).name()));
    auto *column = new QVBoxLayout(button);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(0);
    auto *caption = plainTextLabel(label, AppTextStyles::description, false);
    // Both labels let the mouse through, so a press on the caption or on the time reaches the
    // button below and gives a normal click.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *value = plainTextLabel(time, AppTextStyles::title, false);
    value->setObjectName(objectName + QStringLiteral("-time"));
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A time reads left to right in a right-to-left page.
    value->setLayoutDirection(Qt::LeftToRight);
    value->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    caption->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(caption);
    column->addWidget(value);
    // The button has no text of its own, so the accessible name is what tells a screen reader
    // which end of the shift this is and its time.
    button->setAccessibleName(label + u' ' + time);
    return button;
}

// A rounded tag: the text is in the full colour, on a background of the same colour at 12%
// opacity. The background is written with HexArgb because the plain name() leaves the alpha out,
// which would give text and background the same colour.
QLabel *badge(const QString &text, QRgb colour, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 3px 10px;"
                                        " font-size: 11px; font-weight: 600; }")
                             .arg(AppColors::withOpacity(colour, 0.12).name(QColor::HexArgb), QColor::fromRgba(colour).name()));
    return label;
}

// "HH:MM" as a time; none for any other text.
std::optional<QTime> readTime(const QString &text)
{
    const QStringList parts = text.split(u':');
    // Exactly two parts are accepted, so "09:30" passes while "0930" (one part) and "09:30:00"
    // (three parts) give none.
    if (parts.size() != 2)
        return std::nullopt;
    bool okH = false;
    bool okM = false;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    // toInt gives 0 for text that is no number, so "ab:10" would become the valid time 00:10. That
    // is why the two flags are checked along with isValid(), which turns away values out of range
    // such as 24:00 or 09:75.
    const QTime t(h, m);
    if (!okH || !okM || !t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

// Builds the line under a day's name. The closed flag wins over the intervals, so a closed day
// that still holds shifts shows just the closed text. An open day with shifts 09:00 to 13:00 and
// 20:00 to 02:00 gives two pieces joined by the separator, the second with the next-day mark if
// its endsNextDay is set. An open day without shifts gives an empty string.
QString scheduleDaySummary(const StoreScheduleDay &day)
{
    if (day.isClosed)
        return ScheduleT::kClosedDay;
    QStringList shifts;
    for (const StoreScheduleInterval &i : day.intervals)
        shifts << i.startTime + ScheduleT::kShiftTo + i.endTime + (i.endsNextDay ? ScheduleT::kShiftNextDay : QString());
    return shifts.join(ScheduleT::kShiftSeparator);
}

// Builds the widgets once, then subscribes to the cubit and starts the first load. The order
// matters: _relayout needs _scroll and both columns, the event filters need _savingCover, and
// _render needs the stack, the cover, the bottom bar and the save button. The screen owns the
// cubit through the unique_ptr.
StoreScheduleScreen::StoreScheduleScreen(std::unique_ptr<StoreScheduleCubit> cubit, bool canManage, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _canManage(canManage)
    , _pickTime([](QWidget *context, QTime initial) { return showClockTimePicker(context, initial); })
{
    setObjectName(QStringLiteral("store-schedule-screen"));
    // A subclass of QWidget does not paint a style sheet background by itself; without this
    // attribute the rule below would have no effect.
    setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(this, [] {
        return QStringLiteral("QWidget#store-schedule-screen { background: %1; }").arg(QColor::fromRgba(AppColors::surface).name());
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new SettingsPageBar(ScheduleT::kTitle, QStringLiteral("store-schedule"));
    // The coroutine lambda captures nothing and takes the screen as a QPointer parameter.
    // Parameters are copied into the coroutine's frame, while captures would stay in the temporary
    // lambda object and be gone after the first suspension.
    connect(bar, &SettingsPageBar::backPressed, this,
            [this] { fireAndForget([](QPointer<StoreScheduleScreen> s) -> QCoro::Task<void> {
                         if (s)
                             co_await s->requestLeave();
                     }(this), QStringLiteral("schedule.back")); });
    outer->addWidget(bar);

    _bodyHost = new QWidget;
    auto *bodyLayout = new QVBoxLayout(_bodyHost);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget;
    bodyLayout->addWidget(_stack);
    outer->addWidget(_bodyHost, 1);

    // 0: waiting.
    auto *waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("store-schedule-loading"));
    auto *waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new CircularProgress(36, 4.0, QColor::fromRgba(AppColors::brand)), 0, Qt::AlignCenter);
    _stack->addWidget(waiting);

    // 1: nothing loaded.
    auto *failed = new QWidget;
    failed->setObjectName(QStringLiteral("store-schedule-failed"));
    auto *failedLayout = new QVBoxLayout(failed);
    failedLayout->addStretch(1);
    auto *failedText = plainTextLabel(ScheduleT::kLoadPageFailed, AppTextStyles::label);
    failedText->setAlignment(Qt::AlignCenter);
    failedLayout->addWidget(failedText);
    auto *retry = new QPushButton(ScheduleT::kRetry);
    retry->setObjectName(QStringLiteral("store-schedule-retry"));
    AppButtonStyles::apply(retry, AppButtonStyles::outlined);
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, [this] { fireAndForget(_cubit->load(), QStringLiteral("schedule.retry")); });
    failedLayout->addWidget(retry, 0, Qt::AlignCenter);
    failedLayout->addStretch(1);
    _stack->addWidget(failed);

    // 2: the schedule.
    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("store-schedule-scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
    auto *column = new QWidget;
    column->setMaximumWidth(kMaxContentWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    // Below the maximum width the column takes 100 of 102 parts, so nearly the whole line. Once it
    // reaches kMaxContentWidth the two equal stretches share what is left and keep it centred.
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);

    _notice = new QLabel;
    _notice->setObjectName(QStringLiteral("store-schedule-platform-notice"));
    {
        auto *noticeRow = new QHBoxLayout(_notice);
        noticeRow->setContentsMargins(14, 12, 14, 12);
        noticeRow->setSpacing(10);
        noticeRow->addWidget(velmora::iconLabel(QLatin1String(ScheduleIcons::info), AppColors::noticeIcon, 20), 0, Qt::AlignTop);
        auto *text = plainTextLabel(ScheduleT::kPlatformNotice, AppTextStyles::body);
        setThemedStyleSheet(text, [] {
            return QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(AppColors::noticeText).name());
        });
        noticeRow->addWidget(text, 1);
        setThemedStyleSheet(_notice, [] {
            return QStringLiteral("QLabel#store-schedule-platform-notice { background: %1;"
                                  " border: 1px solid %2; border-radius: 12px; }")
                .arg(QColor::fromRgba(AppColors::notice).name(), QColor::fromRgba(AppColors::noticeBorder).name());
        });
    }
    columnLayout->addWidget(_notice);

    _area = new QWidget;
    _area->setObjectName(QStringLiteral("store-schedule-area"));
    // A QBoxLayout rather than a QHBoxLayout or QVBoxLayout, because _relayout turns its direction
    // when the width changes.
    _areaLayout = new QBoxLayout(QBoxLayout::LeftToRight, _area);
    _areaLayout->setContentsMargins(0, 0, 0, 0);
    _weekColumn = new QWidget;
    _weekColumn->setObjectName(QStringLiteral("store-schedule-week"));
    _weekLayout = new QVBoxLayout(_weekColumn);
    _weekLayout->setContentsMargins(0, 0, 0, 0);
    _weekLayout->setSpacing(12);
    _weekLayout->addWidget(plainTextLabel(ScheduleT::kWeekHeading, AppTextStyles::title));
    // Each weekday gets a lasting empty slot, in page order. _renderSchedule finds a slot by its
    // object name and swaps the card inside it, so replacing one day can't change the order of the
    // week. The name here and the one looked up there must stay the same.
    for (int weekday : pageOrder()) {
        auto *slot = new QWidget;
        slot->setObjectName(QStringLiteral("store-schedule-day-slot-%1").arg(weekday));
        auto *slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        _weekLayout->addWidget(slot);
    }
    _weekLayout->addStretch(1);
    _sideColumn = new QWidget;
    _sideColumn->setObjectName(QStringLiteral("store-schedule-side"));
    _sideLayout = new QVBoxLayout(_sideColumn);
    _sideLayout->setContentsMargins(0, 0, 0, 0);
    _sideLayout->setSpacing(16);
    // The stretch must stay last. _renderSchedule inserts the activation card at index 0 and the
    // exceptions card at index 1, which pushes it down and keeps both cards at the top.
    _sideLayout->addStretch(1);
    columnLayout->addWidget(_area);
    columnLayout->addStretch(1);
    _scroll->setWidget(holder);
    _stack->addWidget(_scroll);
    _relayout();

    // The cover of a running save: dims the body and takes its input.
    _savingCover = new QWidget(_bodyHost);
    _savingCover->setObjectName(QStringLiteral("store-schedule-saving"));
    _savingCover->setAttribute(Qt::WA_StyledBackground);
    _savingCover->setStyleSheet(QStringLiteral("QWidget#store-schedule-saving { background: %1; }")
                                    .arg(AppColors::withOpacity(AppColors::dropShadow, 0.2).name(QColor::HexArgb)));
    auto *coverLayout = new QVBoxLayout(_savingCover);
    coverLayout->addWidget(new CircularProgress(36, 4.0, QColor::fromRgba(AppColors::brand)), 0, Qt::AlignCenter);
    // The cover is a child of the body but in no layout, so its geometry is set by hand, in
    // eventFilter and in _render. It spans the body alone: the top bar and the bottom bar lie
    // outside it.
    _savingCover->hide();
    // Installed after the cover and the scroll area exist, because eventFilter uses both pointers
    // without a check.
    _bodyHost->installEventFilter(this);
    _scroll->viewport()->installEventFilter(this);

    _saveButton = new ProgressButton(ScheduleT::kSave, QColor::fromRgba(AppColors::onBrand), 20);
    _saveButton->setObjectName(QStringLiteral("store-schedule-save"));
    AppButtonStyles::apply(_saveButton, AppButtonStyles::filled);
    _saveButton->setFixedHeight(52);
    _saveButton->setCursor(Qt::PointingHandCursor);
    connect(_saveButton, &QPushButton::clicked, this, &StoreScheduleScreen::_startSave);
    _bottomBar = bottomButtonBar(_saveButton, QStringLiteral("store-schedule-bottom-bar"));
    outer->addWidget(_bottomBar);

    // Connected before load() is started below, so that even a change made at once by the load is
    // rendered. The page is brought up to date first, and the error message is shown over it.
    connect(_cubit.get(), &CubitBase::changed, this, [this] {
        _render();
        if (const auto &error = _cubit->state().error)
            _showError(*error);
    });
    // The cards are built with the theme's colours: another theme builds them again.
    connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, this, [this] {
        // These resets make the comparisons in _renderSchedule fail: a limit of -1 differs from
        // the real one, which rebuilds the day cards, and the emptied optionals rebuild the two
        // side cards. _expanded is left alone, so days stay open or folded as they were.
        _maxShown = -1;
        _activeShown.reset();
        _exceptionsShown.reset();
        if (_shown.schedule)
            _renderSchedule(_shown.schedule);
    });
    // Puts the page into the cubit's starting state, the waiting page as long as no load has
    // begun, so that the screen doesn't depend on a first change signal to look right.
    _render();
    fireAndForget(_cubit->load(), QStringLiteral("schedule.load"));
}

// Creates the screen with a cubit made by the service registry for this store. The result belongs
// to the parent, as is usual for Qt widgets; with a null parent the caller has to delete it.
StoreScheduleScreen *StoreScheduleScreen::forStore(qint64 storeId, bool canManage, QWidget *parent)
{
    return new StoreScheduleScreen(sl.create<StoreScheduleCubit>(storeId), canManage, parent);
}

// Disconnects before closing, so that a change signalled while the cubit closes can't run _render
// on a screen that is being destroyed.
StoreScheduleScreen::~StoreScheduleScreen()
{
    _cubit->disconnect(this);
    _cubit->close();
}

// Needs three things: the caller's permission, a loaded schedule and the schedule's own consent.
// It reads the cubit's state and not _shown, because _renderSchedule asks while _shown still holds
// the previous state.
bool StoreScheduleScreen::isEditable() const
{
    const StoreScheduleRef s = _cubit->state().schedule;
    return _canManage && s && s->canSellerManage;
}

// The weekdays in the order the page lists them, sorted by sortOrder: 6, 0, 1, 2, 3, 4, 5.
QList<int> StoreScheduleScreen::pageOrder()
{
    QList<int> days{0, 1, 2, 3, 4, 5, 6};
    std::sort(days.begin(), days.end(), [](int a, int b) { return sortOrder(a) < sortOrder(b); });
    return days;
}

// Weekday 6 comes first and the others move back by one: 6 gives 0, 0 gives 1 and 5 gives 6.
int StoreScheduleScreen::sortOrder(int weekday)
{
    return weekday == 6 ? 0 : weekday + 1;
}

// The width the content can use: the viewport less the padding on both sides, but at most
// kMaxContentWidth. Before the viewport has a width, the screen's own is used. Because of the cap,
// kTwoColumnsFrom must not be larger than kMaxContentWidth, or the two-column form would never
// appear.
int StoreScheduleScreen::availableWidth() const
{
    const int viewport = _scroll->viewport()->width() > 0 ? _scroll->viewport()->width() : width();
    return std::min(kMaxContentWidth, viewport - 2 * kPagePadding);
}

// Chooses between the week and side columns next to each other and one above the other. It returns
// early when the form is unchanged and both columns are in place; the count check lets the first
// call through, when the layout is still empty.
void StoreScheduleScreen::_relayout()
{
    const bool two = availableWidth() >= kTwoColumnsFrom;
    if (two == _twoColumns && _areaLayout->count() == 2)
        return;
    _twoColumns = two;
    // Taking a widget out of the layout leaves it alive as a child of _area, so the columns keep
    // their cards while they are placed again. The loop then deletes whatever other layout items
    // remain.
    _areaLayout->removeWidget(_weekColumn);
    _areaLayout->removeWidget(_sideColumn);
    while (_areaLayout->count() > 0)
        delete _areaLayout->takeAt(0);
    if (two) {
        // In the right-to-left page the first item stands on the right: the week.
        _areaLayout->setDirection(QBoxLayout::LeftToRight);
        _areaLayout->setSpacing(20);
        _areaLayout->addWidget(_weekColumn, 3, Qt::AlignTop);
        _areaLayout->addWidget(_sideColumn, 2, Qt::AlignTop);
    } else {
        // In the narrow form the side column comes first, so the activation switch and the
        // exceptions stand above the week.
        _areaLayout->setDirection(QBoxLayout::TopToBottom);
        _areaLayout->setSpacing(24);
        _areaLayout->addWidget(_sideColumn);
        _areaLayout->addWidget(_weekColumn);
    }
}

// Uses whatever width the viewport has at this moment, which may still be the old one. The event
// filter on the viewport runs _relayout again once the viewport itself has been resized.
void StoreScheduleScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

bool StoreScheduleScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the cover as large as the body, also while it is hidden.
    if (watched == _bodyHost && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        _savingCover->setGeometry(_bodyHost->rect());
    // The columns follow the width the schedule really has: the viewport's, less a scroll bar.
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { _relayout(); });
    // The filter just watches: the events go on to the body and the viewport as usual.
    return QWidget::eventFilter(watched, event);
}

// Escape and the platform's back key take the same path as the back button, so they also ask about
// unsaved changes. Returning without the base call leaves the event accepted, which keeps it from
// going on to the parent.
void StoreScheduleScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        fireAndForget([](QPointer<StoreScheduleScreen> s) -> QCoro::Task<void> {
            if (s)
                co_await s->requestLeave();
        }(this), QStringLiteral("schedule.back"));
        return;
    }
    QWidget::keyPressEvent(event);
}

void StoreScheduleScreen::_showError(const QString &message)
{
    MySnackBar(this).show(message);
}

// Brings the whole screen in line with the cubit's state. It runs once from the constructor and
// then on each change, so it must give the right result however often it is called.
void StoreScheduleScreen::_render()
{
    const StoreScheduleState state = _cubit->state();
    const bool busy = state.status == StoreScheduleStatus::loading || state.status == StoreScheduleStatus::saving;
    // Without a schedule the page is waiting (0) while the status is initial or loading, and
    // failed with its retry button (1) otherwise. With a schedule a reload still shows the waiting
    // page; in the other statuses, saving among them, the schedule (2) stays visible.
    if (!state.schedule)
        _stack->setCurrentIndex(state.status == StoreScheduleStatus::initial || state.status == StoreScheduleStatus::loading ? 0 : 1);
    else if (state.status == StoreScheduleStatus::initial || state.status == StoreScheduleStatus::loading)
        _stack->setCurrentIndex(0);
    else
        _stack->setCurrentIndex(2);

    // The same condition as isEditable(): without the right to edit, or before a schedule has
    // come, there is nothing to save and the bar is hidden.
    _bottomBar->setVisible(_canManage && state.schedule && state.schedule->canSellerManage);
    // Busy covers loading as well as saving, so a save can't be started from the button while
    // either is running.
    _saveButton->setBusy(busy);
    _saveButton->setEnabled(!busy);

    const bool saving = state.status == StoreScheduleStatus::saving;
    // The cover is fitted before it is shown and then raised, since it has to lie above the stack
    // to take the input meant for the cards.
    _savingCover->setGeometry(_bodyHost->rect());
    _savingCover->setVisible(saving);
    if (saving)
        _savingCover->raise();

    // A change of status alone, such as the start of a save, keeps the same schedule and leaves
    // the cards untouched.
    if (state.schedule && state.schedule != _shown.schedule)
        _renderSchedule(state.schedule);
    // Stored last, because the test above needs the schedule that was shown before. The theme
    // handler also rebuilds from this copy.
    _shown = state;
}

// Updates the schedule page piece by piece. Each card is compared with the data it was last built
// from and replaced when they differ, so an edit to one day leaves the other cards, and whatever
// the user is doing in them, in place.
void StoreScheduleScreen::_renderSchedule(const StoreScheduleRef &schedule)
{
    const bool editable = isEditable();
    // Disabling _area disables every control inside it, including cards inserted later, so the
    // cards need no read-only form of their own. The fade shows this to the user;
    // setGraphicsEffect takes ownership of the effect and deletes the one before it.
    if (_editableShown != editable) {
        _editableShown = editable;
        _notice->setVisible(!editable);
        _area->setEnabled(editable);
        if (editable) {
            _area->setGraphicsEffect(nullptr);
        } else {
            auto *fade = new QGraphicsOpacityEffect(_area);
            fade->setOpacity(0.55);
            _area->setGraphicsEffect(fade);
        }
    }

    // Puts a new card where the old one stood. The build methods return widgets without a parent,
    // and insertWidget gives them one. The current pointer is passed by reference and ends up at
    // the new card; being a QPointer, it is null on the first call or when the card is already
    // gone.
    auto replace = [](QPointer<QWidget> &current, QWidget *next, QVBoxLayout *layout, int index) {
        if (current) {
            current->hide();
            layout->removeWidget(current);
            // Out of the page now, deleted later: the press that caused this edit may
            // still be running inside it.
            current->setParent(nullptr);
            current->deleteLater();
        }
        layout->insertWidget(index, next);
        next->show();
        current = next;
    };

    // The limit is not part of a day's data, yet it decides the text and state of each open day's
    // add button. A new limit therefore rebuilds all the days, even those equal to what is shown.
    const bool maxChanged = _maxShown != schedule->maxIntervalsPerDay;
    _maxShown = schedule->maxIntervalsPerDay;
    for (const StoreScheduleDay &day : schedule->days) {
        if (!maxChanged && _dayShown.contains(day.weekday) && _dayShown[day.weekday] == day && _dayCards.value(day.weekday))
            continue;
        // On first sight an open day is unfolded and a closed one folded. After that the user's
        // choice stands through rebuilds. This must be set before _buildDayCard, which reads it.
        if (!_expanded.contains(day.weekday))
            _expanded[day.weekday] = !day.isClosed;
        auto *slot = _weekColumn->findChild<QWidget *>(QStringLiteral("store-schedule-day-slot-%1").arg(day.weekday));
        if (!slot)
            continue;
        // A local copy of the pointer is handed to replace and then written back, so the map ends
        // up with the new card. _dayShown is updated along with it: the pair must always describe
        // the same card.
        QPointer<QWidget> card = _dayCards.value(day.weekday);
        replace(card, _buildDayCard(day, schedule->maxIntervalsPerDay), static_cast<QVBoxLayout *>(slot->layout()), 0);
        _dayCards[day.weekday] = card;
        _dayShown[day.weekday] = day;
    }
    // The side cards follow the same rule as the days: rebuilt when their data changed or when no
    // card exists.
    if (_activeShown != schedule->isActive || !_activationCard) {
        _activeShown = schedule->isActive;
        replace(_activationCard, _buildActivationCard(*schedule), _sideLayout, 0);
    }
    if (_exceptionsShown != schedule->exceptions || !_exceptionsCard) {
        _exceptionsShown = schedule->exceptions;
        replace(_exceptionsCard, _buildExceptionsCard(*schedule), _sideLayout, 1);
    }
}

// Builds one day's card from scratch: a header to fold it, an open/closed switch, and below them
// the shifts or the closed line. The card is a snapshot. Apart from folding, nothing in it updates
// itself; the next _renderSchedule replaces it.
QWidget *StoreScheduleScreen::_buildDayCard(const StoreScheduleDay &day, int maxIntervals)
{
    const int weekday = day.weekday;
    const QString name = QStringLiteral("store-schedule-day-%1").arg(weekday);
    auto *card = new QFrame;
    card->setObjectName(name);
    AppDecorations::apply(card, AppDecorations::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(8);

    auto *content = new QWidget;
    content->setObjectName(name + QStringLiteral("-content"));
    // Folding is a matter of the view alone: it changes _expanded, the content and the arrow, and
    // the cubit hears nothing of it, so it doesn't count as an edit. The arrow is looked up by
    // name on the press because it is created further down.
    auto *header = new PressFrame([this, weekday, content, name, card] {
        _expanded[weekday] = !_expanded.value(weekday);
        content->setVisible(_expanded[weekday]);
        if (auto *arrow = card->findChild<QLabel *>(name + QStringLiteral("-arrow")))
            arrow->setPixmap(AppIcons::pixmap(_expanded[weekday] ? AppIcons::chevronLeft : AppIcons::chevronRight,
                                              QColor::fromRgba(AppColors::description), 20, 2.0)
                                 .transformed(QTransform().rotate(_expanded[weekday] ? -90 : 0)));
    });
    header->setObjectName(name + QStringLiteral("-header"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The clamp keeps the lookup within labels 0 to 6, whatever weekday number the schedule
    // carries.
    auto *title = plainTextLabel(ScheduleT::kDayLabels[std::clamp(weekday, 0, 6)], AppTextStyles::label);
    title->setObjectName(name + QStringLiteral("-title"));
    texts->addWidget(title);
    auto *subtitle = plainTextLabel(scheduleDaySummary(day), AppTextStyles::description);
    subtitle->setObjectName(name + QStringLiteral("-summary"));
    if (day.isClosed)
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::brand).name()));
    texts->addWidget(subtitle);
    headerRow->addLayout(texts, 1);
    auto *open = new ToggleSwitch;
    open->setObjectName(name + QStringLiteral("-open"));
    // Set before the signal is connected. The other way round, building the card of an open day
    // would itself call setDayClosed, and so edit the schedule while it is being rendered.
    open->setChecked(!day.isClosed);
    connect(open, &QAbstractButton::toggled, this, [this, weekday](bool on) { _cubit->setDayClosed(weekday, !on); });
    headerRow->addWidget(open, 0, Qt::AlignVCenter);
    auto *arrow = new QLabel;
    arrow->setObjectName(name + QStringLiteral("-arrow"));
    arrow->setFixedSize(20, 20);
    arrow->setPixmap(AppIcons::pixmap(_expanded.value(weekday) ? AppIcons::chevronLeft : AppIcons::chevronRight,
                                      QColor::fromRgba(AppColors::description), 20, 2.0)
                         .transformed(QTransform().rotate(_expanded.value(weekday) ? -90 : 0)));
    // The label scales the pixmap to its fixed 20 by 20, so a pixmap with more pixels than that,
    // or one changed by the rotation, still fits.
    arrow->setScaledContents(true);
    headerRow->addWidget(arrow, 0, Qt::AlignVCenter);
    column->addWidget(header);

    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 4, 0, 0);
    contentColumn->setSpacing(8);
    if (day.isClosed) {
        auto *line = plainTextLabel(ScheduleT::kClosedDayLine, AppTextStyles::description);
        line->setObjectName(name + QStringLiteral("-closed"));
        contentColumn->addWidget(line);
    } else {
        for (int i = 0; i < day.intervals.size(); ++i)
            contentColumn->addWidget(_buildIntervalRow(weekday, i, day.intervals[i]));
        // With a limit of 3, a day with two shifts offers the add button; with three the button is
        // disabled and its text states the limit. Using >= also covers a day that already holds
        // more than the limit.
        const bool atLimit = day.intervals.size() >= maxIntervals;
        auto *add = new QPushButton(atLimit ? ScheduleT::kMaxShiftsPrefix + QString::number(maxIntervals) + ScheduleT::kMaxShiftsSuffix
                                            : ScheduleT::kAddShift);
        add->setObjectName(name + QStringLiteral("-add"));
        AppButtonStyles::apply(add, AppButtonStyles::text);
        add->setIcon(AppIcons::icon(QLatin1String(ScheduleIcons::add), QColor::fromRgba(AppColors::brand)));
        add->setEnabled(!atLimit);
        add->setCursor(Qt::PointingHandCursor);
        connect(add, &QPushButton::clicked, this, [this, weekday] { _cubit->addInterval(weekday); });
        contentColumn->addWidget(add, 0, Qt::AlignLeading);
    }
    content->setVisible(_expanded.value(weekday));
    column->addWidget(content);
    return card;
}

// One shift's row. The handlers carry the shift's position in the day, not an identity. That works
// because adding or removing a shift changes the day's data, which makes _renderSchedule rebuild
// the card with fresh positions.
QWidget *StoreScheduleScreen::_buildIntervalRow(int weekday, int index, const StoreScheduleInterval &interval)
{
    const QString name = QStringLiteral("store-schedule-day-%1-shift-%2").arg(weekday).arg(index);
    auto *row = new QFrame;
    row->setObjectName(name);
    AppDecorations::apply(row, AppDecorations::label);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto *times = new QHBoxLayout;
    times->setSpacing(8);
    auto *start = timeButton(ScheduleT::kStart, interval.startTime, name + QStringLiteral("-start"));
    auto *end = timeButton(ScheduleT::kEnd, interval.endTime, name + QStringLiteral("-end"));
    // The time is copied into the handler, so it does not depend on the interval reference, which
    // need not live as long as the row.
    connect(start, &QPushButton::clicked, this, [this, weekday, index, t = interval.startTime] {
        fireAndForget(_pickInterval(weekday, index, true, t), QStringLiteral("schedule.pick-time"));
    });
    connect(end, &QPushButton::clicked, this, [this, weekday, index, t = interval.endTime] {
        fireAndForget(_pickInterval(weekday, index, false, t), QStringLiteral("schedule.pick-time"));
    });
    times->addWidget(start, 1);
    times->addWidget(end, 1);
    auto *remove = new QToolButton;
    remove->setObjectName(name + QStringLiteral("-remove"));
    setPlainToolTip(remove, ScheduleT::kRemoveShift);
    remove->setAccessibleName(ScheduleT::kRemoveShift);
    remove->setAutoRaise(true);
    remove->setIconSize(QSize(22, 22));
    remove->setIcon(AppIcons::icon(QLatin1String(ScheduleIcons::deleteIcon), QColor::fromRgba(AppColors::red)));
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QToolButton::clicked, this, [this, weekday, index] { _cubit->removeInterval(weekday, index); });
    times->addWidget(remove, 0, Qt::AlignVCenter);
    column->addLayout(times);

    // Any provider other than kProviderPlatform is shown as the store's own delivery.
    const bool platform = interval.deliveryProvider == StoreScheduleInterval::kProviderPlatform;
    column->addWidget(badge(platform ? ScheduleT::kByPlatform : ScheduleT::kByStore, platform ? AppColors::brand : AppColors::green,
                            name + QStringLiteral("-provider")),
                      0, Qt::AlignLeading);
    if (interval.endsNextDay) {
        auto *night = new QWidget;
        night->setObjectName(name + QStringLiteral("-night"));
        auto *nightRow = new QHBoxLayout(night);
        nightRow->setContentsMargins(0, 0, 0, 0);
        nightRow->setSpacing(6);
        nightRow->addWidget(scheduleIcon(ScheduleIcons::bedtime, QColor::fromRgba(AppColors::night), 16), 0, Qt::AlignTop);
        nightRow->addWidget(plainTextLabel(ScheduleT::kNightShift, AppTextStyles::description), 1);
        column->addWidget(night);
    }
    return row;
}

// The frame's look and the subtitle both depend on isActive, so a flip of the switch replaces the
// whole card by way of the cubit.
QWidget *StoreScheduleScreen::_buildActivationCard(const StoreSchedule &schedule)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("store-schedule-activation"));
    AppDecorations::apply(card, schedule.isActive ? AppDecorations::active : AppDecorations::card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainTextLabel(ScheduleT::kActivationTitle, AppTextStyles::label));
    auto *subtitle = plainTextLabel(schedule.isActive ? ScheduleT::kActivationOn : ScheduleT::kActivationOff, AppTextStyles::description);
    subtitle->setObjectName(QStringLiteral("store-schedule-activation-subtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto *toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("store-schedule-activation-switch"));
    // Set before connecting, as with the day switch, so that building the card doesn't call
    // setActive.
    toggle->setChecked(schedule.isActive);
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) { _cubit->setActive(on); });
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    return card;
}

QWidget *StoreScheduleScreen::_buildExceptionsCard(const StoreSchedule &schedule)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("store-schedule-exceptions"));
    AppDecorations::apply(card, AppDecorations::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainTextLabel(ScheduleT::kExceptionsTitle, AppTextStyles::label));
    texts->addWidget(plainTextLabel(ScheduleT::kExceptionsSubtitle, AppTextStyles::description));
    header->addLayout(texts, 1);
    auto *add = new QPushButton(ScheduleT::kAddException);
    add->setObjectName(QStringLiteral("store-schedule-add-exception"));
    AppButtonStyles::apply(add, AppButtonStyles::text);
    add->setIcon(AppIcons::icon(AppIcons::calendar, QColor::fromRgba(AppColors::brand)));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, [this] { fireAndForget(_addException(), QStringLiteral("schedule.add-exception")); });
    header->addWidget(add, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Sorts a copy by date, leaving the shared schedule as it is. The sort is stable, so entries
    // with the same date keep their order from the schedule. The numbers in the object names below
    // are positions in this sorted list.
    QList<StoreScheduleException> sorted = schedule.exceptions;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StoreScheduleException &a, const StoreScheduleException &b) { return a.date < b.date; });
    for (int i = 0; i < sorted.size(); ++i) {
        const StoreScheduleException &e = sorted[i];
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("store-schedule-exception-%1").arg(i));
        AppDecorations::apply(tile, AppDecorations::label);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 8, 8);
        row->setSpacing(10);
        row->addWidget(scheduleIcon(AppIcons::calendar, QColor::fromRgba(AppColors::brand)), 0, Qt::AlignVCenter);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto *date = plainTextLabel(toPersianDigits(e.dateJalali), AppTextStyles::label, false);
        date->setObjectName(QStringLiteral("store-schedule-exception-%1-date").arg(i));
        // "۱۴۰۵/۰۹/۲۹" keeps its year first: laid out left to right, standing at the right edge.
        date->setLayoutDirection(Qt::LeftToRight);
        date->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        lines->addWidget(date);
        // A missing reason and an empty one both show the fallback text.
        auto *reason = plainTextLabel(e.reason && !e.reason->isEmpty() ? *e.reason : ScheduleT::kExceptionNoReason,
                                  AppTextStyles::description);
        reason->setObjectName(QStringLiteral("store-schedule-exception-%1-reason").arg(i));
        lines->addWidget(reason);
        row->addLayout(lines, 1);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("store-schedule-exception-%1-delete").arg(i));
        setPlainToolTip(remove, ScheduleT::kDeleteException);
        remove->setAccessibleName(ScheduleT::kDeleteException);
        remove->setAutoRaise(true);
        remove->setIconSize(QSize(22, 22));
        remove->setIcon(AppIcons::icon(QLatin1String(ScheduleIcons::deleteIcon), QColor::fromRgba(AppColors::red)));
        remove->setCursor(Qt::PointingHandCursor);
        // The handler keeps the date and not the row number: i counts in the sorted copy and may
        // point to another entry in the schedule's own list.
        connect(remove, &QToolButton::clicked, this,
                [this, d = e.date] { fireAndForget(_deleteException(d), QStringLiteral("schedule.delete-exception")); });
        row->addWidget(remove, 0, Qt::AlignVCenter);
        column->addWidget(tile);
    }
    return card;
}

void StoreScheduleScreen::_startSave()
{
    fireAndForget(_save(), QStringLiteral("schedule.save"));
}

// Saves and reports the outcome. The busy button and the cover are not handled here; they follow
// from the cubit's saving status through _render.
QCoro::Task<void> StoreScheduleScreen::_save()
{
    // The screen can be destroyed while the save is running. The QPointer lives in the coroutine's
    // frame and turns null then, so it has to be checked before this is used again. The coroutines
    // below follow the same pattern.
    QPointer<StoreScheduleScreen> self(this);
    const EmptyResult result = co_await _cubit->save();
    if (!self)
        co_return;
    MySnackBar(this).show(result.isSuccess ? ScheduleT::kSaved : messageOr(result.message, ScheduleT::kSavePageFailed));
}

// Lets the user pick one end of a shift. The current time is taken by value, because a reference
// could point to a string that is gone by the time the coroutine resumes.
QCoro::Task<void> StoreScheduleScreen::_pickInterval(int weekday, int index, bool start, QString current)
{
    QPointer<StoreScheduleScreen> self(this);
    // A time the server wrote in another form opens the picker at noon.
    const QTime initial = readTime(current).value_or(QTime(12, 0));
    // The picker function is copied into the coroutine's frame, so it stays alive while the picker
    // is open even if the screen, and _pickTime with it, is destroyed.
    const TimePicker picker = _pickTime;
    const std::optional<QTime> picked = co_await picker(this, initial);
    if (!self || !picked)
        co_return;
    // Always two digits each, so 9:05 is passed on as "09:05". Just the picked end gets a value
    // and the other is passed as none. A cancelled picker has already returned above and changes
    // nothing.
    const QString text = picked->toString(QStringLiteral("HH:mm"));
    if (start)
        _cubit->updateInterval(weekday, index, text, std::nullopt);
    else
        _cubit->updateInterval(weekday, index, std::nullopt, text);
}

// Opens a sheet for a date and an optional reason, waits for its answer and then adds a closed
// exception. Its controls write into held while the sheet is open; the coroutine reads held after
// it has closed.
QCoro::Task<void> StoreScheduleScreen::_addException()
{
    QPointer<StoreScheduleScreen> self(this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("store-schedule-exception-sheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(14);
    column->addWidget(plainTextLabel(ScheduleT::kAddSheetTitle, AppTextStyles::title));
    auto *picker = new PersianDatePickerButton(ScheduleT::kPickJalaliDate, true);
    picker->setObjectName(QStringLiteral("store-schedule-exception-date"));
    column->addWidget(picker);
    auto *reason = new AppTextField(ScheduleT::kReason);
    reason->setObjectName(QStringLiteral("store-schedule-exception-reason"));
    reason->lineEdit()->setMaxLength(150);
    column->addWidget(reason);
    auto *submit = new QPushButton(ScheduleT::kSubmitException);
    submit->setObjectName(QStringLiteral("store-schedule-exception-submit"));
    AppButtonStyles::apply(submit, AppButtonStyles::filled);
    submit->setFixedHeight(55);
    submit->setEnabled(false);
    submit->setCursor(Qt::PointingHandCursor);
    column->addWidget(submit);
    // What the sheet holds, kept outside it: the sheet is gone when its answer is read.
    struct Held {
        std::optional<QDate> date;
        QString reason;
    };
    // Shared by the signal handlers and the coroutine's frame, so it lives as long as either needs
    // it.
    auto held = std::make_shared<Held>();
    // The date shown, the date held and the submit button change together here and in the cleared
    // handler: submit is enabled exactly while a date is held.
    QObject::connect(picker, &PersianDatePickerButton::selected, picker, [picker, submit, held](QDate d) {
        picker->setSelectedDate(d);
        held->date = d;
        submit->setEnabled(true);
    });
    QObject::connect(picker, &PersianDatePickerButton::cleared, picker, [picker, submit, held] {
        picker->setSelectedDate(std::nullopt);
        held->date.reset();
        submit->setEnabled(false);
    });
    QObject::connect(reason->lineEdit(), &QLineEdit::textChanged, reason, [held](const QString &t) { held->reason = t; });
    QObject::connect(submit, &QPushButton::clicked, submit, [submit] { ModalSurface::closeWith(submit, true); });

    ModalOptions options;
    options.form = ModalForm::bottomSheet;
    options.objectName = QStringLiteral("store-schedule-exception-surface");
    ModalSurface *surface = ModalSurface::open(this, content, options);
    if (!surface)
        co_return;
    // Submit closes the sheet with true. An answer without a value turns into false through
    // toBool(), and so ends below without adding anything.
    const QVariant answer = co_await surface->result();
    if (!self || answer.toBool() != true || !held->date)
        co_return;
    const std::optional<QDate> chosen = held->date;
    const QString typed = held->reason;
    // A reason of nothing but spaces counts as no reason: "  " becomes none, while " Holiday " is
    // sent as "Holiday". The limit of 150 characters applies to the text as typed, before
    // trimming.
    const QString trimmed = typed.trimmed();
    const std::optional<QString> why = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const EmptyResult result = co_await _cubit->addClosedException(*chosen, why);
    if (!self)
        co_return;
    MySnackBar(this).show(result.isSuccess ? ScheduleT::kExceptionAdded : messageOr(result.message, ScheduleT::kExceptionAddFailed));
}

// The date comes by value, so it outlives the delete button that started this: that button is
// destroyed when the exceptions card is rebuilt.
QCoro::Task<void> StoreScheduleScreen::_deleteException(QDateTime date)
{
    QPointer<StoreScheduleScreen> self(this);
    const EmptyResult result = co_await _cubit->deleteException(date);
    if (!self)
        co_return;
    MySnackBar(this).show(result.isSuccess ? ScheduleT::kExceptionDeleted : messageOr(result.message, ScheduleT::kExceptionDeleteFailed));
}

// Once leaving has been settled this reports false, so a later check doesn't ask the user the same
// question again.
bool StoreScheduleScreen::hasUnsavedChanges() const { return !_leaving && _cubit->state().hasUnsavedChanges; }

// Returns true if the screen may be left: at once when nothing is unsaved, otherwise when the user
// agrees to lose the changes. Keeping on editing gives false, and so does a screen destroyed while
// the dialog was open.
QCoro::Task<bool> StoreScheduleScreen::confirmDiscardChanges()
{
    QPointer<StoreScheduleScreen> self(this);
    if (!hasUnsavedChanges())
        co_return true;
    ConfirmDialogOptions options;
    options.cancelText = ScheduleT::kKeepEditing;
    options.confirmText = ScheduleT::kLeaveWithoutSaving;
    const bool leave = co_await ConfirmDialog::show(this, ScheduleT::kDiscardMessage, ScheduleT::kDiscardTitle, options);
    if (!self || !leave)
        co_return false;
    // The edits are dropped from the cubit before true is returned, so a caller must ask only when
    // it really means to leave.
    _cubit->discardUnsavedChanges();
    co_return true;
}

// The one way out for the back button and the keys. It asks if needed and then emits
// closeRequested; the screen does not close itself, that is left to whoever listens.
QCoro::Task<bool> StoreScheduleScreen::requestLeave()
{
    QPointer<StoreScheduleScreen> self(this);
    // A further request after the decision returns true without emitting closeRequested a second
    // time.
    if (_leaving)
        co_return true;
    const bool leave = co_await confirmDiscardChanges();
    if (!leave || !self)
        co_return false;
    _leaving = true;
    // Emitted from the event loop, not from here, so that this coroutine and its caller can finish
    // first; a listener may delete the screen in response. With this as the timer's context,
    // nothing is emitted if the screen is already gone.
    QTimer::singleShot(0, this, &StoreScheduleScreen::closeRequested);
    co_return true;
}

} // namespace velmora
