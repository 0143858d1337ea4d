#include "core/services/logging/console_logger.h"
#include "core/services/logging/logger_service.h"
#include "core/services/logging/remote_logger.h"

#include "support/sim_fixture.h"
#include "task_helpers.h"

#include <QVariantMap>

using namespace velmora;

namespace {

const QString kLog = QStringLiteral("/api/owner/v4/log");
const QString kEllipsis = QString(QChar(0x2026));
const QString kJwt = QStringLiteral(
    "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U");

// Keeps what would go to the console instead of printing it.
class RecordingConsole : public ConsoleLogger {
public:
    RecordingConsole()
        : ConsoleLogger(true)
    {
    }
    QStringList lines;

protected:
    void write(Level, const QString &text) override { lines << text; }
};

struct Fixture : SimFixture {
    RemoteLogger remote{*api};
    RecordingConsole console;
    LoggerService logger{console, remote};

    Fixture() { signIn(); }

    // The body of the only log request so far.
    Json sentBody() const
    {
        const auto sent = requests("POST", kLog);
        if (sent.size() != 1)
            qFatal("expected one log request, saw %d", int(sent.size()));
        return Json::parse(sent.front().body.toStdString());
    }

    EmptyResult send(std::optional<Json> context, LogLevel level, QString message, std::optional<QString> tag,
                     std::optional<QString> error = std::nullopt, std::optional<QString> stack = std::nullopt)
    {
        return QCoro::waitFor(remote.send(std::move(context), level, std::move(message), std::move(tag),
                                          std::move(error), std::move(stack)));
    }
};

QString text(const Json &body, const char *key) { return QString::fromStdString(body.at(key).get<std::string>()); }

} // namespace

