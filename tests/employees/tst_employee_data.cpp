// The employee reader, the repository and the simulator's employee endpoints, over HTTP on
// 127.0.0.1: the record's reading rules, the body of a save, the delete answers, and an
// employee's own sign-in.

#include "employees_test_support.h"

#include "core/session/user.h"

using namespace employees_test;

namespace {

// A list answer with one element.
QByteArray listOf(const QByteArray &element)
{
    return R"({"status": 1, "data": [)" + element + "]}";
}

} // namespace

class TestEmployeeData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Reading rules of one record, through the list.
    void readerTable_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QStringList>("permissions");
        const QStringList none;
        QTest::newRow("status true") << QByteArray(R"({"id": 1, "name": "آرش", "phone": "09120000001", "status": true})")
                                     << true << "آرش" << "09120000001" << true << none;
        QTest::newRow("status 1") << QByteArray(R"({"id": 1, "name": "آرش", "phone": "0912", "status": 1})") << true << "آرش"
                                  << "0912" << true << none;
        QTest::newRow("status \"1\"") << QByteArray(R"({"id": 1, "status": "1"})") << true << "" << "" << false << none;
        QTest::newRow("status 0") << QByteArray(R"({"id": 1, "status": 0})") << true << "" << "" << false << none;
        QTest::newRow("status false") << QByteArray(R"({"id": 1, "status": false})") << true << "" << "" << false << none;
        QTest::newRow("status missing, name missing") << QByteArray(R"({"id": 1})") << true << "" << "" << false << none;
        QTest::newRow("name and phone null") << QByteArray(R"({"id": 1, "name": null, "phone": null})") << true << "" << ""
                                             << false << none;
        // A mobile number sent as a JSON number lost its leading 0: read as a paste of it.
        QTest::newRow("phone a number") << QByteArray(R"({"id": 1, "phone": 9121234567})") << true << "" << "09121234567"
                                        << false << none;
        QTest::newRow("phone a number, +98 form") << QByteArray(R"({"id": 1, "phone": 989121234567})") << true << ""
                                                  << "09121234567" << false << none;
        QTest::newRow("phone a number, no mobile") << QByteArray(R"({"id": 1, "phone": 2188776655})") << true << ""
                                                   << "2188776655" << false << none;
        // A text is the platform's own: not touched.
        QTest::newRow("phone a text without its 0") << QByteArray(R"({"id": 1, "phone": "9121234567"})") << true << ""
                                                    << "9121234567" << false << none;
        QTest::newRow("phone a text +98") << QByteArray(R"({"id": 1, "phone": "+989121234567"})") << true << ""
                                          << "+989121234567" << false << none;
        QTest::newRow("duplicate keys kept once, first seen first")
            << QByteArray(R"({"id": 1, "permissions": ["orders", "orders", "comments"]})") << true << "" << "" << false
            << QStringList{"orders", "comments"};
        QTest::newRow("unknown keys kept in order")
            << QByteArray(R"({"id": 1, "permissions": ["reports", "settings", "x-beta"]})") << true << "" << "" << false
            << QStringList{"reports", "settings", "x-beta"};
        QTest::newRow("permissions null") << QByteArray(R"({"id": 1, "permissions": null})") << true << "" << "" << false << none;
        QTest::newRow("permissions a text") << QByteArray(R"({"id": 1, "permissions": "orders"})") << false << "" << "" << false
                                            << none;
        QTest::newRow("id missing") << QByteArray(R"({"name": "آرش"})") << false << "" << "" << false << none;
        QTest::newRow("id as text") << QByteArray(R"({"id": "1"})") << false << "" << "" << false << none;
        QTest::newRow("id 1.5") << QByteArray(R"({"id": 1.5})") << false << "" << "" << false << none;
        QTest::newRow("element a number") << QByteArray("7") << false << "" << "" << false << none;
    }
    void readerTable()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, ok);
        EmployeesFixture f;
        // A good element first: one bad element makes the whole list unreadable.
        f.answerNext("GET", kEmployeesPath, 200, listOf(R"({"id": 9, "name": "قبلی"}, )" + element));
        const ApiResult<QList<Employee>> result = QCoro::waitFor(f.repository.getEmployees());
        QCOMPARE(result.isSuccess, ok);
        if (!ok) {
            QCOMPARE(result.message, std::optional<QString>(texts::kParseFailure));
            return;
        }
        QCOMPARE(result.data->size(), 2);
        const Employee &e = result.data->at(1);
        QTEST(e.name, "name");
        QTEST(e.phone, "phone");
        QTEST(e.isActive, "active");
        QTEST(e.permissions.values(), "permissions");
    }

    // The envelope of the list and what fails it.
    void listAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("data missing") << 200 << QByteArray(R"({"status": 1})") << true << 0 << QString();
        QTest::newRow("data null") << 200 << QByteArray(R"({"status": 1, "data": null})") << true << 0 << QString();
        QTest::newRow("data an object") << 200 << QByteArray(R"({"status": 1, "data": {}})") << false << 0 << texts::kParseFailure;
        QTest::newRow("status 0") << 200 << QByteArray(R"({"status": 0, "message": "بعدا تلاش کنید"})") << false << 0
                                  << "بعدا تلاش کنید";
        QTest::newRow("status 0 without message") << 200 << QByteArray(R"({"status": 0, "data": []})") << false << 0
                                                  << texts::kServerError;
        QTest::newRow("malformed JSON") << 200 << QByteArray(R"({"data": [)") << false << 0 << texts::kParseFailure;
        QTest::newRow("202") << 202 << QByteArray(R"({"data": []})") << false << 0 << texts::kServerError;
        QTest::newRow("500 without a body") << 500 << QByteArray() << false << 0
                                  << texts::kServerErrorWithStatus + "500";
        QTest::newRow("403 with message") << 403 << QByteArray(R"({"message": "دسترسی ندارید"})") << false << 0
                                          << "دسترسی ندارید";
    }
    void listAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        EmployeesFixture f;
        f.answerNext("GET", kEmployeesPath, status, body);
        const ApiResult<QList<Employee>> result = QCoro::waitFor(f.repository.getEmployees());
        QCOMPARE(result.isSuccess, ok);
        if (ok) {
            QTEST(int(result.data->size()), "count");
        } else {
            QTEST(result.message.value_or(QString()), "message");
        }
    }

    // The seed as the platform sends it: server order, a number as the phone, an unknown key.
    void seedList()
    {
        EmployeesFixture f;
        const ApiResult<QList<Employee>> result = QCoro::waitFor(f.repository.getEmployees());
        QVERIFY(result.isSuccess);
        QCOMPARE(result.data->size(), 3);
        const QList<Employee> &list = *result.data;
        QCOMPARE(list[0].id, qint64(501));
        // Sent as the number 9121110001: read with the 0 it lost, as a paste of it would be.
        QCOMPARE(list[0].phone, QStringLiteral("09121110001"));
        QVERIFY(list[0].isActive);
        QCOMPARE(list[1].id, qint64(502));
        QVERIFY(!list[1].isActive);
        QCOMPARE(list[2].permissions.values(), (QStringList{"comments", "reports"}));
    }

    // The body's keys in order, the keys in the order they entered the set, and an unknown
    // key sent back as it came.
    void saveBodies()
    {
        EmployeesFixture f;
        EmployeeDraft draft;
        draft.name = QStringLiteral("سحر نادری");
        draft.phone = QStringLiteral("09127776655");
        draft.isActive = true;
        draft.permissions.insert(QStringLiteral("settings"));
        draft.permissions.insert(QStringLiteral("orders"));
        draft.permissions.insert(QStringLiteral("settings"));
        const ApiResult<Employee> created = QCoro::waitFor(f.repository.save(draft));
        QVERIFY2(created.isSuccess, qPrintable(created.message.value_or(QString())));
        QCOMPARE(created.statusCode, std::optional<int>(201));
        QCOMPARE(created.data->name, draft.name);
        QCOMPARE(created.data->permissions.values(), (QStringList{"settings", "orders"}));
        const auto posts = f.requests("POST", kEmployeesPath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].body, QByteArray(R"({"name":"سحر نادری","phone":"09127776655","status":true,"permissions":["settings","orders"]})"));

        // The seed's 503 holds "reports", which no page shows; a save keeps it and adds the new key after it.
        const Employee seed = QCoro::waitFor(f.repository.getEmployees()).data->at(2);
        EmployeeDraft edit;
        edit.id = seed.id;
        edit.name = seed.name;
        edit.phone = seed.phone;
        edit.isActive = false;
        edit.permissions = seed.permissions;
        edit.permissions.insert(QStringLiteral("orders"));
        const ApiResult<Employee> updated = QCoro::waitFor(f.repository.save(edit));
        QVERIFY2(updated.isSuccess, qPrintable(updated.message.value_or(QString())));
        const auto puts = f.requests("PUT", employeePath(503));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts[0].body, QByteArray(R"({"name":"امید فراهانی","phone":"09121110003","status":false,"permissions":["comments","reports","orders"]})"));
        QCOMPARE(updated.data->permissions.values(), (QStringList{"comments", "reports", "orders"}));
        QVERIFY(!updated.data->isActive);
    }

    // What the platform refuses, and an answer without its employee.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << "  " << "09127776655" << "نام کارمند الزامی است.";
        QTest::newRow("bad phone") << "سحر" << "0912777665" << "شماره موبایل وارد شده معتبر نیست.";
        QTest::newRow("another employee's phone") << "سحر" << "09121110002" << "این شماره موبایل قبلا ثبت شده است.";
        QTest::newRow("the owner's phone") << "سحر" << "09121234567" << "این شماره موبایل قبلا ثبت شده است.";
    }
    void saveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        EmployeesFixture f;
        EmployeeDraft draft;
        draft.name = name;
        draft.phone = phone;
        draft.permissions.insert(QStringLiteral("orders"));
        const ApiResult<Employee> result = QCoro::waitFor(f.repository.save(draft));
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.statusCode, std::optional<int>(422));
        QTEST(result.message.value_or(QString()), "message");
    }
    void saveWithoutData()
    {
        EmployeesFixture f;
        f.answerNext("POST", kEmployeesPath, 200, R"({"status": 1, "message": "ذخیره شد"})");
        EmployeeDraft draft;
        draft.name = QStringLiteral("سحر");
        draft.phone = QStringLiteral("09127776655");
        const ApiResult<Employee> result = QCoro::waitFor(f.repository.save(draft));
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.message, std::optional<QString>(texts::kParseFailure));
    }

    // A delete answered without content is a success like one answered 200 with any body.
    void deleteAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("204") << 204 << QByteArray() << true << QString();
        QTest::newRow("200 not JSON") << 200 << QByteArray("deleted") << true << QString();
        QTest::newRow("200 empty") << 200 << QByteArray() << true << QString();
        QTest::newRow("200 status 0") << 200 << QByteArray(R"({"status": 0, "message": "حذف نشد"})") << false << "حذف نشد";
        QTest::newRow("202") << 202 << QByteArray() << false << texts::kServerError;
        QTest::newRow("404") << 404 << QByteArray(R"({"message": "کارمند یافت نشد."})") << false << "کارمند یافت نشد.";
    }
    void deleteAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        EmployeesFixture f;
        f.answerNext("DELETE", employeePath(501), status, body);
        const ApiResult<bool> result = QCoro::waitFor(f.repository.remove(501));
        QCOMPARE(result.isSuccess, ok);
        if (!ok)
            QTEST(result.message.value_or(QString()), "message");
    }
    void deleteOnTheSimulator()
    {
        EmployeesFixture f;
        QVERIFY(QCoro::waitFor(f.repository.remove(501)).isSuccess);
        QCOMPARE(QCoro::waitFor(f.repository.getEmployees()).data->size(), 2);
        const ApiResult<bool> again = QCoro::waitFor(f.repository.remove(501));
        QVERIFY(!again.isSuccess);
        QCOMPARE(again.message, std::optional<QString>(QStringLiteral("کارمند یافت نشد.")));
    }

    // An active employee signs in with its number and gets its role and keys everywhere the
    // user record goes; it may not manage the team; switched off, its session ends and a new
    // sign-in is refused.
    void employeeSignIn()
    {
        EmployeesFixture f;
        const Json signedIn = f.signInByPhone(QStringLiteral("09121110003"));
        QCOMPARE(signedIn.value("status", 0), 1);
        const User user = User::fromJson(signedIn["owner"]);
        QCOMPARE(user.id, qint64(503));
        QCOMPARE(user.role, QStringLiteral("employee"));
        QCOMPARE(user.activeStoreId, std::optional<qint64>(101));
        QVERIFY(user.can(QStringLiteral("comments")));
        QVERIFY(!user.can(QStringLiteral("orders")));
        const QString employeeToken = toQString(signedIn["token"].get<std::string>());

        EmployeesFixture::Client employee(f, employeeToken);
        const HttpResponse me = QCoro::waitFor(employee.api->get(QStringLiteral("v4/me")));
        QCOMPARE(User::fromJson(me.body["owner"]), user);
        const HttpResponse boot = QCoro::waitFor(employee.api->get(QStringLiteral("v4/bootstrap")));
        QVERIFY(boot.body["data"]["user"]["role"] == Json("employee"));
        QVERIFY(boot.body["data"]["user"]["permissions"] == Json({"comments", "reports"}));
        // The team is the owner's alone.
        EmployeeRepository asEmployee(*employee.api);
        const ApiResult<QList<Employee>> list = QCoro::waitFor(asEmployee.getEmployees());
        QVERIFY(!list.isSuccess);
        QCOMPARE(list.statusCode, std::optional<int>(403));

        // Nor for an owner record the platform marks as an employee's.
        f.sim.updateOwner({{"role", "employee"}});
        QCOMPARE(QCoro::waitFor(f.repository.getEmployees()).statusCode, std::optional<int>(403));
        f.sim.updateOwner({{"role", "owner"}});

        // The owner switches the account off: the session ends at once.
        EmployeeDraft off;
        off.id = 503;
        off.name = QStringLiteral("امید فراهانی");
        off.phone = QStringLiteral("09121110003");
        off.isActive = false;
        off.permissions = PermissionSet{QStringLiteral("comments")};
        QVERIFY(QCoro::waitFor(f.repository.save(off)).isSuccess);
        QCOMPARE(QCoro::waitFor(answerOf(employee.api->get(QStringLiteral("v4/me")))).value("_http", 0), 401);
        const Json refused = f.signInByPhone(QStringLiteral("09121110003"));
        QCOMPARE(refused.value("_http", 0), 403);
        QCOMPARE(refused.value("message", std::string()), std::string("حساب کاربری شما غیرفعال است. با مالک فروشگاه تماس بگیرید."));
    }
};

QTEST_GUILESS_MAIN(TestEmployeeData)
#include "tst_employee_data.moc"
