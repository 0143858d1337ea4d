/*
 * Shows the active store's open or closed state as an icon button and turns a press into a request
 * or a sheet. _refresh derives the whole look from the cubit's state; it runs at construction, on
 * the cubit's changed signal and when the _reopens timer fires. A press changes nothing in the
 * widget directly: activate() goes to the cubit or the close sheet, and the new look comes back
 * through the changed signal.
 */
#include "features/stores/view/store_status_action_button.h"

#include "core/async/fire_and_forget.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/view/store_close_bottom_sheet.h"
#include "features/stores/view/store_icons.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/circular_progress.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include <limits>

namespace velmora {

namespace {
constexpr int buttonSize = 40;
} // namespace

StoreStatusActionButton::StoreStatusActionButton(ActiveStoreCubit &cubit, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
    , _button(new QPushButton(this))
    , _progress(new CircularProgress(14, 2.0, {}, _button))
{
    setObjectName(QStringLiteral("store-status-action"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_button);
    _button->setObjectName(QStringLiteral("store-status-action-button"));
    _button->setFixedSize(buttonSize, buttonSize);
    _button->setIconSize(QSize(20, 20));
    _button->setCursor(Qt::PointingHandCursor);
    // An icon button: the tonal family's colours without its text padding.
    _button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    // No layout holds the ring, so it is centred by hand inside the button: (40 - 14) / 2 = 13
    // pixels from the left and the top.
    _progress->move((buttonSize - 14) / 2, (buttonSize - 14) / 2);
    _progress->hide();

    _reopens.setSingleShot(true);
    connect(&_reopens, &QTimer::timeout, this, [this] { _refresh(); });
    connect(_button, &QPushButton::clicked, this,
            [this] { fireAndForget(activate(this, _cubit), QStringLiteral("stores.status-action")); });
    connect(&_cubit, &CubitBase::changed, this, [this] { _refresh(); });
    _refresh();
}

QSize StoreStatusActionButton::sizeHint() const
{
    return _cubit.state().active ? QSize(buttonSize, buttonSize) : QSize(0, 0);
}

void StoreStatusActionButton::_refresh()
{
    const auto &state = _cubit.state();
    const bool shown = state.active.has_value();
    _button->setVisible(shown);
    setFixedSize(shown ? QSize(buttonSize, buttonSize) : QSize(0, 0));
    // Stopped before the early return, so that a timer set for an earlier state cannot outlast it.
    _reopens.stop();
    if (!shown)
        return;
    const Store &store = *state.active;
    // One clock reading serves all the checks below, so they cannot disagree at the very moment
    // the closing ends.
    const QDateTime now = QDateTime::currentDateTime();
    const bool closed = store.isClosed(now);
    const AppButtonStyle &style = closed ? AppButtonStyles::muted : AppButtonStyles::active;
    AppButtonStyles::apply(_button, style);
    const bool busy = state.isUpdatingStoreStatus;
    _button->setEnabled(!busy);
    _button->setIcon(busy ? QIcon() : AppIcons::icon(QLatin1String(StoreIcons::bolt), QColor::fromRgba(style.colour)));
    _progress->setColour(QColor::fromRgba(style.colour));
    _progress->setVisible(busy);
    if (store.isClosedTemporarily(now)) {
        // The extra 50 ms put the refresh just past closeUntil: ten minutes left give 600000 + 50
        // = 600050. Should the timer fire early, _refresh finds the store still closed and starts
        // it again for the rest.
        const qint64 ms = now.msecsTo(*store.closeUntil) + 50;
        // The interval is an int of milliseconds, which ends at about 24.8 days; a longer closing
        // starts no timer rather than overflowing the cast.
        if (ms < std::numeric_limits<int>::max())
            _reopens.start(int(ms));
    }
}

QCoro::Task<void> StoreStatusActionButton::activate(QWidget *context, ActiveStoreCubit &cubit)
{
    QPointer<QWidget> caller(context);
    // A copy, so that `store` below stays valid whatever happens to the cubit's own state.
    const ActiveStoreState state = cubit.state();
    if (!state.active || state.isUpdatingStoreStatus)
        co_return;
    const Store &store = *state.active;
    if (store.status == Store::kStatusClosed || store.isClosedTemporarily()) {
        // The button's look follows the state; a failure leaves the store shown closed.
        co_await cubit.openStore();
        co_return;
    }
    // Only the sheet needs a widget to stand on; opening a closed store above works without one.
    if (!caller)
        co_return;
    co_await StoreCloseBottomSheet::show(caller, cubit);
}

} // namespace velmora
