#pragma once

// Shared pieces of the orders screens' tests: the orders holder and the app-wide store
// holder on the real repositories, signed in to an in-process simulator, a window to
// show screens in, and small readers of what a screen shows.

#include "orders/orders_test_support.h"

#include "core/async/fire_and_forget.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QAbstractAnimation>
#include <algorithm>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <cmath>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace orders_ui_test {

// Counts the style changes of every widget while it is installed on the application: a part
// built apart and moved into a styled window is styled again at each move.
struct StyleChanges : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

using namespace orders_test;
using namespace velmora;

struct UiFixture : OrdersSim {
    OrderRepositoryImpl real{*api};
    GatedOrderRepository repo{real};
    TempPreferences prefs;
    SeenQueuePrefs queue{*prefs.store};
    StoresRepositoryImpl storesRepo{*api};
    ActiveStoreCubit stores{storesRepo};
    std::unique_ptr<OrdersCubit> cubit;

    explicit UiFixture(velmora::HttpTimeouts timeouts = clientLimits())
        : OrdersSim(timeouts)
    {
        OrdersCubit::Options options;
        options.refreshDelay = std::chrono::milliseconds(20);
        ActiveStoreCubit *s = &stores;
        cubit = std::make_unique<OrdersCubit>(repo, queue, [s] {
            const ActiveStoreState &st = s->state();
            return OrdersStoreContext{st.active ? std::optional<qint64>(st.active->id) : std::nullopt, st.isSwitchLoading};
        }, std::move(options));
    }
    ~UiFixture() { cubit->close(); }

    void loadStores()
    {
        const auto r = QCoro::waitFor(stores.fetchStores());
        if (!r.isSuccess || !stores.state().active)
            qFatal("the store list did not load");
    }
    void loadToday() { QCoro::waitFor(cubit->fetchTodayOrders()); }
};

inline std::unique_ptr<QWidget> makeWindow(int width, int height = 800)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QStringLiteral("test-window"));
    w->setLayoutDirection(Qt::RightToLeft);
    w->resize(width, height);
    new QVBoxLayout(w.get());
    w->layout()->setContentsMargins(0, 0, 0, 0);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    // Keys go to the focus the program gives only in the active window.
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("window not active");
    return w;
}

inline void place(QWidget *window, QWidget *page)
{
    window->layout()->addWidget(page);
    page->show();
    QApplication::processEvents();
}

inline ModalSurface *topSurface(QWidget *window)
{
    const QList<ModalSurface *> open = ModalSurface::openSurfaces(window);
    return open.isEmpty() ? nullptr : open.last();
}

template <typename T = QWidget>
T *find(const QObject *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

inline QString labelText(const QObject *root, const QString &name)
{
    auto *l = find<QLabel>(root, name);
    return l ? l->text() : QString();
}

inline QString snackText(const QWidget *context)
{
    QWidget *bar = MySnackBar::current(context);
    auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
    return label ? label->text() : QString();
}

inline void click(QAbstractButton *button)
{
    if (!button) {
        QFAIL("no button");
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void save(QWidget *w, const QString &name)
{
    // A picture for a person shows the page at rest: the fades and moves under way end first.
    QList<QPointer<QAbstractAnimation>> animations;
    for (QAbstractAnimation *a : w->window()->findChildren<QAbstractAnimation *>())
        animations.append(a);
    for (const QPointer<QAbstractAnimation> &running : std::as_const(animations))
        if (running && running->state() == QAbstractAnimation::Running && running->loopCount() > 0
            && running->duration() >= 0) {
            QSignalSpy done(running.data(), &QAbstractAnimation::finished);
            done.wait(2000);
        }
    QTest::qWait(60);
    QApplication::processEvents();
    const QString dir = QStringLiteral(VELMORA_SCREENS_DIR);
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    if (!w->grab().save(path))
        qWarning("could not save %s", qPrintable(path));
}

inline QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// The rows in view of an order list that no shown card draws at their place with their own
// order: each would be an empty gap in the list.
template <typename List>
QStringList rowsWithoutTheirCard(const List *list)
{
    QStringList missing;
    const OrderList &orders = list->model()->list();
    const int rowHeight = list->rowHeight();
    const int scroll = list->verticalScrollBar()->value();
    const int viewHeight = list->viewport()->height();
    const auto cards = list->cards();
    for (int row = 0; row < orders->size(); ++row) {
        const int top = List::kTop + row * rowHeight - scroll;
        if (top + rowHeight <= 0 || top >= viewHeight)
            continue;
        const QString key = orders->at(row).key();
        const bool drawn = std::any_of(cards.begin(), cards.end(), [&](const auto *card) {
            return card->isVisible() && card->geometry().top() == top && card->order().key() == key;
        });
        if (!drawn)
            missing.append(QStringLiteral("row %1 (%2)").arg(row).arg(key));
    }
    return missing;
}

// The order of the seed owner's first store, as the simulator gives it now.
inline OrderSummary orderFrom(const Json &json) { return OrderSummary::fromJson(json); }

} // namespace orders_ui_test
