// Campaign figures.
//
// 1. Reading: the bytes of a list page of 10 invitations with 50 products each, decoded and
//    read into records (CampaignPage): median and maximum of --runs runs (200).
// 2. The detail page's one-second tick with 50 product cards against the in-process
//    simulator: median and maximum of --runs ticks that change no rule (no card may be
//    rebuilt), and the tick that crosses the answer deadline (every card changes its status
//    and buttons in place): median and maximum over --pages pages (20), each page built
//    anew one second before the deadline and settled, then crossed once. The page's own
//    first layout and paint after the load is timed apart first: left pending, it used to
//    land in the first ticks as their maximum.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_campaigns [--runs N] [--pages N] [--grab DIR]
// --grab saves the first crossed page before and after the crossing as PNGs in DIR.
// A profiler finds the crossing ticks alone in timedTick, e.g.
//   valgrind --tool=callgrind --toggle-collect='*timedTick*' bench_campaigns --runs 1 --pages 3

#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/data/campaign_mapper.h"
#include "features/promotions/data/campaign_repository_impl.h"
#include "features/promotions/view/campaign_detail_screen.h"
#include "features/promotions/view/campaign_widgets.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "ui/theme/app_theme.h"

#include "owner_sim/simulator.h"

#include "bench_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <QCoro/QCoroTask>

#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

