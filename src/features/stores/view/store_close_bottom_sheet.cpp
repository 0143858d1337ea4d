/*
 * Lets the owner close the active store for today, until a chosen day or until further notice, in
 * a sheet that fades between three views. show() opens it on a modal surface and waits for that
 * surface's result. The tile for today submits at once; the other two tiles switch the view, whose
 * footer then holds the confirm button. _startSubmit() checks the preconditions and launches
 * _submit(), which awaits the cubit and then either dismisses the surface or shows the error. The
 * busy state is read from the cubit, whose changed signal runs _refresh() to enable or disable the
 * controls.
 */
#include "features/stores/view/store_close_bottom_sheet.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/jalali.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/domain/texts.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/progress_button.h"
#include "features/stores/view/store_icons.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/fitted_scroll_area.h"
#include "ui/widgets/jalali_calendar_widget.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace velmora {

namespace {

constexpr int fadeMs = 160;

// The colour's own alpha is ignored and opacity takes its place: 0xFF102030 with 0.35 gives
// "rgba(16, 32, 48, 0.35)".
QString rgba(QRgb c, double opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(opacity);
}

QLabel *textLabel(const QString &text, const AppTextStyle &style, Qt::Alignment alignment = Qt::AlignLeading)
{
    auto *label = new QLabel(text);
    // Plain text keeps QLabel from guessing the format, so markup characters in a text show as
    // they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment | Qt::AlignVCenter);
    AppTextStyles::apply(label, style);
    return label;
}

QLabel *sheetIcon(const QString &icon, QColor colour, int size)
{
    auto *label = new QLabel;
    label->setFixedSize(size, size);
    label->setPixmap(AppIcons::pixmap(icon, colour, size, label->devicePixelRatioF()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// One way of closing: a card with an icon, a title, a subtitle and a chevron.
class OptionTile final : public QPushButton {
public:
    // The key becomes the object name and also the id in the style sheet's selectors, so it has to
    // be a valid selector id and differ from tile to tile. A tinted tile has a border in its own
    // colour at rest; the others get the neutral one.
    OptionTile(const QString &key, const QString &icon, const QString &title, const QString &subtitle, QRgb colour,
               bool tinted)
        : _icon(icon)
        , _colour(colour)
    {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(72);
        const QString border = tinted ? rgba(colour, 0.35) : rgba(AppColors::border, 1.0);
        // arg() with several strings fills all the places in one pass, so %7, the last in the
        // list, can stand in the first rule. The disabled rule comes last so that it wins over the
        // hover and focus rules when they match as well.
        setStyleSheet(QStringLiteral("QPushButton#%1 { background: %7; border: 1px solid %2; border-radius: 12px;"
                                     " padding: 0px; text-align: right; outline: none; }"
                                     "QPushButton#%1:hover { background: %3; }"
                                     "QPushButton#%1[keyboardFocus=\"true\"] { border: 1px solid %4; }"
                                     "QPushButton#%1:disabled { background: %5; border: 1px solid %6; }")
                          .arg(key, border, rgba(colour, 0.04), rgba(colour, 0.6), rgba(AppColors::surface, 1.0),
                               rgba(AppColors::border, 1.0), rgba(AppColors::card, 1.0)));

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        _iconBox = new QLabel;
        _iconBox->setFixedSize(40, 40);
        _iconBox->setAlignment(Qt::AlignCenter);
        // The labels lie over the button, so they let the mouse through; otherwise a press on the
        // icon or a text would not reach the tile itself.
        _iconBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(_iconBox);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleLabel = textLabel(title, AppTextStyles::label);
        titleLabel->setObjectName(key + QStringLiteral("-title"));
        titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(titleLabel);
        auto *subtitleLabel = textLabel(subtitle, AppTextStyles::description);
        subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(subtitleLabel);
        row->addLayout(texts, 1);

        _chevron = new QLabel;
        _chevron->setFixedSize(20, 20);
        _chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(_chevron);
        // Has to follow the creation of both labels, which refreshLook() uses without a null
        // check.
        refreshLook();
    }

    // Redraws the icon, its box and the chevron in the tile's colour, or in grey when disabled.
    // The tile's style sheet covers only its own background and border, and a pixmap keeps the
    // colour it was drawn in, so these parts need a redraw.
    void refreshLook()
    {
        const QColor colour = isEnabled() ? QColor::fromRgba(_colour) : QColor::fromRgba(AppColors::grey);
        _iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(rgba(colour.rgba(), 0.10)));
        _iconBox->setPixmap(AppIcons::pixmap(_icon, colour, 22, devicePixelRatioF()));
        // Forward is to the left in a right-to-left sheet.
        const char *chevron = layoutDirection() == Qt::RightToLeft ? AppIcons::chevronLeft : AppIcons::chevronRight;
        _chevron->setPixmap(AppIcons::pixmap(QLatin1String(chevron), colour, 20, devicePixelRatioF()));
    }

protected:
    // Only a change of the enabled state or of the layout direction alters the icons. Other change
    // events, such as the style change from setStyleSheet() in the constructor, go to the base
    // class alone; at that point the labels do not exist yet.
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange || event->type() == QEvent::LayoutDirectionChange)
            refreshLook();
    }

private:
    QString _icon;
    QRgb _colour;
    QLabel *_iconBox = nullptr;
    QLabel *_chevron = nullptr;
};

QToolButton *headerButton(const QString &key, const QString &tooltip)
{
    auto *b = new QToolButton;
    b->setObjectName(key);
    setPlainToolTip(b, tooltip);
    // The button shows only an icon, so the tooltip's text also serves as the name a screen reader
    // gives.
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

ProgressButton *footerButton(const QString &text, bool filled)
{
    auto *b = new ProgressButton(text, QColor::fromRgba(filled ? QRgb(AppColors::onBrand) : AppColors::brand));
    AppButtonStyles::apply(b, filled ? AppButtonStyles::filled : AppButtonStyles::outlined);
    b->setMinimumHeight(48);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// Builds the fixed header, the scroll area with the three views and the footer with one row of
// buttons per view, then connects them and shows the options. The isDialog argument only adds 6 px
// at the top here; the surface's own form is set in show().
StoreCloseBottomSheet::StoreCloseBottomSheet(ActiveStoreCubit &cubit, bool isDialog, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
    , _isDialog(isDialog)
{
    setObjectName(QStringLiteral("store-close-surface"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, isDialog ? 6 : 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 10, 12, 10);
    header->setSpacing(10);
    header->addWidget(sheetIcon(QLatin1String(StoreIcons::storefront), QColor::fromRgba(AppColors::brand), 24));
    _title = textLabel(store_texts::kCloseOptionsTitle, AppTextStyles::title);
    _title->setObjectName(QStringLiteral("store-close-title"));
    header->addWidget(_title, 1);
    _back = headerButton(QStringLiteral("store-close-back"), store_texts::kBack);
    // Back points to where reading starts: right, in this right-to-left sheet.
    _back->setIcon(AppIcons::icon(QLatin1String(StoreIcons::arrowForward), QColor::fromRgba(AppColors::body)));
    header->addWidget(_back);
    _dismissButton = headerButton(QStringLiteral("store-close-dismiss"), store_texts::kClose);
    _dismissButton->setIcon(AppIcons::icon(QLatin1String(AppIcons::close), QColor::fromRgba(AppColors::body)));
    header->addWidget(_dismissButton);
    column->addLayout(header);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(rgba(AppColors::border, 1.0)));
    column->addWidget(divider);

    _views = new QWidget;
    auto *pages = new QVBoxLayout(_views);
    pages->setContentsMargins(0, 0, 0, 0);
    // The order is a contract: _showView() maps options, calendar and forever to 0, 1 and 2 and
    // uses that index for the views and for the footers below. The builders also fill _tiles and
    // _calendar, which _refresh() and _showView() need.
    _viewPages = {_buildOptions(), _buildCalendar(), _buildForever()};
    for (QWidget *page : std::as_const(_viewPages))
        pages->addWidget(page);
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 16, 20, 16);
    bodyColumn->addWidget(_views);
    auto *scroll = new FittedScrollArea(body);
    scroll->setObjectName(QStringLiteral("store-close-body"));
    // The body alone has a stretch factor, so it takes the spare height and the header and footer
    // keep theirs.
    column->addWidget(scroll, 1);

    auto *footers = new QWidget;
    auto *footerPages = new QVBoxLayout(footers);
    footerPages->setContentsMargins(0, 0, 0, 0);
    {
        auto *options = new QWidget;
        auto *row = new QHBoxLayout(options);
        row->setContentsMargins(20, 8, 20, 16);
        _cancel = footerButton(store_texts::kCancel, false);
        _cancel->setObjectName(QStringLiteral("store-close-cancel"));
        row->addWidget(_cancel);
        _footerPages << options;

        auto *calendar = new QWidget;
        auto *calendarRow = new QHBoxLayout(calendar);
        calendarRow->setContentsMargins(20, 8, 20, 16);
        calendarRow->setSpacing(10);
        _calendarBack = footerButton(store_texts::kBack, false);
        _calendarBack->setObjectName(QStringLiteral("store-close-calendar-back"));
        _confirmDate = footerButton(store_texts::kConfirmCloseUntil, true);
        _confirmDate->setObjectName(QStringLiteral("confirm-close-store-date"));
        calendarRow->addWidget(_calendarBack, 1);
        // The stretch factors 1 and 2 give the confirm button about two thirds of the row and the
        // back button one third.
        calendarRow->addWidget(_confirmDate, 2);
        _footerPages << calendar;

        auto *forever = new QWidget;
        auto *foreverRow = new QHBoxLayout(forever);
        foreverRow->setContentsMargins(20, 8, 20, 16);
        foreverRow->setSpacing(10);
        _foreverBack = footerButton(store_texts::kBack, false);
        _foreverBack->setObjectName(QStringLiteral("store-close-forever-back"));
        _confirmForever = footerButton(store_texts::kConfirmCloseForever, true);
        _confirmForever->setObjectName(QStringLiteral("confirm-close-store-forever"));
        foreverRow->addWidget(_foreverBack, 1);
        foreverRow->addWidget(_confirmForever, 2);
        _footerPages << forever;
    }
    for (QWidget *page : std::as_const(_footerPages))
        footerPages->addWidget(page);
    column->addWidget(footers);

    connect(_back, &QToolButton::clicked, this, [this] { _showView(View::options); });
    connect(_dismissButton, &QToolButton::clicked, this, [this] { _dismiss(); });
    connect(_cancel, &QPushButton::clicked, this, [this] { _dismiss(); });
    connect(_calendarBack, &QPushButton::clicked, this, [this] { _showView(View::options); });
    connect(_foreverBack, &QPushButton::clicked, this, [this] { _showView(View::options); });
    connect(_confirmDate, &QPushButton::clicked, this, [this] { _startSubmit(Close::untilDay); });
    connect(_confirmForever, &QPushButton::clicked, this, [this] { _startSubmit(Close::forever); });
    // With the sheet as context object, the connection ends when the sheet is destroyed, so a
    // cubit that lives longer does not call into it.
    connect(&_cubit, &CubitBase::changed, this, [this] { _refresh(); });

    // Comes last because it uses the title, the header buttons and both page lists, and through
    // _refresh() the tiles and footer buttons too. _view already is options, so this first call
    // hides the other pages without a fade.
    _showView(View::options);
}

QWidget *StoreCloseBottomSheet::_buildOptions()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("store-close-options"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(textLabel(store_texts::kCloseOptionsBody, AppTextStyles::body));
    column->addSpacing(4);

    const QRgb brand = AppColors::brand;
    auto *today = new OptionTile(QStringLiteral("close-store-today"), QLatin1String(StoreIcons::today),
                                 store_texts::kTodayTitle, store_texts::kTodaySubtitle, brand, false);
    auto *until = new OptionTile(QStringLiteral("close-store-until-date"), QLatin1String(AppIcons::calendar),
                                 store_texts::kUntilDateTitle, store_texts::kUntilDateSubtitle, brand, false);
    auto *forever = new OptionTile(QStringLiteral("close-store-forever"), QLatin1String(StoreIcons::block),
                                   store_texts::kForeverTitle, store_texts::kForeverSubtitle, AppColors::danger, true);
    for (QWidget *tile : {static_cast<QWidget *>(today), static_cast<QWidget *>(until), static_cast<QWidget *>(forever)}) {
        column->addWidget(tile);
        // Kept so that _refresh() can disable the tiles while a request runs.
        _tiles << tile;
    }
    // Closing for today needs no confirmation: the store opens again tomorrow on its own.
    column->addStretch(1);
    connect(today, &QPushButton::clicked, this, [this] { _startSubmit(Close::today); });
    connect(until, &QPushButton::clicked, this, [this] { _showView(View::calendar); });
    connect(forever, &QPushButton::clicked, this, [this] { _showView(View::foreverConfirmation); });
    return view;
}

QWidget *StoreCloseBottomSheet::_buildCalendar()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("store-close-calendar"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(textLabel(store_texts::kCloseCalendarBody, AppTextStyles::body));
    _calendar = new JalaliCalendarWidget;
    _calendar->setMinimumHeight(280);
    column->addWidget(_calendar);
    // A tap only stores the day; _refresh() then enables the confirm button, which sends the
    // request. The check against the current date also covers a sheet left open past midnight:
    // opened on the 10th, the calendar has the 11th as its minimum, but once the 11th has begun a
    // tap on it is ignored.
    connect(_calendar, &JalaliCalendarWidget::dayTapped, this, [this](QDate day) {
        // Today is "تا پایان امروز"; a day up to today would close nothing.
        if (day <= QDate::currentDate())
            return;
        _chosenDay = day;
        _refresh();
    });
    return view;
}

QWidget *StoreCloseBottomSheet::_buildForever()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("store-close-forever"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    auto *icon = sheetIcon(QLatin1String(AppIcons::warningAmber), QColor::fromRgba(AppColors::danger), 48);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(store_texts::kCloseForeverQuestion, AppTextStyles::title, Qt::AlignHCenter));
    column->addWidget(textLabel(store_texts::kCloseForeverBody, AppTextStyles::body, Qt::AlignHCenter));
    column->addStretch(1);
    return view;
}

// Switches the body, the footer, the title and the back button together, so _view should change
// nowhere else. Showing the current view again is allowed: it updates everything but skips the
// fade.
void StoreCloseBottomSheet::_showView(View view)
{
    // Compared before _view is overwritten; afterwards the two would always be equal and no fade
    // would run.
    const bool changed = view != _view;
    _view = view;
    const int index = view == View::options ? 0 : view == View::calendar ? 1 : 2;
    if (view == View::calendar) {
        // Opens on the current month, today marked; the day chosen before is kept.
        const QDate today = QDate::currentDate();
        // Set on each visit rather than once in _buildCalendar(), so that today and the minimum
        // date follow the clock while the sheet stays open.
        _calendar->setToday(today);
        _calendar->setMinimumDate(today.addDays(1));
        const JalaliDate j = JalaliDate::fromGregorian(today);
        _calendar->setCurrentPage(j.year, j.month);
        _calendar->setChosenDate(_chosenDay);
    }
    // One index drives both lists, so they need the same length and the same order.
    for (int i = 0; i < _viewPages.size(); ++i) {
        _viewPages[i]->setVisible(i == index);
        _footerPages[i]->setVisible(i == index);
    }
    // The pages differ in height, so the surface is asked to lay itself out again. The event is
    // posted, not sent, and is therefore handled after the title and buttons below are up to date.
    // In the constructor's call the sheet may not be on a surface yet.
    if (ModalSurface *surface = ModalSurface::of(this))
        QCoreApplication::postEvent(surface, new QEvent(QEvent::LayoutRequest));
    _title->setText(view == View::options    ? store_texts::kCloseOptionsTitle
                    : view == View::calendar ? store_texts::kCloseCalendarTitle
                                             : store_texts::kCloseForeverTitle);
    _back->setVisible(view != View::options);
    _refresh();

    if (changed) {
        // The effect belongs to _views and the animation to the effect. Installing a new effect
        // deletes the old one with its animation, so when views are switched in the middle of a
        // fade, the first animation cannot remove the second effect.
        auto *fade = new QGraphicsOpacityEffect(_views);
        // Set before the effect is installed, because a new opacity effect starts at 0.7 and the
        // page could flash up before fading in.
        fade->setOpacity(0.0);
        _views->setGraphicsEffect(fade);
        auto *animation = new QVariantAnimation(fade);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // The default easing is linear, so after 80 of the 160 ms the opacity is 0.5.
        animation->setDuration(fadeMs);
        connect(animation, &QVariantAnimation::valueChanged, fade, [fade](const QVariant &v) { fade->setOpacity(v.toDouble()); });
        // Once the page is opaque the effect is removed, so that the views no longer paint through
        // an offscreen pixmap.
        connect(animation, &QVariantAnimation::finished, _views, [views = _views] { views->setGraphicsEffect(nullptr); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// The sheet has no busy flag of its own, so a status update started elsewhere through the same
// cubit blocks it as well.
bool StoreCloseBottomSheet::_busy() const
{
    return _cubit.state().isUpdatingStoreStatus;
}

// Derives the state of the controls from the busy flag and _chosenDay alone, so it can be called
// at any time and any number of times. Whatever changes one of these two has to lead here.
void StoreCloseBottomSheet::_refresh()
{
    const bool busy = _busy();
    for (QWidget *tile : std::as_const(_tiles))
        tile->setEnabled(!busy);
    _back->setEnabled(!busy);
    _dismissButton->setEnabled(!busy);
    // Each view's footer has one of these three, so a running request shows one ring whichever
    // view is open. The tiles have no ring, so closing for today shows it on the cancel button.
    // The back buttons are only disabled.
    for (ProgressButton *b : {_cancel, _confirmDate, _confirmForever})
        b->setBusy(busy);
    _cancel->setEnabled(!busy);
    _calendarBack->setEnabled(!busy);
    _foreverBack->setEnabled(!busy);
    _confirmDate->setEnabled(!busy && _chosenDay.has_value());
    _confirmForever->setEnabled(!busy);
}

void StoreCloseBottomSheet::_startSubmit(Close kind)
{
    // Checked here as well as through the disabled buttons: a second request must not start during
    // the first, and _submit() dereferences _chosenDay, which is undefined when it is empty.
    if (_busy() || (kind == Close::untilDay && !_chosenDay))
        return;
    // A click handler cannot await, so the task is started here and runs on by itself.
    fireAndForget(_submit(kind), QStringLiteral("stores.close"));
}

QCoro::Task<void> StoreCloseBottomSheet::_submit(Close kind)
{
    // The sheet can be destroyed while a request is awaited. After the wait, members may be
    // reached only through this pointer once it has been checked.
    QPointer<StoreCloseBottomSheet> self(this);
    EmptyResult result;
    switch (kind) {
    case Close::today:
        result = co_await _cubit.closeStoreToday();
        break;
    case Close::untilDay:
        // Local midnight of the chosen day: the store opens again as that day begins.
        result = co_await _cubit.closeStoreUntil(QDateTime(*_chosenDay, QTime(0, 0)));
        break;
    case Close::forever:
        result = co_await _cubit.closeStoreForever();
        break;
    }
    // If the sheet is gone or already closing, the result is dropped: there is nothing left to
    // dismiss and no place for the message.
    if (!self || !self->_isMounted())
        co_return;
    // Only success closes the sheet. After a failure it stays open with its view and chosen day,
    // so the owner can try again.
    if (result.isSuccess)
        self->_dismiss();
    else
        MySnackBar(self).show(messageOr(result.message, store_texts::kSomethingWentWrong));
}

// On a surface its closing flag decides, since the sheet can still exist while the surface is
// closing. Without a surface, visibility has to do.
bool StoreCloseBottomSheet::_isMounted() const
{
    if (const ModalSurface *surface = ModalSurface::of(this))
        return !surface->isClosing();
    return isVisible();
}

void StoreCloseBottomSheet::_dismiss()
{
    ModalSurface *surface = ModalSurface::of(this);
    if (!surface || surface->isClosing())
        return;
    // Only while the sheet is on top: a dialog opened over it keeps it in place.
    const QList<ModalSurface *> open = ModalSurface::openSurfaces(surface->parentWidget());
    // The last entry counts as the topmost: with the sheet and then a dialog in the list, last()
    // is the dialog and the call does nothing.
    if (!open.isEmpty() && open.last() != surface)
        return;
    // Ends the wait on result() in show().
    surface->done();
}

QCoro::Task<void> StoreCloseBottomSheet::show(QWidget *context, ActiveStoreCubit &cubit)
{
    if (!context)
        co_return;
    QWidget *window = context->window();
    // The width of the whole window decides, not that of the context widget, and it is read once,
    // at opening: 700 px gives a dialog, 699 px a bottom sheet.
    const bool dialog = window->width() >= kDialogBreakpoint;
    ModalOptions options;
    options.form = dialog ? ModalForm::dialog : ModalForm::bottomSheet;
    options.dialogWidth = kDialogWidth;
    // 24 at the sides, 28 above and below, and never more than 86 % of the window's height.
    const int vertical = std::max(28, int(window->height() * 0.07));
    // A 1000 px high window gets 70 px above and below, which leaves 860; at 300 px, 7 % is only
    // 21, so the minimum of 28 applies.
    options.dialogInsets = QMargins(24, vertical, 24, vertical);
    options.dialogRadius = 16;
    options.sheetMaxHeightFactor = 0.92;
    options.hostsSnackBars = true;
    options.objectName = dialog ? QStringLiteral("store-close-dialog") : QStringLiteral("store-close-sheet");
    ModalSurface *surface = ModalSurface::open(context, new StoreCloseBottomSheet(cubit, dialog), options);
    if (!surface)
        co_return;
    // The result itself is dropped: the caller learns that the sheet has closed, not whether the
    // store was closed.
    co_await surface->result();
}

} // namespace velmora
