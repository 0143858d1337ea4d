// The product picker of a new discount with 2,000 products of the active store, filled by
// the simulator's catalogue generator and read through the promotion repository.
//
// 1. Short products: the "mode=minimal" answer of 2,000 products read into the list.
// 2. Opening: from making the page with the list until the window has painted it
//    (a synchronous repaint); median and longest of 10 openings.
// 3. Search: one typed character to the repainted result; median and longest of 20 keys.
// 4. Toggle: one tile pressed; the tiles that paint afterwards (must be one) and the time
//    to the tile's paint.
//
// Budgets: opening 150 ms, a keystroke 16 ms, a toggle repaints one tile.
//
// Usage: bench_discounts

#include "core/network/api_service.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/promotions/data/promotion_repository_impl.h"
#include "features/promotions/view/select_products_screen.h"
#include "ui/theme/app_theme.h"

#include "bench_support.h"

#include <owner_sim/simulator.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int kProducts = 2000;

// Counts the paint events of the grid's tiles.
class PaintCounter final : public QObject {
public:
    int tiles = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName().startsWith(QLatin1String("select-product-")))
            ++tiles;
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyAppTheme(app);

    owner_sim::Simulator sim;
    if (sim.start(0) == 0) {
        std::fprintf(stderr, "the simulator could not start\n");
        return 1;
    }
    // The generator switches one product in five off; the picker offers the active ones.
    sim.generateProducts(101, kProducts * 5 / 4);
    QNetworkAccessManager network;
    MemorySecureStore secure;
    TokenStorage tokens(secure);
    AuthSession session;
    ApiService api(network, sim.apiBaseUrl(), tokens, session);
    secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = sim.signIn();
    session.setHasToken(true);
    PromotionRepositoryImpl repository(api);

    QElapsedTimer t;
    t.start();
    const auto answer = QCoro::waitFor(repository.getMinimalProducts());
    const double fetchMs = double(t.nsecsElapsed()) / 1e6;
    if (!answer.isSuccess || !answer.data) {
        std::fprintf(stderr, "no products\n");
        return 1;
    }
    const QList<ProductMinimalEntity> products = *answer.data;

    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(1200, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // Active before the first press: a window that becomes active repaints all it shows.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "the window did not become active\n");

    std::vector<double> openings;
    for (int i = 0; i < 10; ++i) {
        t.restart();
        auto *page = new SelectProductsScreen(products, {products.at(3).id, products.at(10).id}, {});
        layout->addWidget(page);
        page->show();
        window.repaint();
        openings.push_back(double(t.nsecsElapsed()) / 1e6);
        delete page;
        QApplication::processEvents();
    }

    auto *page = new SelectProductsScreen(products, {}, {});
    layout->addWidget(page);
    page->show();
    QApplication::processEvents();
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("select-products-search"));
    std::vector<double> keys;
    const QString typed = QStringLiteral("آزمایشی 41");
    for (int round = 0; round < 3 && keys.size() < 20; ++round) {
        search->clear();
        QApplication::processEvents();
        for (QChar c : typed) {
            t.restart();
            QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QString(c), Qt::NoModifier);
            window.repaint();
            keys.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    const int shownAfterSearch = int(page->filteredProducts().size());
    search->clear();
    QApplication::processEvents();

    PaintCounter counter;
    const QList<QWidget *> tiles = page->findChildren<QWidget *>();
    for (QWidget *w : tiles)
        w->installEventFilter(&counter);
    QWidget *tile = page->findChild<QWidget *>(QStringLiteral("select-product-%1").arg(products.at(5).id));
    // The pointer is over the grid before it presses (entering the list repaints its hover).
    QTest::mouseMove(tile);
    pause(50);
    counter.tiles = 0;
    // No forced repaint of the window here: what paints is what the toggle asked to paint.
    t.restart();
    QTest::mouseClick(tile, Qt::LeftButton);
    waitUntil([&counter] { return counter.tiles > 0; }, 1000, 0);
    const double toggleMs = double(t.nsecsElapsed()) / 1e6;
    pause(50);
    const int painted = counter.tiles;

    std::printf("products read (mode=minimal, %d):   %.1f ms\n", int(products.size()), fetchMs);
    std::printf("picker opened to painted:          median %.1f ms, longest %.1f ms (budget 150)\n",
                percentile(openings, 0.5), *std::max_element(openings.begin(), openings.end()));
    std::printf("search keystroke to repaint:       median %.2f ms, longest %.2f ms over %d keys (budget 16); "
                "'%s' shows %d\n",
                percentile(keys, 0.5), *std::max_element(keys.begin(), keys.end()), int(keys.size()),
                typed.toUtf8().constData(), shownAfterSearch);
    std::printf("toggle:                            %d tile(s) painted, %.2f ms to the tile's paint\n", painted,
                toggleMs);
    delete page;
    return painted == 1 ? 0 : 2;
}
