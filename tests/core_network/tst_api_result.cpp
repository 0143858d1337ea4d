/*
 * Checks how an HTTP answer or a failed transfer becomes a result: parsed data on success,
 * otherwise one text to show, with the status code if there was an answer. The rows hold a status
 * code and a raw body, which a helper turns into a response through the same JSON parser whose
 * depth limit the last test checks. Page reading is tested both directly and inside a result,
 * where an exception from the reader has to end as a failure with a fixed text.
 */
#include "core/json/json_readers.h"
#include "core/network/api_result.h"
#include "core/network/paginated_response.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QTest>

using namespace velmora;

namespace {

HttpResponse answer(int code, const char *body)
{
    HttpResponse r;
    r.statusCode = code;
    // An empty body leaves the response's JSON as it was constructed, which the 204 and 503 rows
    // rely on.
    if (body && *body) {
        auto parsed = parseJson(QByteArray(body));
        // Text that is not JSON is kept as a JSON string, so an HTML page or a plain sentence
        // still reaches the message rules as a text value.
        r.body = parsed ? *parsed : Json(std::string(body));
    }
    return r;
}

// Wraps the answer in a transport failure, the form in which failureFromTransport gets a status
// code and body to read.
TransportFailure badResponse(int code, const char *body)
{
    return TransportFailure(TransportFailureKind::badResponse, QStringLiteral("HTTP"), answer(code, body));
}

} // namespace

