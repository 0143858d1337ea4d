// The special-offers holder against the simulator: when a load asks the server, what a
// failed load keeps, saves and switch-offs side by side with their own ids, the reload
// after a save, the product list of the gift offers and a holder closed mid-way.

#include "features/promotions/bloc/store_promotion_cubit.h"
#include "features/promotions/data/promotion_repository_impl.h"
#include "support/sim_fixture.h"
#include "core/async/fire_and_forget.h"

#include <QTest>

using namespace velmora;

namespace {

struct Done {
    bool done = false;
};

QCoro::Task<void> runInto(QCoro::Task<void> task, std::shared_ptr<Done> out)
{
    co_await std::move(task);
    out->done = true;
}

// Starts an operation now; the test checks the state while it runs.
std::shared_ptr<Done> start(QCoro::Task<void> task)
{
    auto out = std::make_shared<Done>();
    fireAndForget(runInto(std::move(task), out), QStringLiteral("test.run"));
    return out;
}

const QString kPromotions = QStringLiteral("/api/owner/v4/promotions");
const QString kProducts = QStringLiteral("/api/owner/v4/products");

struct HolderFixture : SimFixture {
    PromotionRepositoryImpl repository{*api};
    StorePromotionCubit cubit{repository};
    QList<StorePromotionState> states; // every state emitted, oldest first

    HolderFixture()
    {
        signIn();
        QObject::connect(&cubit, &CubitBase::changed, &cubit, [this] { states.append(cubit.state()); });
    }

    void load()
    {
        QCoro::waitFor(cubit.fetchPromotions());
        if (cubit.state().status != StorePromotionStatus::success)
            qFatal("the offers did not load");
        sim.clearRequestLog();
        states.clear();
    }

    [[nodiscard]] const StorePromotionEntity *offer(qint64 id) const
    {
        for (const StorePromotionEntity &p : cubit.state().promotions)
            if (p.id == id)
                return &p;
        return nullptr;
    }

    [[nodiscard]] int calls(const QByteArray &method, const QString &path) const { return requests(method, path).size(); }
};

} // namespace

class TestStorePromotionCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadOnceThenOnDemand()
    {
        HolderFixture f;
        QCOMPARE(f.cubit.state().status, StorePromotionStatus::initial);
        QCoro::waitFor(f.cubit.fetchPromotions());
        QCOMPARE(f.states.size(), 2);
        QCOMPARE(f.states[0].status, StorePromotionStatus::loading);
        QCOMPARE(f.cubit.state().status, StorePromotionStatus::success);
        QCOMPARE(f.cubit.state().promotions.size(), 6);
        QCOMPARE(f.cubit.state().promotions.first().id, 11);
        QCOMPARE(f.calls("GET", kPromotions), 1);

        // A loaded list serves; a forced load asks again and clears a message.
        QCoro::waitFor(f.cubit.fetchPromotions());
        QCOMPARE(f.calls("GET", kPromotions), 1);
        f.answerNext("PUT", kPromotions + QStringLiteral("/12"), 422,
                     R"({"message":"حداقل مبلغ الزامی است","errors":{"minimum_amount":["حداقل مبلغ الزامی است"]}})");
        QCoro::waitFor(f.cubit.savePromotion(12, Json{{"audience", "all"}}));
        QCOMPARE(f.cubit.state().uiMessage, std::optional<QString>(QStringLiteral("حداقل مبلغ الزامی است")));
        QCoro::waitFor(f.cubit.fetchPromotions(true));
        QCOMPARE(f.calls("GET", kPromotions), 2);
        QVERIFY(!f.cubit.state().uiMessage);
        QVERIFY(!f.cubit.state().error);
    }

    // A failed reload keeps the offers in the state, with the error in place of the list.
    void failedReloadKeepsTheList()
    {
        HolderFixture f;
        f.load();
        f.answerNext("GET", kPromotions, 500, R"({"message":"سرور در دسترس نیست"})");
        QCoro::waitFor(f.cubit.fetchPromotions(true));
        QCOMPARE(f.cubit.state().status, StorePromotionStatus::failure);
        QCOMPARE(f.cubit.state().error, std::optional<QString>(QStringLiteral("سرور در دسترس نیست")));
        QCOMPARE(f.cubit.state().promotions.size(), 6);
        // The retry brings the list back and clears the error.
        QCoro::waitFor(f.cubit.fetchPromotions(true));
        QCOMPARE(f.cubit.state().status, StorePromotionStatus::success);
        QVERIFY(!f.cubit.state().error);
        // An unreadable answer fails with the parse text.
        f.answerNext("GET", kPromotions, 200, R"({"status":1,"promotions":[{"name":"x"}]})");
        QCoro::waitFor(f.cubit.fetchPromotions(true));
        QCOMPARE(f.cubit.state().error, std::optional<QString>(QStringLiteral("خطا در پردازش پاسخ سرور")));
    }

    void saveReloadsTheServersView()
    {
        HolderFixture f;
        f.load();
        QVERIFY(!f.offer(12)->isActive);
        QCoro::waitFor(f.cubit.savePromotion(12, Json{{"audience", "all"}, {"minimum_amount", 300000}}));
        QCOMPARE(f.states.first().savingIds, QSet<qint64>{12});
        QVERIFY(f.cubit.state().savingIds.isEmpty());
        QCOMPARE(f.calls("PUT", kPromotions + QStringLiteral("/12")), 1);
        QCOMPARE(f.calls("GET", kPromotions), 1);
        QVERIFY(f.offer(12)->isActive);
        QCOMPARE(f.offer(12)->settings.value("minimum_amount", 0), 300000);
        QCOMPARE(f.cubit.state().uiMessage, std::optional<QString>(QStringLiteral("پیشنهاد ویژه فعال شد")));
        QCOMPARE(f.cubit.state().status, StorePromotionStatus::success);
    }

    // The save went through; only the reload failed: the list stays as it was.
    void saveWithFailedReload()
    {
        HolderFixture f;
        f.load();
        const QList<StorePromotionEntity> before = f.cubit.state().promotions;
        f.answerNext("GET", kPromotions, 500, "<html>oops</html>");
        QCoro::waitFor(f.cubit.savePromotion(12, Json{{"audience", "all"}, {"minimum_amount", 300000}}));
        QVERIFY(f.cubit.state().promotions == before);
        QCOMPARE(f.cubit.state().uiMessage, std::optional<QString>(QStringLiteral("پیشنهاد ویژه فعال شد")));
        QCOMPARE(f.cubit.state().status, StorePromotionStatus::success);
        QVERIFY(!f.cubit.state().error);
        QVERIFY(f.cubit.state().savingIds.isEmpty());
        // The server holds the save: the next forced load shows it.
        QCoro::waitFor(f.cubit.fetchPromotions(true));
        QVERIFY(f.offer(12)->isActive);
    }

    // Two saves at once: each adds and later removes only its own id; the late one
    // finishes last and its reload wins.
    void concurrentSaves()
    {
        HolderFixture f;
        f.load();
        f.answerNext("PUT", kPromotions + QStringLiteral("/11"), 200, R"({"status":1})", 300);
        auto slow = start(f.cubit.savePromotion(11, Json{{"audience", "all"}}));
        auto fast = start(f.cubit.savePromotion(12, Json{{"audience", "all"}, {"minimum_amount", 5}}));
        QCOMPARE(f.cubit.state().savingIds, (QSet<qint64>{11, 12}));
        QTRY_VERIFY(fast->done);
        QVERIFY(!slow->done);
        QCOMPARE(f.cubit.state().savingIds, QSet<qint64>{11});
        QVERIFY(f.offer(12)->isActive);
        QTRY_VERIFY(slow->done);
        QVERIFY(f.cubit.state().savingIds.isEmpty());
        QCOMPARE(f.calls("GET", kPromotions), 2);
        // No state ever showed an id that was not under way.
        for (const StorePromotionState &s : f.states)
            QVERIFY((s.savingIds - QSet<qint64>{11, 12}).isEmpty());
    }

    // Two switch-offs at once, one refused late: each keeps its own id until its answer.
    void concurrentSwitchOffs()
    {
        HolderFixture f;
        f.load();
        f.answerNext("DELETE", kPromotions + QStringLiteral("/13"), 500, R"({"message":"غیرفعال‌سازی انجام نشد"})", 300);
        auto failing = start(f.cubit.deletePromotion(13));
        auto passing = start(f.cubit.deletePromotion(11));
        QCOMPARE(f.cubit.state().deletingIds, (QSet<qint64>{11, 13}));
        QTRY_VERIFY(passing->done);
        QCOMPARE(f.cubit.state().deletingIds, QSet<qint64>{13});
        QCOMPARE(f.cubit.state().uiMessage, std::optional<QString>(QStringLiteral("پیشنهاد ویژه غیرفعال شد")));
        QVERIFY(!f.offer(11)->isActive);
        QVERIFY(f.offer(11)->settings.empty());
        QTRY_VERIFY(failing->done);
        QVERIFY(f.cubit.state().deletingIds.isEmpty());
        QCOMPARE(f.cubit.state().uiMessage, std::optional<QString>(QStringLiteral("غیرفعال‌سازی انجام نشد")));
        QVERIFY(f.offer(13)->isActive);
        QCOMPARE(f.offer(13)->settings.value("reward_product_id", 0), 1004);
        // Switched off here, in place, with no reload.
        QCOMPARE(f.calls("GET", kPromotions), 0);
        QCOMPARE(f.cubit.state().promotions.first().id, 11);
        // A refused switch-off of the platform's offer reports the server's text.
        QCoro::waitFor(f.cubit.deletePromotion(16));
        QVERIFY(f.cubit.state().uiMessage && !f.cubit.state().uiMessage->isEmpty());
        QVERIFY(f.offer(16)->isActive);
    }

    void productsForTheGiftOffers()
    {
        HolderFixture f;
        QVERIFY(QCoro::waitFor(f.cubit.ensureProductsLoaded()));
        QCOMPARE(f.cubit.state().products.size(), 4);
        QCOMPARE(f.calls("GET", kProducts), 1);
        QVERIFY(QCoro::waitFor(f.cubit.ensureProductsLoaded()));
        QCOMPARE(f.calls("GET", kProducts), 1);

        // An empty list is an answer, but the next need asks again.
        HolderFixture g;
        g.answerNext("GET", kProducts, 200, R"({"status":1,"products":[]})");
        QVERIFY(QCoro::waitFor(g.cubit.ensureProductsLoaded()));
        QVERIFY(g.cubit.state().products.isEmpty());
        QVERIFY(QCoro::waitFor(g.cubit.ensureProductsLoaded()));
        QCOMPARE(g.calls("GET", kProducts), 2);
        QCOMPARE(g.cubit.state().products.size(), 4);

        // A failure: false with the message, the rest of the state untouched.
        HolderFixture h;
        h.load();
        const StorePromotionState before = h.cubit.state();
        h.answerNext("GET", kProducts, 200, R"({"status":0})");
        QVERIFY(!QCoro::waitFor(h.cubit.ensureProductsLoaded()));
        QCOMPARE(h.cubit.state().uiMessage, std::optional<QString>(QStringLiteral("خطای سرور")));
        QVERIFY(h.cubit.state().promotions == before.promotions);
        owner_sim::ScriptedAnswer dropped;
        dropped.drop = true;
        h.sim.pushAnswer("GET", kProducts, dropped); // twice: Qt sends once more on a closed connection
        h.sim.pushAnswer("GET", kProducts, dropped);
        QVERIFY(!QCoro::waitFor(h.cubit.ensureProductsLoaded()));
        QVERIFY(h.cubit.state().uiMessage && !h.cubit.state().uiMessage->isEmpty());
    }

    // Closed while waiting: the late answers change nothing and nothing more is asked.
    void closedMidway()
    {
        HolderFixture f;
        f.load();
        f.answerNext("PUT", kPromotions + QStringLiteral("/12"), 200, R"({"status":1})", 200);
        auto save = start(f.cubit.savePromotion(12, Json{{"audience", "all"}}));
        const StorePromotionState during = f.cubit.state();
        f.cubit.close();
        f.states.clear();
        QTRY_VERIFY(save->done);
        QVERIFY(f.states.isEmpty());
        QVERIFY(f.cubit.state() == during);
        QCOMPARE(f.calls("GET", kPromotions), 0);
        // Every operation of a closed holder does nothing.
        QCoro::waitFor(f.cubit.fetchPromotions(true));
        QCoro::waitFor(f.cubit.deletePromotion(11));
        QVERIFY(!QCoro::waitFor(f.cubit.ensureProductsLoaded()));
        QVERIFY(f.states.isEmpty());
        QCOMPARE(f.sim.requestLog().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStorePromotionCubit)
#include "tst_store_promotion_cubit.moc"
