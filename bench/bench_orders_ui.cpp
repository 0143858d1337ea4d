// The orders page with 500 of today's pending orders at 1300 x 800: how many card widgets
// exist, the time of each repaint while scrolling to the bottom in 40 px steps (median and
// p99), and the resident memory of the whole client. The simulator runs as its own
// process, so its memory is not counted.

#include "core/network/api_service.h"
#include "core/data/seen_queue_storage.h"
#include "core/json/json.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/orders/bloc/orders_cubit.h"
#include "features/orders/data/order_repository_impl.h"
#include "features/orders/view/order_list_view.h"
#include "features/orders/view/order_widget.h"
#include "features/orders/view/orders_screen.h"
#include "features/orders/view/orders_tabs.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "ui/theme/app_theme.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>

using namespace velmora;
using namespace velmora::bench;

namespace {

// Blocks until the reply finishes or 20 s are up, and returns whatever body has been read by then.
// The HTTP status is not looked at, so the caller has to judge the answer by its content.
QByteArray fetch(QNetworkAccessManager &nam, const QUrl &url, const QByteArray &method, const QByteArray &body = {})
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = nam.sendCustomRequest(request, method, body);
    waitUntil([reply] { return reply->isFinished(); }, 20000);
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}

// CPU time used so far by the calling thread, in ms: 2 s and 500,000 ns give 2000.5. Time spent
// waiting does not count. Only the difference of two calls on the same thread means anything.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyAppTheme(app);
    const int target = 500;

    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QStringLiteral(VELMORA_OWNER_SIM_PATH), {QStringLiteral("--port"), QStringLiteral("0")});
    // Port 0 lets the system pick a free port, which the simulator prints as its first line, so
    // output has to be there before readLine below. Its error output is forwarded and cannot mix
    // with that line.
    if (!simulator.waitForStarted(5000) || !simulator.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start the simulator\n");
        return 1;
    }
    const QUrl root(QStringLiteral("http://127.0.0.1:%1").arg(simulator.readLine().trimmed().toInt()));
    QNetworkAccessManager nam;
    const std::optional<Json> signedIn = parseJson(fetch(nam, root.resolved(QUrl(QStringLiteral("/__sim/sign-in"))), "POST", "{}"));
    const QString token = signedIn ? stringMember(*signedIn, "token").value_or(QString()) : QString();
    // The seed has 4 pending orders of store 101 today.
    fetch(nam, root.resolved(QUrl(QStringLiteral("/__sim/orders/bulk"))), "POST",
          dumpJson(Json{{"count", target - 4}, {"store_id", 101}}));

    // Outlives the block below, which destroys the whole client while the simulator is still
    // running.
    int code = 0;
    {
        QTemporaryDir dir;
        MemorySecureStore secure;
        // The token is stored and the session marked before the API client is built, so the client
        // starts out signed in.
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = token;
        TokenStorage tokens{secure};
        AuthSession session;
        session.setHasToken(true);
        ApiService api(nam, root.resolved(QUrl(QStringLiteral("/api/owner/"))), tokens, session);
        StoresRepositoryImpl storesRepository(api);
        ActiveStoreCubit stores(storesRepository);
        OrderRepositoryImpl orders(api);
        PreferenceStore preferences(dir.filePath(QStringLiteral("prefs.ini")));
        SeenQueuePrefs queue(preferences);
        ActiveStoreCubit *s = &stores;
        // Reads the store state anew at each call, so a later switch of store is seen. It holds a
        // pointer to stores, which is therefore declared before the cubit and destroyed after it.
        OrdersCubit cubit(orders, queue, [s] {
            const ActiveStoreState &st = s->state();
            return OrdersStoreContext{st.active ? std::optional<qint64>(st.active->id) : std::nullopt, st.isSwitchLoading};
        });
        QCoro::waitFor(stores.fetchStores());

        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(1300, 800);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // The layout hands the page to the window. The window is declared after the cubit and
        // stores the page refers to, so the page is gone before they are.
        auto *page = new OrdersScreen(cubit, stores);
        column->addWidget(page);
        window.show();
        // The 4 seeded orders and the 496 added make 500. If they do not arrive in time, the
        // figures are still taken and printed, but the exit code is 1.
        const bool loaded = waitUntil([&cubit] { return cubit.state().pendingCount() >= target && !cubit.hasPendingRefresh(); }, 20000);
        pause(200);
        OrderListView *list = page->tab(0)->list();
        QScrollBar *bar = list->verticalScrollBar();
        std::vector<double> frames;
        std::vector<double> cpuFrames; // the UI thread's own work, without the waits of a busy machine
        int mostCards = int(window.findChildren<OrderWidget *>().size());
        const int firstCards = mostCards;
        QElapsedTimer timer;
        // The maximum is read again at each turn, as it may change while scrolling. The last step
        // is cut to fit: from 1000 with a maximum of 1010 it moves 10 px.
        while (bar->value() < bar->maximum()) {
            // The step and the repaint it causes, as the event loop runs them.
            const double cpuBefore = threadCpuMs();
            timer.start();
            bar->setValue(std::min(bar->maximum(), bar->value() + 40));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            frames.push_back(double(timer.nsecsElapsed()) / 1e6);
            cpuFrames.push_back(threadCpuMs() - cpuBefore);
            // Counted after both clocks are read, so the search through the widgets is not part of
            // the figures.
            mostCards = std::max(mostCards, int(window.findChildren<OrderWidget *>().size()));
            QCoreApplication::processEvents();
        }
        pause(200);
        // Taken while the page and its orders are still alive. An unreadable size becomes -1,
        // which fails the check below.
        const qint64 rss = residentKiB().value_or(-1);
        const double median = percentile(frames, 0.5);
        const double p99 = percentile(frames, 0.99);
        const double cpuMedian = percentile(cpuFrames, 0.5);
        const double cpuP99 = percentile(cpuFrames, 0.99);
        std::printf("orders page, %d pending orders at 1300x800 (%s): %d cards at the top, at most %d while scrolling; "
                    "%zu repaints in 40 px steps: median %.2f ms, p99 %.2f ms (UI thread CPU: median %.2f ms, p99 %.2f ms); "
                    "resident memory %lld KiB\n",
                    cubit.state().pendingCount(), qPrintable(QGuiApplication::platformName()), firstCards, mostCards,
                    frames.size(), median, p99, cpuMedian, cpuP99, qlonglong(rss));
        // The limit of 16 ms applies to CPU time, not elapsed time, so a busy machine alone does
        // not fail the run. Memory may reach 61,440 KiB, and at most 39 cards may exist at once
        // for the 500 orders.
        code = loaded && cpuP99 <= 16.0 && rss > 0 && rss <= 60 * 1024 && mostCards < 40 ? 0 : 1;
        cubit.close();
    }
    simulator.terminate();
    simulator.waitForFinished(3000);
    return code;
}