class TestRemoteLogger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each text member is cleaned, then cut at its own limit.
    void textsAreCleanedAndCut_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message 5,000 -> 4,000 + …") << "message" << QString(5000, 'm') << QString(4000, 'm') + kEllipsis;
        QTest::newRow("message of exactly 4,000 kept") << "message" << QString(4000, 'm') << QString(4000, 'm');
        QTest::newRow("error 9,000 -> 8,000 + …") << "error" << QString(9000, 'e') << QString(8000, 'e') + kEllipsis;
        QTest::newRow("stack 20,001 -> 20,000 + …") << "stack_trace" << QString(20001, 's') << QString(20000, 's') + kEllipsis;
        QTest::newRow("stack of 8,001 kept") << "stack_trace" << QString(8001, 's') << QString(8001, 's');
        QTest::newRow("lower-case bearer in error")
            << "error" << "request failed: bearer 1aB9x.yz_~+/= rejected" << "request failed: Bearer [REDACTED] rejected";
        QTest::newRow("JWT in stack") << "stack_trace" << "at auth(" + kJwt + ")" << "at auth([JWT_REDACTED])";
        QTest::newRow("phone in message") << "message" << "sms to 09121234567 failed" << "sms to [PHONE_REDACTED] failed";
        QTest::newRow("persian-digit phone") << "message" << "شماره ۰۹۱۲۱۲۳۴۵۶۷" << "شماره [PHONE_REDACTED]";
        QTest::newRow("+98 9 phone") << "error" << "to +98 9121234567" << "to [PHONE_REDACTED]";
        QTest::newRow("phone inside a longer run") << "message" << "order 4409121234567 failed" << "order 4409121234567 failed";
        QTest::newRow("bearer straddling the message limit")
            << "message" << QString(3980, 'a') + " Bearer SECRETTOKEN1234567890"
            << QString(3980, 'a') + " Bearer [REDACTED]";
        QTest::newRow("token at the limit is never sent in part")
            << "message" << QString(3995, 'a') + " Bearer SECRETTOKEN1234567890"
            << QString(3995, 'a') + " Bear" + kEllipsis;
    }
    void textsAreCleanedAndCut()
    {
        QFETCH(QString, member);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        Fixture f;
        const QString message = member == QLatin1String("message") ? input : QStringLiteral("m");
        const auto error = member == QLatin1String("error") ? std::optional<QString>(input) : std::nullopt;
        const auto stack = member == QLatin1String("stack_trace") ? std::optional<QString>(input) : std::nullopt;
        const EmptyResult result = f.send(std::nullopt, LogLevel::error, message, QStringLiteral("x.y"), error, stack);
        QVERIFY(result.isSuccess);
        const Json body = f.sentBody();
        QCOMPARE(text(body, member.toUtf8().constData()), expected);
        QVERIFY(!f.sim.requestLog().back().body.contains("SECRET"));
    }

    void minimalReportHasLevelMessageAndTag()
    {
        Fixture f;
        QVERIFY(f.send(std::nullopt, LogLevel::warning, QStringLiteral("Printer configuration deleted"),
                       QStringLiteral("printers.deleted"))
                    .isSuccess);
        QCOMPARE(QString::fromUtf8(f.requests("POST", kLog).front().body),
                 QStringLiteral(R"({"level":"warning","message":"Printer configuration deleted","tag":"printers.deleted"})"));

        f.sim.clearRequestLog();
        QVERIFY(f.send(std::nullopt, LogLevel::error, QStringLiteral("m"), std::nullopt).isSuccess);
        QVERIFY(f.sentBody() == Json({{"level", "error"}, {"message", "m"}}));
    }

    void fullReportKeepsMemberOrder()
    {
        Fixture f;
        f.send(Json{{"k", 1}}, LogLevel::error, QStringLiteral("m"), QStringLiteral("Printers.Save-Failed 09121234567"),
               QStringLiteral("e"), QStringLiteral("s"));
        const Json body = f.sentBody();
        std::vector<std::string> keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys.push_back(it.key());
        QVERIFY((keys == std::vector<std::string>{"level", "message", "tag", "stack_trace", "error", "context"}));
        // The tag is the caller's own name and goes unchanged.
        QCOMPARE(text(body, "tag"), QStringLiteral("Printers.Save-Failed 09121234567"));
    }

    // Texts inside the context are cleaned and cut at 8,000 through nested lists and maps;
    // nulls, numbers and booleans stay; a null inside the context is kept.
    void contextIsCleanedThroughout()
    {
        Fixture f;
        const Json context = Json::parse(R"({
            "printer_id": null,
            "remaining_count": 2,
            "ratio": 0.5,
            "ok": false,
            "printers": [{"name": "Bearer abcdefgh", "tries": [1, "09121234567"]}, "plain"],
            "nested": {"deeper": {"token": "x"}}
        })");
        Json withLong = context;
        withLong["long"] = std::string(8001, 'z');
        withLong["nested"]["deeper"]["token"] = kJwt.toStdString();
        f.send(withLong, LogLevel::error, QStringLiteral("m"), QStringLiteral("t"));
        const Json sent = f.sentBody().at("context");
        QVERIFY(sent.at("printer_id").is_null());
        QVERIFY(sent.at("remaining_count") == 2);
        QVERIFY(sent.at("ratio") == 0.5);
        QVERIFY(sent.at("ok") == false);
        QVERIFY(sent.at("printers") == Json::parse(R"([{"name":"Bearer [REDACTED]","tries":[1,"[PHONE_REDACTED]"]},"plain"])"));
        QVERIFY(sent.at("nested").at("deeper").at("token") == "[JWT_REDACTED]");
        QCOMPARE(text(sent, "long"), QString(8000, 'z') + kEllipsis);
    }

    void variantContextsBecomeJson()
    {
        const QVariantMap map{{QStringLiteral("active_store_id"), 12},
                              {QStringLiteral("app_version"), QStringLiteral("4.1.0")},
                              {QStringLiteral("signed_in"), true},
                              {QStringLiteral("missing"), QVariant::fromValue(nullptr)},
                              {QStringLiteral("list"), QVariantList{1, QStringLiteral("a")}}};
        QVERIFY(jsonFromVariant(map)
                == Json::parse(R"({"active_store_id":12,"app_version":"4.1.0","list":[1,"a"],"missing":null,"signed_in":true})"));
    }

    // A refused or failed report is a failed result, sent once, never retried.
    void failuresBecomeResults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << 500 << false << QStringLiteral("boom");
        QTest::newRow("validation") << 422 << false << QStringLiteral("متن گزارش الزامی است.");
        QTest::newRow("status 0") << 200 << false << QStringLiteral("refused");
        QTest::newRow("connection dropped") << 0 << true << QString();
    }
    void failuresBecomeResults()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(QString, message);
        Fixture f;
        owner_sim::ScriptedAnswer a;
        a.status = status;
        a.drop = drop;
        a.body = status == 200 ? QByteArray(R"({"status":0,"message":"refused"})")
                               : QStringLiteral(R"({"message":"%1"})").arg(message).toUtf8();
        f.sim.pushAnswer("POST", kLog, a);
        const EmptyResult result = f.send(std::nullopt, LogLevel::error, QStringLiteral("m"), std::nullopt);
        QVERIFY(!result.isSuccess);
        if (!message.isEmpty())
            QCOMPARE(result.message.value_or(QString()), message);
        QTest::qWait(50);
        // A dropped connection too: the report is not sent again behind the caller's back.
        QCOMPARE(f.requests("POST", kLog).size(), 1);
    }

    void signedOutReportGoesWithoutBearer()
    {
        SimFixture f;
        RemoteLogger remote(*f.api);
        const EmptyResult result = QCoro::waitFor(remote.send(std::nullopt, LogLevel::error, QStringLiteral("m"), std::nullopt));
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.statusCode, std::optional<int>(401));
        const auto sent = f.requests("POST", kLog);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.front().header("Authorization").isEmpty());
    }

    // e and w return before their request has left; reportError completes after its own.
    void facadeTiming()
    {
        const char *kErrorReport = R"j({"level":"error","message":"Printer save failed","tag":"printers.save-failed",)j"
                                   R"j("stack_trace":"#0 save()","error":"disk full"})j";
        const char *kWarningReport = R"({"level":"warning","message":"Printer configuration deleted",)"
                                     R"("tag":"printers.deleted","context":{"printer_id":"p-1","remaining_count":0}})";
        Fixture f;
        f.logger.e(QStringLiteral("Printer save failed"), QStringLiteral("disk full"), QStringLiteral("#0 save()"),
                   QStringLiteral("printers.save-failed"));
        f.logger.w(QStringLiteral("Printer configuration deleted"), QStringLiteral("printers.deleted"),
                   Json{{"printer_id", "p-1"}, {"remaining_count", 0}});
        QVERIFY(f.requests("POST", kLog).isEmpty());
        QCOMPARE(f.console.lines.size(), 2);
        QTRY_COMPARE(f.requests("POST", kLog).size(), 2);

        QSet<QString> levels;
        for (const auto &r : f.requests("POST", kLog)) {
            const Json body = Json::parse(r.body.toStdString());
            levels.insert(text(body, "level"));
            const Json expected = text(body, "level") == QLatin1String("error") ? Json::parse(kErrorReport)
                                                                                 : Json::parse(kWarningReport);
            QVERIFY(body == expected);
        }
        QCOMPARE(levels, (QSet<QString>{QStringLiteral("error"), QStringLiteral("warning")}));

        f.sim.clearRequestLog();
        f.sim.pushAnswer("POST", kLog, SimFixture::answer(500, R"({"message":"down"})", 100));
        QVERIFY(!awaitVoid(f.logger.reportError(QStringLiteral("Unhandled error"), Json{{"platform", "windows"}},
                                                QStringLiteral("boom"), std::nullopt, QStringLiteral("app.unhandled"))));
        QCOMPARE(f.requests("POST", kLog).size(), 1);
        QVERIFY(f.sentBody().at("context") == Json({{"platform", "windows"}}));
    }

    void consoleLinesAreRedacted()
    {
        const QString line = ConsoleLogger::format(ConsoleLogger::Level::error, QStringLiteral("call 09121234567"),
                                                   QStringLiteral("Bearer abcdef123"), QStringLiteral("#0 a\n#1 b"));
        QVERIFY(line.contains(QStringLiteral("[PHONE_REDACTED]")));
        QVERIFY(line.contains(QStringLiteral("Bearer [REDACTED]")));
        QVERIFY(!line.contains(QStringLiteral("abcdef123")));
        QVERIFY(line.contains(QStringLiteral("#1 b")));
    }
};

QTEST_GUILESS_MAIN(TestRemoteLogger)
#include "tst_remote_logger.moc"
