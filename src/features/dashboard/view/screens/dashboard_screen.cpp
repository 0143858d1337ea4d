/*
 * Shows the dashboard page and rebuilds it from the cubit's state: a state change runs _render,
 * which replaces the stack's page with a waiting indicator, a retry page, an empty text or the
 * figures. The refresh button, the retry page and the pull gesture lead to _refresh, which asks
 * the cubit, whose next state comes back to _render. The width of the content column, watched
 * through an event filter, decides whether the insight and settlement cards stand side by side.
 */
#include "features/dashboard/view/screens/dashboard_screen.h"

#include "ui/theme/app_styles.h"
#include "core/async/fire_and_forget.h"
#include "features/dashboard/bloc/dashboard_cubit.h"
#include "features/dashboard/view/texts.h"
#include "features/dashboard/view/widgets/dashboard_section_widget.h"
#include "features/dashboard/view/widgets/insights_widget.h"
#include "features/dashboard/view/widgets/settlement_widget.h"
#include "features/dashboard/view/widgets/summary_widget.h"
#include "features/dashboard/view/widgets/top_products_widget.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/page_area.h"
#include "ui/widgets/pull_to_refresh.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace DashboardT = dashboard_view_texts;
using dashboard_parts::text;

// Takes ownership of the cubit, which must not be null. No load starts here: with a fresh cubit
// the first render shows the empty text until someone calls fetchDashboard.
DashboardScreen::DashboardScreen(std::unique_ptr<DashboardCubit> cubit, AppRouter *router, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _router(router)
{
    setObjectName(QStringLiteral("dashboard-screen"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The rule
    // below names the object, so child widgets do not inherit the background.
    setAttribute(Qt::WA_StyledBackground, true);
    setThemedStyleSheet(this, [] {
        return QStringLiteral("QWidget#dashboard-screen { background: %1; }").arg(argbHex(QColor::fromRgba(AppColors::surface)));
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget;
    outer->addWidget(_stack);
    connect(_cubit.get(), &CubitBase::changed, this, &DashboardScreen::_render);
    _render();
}

// Runs before the members are destroyed. Closing makes a fetch that is still waiting drop its
// answer instead of publishing it.
DashboardScreen::~DashboardScreen()
{
    _cubit->close();
}

void DashboardScreen::back()
{
    if (_router)
        _router->goNamed(QStringLiteral("orders"));
}

// Returning without the base call leaves the back key accepted, so it does not travel on to a
// parent widget. Other keys take the normal path.
void DashboardScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Forced, because an unforced fetch returns at once while another load is running. Nobody awaits
// the task here, so it is handed to fireAndForget.
void DashboardScreen::_refresh()
{
    fireAndForget(_cubit->fetchDashboard(true), QStringLiteral("dashboard.refresh"));
}

// Gives 0 while no figures are on screen, since _render clears the column pointer.
int DashboardScreen::contentWidth() const { return _column ? _column->width() : 0; }

bool DashboardScreen::cardsSideBySide() const { return _pair && _pair->direction() == QBoxLayout::LeftToRight; }

// Builds the page anew for the current state. The order of the tests matters: the state keeps old
// figures during loading and after a failure, so both are handled before the data is looked at.
void DashboardScreen::_render()
{
    // Whatever showed before goes: a refresh shows the waiting indicator, not old figures.
    while (_stack->count() > 0) {
        QWidget *old = _stack->widget(0);
        _stack->removeWidget(old);
        // Deferred because the click that led here may come from a button on this very page, which
        // must survive until its handler returns. removeWidget alone does not delete the page.
        old->deleteLater();
    }
    // These point into the page just removed. Cleared, they make _relayout and the event filter
    // ignore late events from it.
    _dashboard = nullptr;
    _column = nullptr;
    _pair = nullptr;
    _summary = nullptr;
    const DashboardState &s = _cubit->state();
    if (s.status == StateStatus::loading) {
        auto *loading = new MyLoading;
        loading->setObjectName(QStringLiteral("dashboard-loading"));
        _stack->addWidget(loading);
        return;
    }
    if (s.status == StateStatus::failure) {
        RetryWidgetOptions options;
        options.message = s.error.value_or(DashboardT::kFailureFallback);
        options.onRetry = [this] { _refresh(); };
        auto *retry = new MyRetryWidget(options);
        retry->setObjectName(QStringLiteral("dashboard-retry"));
        _stack->addWidget(retry);
        return;
    }
    // Reached before the first load, when the status is neither loading nor failure and no figures
    // exist yet.
    if (!s.data) {
        auto *empty = text(DashboardT::kEmpty, 14, 500, QColor::fromRgba(AppColors::description));
        empty->setObjectName(QStringLiteral("dashboard-empty"));
        empty->setAlignment(Qt::AlignCenter);
        _stack->addWidget(empty);
        return;
    }
    const DashboardEntity &d = *s.data;
    // The card callbacks capture this guarded copy instead of the screen, and test it on use
    // because the router may be gone by then.
    QPointer<AppRouter> router = _router;

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dashboard-content"));
    auto *contentRow = new QHBoxLayout(content);
    contentRow->setContentsMargins(16, 16, 16, 24);
    _column = new QWidget;
    _column->setMaximumWidth(kMaxContentWidth);
    contentRow->addStretch(1);
    // With factors 1, 1000 and 1 the column gets nearly the whole width up to its maximum; beyond
    // that the two stretches share the rest and keep it centred.
    contentRow->addWidget(_column, 1000);
    contentRow->addStretch(1);
    auto *column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Header
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("dashboard-header"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(text(DashboardT::kTitle, 22, 800, QColor::fromRgba(AppColors::textPrimary)));
    titles->addWidget(text(DashboardT::kSubtitle, 13, 400, QColor::fromRgba(AppColors::description)));
    headerRow->addLayout(titles, 1);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("dashboard-refresh"));
    setPlainToolTip(refresh, DashboardT::kRefreshTooltip);
    refresh->setFixedSize(44, 44);
    refresh->setIconSize(QSize(22, 22));
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), QColor::fromRgba(AppColors::brand)));
    refresh->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 12px; }")
                               .arg(argbHex(QColor::fromRgba(AppColors::card)), argbHex(QColor::fromRgba(AppColors::border))));
    connect(refresh, &QToolButton::clicked, this, [this] { _refresh(); });
    headerRow->addWidget(refresh, 0, Qt::AlignVCenter);
    column->addWidget(header);

    _summary = new SummaryWidget(d.summary, d.chart, [router] {
        if (router)
            router->pushNamed(QStringLiteral("orders-filter"));
    });
    column->addWidget(_summary);
    // The direction is provisional; _relayout at the end sets it from the real width.
    _pair = new QBoxLayout(QBoxLayout::LeftToRight);
    _pair->setSpacing(16);
    _pair->addWidget(new InsightsWidget(d.summary), 1, Qt::AlignTop);
    _pair->addWidget(new SettlementWidget(d.settlement, [router] {
        if (router)
            router->pushNamed(QStringLiteral("settlement"));
    }), 1, Qt::AlignTop);
    column->addLayout(_pair);
    column->addWidget(new TopProductsWidget(d.topProducts));
    column->addStretch(1);

    // The scroll area joins the page before it takes the content: setting the content measures
    // and so styles it, and each later move under another styled parent would style all of it
    // again (most of building the page).
    QScrollArea *scroll = pageScrollArea(QStringLiteral("dashboard-scroll"));
    connect(new PullToRefresh(scroll), &PullToRefresh::triggered, this, &DashboardScreen::_refresh);
    _stack->addWidget(scroll);
    scroll->setWidget(content);
    _dashboard = scroll;
    _column->installEventFilter(this);
    // The filter misses resizes from before it was installed, so the direction is settled once by
    // hand.
    _relayout();
}

// Watches the column rather than the screen, because margins and the maximum width make it
// narrower: content 1000 pixels wide leaves it at most 968. The event is passed on, so the column
// still handles its resize.
bool DashboardScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _column && event->type() == QEvent::Resize)
        _relayout();
    return QWidget::eventFilter(watched, event);
}

void DashboardScreen::_relayout()
{
    if (!_pair)
        return;
    const auto direction = contentWidth() >= kSideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Changing the direction alters the layout and can resize the column again, which leads back
    // here; the comparison lets that second pass end without another change.
    if (_pair->direction() != direction)
        _pair->setDirection(direction);
}

} // namespace velmora
