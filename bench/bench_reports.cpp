// Reports: the dashboard with a year of daily points (build and first paint, tooltip moves),
// the settlement history grown to ten pages (appending the last), the history paged to 5,000
// documents (the resident memory with them shown and after leaving the page), and a 20-page
// statement (first page shown). Against the in-process simulator, on the offscreen platform.
//
// Budgets of the long history: under 150 MiB resident with 5,000 documents paged in, and
// within 15 MiB of the figure before the page once it is left.
//
// Usage: bench_reports [dashboard|settlements|history|statement]   (one part alone, as for a
// profiler; the history's memory is best read alone, without the other parts' leftovers)

#include "bench_support.h"

#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/dashboard/bloc/dashboard_cubit.h"
#include "features/dashboard/data/dashboard_repository_impl.h"
#include "features/dashboard/view/screens/dashboard_screen.h"
#include "features/dashboard/view/widgets/chart_widget.h"
#include "features/dashboard/view/widgets/summary_widget.h"
#include "features/settlements/bloc/settlement_cubit.h"
#include "features/settlements/data/settlement_repository_impl.h"
#include "features/settlements/view/settlement_screen.h"
#include "features/settlements/view/settlement_statement.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_tab_switcher.h"
#include "ui/widgets/lazy_list_view.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QNetworkAccessManager>
#include <QScrollBar>

#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

namespace {

struct Client {
    owner_sim::Simulator sim;
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens{secure};
    AuthSession session;
    std::unique_ptr<ApiService> api;

    Client()
    {
        sim.start(0);
        api = std::make_unique<ApiService>(network, sim.apiBaseUrl(), tokens, session);
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = sim.signIn();
        session.setHasToken(true);
    }
};

// Pages read once from the simulator and handed out again without the network, so that the
// figure is the page's own work.
class ReplayRepository final : public SettlementRepository {
public:
    QList<ApiResult<PaginatedResponse<SettlementRecord>>> pages;
    QCoro::Task<ApiResult<PaginatedResponse<SettlementRecord>>> getSettlements(int page) override
    {
        ApiResult<PaginatedResponse<SettlementRecord>> copy = pages.value(page - 1);
        co_return copy;
    }
    QCoro::Task<ApiResult<SettlementRecord>> getSettlement(qint64) override { co_return ApiResult<SettlementRecord>::failure({}); }
    QCoro::Task<ApiResult<QByteArray>> getSettlementPdf(qint64) override { co_return ApiResult<QByteArray>::failure({}); }
    QCoro::Task<ApiResult<SummarySettlement>> getSummarySettlement(QDateTime, QDateTime) override
    {
        co_return ApiResult<SummarySettlement>::failure({});
    }
};

class ReplayDashboard final : public DashboardRepository {
public:
    ApiResult<DashboardEntity> answer;
    QCoro::Task<ApiResult<DashboardEntity>> fetchDashboard() override
    {
        ApiResult<DashboardEntity> copy = answer; // a member given to co_return may be moved from
        co_return copy;
    }
};

void report(const char *what, std::vector<double> ms, double budget)
{
    std::printf("%-52s median %7.2f ms  p95 %7.2f ms  max %7.2f ms  (budget %.0f ms)\n", what, percentile(ms, 0.5),
                percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()), budget);
}


double mib(qint64 kib) { return double(kib) / 1024.0; }

