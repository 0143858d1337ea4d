/*
 * Checks how JSON becomes the user, sign-in and bootstrap records, and then the plain logic on top
 * of them: permissions, mapping, state copying and the update decision. There is no network here,
 * since each case feeds text or plain values to the code. In the parsing tests failureOf turns an
 * AppError into its text, and an empty text stands for success. Refused rows stop after that
 * verdict or compare against an untouched default record, so their other columns carry little or
 * no meaning.
 */
#include "core/session/user.h"
#include "features/app_bootstrap/data/app_bootstrap_mapper.h"
#include "features/app_bootstrap/data/app_bootstrap_model.h"
#include "features/app_bootstrap/bloc/app_bootstrap_state.h"
#include "features/auth/domain/auth_response.h"
#include "features/splash/domain/update_gate.h"
#include "core/utils/error_info.h"

#include <QTest>

using namespace velmora;

// Lets an optional id be a column of a test table: addColumn and QFETCH pass values through
// QVariant, which needs the type to be known as a metatype.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Meant for literals known to be well-formed, since the parse result is dereferenced without a
// check.
Json parse(const char *text) { return *parseJson(QByteArray(text)); }

// The text of the failure of `read`, empty when it passed.
template <typename F>
QString failureOf(F read)
{
    try {
        read();
    } catch (const AppError &e) {
        // An AppError is the one exception turned into text. Another type leaves this function and
        // fails the test as an unexpected exception, so a row can't pass by failing in the wrong
        // way.
        return e.text();
    }
    return {};
}

} // namespace

class TestAuthModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The profile record: required keys, exact types, the owner fallback of the role.
    void userFromJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<std::optional<qint64>>("activeStore");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");

        // The required keys shared by most rows. It has no closing brace, so a row adds its own
        // keys after it, starting with a comma.
        const char *base = R"("id": 7, "name": "سارا", "phone": "09121234567")";
        // Wraps base and rest in braces: the rest `, "role": 3` gives one object with id, name,
        // phone and a numeric role. The expected id is fixed at 7 because base sets it.
        auto row = [&](const char *tag, const QString &rest, bool valid, std::optional<qint64> store, const char *role,
                       QStringList permissions) {
            QTest::newRow(tag) << (QStringLiteral("{") + QLatin1String(base) + rest + QStringLiteral("}")) << valid
                               << qint64(7) << store << QString::fromLatin1(role) << permissions;
        };
        row("neither role nor user_type is an owner", QString(), true, std::nullopt, "owner", {});
        row("role null falls back to user_type", QStringLiteral(R"(, "role": null, "user_type": "employee")"), true,
            std::nullopt, "employee", {});
        row("role wins over user_type", QStringLiteral(R"(, "role": "manager", "user_type": "employee")"), true,
            std::nullopt, "manager", {});
        row("a numeric role becomes text", QStringLiteral(R"(, "role": 3)"), true, std::nullopt, "3", {});
        // The list has "orders" twice and the number 5, so two entries remain. They are expected
        // in sorted order, "5" before "orders", because the test sorts what it got.
        row("permissions turned into text, duplicates merged",
            QStringLiteral(R"(, "role": "employee", "permissions": ["orders", 5, "orders"])"), true, std::nullopt,
            "employee", {QStringLiteral("5"), QStringLiteral("orders")});
        row("permissions null", QStringLiteral(R"(, "permissions": null)"), true, std::nullopt, "owner", {});
        row("active store", QStringLiteral(R"(, "active_store_id": 101, "has_store": true)"), true, 101, "owner", {});
        row("active store null, has_store null", QStringLiteral(R"(, "active_store_id": null, "has_store": null)"), true,
            std::nullopt, "owner", {});
        // The next three rows are refused for one mistyped optional key. Null is accepted for the
        // same keys in the rows above, so null counts as absent while a wrong type is an error.
        row("has_store as 0", QStringLiteral(R"(, "has_store": 0)"), false, std::nullopt, "", {});
        row("active store as text", QStringLiteral(R"(, "active_store_id": "101")"), false, std::nullopt, "", {});
        row("permissions as text", QStringLiteral(R"(, "permissions": "orders")"), false, std::nullopt, "", {});
        // The last rows are written out in full, because they break or drop one of the keys that
        // base would supply correctly.
        QTest::newRow("id as text") << QStringLiteral(R"({"id": "7", "name": "a", "phone": "b"})") << false << qint64(0)
                                    << std::optional<qint64>() << QString() << QStringList();
        // The parser keeps 7.0 as a floating-point number, so it fails the integer check although
        // its value is whole.
        QTest::newRow("id as a real number") << QStringLiteral(R"({"id": 7.0, "name": "a", "phone": "b"})") << false
                                             << qint64(0) << std::optional<qint64>() << QString() << QStringList();
        QTest::newRow("name missing") << QStringLiteral(R"({"id": 7, "phone": "b"})") << false << qint64(0)
                                      << std::optional<qint64>() << QString() << QStringList();
        QTest::newRow("phone null") << QStringLiteral(R"({"id": 7, "name": "a", "phone": null})") << false << qint64(0)
                                    << std::optional<qint64>() << QString() << QStringList();
    }
    void userFromJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        // The text is well-formed JSON in each row, so a refusal comes from User::fromJson and not
        // from the parser.
        const Json record = *parseJson(json.toUtf8());
        User user;
        // The assignment sits inside the lambda, so when fromJson throws, user stays as it was
        // constructed.
        const QString failure = failureOf([&] { user = User::fromJson(record); });
        QCOMPARE(failure.isEmpty(), valid);
        // A refused record has no fields to compare, and the placeholder columns of that row would
        // not match anyway.
        if (!valid)
            return;
        QFETCH(qint64, id);
        QFETCH(std::optional<qint64>, activeStore);
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QCOMPARE(user.id, id);
        QCOMPARE(user.activeStoreId, activeStore);
        QCOMPARE(user.role, role);
        // A QSet has no fixed order, so the values are sorted before they are compared with the
        // expected list.
        QStringList got = user.permissions.values();
        got.sort();
        QCOMPARE(got, permissions);
    }

    void canFollowsRoleAndPermissions_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("allowed");
        // An owner is allowed a key with an empty permission set. The rows below show that other
        // roles need the key itself.
        QTest::newRow("owner, empty set") << "owner" << QStringList{} << "settings" << true;
        // The role is compared case-sensitively: "Owner" gets no owner rights and falls to the
        // permission set, which is empty here.
        QTest::newRow("Owner is not owner") << "Owner" << QStringList{} << "orders" << false;
        QTest::newRow("employee without keys") << "employee" << QStringList{} << "orders" << false;
        QTest::newRow("employee with the key") << "employee" << QStringList{"orders"} << "orders" << true;
        QTest::newRow("exact, case-sensitive key") << "employee" << QStringList{"Orders"} << "orders" << false;
    }
    void canFollowsRoleAndPermissions()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(QString, key);
        QFETCH(bool, allowed);
        User user;
        user.role = role;
        // The table holds a list because it is easy to write; the user record wants a set, so it
        // is converted here.
        user.permissions = QSet<QString>(permissions.begin(), permissions.end());
        QCOMPARE(user.can(key), allowed);
    }

    // The accepted-code answer keeps the token and refuses a bad record.
    void authResponse_data()
    {
        QTest::addColumn<QString>("json");
        // This column is also the verdict: a row with an empty token expects a refusal, so there
        // is no separate flag.
        QTest::addColumn<QString>("token");
        const QString owner = QStringLiteral(R"("owner": {"id": 7, "name": "a", "phone": "b"})");
        QTest::newRow("token and owner") << (QStringLiteral(R"({"status": 1, "token": "t1", )") + owner + "}") << "t1";
        QTest::newRow("owner missing") << QStringLiteral(R"({"status": 1, "token": "t1"})") << QString();
        QTest::newRow("token as number") << (QStringLiteral(R"({"token": 5, )") + owner + "}") << QString();
        QTest::newRow("owner with id as text")
            << QStringLiteral(R"({"token": "t", "owner": {"id": "7", "name": "a", "phone": "b"}})") << QString();
    }
    void authResponse()
    {
        QFETCH(QString, json);
        QFETCH(QString, token);
        AuthResponse response;
        const QString failure = failureOf([&] { response = AuthResponse::fromJson(*parseJson(json.toUtf8())); });
        QCOMPARE(failure.isEmpty(), !token.isEmpty());
        // Holds for refused rows too: fromJson throws before the assignment, so response keeps its
        // empty default token. No half-read answer, such as a token with a bad owner, gets out.
        QCOMPARE(response.token, token);
    }

    // The bootstrap records: a default for every key, exact types, "exactly true" flags.
    void bootstrapModel_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("hasUser");
        QTest::addColumn<QString>("role");
        QTest::addColumn<qint64>("latest");
        QTest::addColumn<bool>("force");
        QTest::addColumn<std::optional<qint64>>("categories");

        // The defaults describe what an empty record gives: no user, version 0, no forced update
        // and no categories version. A row names only what differs, and a refused row can stop at
        // valid.
        auto row = [](const char *tag, const char *data, bool valid, bool hasUser = false, const char *role = "",
                      qint64 latest = 0, bool force = false, std::optional<qint64> categories = std::nullopt) {
            QTest::newRow(tag) << QString::fromUtf8(data) << valid << hasUser << QString::fromLatin1(role) << latest
                               << force << categories;
        };
        row("empty data", "{}", true);
        row("user null", R"({"user": null, "app": {"latest_version": 410}})", true, false, "", 410);
        row("user without keys is an owner", R"({"user": {}})", true, true, "owner");
        // Differs from the sign-in profile record, where a null role falls back to user_type. The
        // same keys give "employee" there and "owner" here.
        row("role null is an owner, no user_type fallback", R"({"user": {"role": null, "user_type": "employee"}})",
            true, true, "owner");
        row("force_update true", R"({"app": {"latest_version": 5, "force_update": true}})", true, false, "", 5, true);
        // The flag is true for a JSON true alone. Text and numbers count as false without refusing
        // the record, so a mistyped flag can't force an update.
        row("force_update as text counts as false", R"({"app": {"latest_version": 5, "force_update": "true"}})", true,
            false, "", 5, false);
        row("force_update as 1 counts as false", R"({"app": {"force_update": 1}})", true);
        row("categories version as number", R"({"cache": {"categories_version": 7}})", true, false, "", 0, false, 7);
        // The categories version is read leniently: the number 7 and the text "8" both count,
        // while "x8" and 8.5 give no version and the record stays valid.
        row("categories version as text", R"({"cache": {"categories_version": "8"}})", true, false, "", 0, false, 8);
        row("categories version not a number", R"({"cache": {"categories_version": "x8"}})", true);
        row("categories version as real number", R"({"cache": {"categories_version": 8.5}})", true);
        // From here on a wrong type refuses the whole record. Compare "410" here with the text "8"
        // above: the leniency of categories_version doesn't extend to the other versions.
        row("latest_version as text", R"({"app": {"latest_version": "410"}})", false);
        row("update_url as number", R"({"app": {"update_url": 5}})", false);
        row("global_version as text", R"({"cache": {"global_version": "1"}})", false);
        row("user id as text", R"({"user": {"id": "7"}})", false);
        row("user permissions as object", R"({"user": {"permissions": {}}})", false);
        row("app as list", R"({"app": []})", false);
        row("user as text", R"({"user": "me"})", false);
    }
    void bootstrapModel()
    {
        QFETCH(QString, data);
        QFETCH(bool, valid);
        AppBootstrapModel model;
        const QString failure = failureOf([&] { model = AppBootstrapModel::fromJson(*parseJson(data.toUtf8())); });
        QCOMPARE(failure.isEmpty(), valid);
        if (!valid)
            return;
        QFETCH(bool, hasUser);
        QFETCH(QString, role);
        QFETCH(qint64, latest);
        QFETCH(bool, force);
        QFETCH(std::optional<qint64>, categories);
        QCOMPARE(model.user.has_value(), hasUser);
        // The role can be read only when a user is there; without this check the optional would be
        // dereferenced empty.
        if (hasUser)
            QCOMPARE(model.user->role, role);
        QCOMPARE(model.app.latestVersion, latest);
        QCOMPARE(model.app.forceUpdate, force);
        QCOMPARE(model.cache.categoriesVersion, categories);
    }

    void mapperKeepsWhatTheProgramUses()
    {
        // Gives the mapper a record with a value in each section, including min_version and the
        // cache versions, which are not among the values checked on the entity below.
        const AppBootstrapModel model = AppBootstrapModel::fromJson(parse(R"({
            "user": {"id": 9, "name": "کامران", "phone": "0935", "has_store": true, "active_store_id": 301,
                     "role": "employee", "permissions": ["orders", "orders", 4]},
            "app": {"min_version": 400, "latest_version": 411, "force_update": true, "update_url": "x/setup.exe"},
            "cache": {"global_version": 3, "categories_version": 2}})"));
        const AppBootstrapEntity entity = AppBootstrapMapper::fromModel(model);
        QVERIFY(entity.user);
        QCOMPARE(entity.user->id, qint64(9));
        QCOMPARE(entity.user->activeStoreId, std::optional<qint64>(301));
        QCOMPARE(entity.user->role, QStringLiteral("employee"));
        // The duplicate "orders" has merged and the number 4 has become the text "4" by the time
        // the entity is made.
        QCOMPARE(entity.user->permissions, (QSet<QString>{QStringLiteral("orders"), QStringLiteral("4")}));
        QCOMPARE(entity.app, (AppEntity{411, true, QStringLiteral("x/setup.exe")}));
    }

    void stateCopyWith()
    {
        AppBootstrapState loaded;
        loaded.data = AppBootstrapEntity{};
        loaded.error = QStringLiteral("old");
        // The arguments are isLoading, data, error and clearError. Passing no data keeps the old
        // data, so a reload can go on showing what was loaded before.
        const AppBootstrapState loading = loaded.copyWith(true, std::nullopt, std::nullopt, true);
        QVERIFY(loading.isLoading);
        QVERIFY(loading.data);
        QVERIFY(!loading.error);
        // An omitted error becomes none; a given one replaces; clearError wins.
        QVERIFY(!loaded.copyWith(false).error);
        // A given error replaces "old". In the next check the same "new" is dropped because
        // clearError is true.
        QCOMPARE(loaded.copyWith(false, std::nullopt, QStringLiteral("new")).error, std::optional<QString>(QStringLiteral("new")));
        QVERIFY(!loaded.copyWith(false, std::nullopt, QStringLiteral("new"), true).error);
    }

    void updateGate_data()
    {
        QTest::addColumn<qint64>("build");
        QTest::addColumn<qint64>("latest");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("expected");
        // The force flag matters only when the latest version is greater than the running build.
        // At 410 against 410 there is nothing to install, so the result is none.
        QTest::newRow("same build, forced flag ignored") << qint64(410) << qint64(410) << true << int(SplashUpdate::none);
        QTest::newRow("newer build running") << qint64(411) << qint64(410) << true << int(SplashUpdate::none);
        // An absent version reads as 0, which is below build 410, so a missing answer can't lock
        // the user out even with the flag set.
        QTest::newRow("latest absent (0)") << qint64(410) << qint64(0) << true << int(SplashUpdate::none);
        QTest::newRow("older build, optional") << qint64(409) << qint64(410) << false << int(SplashUpdate::optional);
        QTest::newRow("older build, forced") << qint64(409) << qint64(410) << true << int(SplashUpdate::force);
    }
    void updateGate()
    {
        QFETCH(qint64, build);
        QFETCH(qint64, latest);
        QFETCH(bool, force);
        QFETCH(int, expected);
        // The namespace is spelled out because this slot has the same name and would hide the free
        // function. Both sides are compared as int, the type of the column.
        QCOMPARE(int(velmora::updateGate(build, AppEntity{latest, force, {}})), expected);
    }
};

// Runs under a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAuthModels)
#include "tst_auth_models.moc"