class TestApiResult : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The server's own time of an answer: HTTP's form with its zone name, RFC 2822 with a
    // numeric zone, and nothing for a missing or unreadable header.
    void answerDate_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime moment(QDate(2031, 3, 4), QTime(8, 49, 37), QTimeZone::utc());
        QTest::newRow("HTTP form") << QByteArray("Tue, 04 Mar 2031 08:49:37 GMT") << moment;
        // The same moment in another zone: 12:19:37 less 3 hours 30 minutes is 08:49:37 UTC.
        QTest::newRow("numeric zone") << QByteArray("Tue, 04 Mar 2031 12:19:37 +0330") << moment;
        QTest::newRow("missing") << QByteArray() << QDateTime();
        QTest::newRow("unreadable") << QByteArray("yesterday") << QDateTime();
    }
    void answerDate()
    {
        QFETCH(QByteArray, header);
        QFETCH(QDateTime, expected);
        HttpResponse response;
        response.statusCode = 500;
        // The missing row adds no header at all, which differs from a header with an empty value.
        if (!header.isEmpty())
            response.headers.append({QByteArrayLiteral("date"), header});
        const std::optional<QDateTime> date = response.date();
        // An invalid QDateTime in the row stands for no date, so the unreadable header must give
        // an empty optional and not an invalid date.
        QCOMPARE(date.has_value(), expected.isValid());
        if (date)
            QCOMPARE(date->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }

    void fromResponse_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");

        // Only HTTP 200/201 succeed, and only a numeric status 0 fails the envelope.
        QTest::newRow("200 status number 0") << 200 << R"({"status":0,"message":"فروشگاه یافت نشد"})" << false << "فروشگاه یافت نشد";
        // 0.0 counts as the number zero, and with no message in the body the general server error
        // text is used.
        QTest::newRow("200 status 0.0") << 200 << R"({"status":0.0})" << false << "خطای سرور";
        // A zero sent as text does not fail the envelope, and its message is dropped because the
        // result is a success.
        QTest::newRow("200 status text 0") << 200 << R"({"status":"0","message":"x"})" << true << "";
        QTest::newRow("200 no status") << 200 << R"({"data":[]})" << true << "";
        QTest::newRow("200 status null") << 200 << R"({"status":null})" << true << "";
        // Only an object's own status counts; one inside a list's element is not looked at.
        QTest::newRow("200 list body") << 200 << R"([{"status":0}])" << true << "";
        QTest::newRow("200 text body") << 200 << "plain" << true << "";
        QTest::newRow("201 status 1") << 201 << R"({"status":1})" << true << "";
        // Other 2xx codes are failures too, but the text still comes from the body when it has
        // one.
        QTest::newRow("202 with message") << 202 << R"({"message":"در صف"})" << false << "در صف";
        QTest::newRow("204 empty") << 204 << "" << false << "خطای سرور";
    }
    void fromResponse()
    {
        QFETCH(int, code);
        QFETCH(QString, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        // Holds what the parser was given, to be compared with the body after a success.
        Json seen;
        const auto result = ApiResult<int>::fromResponse(answer(code, body.toUtf8().constData()), [&](const Json &b) {
            seen = b;
            return 5;
        });
        QCOMPARE(result.isSuccess, success);
        QCOMPARE(result.statusCode, std::optional<int>(code));
        QVERIFY(!result.isLoading);
        if (success) {
            QCOMPARE(result.data, std::optional<int>(5));
            QVERIFY(!result.message);
            // The parser gets the whole envelope unchanged.
            QVERIFY(seen == answer(code, body.toUtf8().constData()).body);
        } else {
            QVERIFY(!result.data);
            QCOMPARE(result.message.value_or(QString()), message);
        }
    }

    void parseFailureGivesTheFixedTextWithTheStatus()
    {
        // The parser's exception does not leave fromResponse; its own text is replaced by the
        // fixed one, and the 200 stays in the result although it failed.
        const auto result = ApiResult<int>::fromResponse(answer(200, R"({"status":1})"),
                                                         [](const Json &) -> int { throw std::runtime_error("bad"); });
        QVERIFY(!result.isSuccess);
        QCOMPARE(*result.message, QStringLiteral("خطا در پردازش پاسخ سرور"));
        QCOMPARE(*result.statusCode, 200);
    }

    void failureMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("logged"); // the body is written to the log
        // Phone comes first in the body although name sorts before it, so the order of the answer
        // decides, and then the first text of that field's list. These errors also win over the
        // message beside them.
        QTest::newRow("422 errors, first of two") << 422 << R"({"errors":{"phone":["شماره نامعتبر است","دوم"],"name":["x"]},"message":"m"})" << "شماره نامعتبر است" << false;
        QTest::newRow("422 errors value text") << 422 << R"({"errors":{"code":"کد اشتباه است"}})" << "کد اشتباه است" << false;
        // Blank means spaces only as well as empty: two spaces are passed over and the next
        // source, message, is tried.
        QTest::newRow("422 errors blank falls to message") << 422 << R"({"errors":{"code":"  "},"message":"پیام"})" << "پیام" << false;
        QTest::newRow("500 blank message, error text") << 500 << R"({"message":"  ","error":"خطای داخلی"})" << "خطای داخلی" << false;
        // An empty detail is passed over in the same way, which leaves msg.
        QTest::newRow("500 detail then msg") << 500 << R"({"detail":"","msg":"msg text"})" << "msg text" << false;
        // A text body is the message only as a short plain text; a page or a long text is
        // logged and the client's own text is shown.
        QTest::newRow("500 html text") << 500 << "<html><body>Internal Server Error</body></html>" << "خطای سرور با وضعیت 500" << true;
        QTest::newRow("500 doctype") << 500 << "  <!DOCTYPE html><p>oops" << "خطای سرور با وضعیت 500" << true;
        QTest::newRow("500 short plain text") << 500 << "سرویس موقتاً در دسترس نیست" << "سرویس موقتاً در دسترس نیست" << false;
        // A less-than sign alone does not make a text a page, so this sentence is shown as it is.
        QTest::newRow("500 plain text with a less-than") << 500 << "مبلغ باید < 100 باشد" << "مبلغ باید < 100 باشد" << false;
        // 17 characters repeated 13 times make 221, too long to show although it is plain text
        // without line breaks.
        QTest::newRow("502 long text") << 502 << QString(QStringLiteral("upstream failure ").repeated(13)) << "خطای سرور با وضعیت 502" << true;
        // This one is short, but it runs over several lines, so it is logged and not shown.
        QTest::newRow("500 lines of a trace") << 500 << "Traceback:\n  File x\nError" << "خطای سرور با وضعیت 500" << true;
        // Markup is refused inside a JSON list as well, not just when it is the whole body.
        QTest::newRow("409 list of an html text") << 409 << R"(["<b>تکراری</b>"])" << "خطای سرور با وضعیت 409" << true;
        // With no body there is nothing to log, so only the text with the status is expected.
        QTest::newRow("503 empty") << 503 << "" << "خطای سرور با وضعیت 503" << false;
        QTest::newRow("409 list of objects") << 409 << R"([{"message":"تکراری"}])" << "تکراری" << false;
        // An object without any known text gives the client's text; its status of 0 plays no part
        // here.
        QTest::newRow("404 object without texts") << 404 << R"({"status":0})" << "خطای سرور با وضعیت 404" << false;
    }
    void failureMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, body);
        QFETCH(QString, message);
        QFETCH(bool, logged);
        // QtTest fails the row if this warning does not come, so the call also proves that the
        // body was logged. It has to stand before the conversion that writes the warning.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no message for people")));
        const auto result = ApiResult<int>::failureFromTransport(badResponse(code, body.toUtf8().constData()));
        QVERIFY(!result.isSuccess);
        QCOMPARE(result.message.value_or(QString()), message);
        QCOMPARE(result.statusCode, std::optional<int>(code));
    }

    void failureKinds_data()
    {
        // The kind is stored as an int and cast back to the enum in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("connect") << int(TransportFailureKind::connectionTimeout) << "اتصال به سرور برقرار نشد (Timeout)";
        QTest::newRow("send") << int(TransportFailureKind::sendTimeout) << "اتصال به سرور برقرار نشد (Timeout)";
        QTest::newRow("receive") << int(TransportFailureKind::receiveTimeout) << "اتصال به سرور برقرار نشد (Timeout)";
        QTest::newRow("certificate") << int(TransportFailureKind::badCertificate) << "مشکل گواهی SSL";
        QTest::newRow("cancel") << int(TransportFailureKind::cancel) << "درخواست لغو شد";
        QTest::newRow("connection") << int(TransportFailureKind::connectionError) << "عدم دسترسی به اینترنت یا سرور";
        QTest::newRow("unknown") << int(TransportFailureKind::unknown) << "خطای نامشخص شبکه";
        // With no answer attached there is no status code to name, and a dash takes its place in
        // the text.
        QTest::newRow("bad response without answer") << int(TransportFailureKind::badResponse) << "خطای سرور با وضعیت -";
    }
    void failureKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        const auto result = ApiResult<NoData>::failureFromTransport(TransportFailure(TransportFailureKind(kind), QStringLiteral("x")));
        QCOMPARE(*result.message, message);
        QVERIFY(!result.statusCode);
    }

    void pages_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lastPage"); // -1 = absent
        QTest::newRow("full") << R"({"data":[1,2,3],"meta":{"current_page":1,"last_page":4,"total":70}})" << true << 3 << 4;
        QTest::newRow("no meta") << R"({"data":[1]})" << true << 1 << -1;
        // Null is read like an absent field for both: no items and no counters, not an error.
        QTest::newRow("data null") << R"({"data":null,"meta":null})" << true << 0 << -1;
        QTest::newRow("data not a list") << R"({"data":{}})" << false << 0 << 0;
        QTest::newRow("meta not an object") << R"({"data":[],"meta":[]})" << false << 0 << 0;
        // A number sent as text is refused, so one wrong counter fails the whole page even though
        // its list is fine.
        QTest::newRow("counter not an integer") << R"({"data":[],"meta":{"last_page":"2"}})" << false << 0 << 0;
    }
    void pages()
    {
        QFETCH(QString, body);
        QFETCH(bool, valid);
        QFETCH(int, count);
        QFETCH(int, lastPage);
        // Dereferenced without a check: every row is well-formed JSON, and the invalid ones are
        // wrong only in shape.
        const Json json = *parseJson(body.toUtf8());
        auto parseItem = [](const Json &j) { return j.get<int>(); };
        // For these rows fromJson throws, so it is called inside fromResponse, which turns the
        // exception into a failure.
        if (!valid) {
            // Inside a repository this becomes the parse failure of the result.
            const auto result = ApiResult<PaginatedResponse<int>>::fromResponse(
                answer(200, body.toUtf8().constData()), [&](const Json &b) { return PaginatedResponse<int>::fromJson(b, parseItem); });
            QCOMPARE(*result.message, QStringLiteral("خطا در پردازش پاسخ سرور"));
            return;
        }
        const auto page = PaginatedResponse<int>::fromJson(json, parseItem);
        QCOMPARE(page.data.size(), count);
        // The row's -1 becomes an empty optional, so an absent last page is told apart from any
        // number.
        QCOMPARE(page.lastPage, lastPage < 0 ? std::nullopt : std::optional<qint64>(lastPage));
    }

    // Nesting deeper than any answer is no JSON; brackets inside texts are no nesting.
    void nestingDepth_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        // Opens and closes the given number of lists: a depth of 3 gives [[[]]].
        auto lists = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
        QByteArray objects = "1";
        // Each pass wraps the text in one more object, so two passes give {"a":{"a":1}}.
        for (int i = 0; i < 10000; ++i)
            objects = "{\"a\":" + objects + "}";
        QTest::newRow("as deep as allowed") << lists(kMaxJsonDepth) << true;
        // Together with the row above this fixes the limit as inclusive: kMaxJsonDepth levels are
        // read, one more is not.
        QTest::newRow("one deeper") << lists(kMaxJsonDepth + 1) << false;
        QTest::newRow("10,000 objects deep") << objects << false;
        QTest::newRow("brackets in a text") << "{\"a\":\"" + QByteArray(1000, '[') + "\"}" << true;
        // The escaped quote does not end the text. A depth count that took it for the end would
        // see the 1000 braces after it as nesting and refuse valid JSON.
        QTest::newRow("brackets after an escaped quote") << "[\"\\\"" + QByteArray(1000, '{') + "\"]" << true;
    }
    void nestingDepth()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        QCOMPARE(parseJson(text).has_value(), read);
    }
};

QTEST_GUILESS_MAIN(TestApiResult)
#include "tst_api_result.moc"
