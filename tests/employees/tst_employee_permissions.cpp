// The permission keys seen from both sides: what the employee pages grant, and what the
// route guards open with it. A holder of one key opens exactly that key's pages and is
// sent from every other guarded page to that key's section.

#include "core/session/auth_session.h"
#include "core/session/permission_keys.h"
#include "core/session/user.h"
#include "features/employees/view/employee_permissions.h"
#include "ui/router/route_permissions.h"

#include <QTest>

using namespace velmora;

namespace {

// Every guarded page, with a few look-alikes that the prefix rule counts in.
const QStringList kGuardedPaths = {
    "/orders",          "/orders/filter",         "/orders/result",         "/ordersX",
    "/dashboard",       "/analytics",             "/settlement",            "/settlement/5",
    "/products",        "/products/form",         "/promotions",            "/promotions/campaigns",
    "/promotions/campaigns/3", "/promotions/create-discount", "/comments", "/settings",
    "/settings/settings-store", "/settings-store", "/printers", "/printers/add",
};

std::shared_ptr<User> userWith(const QString &role, const QSet<QString> &permissions)
{
    auto user = std::make_shared<User>();
    user->id = 3;
    user->role = role;
    user->permissions = permissions;
    return user;
}

} // namespace

class TestEmployeePermissions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The keys go out exactly as the platform knows them, in the form's order, and the
    // guards try their sections in that same order.
    void oneListOfKeys()
    {
        QStringList keys;
        for (QLatin1String key : permission_keys::kAll)
            keys << QString(key);
        QCOMPARE(keys, (QStringList{"orders", "dashboard", "products", "promotions", "comments", "settings"}));
        QStringList sections;
        for (const auto &section : route_permissions::kMainSections)
            sections << QString(section.key);
        QCOMPARE(sections, keys);
        for (const QString &key : keys) {
            QVERIFY2(employee_permissions::label(key), qPrintable(key));
            QVERIFY2(employee_permissions::info(key), qPrintable(key));
            QVERIFY(!employee_permissions::info(key)->description.isEmpty());
        }
        // A key the server knows and the pages do not: neither shown nor offered.
        QVERIFY(!employee_permissions::label(QStringLiteral("reports")));
        QVERIFY(!employee_permissions::info(QStringLiteral("reports")));
        QCOMPARE(*employee_permissions::label(QStringLiteral("orders")), QStringLiteral("سفارش‌ها"));
    }

    void holderOfOneKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("opens");
        QTest::newRow("orders") << "orders" << "/orders"
                                << QStringList{"/orders", "/orders/filter", "/orders/result", "/ordersX"};
        QTest::newRow("dashboard") << "dashboard" << "/dashboard"
                                   << QStringList{"/dashboard", "/analytics", "/settlement", "/settlement/5"};
        QTest::newRow("products") << "products" << "/products" << QStringList{"/products", "/products/form"};
        QTest::newRow("promotions") << "promotions" << "/promotions"
                                    << QStringList{"/promotions", "/promotions/campaigns", "/promotions/campaigns/3",
                                                   "/promotions/create-discount"};
        QTest::newRow("comments") << "comments" << "/comments" << QStringList{"/comments"};
        QTest::newRow("settings") << "settings" << "/settings"
                                  << QStringList{"/settings", "/settings/settings-store", "/settings-store", "/printers",
                                                 "/printers/add"};
    }
    void holderOfOneKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, section);
        QFETCH(QStringList, opens);
        AuthSession session;
        session.setHasToken(true);
        session.setUser(userWith(QStringLiteral("employee"), {key}));
        QCOMPARE(route_permissions::firstAllowedLocation(session), section);
        for (const QString &path : kGuardedPaths) {
            const std::optional<QString> target = route_permissions::globalRedirect(path, session);
            if (opens.contains(path))
                QVERIFY2(!target, qPrintable(path + QStringLiteral(" -> ") + target.value_or(QString())));
            else
                QVERIFY2(target == section, qPrintable(path + QStringLiteral(" -> ") + target.value_or("stays")));
        }
        // Support needs no key; the team is the owner's, whatever keys are held.
        QVERIFY(!route_permissions::globalRedirect(QStringLiteral("/support"), session));
        QCOMPARE(route_permissions::globalRedirect(QStringLiteral("/employees"), session), std::optional<QString>(section));
        QCOMPARE(route_permissions::globalRedirect(QStringLiteral("/employees/form"), session), std::optional<QString>(section));
    }

    // Keys compare exactly, and "employees" is never a key.
    void keysCompareExactly()
    {
        AuthSession session;
        session.setHasToken(true);
        session.setUser(userWith(QStringLiteral("employee"), {QStringLiteral("Comments"), QStringLiteral("employees")}));
        QCOMPARE(route_permissions::firstAllowedLocation(session), QStringLiteral("/no-access"));
        QCOMPARE(route_permissions::globalRedirect(QStringLiteral("/comments"), session), std::optional<QString>("/no-access"));
        QCOMPARE(route_permissions::globalRedirect(QStringLiteral("/employees"), session), std::optional<QString>("/no-access"));
        session.setUser(userWith(QStringLiteral("owner"), {}));
        QVERIFY(!route_permissions::globalRedirect(QStringLiteral("/employees/form"), session));
        QVERIFY(!route_permissions::globalRedirect(QStringLiteral("/comments"), session));
    }
};

QTEST_GUILESS_MAIN(TestEmployeePermissions)
#include "tst_employee_permissions.moc"
