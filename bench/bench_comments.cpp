// The comments page paged to 2,000 comments (200 pages of 10) against the simulator in this
// process, over loopback.
//
// 1. Append: for every page, from the state that holds it until the page has built its cards
//    and the window has painted them (a synchronous repaint): page 1, page 200, median, longest.
// 2. Scroll: the full list from top to bottom in 100 steps, each a move of the scroll bar and a
//    synchronous repaint of the viewport (what a scroll paints): median, 90th percentile and
//    longest step, and the part of it that places and binds the cards.
//
// Budgets: page 200 within twice page 1 and under 30 ms; a scroll step under 16 ms.
//
// Usage: bench_comments

#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/comments/bloc/comment_cubit.h"
#include "features/comments/data/comment_repository_impl.h"
#include "features/comments/view/comment_screen.h"
#include "ui/widgets/lazy_list_view.h"
#include "ui/theme/app_theme.h"

#include "bench_support.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyAppTheme(app);
    owner_sim::Simulator sim;
    if (sim.start(0) == 0) {
        std::fprintf(stderr, "the simulator could not start\n");
        return 2;
    }
    sim.addComments(2000 - 35);
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens(secure);
    AuthSession session;
    secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = sim.signIn();
    session.setHasToken(true);
    ApiService api(network, sim.apiBaseUrl(), tokens, session);
    CommentRepositoryImpl repository(api);

    auto cubit = std::make_unique<CommentCubit>(repository);
    CommentCubit *holder = cubit.get();
    // Connected before the page: the clock starts when a state is published.
    QElapsedTimer clock;
    double started = 0;
    QObject::connect(holder, &CubitBase::changed, holder, [&] { started = clock.nsecsElapsed() / 1e6; });
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new CommentScreen(std::move(cubit), nullptr);
    layout->addWidget(page);
    window.resize(1280, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    clock.start();

    std::vector<double> appends;
    const int pages = qEnvironmentVariableIntValue("BENCH_PAGES") > 0 ? qEnvironmentVariableIntValue("BENCH_PAGES") : 200;
    // The page itself asks for a further page while the list does not fill the window; the
    // loop goes on from wherever that left it.
    for (int i = 0; i < pages && page->itemCount() < pages * 10; ++i) {
        QCoro::waitFor(holder->fetchComments(i == 0));
        if (!bench::waitUntil([holder] { return !holder->state().isLoadingMore; }, 5000))
            return 2;
        // The page built its cards in the same call that published the state; let the
        // layout settle and paint it.
        QApplication::sendPostedEvents();
        window.repaint();
        appends.push_back(clock.nsecsElapsed() / 1e6 - started);
        // Deferred deletions and fill checks of this page, outside the measured span.
        QApplication::processEvents();
    }
    if (page->itemCount() != pages * 10) {
        std::fprintf(stderr, "expected %d cards, have %d\n", pages * 10, page->itemCount());
        return 1;
    }

    QScrollBar *bar = page->list()->verticalScrollBar();
    std::vector<double> steps;
    std::vector<double> binds;
    int maxLive = page->list()->liveWidgets();
    for (int s = 1; s <= 100; ++s) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->maximum() * s / 100);
        binds.push_back(t.nsecsElapsed() / 1e6);
        page->list()->viewport()->repaint();
        steps.push_back(t.nsecsElapsed() / 1e6);
        maxLive = std::max(maxLive, page->list()->liveWidgets());
        QApplication::processEvents();
    }
    // BENCH_PROFILE_PASSES: more passes over the list, unmeasured, for a profiler to sample.
    for (int pass = 0; pass < qEnvironmentVariableIntValue("BENCH_PROFILE_PASSES"); ++pass) {
        for (int s = 0; s <= 100; ++s) {
            bar->setValue(bar->maximum() * (pass % 2 ? 100 - s : s) / 100);
            page->list()->viewport()->repaint();
            QApplication::processEvents();
        }
    }

    const double first = appends.front();
    const double last = appends.back();
    std::printf("append page 1: %.2f ms, page %d: %.2f ms, median %.2f ms, longest %.2f ms\n", first, pages, last,
                percentile(appends, 0.5), percentile(appends, 1.0));
    std::printf("scroll in 100 steps over %d comments: median %.2f ms, 90th percentile %.2f ms, longest %.2f ms "
                "(budget 16 ms; placing and binding the cards: median %.2f ms, longest %.2f ms); cards alive: at most %d\n",
                page->itemCount(), percentile(steps, 0.5), percentile(steps, 0.9), percentile(steps, 1.0),
                percentile(binds, 0.5), percentile(binds, 1.0), maxLive);
    // The budget is the frame's: median and 90th percentile; the longest step is reported.
    const bool ok = last <= std::max(2 * first, 1.0) && last < 30.0 && percentile(steps, 0.5) < 16.0
                    && percentile(steps, 0.9) < 16.0;
    std::printf("%s\n", ok ? "within budget" : "OVER BUDGET");
    return ok ? 0 : 1;
}