// The history paged to `documents` documents through the page's own button, scrolled from top
// to bottom, then left; the resident memory before, with them and after. False when over budget.
bool historyMemory(SettlementRepository &pages, int documents)
{
    QWidget window;
    window.resize(900, 900);
    window.show();
    QCoreApplication::processEvents();
    const qint64 before = residentKiB().value_or(-1);
    auto *screen = new SettlementScreen(std::make_unique<SettlementCubit>(pages), nullptr, &window);
    screen->resize(window.size());
    screen->show();
    screen->tabs()->setCurrentIndex(1);
    QCoro::waitFor(screen->cubit().fetchHistory(true));
    QElapsedTimer t;
    t.start();
    while (screen->cardCount() < documents) {
        const int had = screen->cardCount();
        QCoro::waitFor(screen->cubit().fetchHistory());
        QCoreApplication::processEvents();
        if (screen->cardCount() == had) {
            std::fprintf(stderr, "the history stopped at %d documents\n", had);
            return false;
        }
    }
    const double pagedMs = t.nsecsElapsed() / 1e6;
    window.repaint();
    QScrollBar *bar = screen->list()->verticalScrollBar();
    for (int step = 1; step <= 100; ++step) {
        bar->setValue(bar->maximum() * step / 100);
        screen->list()->viewport()->repaint();
    }
    QCoreApplication::processEvents();
    const qint64 shown = residentKiB().value_or(-1);
    const int cards = screen->list()->liveWidgets();
    delete screen;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const qint64 after = residentKiB().value_or(-1);
    std::printf("settlement history of %d documents: paged in %.0f ms; resident %.1f MiB before the page, %.1f MiB "
                "with them shown and scrolled through (%d cards alive; budget 150 MiB), %.1f MiB after leaving it "
                "(%+.1f MiB; budget 15 MiB)\n",
                documents, pagedMs, mib(before), mib(shown), cards, mib(after), mib(after - before));
    return shown < 150 * 1024 && after - before <= 15 * 1024;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyAppTheme(app);
    Client client;
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto part = [&only](const char *name) { return only.isEmpty() || only == QLatin1String(name); };

    // ---- dashboard with 365 daily points ----
    if (part("dashboard")) {
        client.sim.seedOrders(400, 101, owner_sim::Json::object(), 365);
        client.sim.setDashboard({{"chart", {{"points", 365}}}});
        DashboardRepositoryImpl dashboardRepo(*client.api);
        ReplayDashboard replay;
        replay.answer = QCoro::waitFor(dashboardRepo.fetchDashboard());
        if (!replay.answer.isSuccess || replay.answer.data->chart.size() != 365) {
            std::fprintf(stderr, "dashboard answer unusable\n");
            return 1;
        }
        std::vector<double> build;
        std::vector<double> moves;
        for (int run = 0; run < 12; ++run) {
            auto cubit = std::make_unique<DashboardCubit>(replay);
            QCoro::waitFor(cubit->fetchDashboard());
            QWidget window;
            window.resize(1280, 900);
            QElapsedTimer t;
            t.start();
            auto *screen = new DashboardScreen(std::move(cubit), nullptr, &window);
            screen->resize(window.size());
            window.show();
            window.repaint();
            QCoreApplication::processEvents();
            window.repaint();
            build.push_back(t.nsecsElapsed() / 1e6);
            if (run == 0)
                continue; // the first run pays for fonts and style sheets
            ChartWidget *chart = screen->summary() ? screen->summary()->chart() : nullptr;
            if (!chart || !chart->chartView()) {
                std::fprintf(stderr, "dashboard without its chart (status %d, %d points, chart %p)\n", int(screen->cubit().state().status), int(screen->cubit().state().data->chart.size()), (void *)chart);
                return 1;
            }
            QWidget *viewport = chart->chartView()->viewport();
            for (int x = 30; x < viewport->width() - 30; x += 7) {
                QElapsedTimer m;
                m.start();
                chart->pointAt(QPointF(x, viewport->height() / 2.0));
                // What the window repaints for the move: the tooltip's old and new place.
                QCoreApplication::processEvents();
                moves.push_back(m.nsecsElapsed() / 1e6);
            }
        }
        build.erase(build.begin());
        report("dashboard 365 points: build + first paint", build, 100);
        report("dashboard 365 points: tooltip move + repaint", moves, 8);
    }

    // ---- settlement history grown to ten pages ----
    client.sim.addSettlements(77); // 23 seeded + 77 = 100 documents, ten pages
    SettlementRepositoryImpl settlementRepo(*client.api);
    if (part("settlements")) {
        ReplayRepository pages;
        for (int p = 1; p <= 10; ++p)
            pages.pages.append(QCoro::waitFor(settlementRepo.getSettlements(p)));
        std::vector<double> append;
        std::vector<double> appendBuild;
        std::vector<double> appendLayout;
        for (int run = 0; run < 8; ++run) {
            QWidget window;
            window.resize(900, 900);
            auto *screen = new SettlementScreen(std::make_unique<SettlementCubit>(pages), nullptr, &window);
            screen->resize(window.size());
            window.show();
            screen->tabs()->setCurrentIndex(1);
            for (int p = 1; p <= 9; ++p)
                QCoro::waitFor(screen->cubit().fetchHistory(p == 1));
            QCoreApplication::processEvents();
            window.repaint();
            QWidget *first = screen->list()->rowWidget(0);
            QElapsedTimer t;
            t.start();
            QCoro::waitFor(screen->cubit().fetchHistory());
            const double built = t.nsecsElapsed() / 1e6;
            QCoreApplication::processEvents();
            const double laidOut = t.nsecsElapsed() / 1e6;
            window.repaint();
            append.push_back(t.nsecsElapsed() / 1e6);
            appendBuild.push_back(built);
            appendLayout.push_back(laidOut - built);
            if (screen->cardCount() != 100 || !first || screen->list()->rowWidget(0) != first) {
                std::fprintf(stderr, "history page 10 rebuilt earlier cards or missed some (%d)\n", screen->cardCount());
                return 1;
            }
        }
        report("settlement history: appending page 10 (+ paint)", append, 30);
        report("  of which building the ten cards", appendBuild, 30);
        report("  of which layout and polish", appendLayout, 30);
    }
    bool withinBudget = true;
    if (part("history")) {
        client.sim.addSettlements(4900); // 5,000 documents, 500 pages
        ReplayRepository pages;
        for (int p = 1; p <= 500; ++p)
            pages.pages.append(QCoro::waitFor(settlementRepo.getSettlements(p)));
        withinBudget = historyMemory(pages, 5000);
        std::printf("%s\n", withinBudget ? "within budget" : "OVER BUDGET");
    }
    if (!part("statement"))
        return withinBudget ? 0 : 1;

    // ---- a 20-page statement ----
    client.sim.updateSettlement(12, {{"_pdf_pages", 20}});
    const auto pdf = QCoro::waitFor(settlementRepo.getSettlementPdf(12));
    if (!pdf.isSuccess) {
        std::fprintf(stderr, "statement unavailable\n");
        return 1;
    }
    std::vector<double> firstPage;
    for (int run = 0; run < 8; ++run) {
        QWidget window;
        window.resize(900, 1000);
        QElapsedTimer t;
        t.start();
        auto *preview = new SettlementPdfPreviewScreen(*pdf.data, 12, defaultStatementActions(), &window);
        preview->resize(window.size());
        window.show();
        if (!waitUntil([preview] { return preview->isReady(); }, 5000)) {
            std::fprintf(stderr, "statement never became ready\n");
            return 1;
        }
        // QPdfView renders the visible pages on demand; wait until the first one is drawn.
        window.repaint();
        QCoreApplication::processEvents();
        window.repaint();
        firstPage.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("statement: %d pages, %lld bytes\n", 20, qlonglong(pdf.data->size()));
    report("statement 20 pages: first page shown", firstPage, 300);
    return withinBudget ? 0 : 1;
}
