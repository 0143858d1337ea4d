/*
 * Exercises a registry that builds shared objects at their first lookup and gives new ones from
 * factories. Each test fills a registry of its own, so nothing registered in one reaches the next.
 * Builders take what they depend on from the same registry, which ties creation order to lookups,
 * not to registrations.
 */
#include "core/di/service_registry.h"

#include <QTest>

using namespace velmora;

namespace {
struct Leaf {
    int value = 7;
};
struct Root {
    explicit Root(Leaf &l)
        : leaf(l)
    {
    }
    Leaf &leaf;
};
struct Holder {
    explicit Holder(int id)
        : storeId(id)
    {
    }
    int storeId;
};
struct Screen {
};
} // namespace

class TestServiceRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lazySingletonIsSharedAndResolvedLate()
    {
        ServiceRegistry r;
        int made = 0;
        // Root names Leaf before Leaf is registered: lookups happen at first use.
        r.registerLazySingleton<Root>([&] { ++made; return std::make_unique<Root>(r.get<Leaf>()); });
        r.registerLazySingleton<Leaf>([] { return std::make_unique<Leaf>(); });
        // Registering runs no builder; the count becomes 1 at the first get and stays there at the
        // second.
        QCOMPARE(made, 0);
        Root &a = r.get<Root>();
        Root &b = r.get<Root>();
        QCOMPARE(&a, &b);
        QCOMPARE(made, 1);
        QCOMPARE(&a.leaf, &r.get<Leaf>());
    }

    void factoriesGiveNewInstances()
    {
        ServiceRegistry r;
        r.registerFactory<Screen>([] { return std::make_unique<Screen>(); });
        r.registerFactoryParam<Holder, int>([](int id) { return std::make_unique<Holder>(id); });
        auto s1 = r.create<Screen>();
        auto s2 = r.create<Screen>();
        QVERIFY(s1.get() != s2.get());
        QCOMPARE(r.create<Holder>(12)->storeId, 12);
        QCOMPARE(r.create<Holder>(13)->storeId, 13);
    }

    void registrationTestsAndMisuse()
    {
        ServiceRegistry r;
        QVERIFY(!r.isRegistered<Leaf>());
        r.registerLazySingleton<Leaf>([] { return std::make_unique<Leaf>(); });
        QVERIFY(r.isRegistered<Leaf>());
        // A second registration of a type throws instead of replacing the first.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, r.registerLazySingleton<Leaf>([] { return std::make_unique<Leaf>(); }));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, r.create<Leaf>());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)r.get<Screen>());
    }

    void failedCreationReachesTheLookupAndCanBeRetried()
    {
        ServiceRegistry r;
        int attempts = 0;
        r.registerLazySingleton<Leaf>([&]() -> std::unique_ptr<Leaf> {
            // The first get passes this exception on and keeps no instance, so the second get runs
            // the builder again.
            if (++attempts == 1)
                throw std::runtime_error("first try fails");
            return std::make_unique<Leaf>();
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, (void)r.get<Leaf>());
        QCOMPARE(r.get<Leaf>().value, 7);
    }

    void resetDestroysInReverseCreationOrder()
    {
        // A local class cannot use its function's automatic variables, so the list is static and
        // is cleared before use.
        static QStringList destroyed;
        struct A { ~A() { destroyed << "A"; } };
        struct B { explicit B(A &) {} ~B() { destroyed << "B"; } };
        destroyed.clear();
        {
            ServiceRegistry r;
            r.registerLazySingleton<A>([] { return std::make_unique<A>(); });
            // B's builder looks up A, so A is complete before B although only B is asked for
            // below.
            r.registerLazySingleton<B>([&] { return std::make_unique<B>(r.get<A>()); });
            (void)r.get<B>();
        }
        QCOMPARE(destroyed, (QStringList{"B", "A"}));
    }
};

QTEST_GUILESS_MAIN(TestServiceRegistry)
#include "tst_service_registry.moc"