namespace {

QByteArray pageBytes()
{
    Json invitations = Json::array();
    for (int i = 1; i <= 10; ++i) {
        Json items = Json::array();
        for (int k = 1; k <= 50; ++k)
            items.push_back({{"id", i * 100 + k}, {"offer_id", k}, {"product_id", 1000 + k}, {"version", 2},
                             {"status", "offered"}, {"base_price", 120000 + k * 1000}, {"store_funded_percentage", 7},
                             {"platform_funded_percentage", 5}, {"stock_limit", 20}, {"per_order_limit", 2},
                             {"per_customer_limit", nullptr}, {"product_name", "پیتزا مخصوص شماره " + std::to_string(k)},
                             {"product_image", " https://cdn.example/p/" + std::to_string(k) + ".jpg "},
                             {"seller_note", nullptr}, {"admin_note", "یادداشت"}, {"approval_source", nullptr},
                             {"price_changed", false}, {"can_withdraw", false}});
        invitations.push_back({{"id", i}, {"store_id", 101}, {"title", "جشنواره"}, {"description", "توضیح"},
                               {"minimum_discount_percentage", 10}, {"starts_at", "2026-12-20T08:00:00.000000Z"},
                               {"ends_at", "2026-12-27T20:00:00.000000Z"},
                               {"participation_deadline", "2026-12-18T12:00:00.000000Z"},
                               {"sent_at", "2026-12-15T10:00:00.000000Z"}, {"viewed_at", nullptr},
                               {"can_respond", true}, {"can_add_product", true}, {"origin", "platform"},
                               {"items", items},
                               {"terms", {{"daily_windows", Json::array({{{"starts_at", "11:00:00"}, {"ends_at", "15:00:00"}}})}}}});
    }
    return dumpJson(Json{{"status", 1}, {"invitations", invitations},
                         {"pagination", {{"current_page", 1}, {"last_page", 1}}}, {"unseen_count", 3},
                         {"server_time", "2026-12-15T10:00:00.000000Z"}});
}

// The page's posted layout and paint rounds, run until 300 ms pass without one: the time they
// took, in ms.
double settle()
{
    QElapsedTimer settle;
    settle.start();
    QElapsedTimer quiet;
    quiet.start();
    double busy = 0;
    while (quiet.elapsed() < 300 && settle.elapsed() < 5000) {
        QElapsedTimer round;
        round.start();
        QApplication::processEvents();
        const double ms = double(round.nsecsElapsed()) / 1e6;
        if (ms > 0.5) {
            busy += ms;
            quiet.restart();
        }
    }
    return busy;
}

// One tick of the page and the layout and paint it leaves posted, in ms.
Q_NEVER_INLINE double timedTick(CampaignDetailScreen *screen)
{
    QElapsedTimer t;
    t.start();
    screen->tick();
    QApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e6;
}

int buildsOf(CampaignProductGrid *grid)
{
    int builds = 0;
    for (CampaignProductCard *card : grid->productCards())
        builds += card->buildCount();
    return builds;
}

void report(const char *what, std::vector<double> ms, double budget)
{
    std::printf("%-48s median %.3f ms  max %.3f ms  (budget %.0f ms)\n", what, percentile(ms, 0.5),
                percentile(ms, 1.0), budget);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyAppTheme(app);
    QCommandLineParser parser;
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs per figure."), QStringLiteral("N"),
                                     QStringLiteral("200"));
    const QCommandLineOption pagesOpt(QStringLiteral("pages"), QStringLiteral("Pages crossing the deadline."),
                                      QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption grabOpt(QStringLiteral("grab"), QStringLiteral("Folder for pictures of a crossing."),
                                     QStringLiteral("DIR"));
    parser.addOption(runsOpt);
    parser.addOption(pagesOpt);
    parser.addOption(grabOpt);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    const int pages = std::max(1, parser.value(pagesOpt).toInt());
    const QString grabDir = parser.value(grabOpt);
    const auto grab = [&](QWidget &w, const char *name) {
        if (!grabDir.isEmpty() && !w.grab().save(grabDir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")))
            std::fprintf(stderr, "could not save %s\n", name);
    };

    // 1. Reading.
    const QByteArray bytes = pageBytes();
    std::vector<double> reads;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const CampaignPage page = campaign_mapper::pageFromJson(*parseJson(bytes));
        reads.push_back(double(t.nsecsElapsed()) / 1e6);
        if (page.invitations.size() != 10 || page.invitations[9].items.size() != 50)
            return 1;
    }
    std::printf("page of 10 invitations x 50 products: %lld bytes\n", qlonglong(bytes.size()));
    report("read (decode + records)", reads, 5);

    // 2. The detail page's tick.
    owner_sim::Simulator sim;
    if (sim.start(0) == 0)
        return 2;
    sim.seedCampaigns();
    QNetworkAccessManager network;
    MemorySecureStore secure;
    secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = sim.signIn();
    TokenStorage tokens(secure);
    AuthSession session;
    session.setHasToken(true);
    ApiService api(network, sim.apiBaseUrl(), tokens, session);
    StoresRepositoryImpl storesRepository(api);
    ActiveStoreCubit stores(storesRepository);
    QCoro::waitFor(stores.fetchStores());
    CampaignRepositoryImpl repository(api);
    auto elapsed = std::make_shared<qint64>(0);
    CampaignCubit cubit(repository, stores, qint64(8), nullptr, [elapsed] { return *elapsed; });
    QWidget window;
    window.resize(1280, 900);
    auto *screen = new CampaignDetailScreen(cubit, nullptr, &window);
    screen->setGeometry(window.rect());
    window.show();
    QCoro::waitFor(cubit.load());
    // The first layout and paint of the loaded page take a few rounds of posted events.
    std::printf("first layout and paint of the loaded page: %.3f ms\n", settle());
    auto *grid = screen->findChild<CampaignProductGrid *>();
    if (!grid || grid->productCards().size() != 50)
        return 3;
    const int builds = buildsOf(grid);
    std::vector<double> ticks;
    for (int i = 0; i < runs; ++i) {
        *elapsed += 1000;
        ticks.push_back(timedTick(screen));
    }
    report("tick of a page with 50 cards, no rule changed", ticks, 8);
    std::printf("cards rebuilt by those ticks: %d\n", buildsOf(grid) - builds);

    // The crossing, on fresh pages: each one built a second before the deadline.
    const qint64 deadline = *elapsed + cubit.serverNow().msecsTo(cubit.state().detail->participationDeadline);
    std::vector<double> crossings;
    int changed = 0;
    for (int i = 0; i < pages; ++i) {
        delete screen;
        *elapsed = deadline - 1000;
        screen = new CampaignDetailScreen(cubit, nullptr, &window);
        screen->setGeometry(window.rect());
        screen->show();
        settle();
        grid = screen->findChild<CampaignProductGrid *>();
        if (!grid || grid->productCards().size() != 50)
            return 4;
        if (i == 0)
            grab(window, "campaign_detail_open");
        const int before = buildsOf(grid);
        *elapsed = deadline + 1;
        crossings.push_back(timedTick(screen));
        changed = buildsOf(grid) - before;
        if (i == 0) {
            grab(window, "campaign_detail_crossed");
            // The same moment on a page built after the deadline, to compare with.
            CampaignDetailScreen late(cubit, nullptr, &window);
            late.setGeometry(window.rect());
            late.show();
            settle();
            grab(window, "campaign_detail_late");
        }
    }
    report("tick crossing the deadline, 50 cards", crossings, 8);
    std::printf("cards changed in place by a crossing: %d, pages: %d\n", changed, pages);
    return 0;
}
