// The simulator's owner API over real HTTP: envelopes, error shapes, the 401 path, state that changes,
// scripted answers and faults, the request log and the tiles.

#include "sim_test_support.h"

#include <QColor>
#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace sim_test;

// Drives a freshly started simulator with real HTTP requests and checks what comes back: status
// codes, JSON shapes, and the effect one call has on the next. Qt Test runs init before and
// cleanup after each slot, so a test starts from the seeded data and may change stores, orders or
// products without undoing it. Requests go through _http, whose token field decides whether a call
// is signed in; tests that need an owner fill it from signIn first. Faults, expiry and the log are
// steered through _sim or its /__sim/ control paths, and the outcome is read back over HTTP.
// Inside a test the order of calls matters, because later expected values build on earlier
// changes.
class TstSimHttp : public QObject {
    Q_OBJECT
    std::unique_ptr<owner_sim::Simulator> _sim;
    // Built from the base URL of _sim, so it can only be made once the simulator listens.
    std::unique_ptr<Http> _http;

    // Takes what follows the version prefix, without a leading slash: api("me") gives
    // /api/owner/v4/me. A query string may be part of it. Control paths, tiles and images lie
    // outside the prefix and are passed to _http as they are.
    QString api(const QString &path) const { return QStringLiteral("/api/owner/v4/") + path; }

private Q_SLOTS:
    // The new simulator is what lets tests expect exact ids and counts. A failed check here
    // returns early, and Qt Test then does not run the slot itself.
    void init()
    {
        _sim = std::make_unique<owner_sim::Simulator>();
        // Port 0 asks for any free port, so no test may rely on a fixed one. The base URL is read
        // only after this has succeeded.
        QVERIFY(_sim->start(0) > 0);
        _http = std::make_unique<Http>(_sim->baseUrl());
    }
    // Also runs when a slot failed, since a failing check macro only returns from the slot.
    // Nothing a test leaves behind reaches the next one.
    void cleanup()
    {
        // The client goes before the server it talks to, the reverse of the order in init.
        _http.reset();
        _sim.reset();
    }

    // Walks the whole sign-in: ask for a code, fail with a wrong one, succeed with the right one,
    // then use the token. The wrong try comes first, so the test also shows that one refusal does
    // not use up the code that was sent.
    void signInByOneTimeCode()
    {
        Reply sent = _http->post(api("auth/send-otp"), {{"phone", "09121234567"}});
        QCOMPARE(sent.status, 200);
        // The body has a status of its own beside the HTTP one, and clients need both: 1 means
        // done, 0 means refused, and both can come with HTTP 200.
        JCOMPARE(sent.json()["status"], 1);
        QVERIFY(sent.json()["message"].is_string());

        Reply wrong = _http->post(api("auth/verify-otp"), {{"phone", "09121234567"}, {"code", "000000"}});
        QCOMPARE(wrong.status, 200); // a refused code: HTTP 200 with status 0 and a message
        JCOMPARE(wrong.json()["status"], 0);
        QVERIFY(!wrong.json()["message"].get<std::string>().empty());

        // 123456 is accepted here because nothing has changed the code of the fresh simulator;
        // randomCodeIsReadableThroughTheControlApi calls setOtpCode and can no longer count on it.
        Reply ok = _http->post(api("auth/verify-otp"), {{"phone", "09121234567"}, {"code", "123456"}});
        QCOMPARE(ok.status, 200);
        const Json j = ok.json();
        JCOMPARE(j["status"], 1);
        QVERIFY(j["token"].is_string());
        QVERIFY(j["owner"]["id"].is_number_integer());
        JCOMPARE(j["owner"]["phone"], "09121234567");
        QVERIFY(j["owner"]["has_store"].is_boolean());
        // Store 101 is the active one at the start; storesListSwitchOpenClose moves this value to
        // 102.
        JCOMPARE(j["owner"]["active_store_id"], 101);
        QVERIFY(j["owner"]["permissions"].is_array());

        // From here on requests carry the token, so /me must name the same owner as the sign-in
        // answer did.
        _http->token = QString::fromStdString(j["token"].get<std::string>());
        Reply me = _http->get(api("me"));
        QCOMPARE(me.status, 200);
        JCOMPARE(me.json()["owner"]["id"], j["owner"]["id"]);
    }

    // The two-character phone is refused before any code is sent. The errors object maps a field
    // name to an array of strings, so a reader must expect a list even for a single problem, with
    // a separate message string beside it.
    void validationErrorsCarryErrorsObject()
    {
        Reply r = _http->post(api("auth/send-otp"), {{"phone", "12"}});
        QCOMPARE(r.status, 422);
        const Json j = r.json();
        QVERIFY(j["errors"].is_object());
        QVERIFY(j["errors"]["phone"].is_array());
        QVERIFY(j["errors"]["phone"][0].is_string());
        QVERIFY(j["message"].is_string());
    }

    void randomCodeIsReadableThroughTheControlApi()
    {
        // Has to come before send-otp, as it decides which code that request creates. Afterwards
        // the test takes no code for granted and looks it up by phone number.
        _sim->setOtpCode({});
        _http->post(api("auth/send-otp"), {{"phone", "09121234567"}});
        const QString code = _sim->otpCode(QStringLiteral("09121234567"));
        QCOMPARE(code.size(), 6);
        // The control path must report the very code the function returned, so a test outside this
        // process can sign in the same way.
        Reply viaControl = _http->get(QStringLiteral("/__sim/otp?phone=09121234567"));
        JCOMPARE(viaControl.json()["code"].get<std::string>(), code.toStdString());
        Reply ok = _http->post(api("auth/verify-otp"), {{"phone", "09121234567"}, {"code", code.toStdString()}});
        JCOMPARE(ok.json()["status"], 1);
    }

    void withoutOrWithWrongTokenGives401()
    {
        // No token has been set yet, so this request goes out without one. The made-up token below
        // must end in the same 401.
        QCOMPARE(_http->get(api("stores")).status, 401);
        _http->token = QStringLiteral("not-a-token");
        Reply r = _http->get(api("orders/today/pending"));
        QCOMPARE(r.status, 401);
        QVERIFY(r.json()["message"].is_string());
        // bootstrap without any token names no user
        _http->token.clear();
        // A client asks for bootstrap before anyone has signed in, so a missing token is fine here
        // and gives a null user. A token that has expired is not: see expiredTokenGives401.
        Reply boot = _http->get(api("bootstrap?platform=windows&channel=standard"));
        QCOMPARE(boot.status, 200);
        QVERIFY(boot.json()["data"]["user"].is_null());
    }

    // The same token is used before and after expireToken, and the first request succeeds, so the
    // 401 can only come from the expiry.
    void expiredTokenGives401()
    {
        _http->token = signIn(*_http);
        QCOMPARE(_http->get(api("stores")).status, 200);
        _sim->expireToken();
        QCOMPARE(_http->get(api("stores")).status, 401);
        // Bootstrap must not fall back to the answer without a user when the token is a dead one.
        QCOMPARE(_http->get(api("bootstrap?platform=windows")).status, 401);
    }

    void bootstrapShape()
    {
        _http->token = signIn(*_http);
        const Json j = _http->get(api("bootstrap?platform=windows&channel=standard")).json();
        JCOMPARE(j["status"], 1);
        // 7 is the id of the owner signIn uses when it is given no phone number.
        JCOMPARE(j["data"]["user"]["id"], 7);
        QVERIFY(j["data"]["app"]["latest_version"].is_number_integer());
        QVERIFY(j["data"]["app"]["force_update"].is_boolean());
        // rfind with position 0 can match only at the very start, so this is a prefix test. The
        // port is left out because it differs from run to run.
        QVERIFY(j["data"]["app"]["update_url"].get<std::string>().rfind("http://127.0.0.1:", 0) == 0);
        QVERIFY(j["data"]["cache"]["categories_version"].is_number_integer());
        // Kept as a number so the check is relative: whatever n the seed starts with, the bump
        // returns n + 1 and the next bootstrap reports n + 1 as well.
        const int before = j["data"]["cache"]["categories_version"];
        QCOMPARE(_sim->bumpCategoriesVersion(), before + 1);
        JCOMPARE(_http->get(api("bootstrap?platform=windows")).json()["data"]["cache"]["categories_version"], before + 1);
    }

    // Reads the list, then switches, closes, reopens and edits, checking after the steps that a
    // later read shows the change and not only the answer to the request itself.
    void storesListSwitchOpenClose()
    {
        _http->token = signIn(*_http);
        const Json list = _http->get(api("stores")).json();
        JCOMPARE(list["status"], 1);
        // The owner has the stores 101 and 102. Store 301 exists too but belongs to someone else,
        // so it must not be counted here.
        JCOMPARE(list["stores"].size(), 2u);
        const Json &s = list["stores"][0];
        // Checks presence and not type, because a key may hold null, as closed_until does for a
        // store closed for good. The key doubles as the failure message.
        for (const char *key : {"id", "name", "address", "phone", "emergency_phone", "logo", "status", "is_active", "closed_until",
                                "min_payment", "is_delivery_by_platform", "cash_on_delivery", "pickup_available", "add_order"})
            QVERIFY2(s.contains(key), key);
        // A leading underscore marks fields for the simulator's own use, like the _created_ms
        // given to placeOrder; they must not show up in answers.
        QVERIFY(!s.contains("_owner_id"));

        Reply sw = _http->patch(api("stores/102/switch"));
        QCOMPARE(sw.status, 200);
        JCOMPARE(sw.json()["active_store_id"], 102);
        JCOMPARE(_http->get(api("me")).json()["owner"]["active_store_id"], 102);
        QCOMPARE(_http->patch(api("stores/301/switch")).status, 404); // another owner's store

        // The close types differ in the end they give: today yields a time, forever yields null,
        // and until brings its own time in the request.
        Reply today = _http->patch(api("stores/101/close"), {{"type", "today"}});
        QCOMPARE(today.status, 200);
        QVERIFY(today.json()["closed_until"].is_string());
        Reply forever = _http->patch(api("stores/101/close"), {{"type", "forever"}});
        QVERIFY(forever.json()["closed_until"].is_null());
        // Entry 0 of the list is store 101. Its status reads 0 while closed and 2 once it has been
        // opened again.
        JCOMPARE(_http->get(api("stores")).json()["stores"][0]["status"], 0);
        QCOMPARE(_http->patch(api("stores/101/close"), {{"type", "sometimes"}}).status, 422);
        // The type is valid here; the refusal comes from an end time that has already passed.
        QCOMPARE(_http->patch(api("stores/101/close"), {{"type", "until"}, {"until", "2000-01-01T00:00:00.000"}}).status, 422);
        QCOMPARE(_http->patch(api("stores/101/open")).status, 200);
        JCOMPARE(_http->get(api("stores")).json()["stores"][0]["status"], 2);

        // The whole form is sent, with the id repeated in the body. The object is kept so that it
        // can be sent again with nothing but the name emptied, which makes the name the sole
        // reason for the 422.
        Json update = {{"id", 101}, {"name", "نارنج"}, {"phone", "02100000000"}, {"emergency_phone", ""}, {"address", "تهران"},
                       {"min_payment", 90000}, {"cash_on_delivery", false}, {"pickup_available", true}, {"add_order", true}};
        QCOMPARE(_http->patch(api("stores/101"), update).status, 200);
        JCOMPARE(_http->get(api("stores")).json()["stores"][0]["name"], "نارنج");
        update["name"] = "";
        QCOMPARE(_http->patch(api("stores/101"), update).status, 422);
    }

    void scheduleSavesAndValidates()
    {
        // The schedule is fetched first and edited, so the request has all seven days in the shape
        // the server itself uses.
        _http->token = signIn(*_http);
        Json schedule = _http->get(api("stores/101/schedule")).json()["data"];
        JCOMPARE(schedule["days"].size(), 7u);
        QVERIFY(schedule["exceptions"].is_array());
        Json days = schedule["days"];
        // A day marked closed with no intervals is a valid day, and the save must take it.
        days[0]["is_closed"] = true;
        days[0]["intervals"] = Json::array();
        Reply saved = _http->put(api("stores/101/schedule"), {{"activate", false}, {"days", days}});
        QCOMPARE(saved.status, 200);
        // The request says activate while the answer says is_active; false must survive the change
        // of name.
        JCOMPARE(saved.json()["data"]["is_active"], false);
        JCOMPARE(saved.json()["data"]["days"][0]["is_closed"], true);
        // Hours such as 25:00 are no way to write a time after midnight, since ends_next_day
        // exists for that. The other days stay as they were saved, so only this interval can cause
        // the refusal.
        days[1]["intervals"] = Json::array({{{"start_time", "25:00"}, {"end_time", "26:00"}, {"ends_next_day", false}}});
        QCOMPARE(_http->put(api("stores/101/schedule"), {{"activate", true}, {"days", days}}).status, 422);

        Reply noDate = _http->put(api("stores/101/schedule/exceptions"),
                                  {{"date_jalali", nullptr}, {"is_closed", true}, {"reason", nullptr}, {"intervals", Json::array()}});
        QCOMPARE(noDate.status, 422);
        // 1404/01/01 is a well-formed Jalali date, equal to 2025-03-21, so it is refused for lying
        // in the past and not for its form.
        Reply past = _http->put(api("stores/101/schedule/exceptions"),
                                {{"date_jalali", "1404/01/01"}, {"is_closed", true}, {"reason", nullptr}, {"intervals", Json::array()}});
        QCOMPARE(past.status, 422);
        // The path takes the Gregorian form of the day that was just refused. Nothing was stored
        // for it, hence 404.
        QCOMPARE(_http->del(api("stores/101/schedule/exceptions/2025-03-21")).status, 404);
    }

    // Deletes the seeded exception by one form of its date and puts it back by the other. When the
    // same Gregorian date returns, the calendar conversion is right, without any fixed day written
    // into the test.
    void exceptionRoundTrip()
    {
        _http->token = signIn(*_http);
        // the seed's exception (12 days ahead) can be deleted by its Gregorian date
        const Json before = _http->get(api("stores/101/schedule")).json()["data"]["exceptions"];
        QCOMPARE(before.size(), 1u);
        const std::string date = before[0]["date"];
        const std::string jalali = before[0]["date_jalali"];
        QCOMPARE(_http->del(api("stores/101/schedule/exceptions/") + QString::fromStdString(date)).status, 200);
        // The list must be empty at this point, so that entry 0 further down can only be the
        // exception added next.
        JCOMPARE(_http->get(api("stores/101/schedule")).json()["data"]["exceptions"].size(), 0u);
        Reply added = _http->put(api("stores/101/schedule/exceptions"),
                                 {{"date_jalali", jalali}, {"is_closed", true}, {"reason", "تعمیرات"}, {"intervals", Json::array()}});
        QCOMPARE(added.status, 200);
        JCOMPARE(added.json()["data"]["exceptions"][0]["date"], date);
        JCOMPARE(added.json()["data"]["exceptions"][0]["reason"], "تعمیرات");
    }

    // Saves a changed copy of the zones, then tries the refusals, then changes to coverage by
    // radius. That change comes last because the earlier steps work with zone coverage.
    void deliveryZonesSaveAndValidate()
    {
        _http->token = signIn(*_http);
        const Json coverage = _http->get(api("stores/101/delivery-zones")).json()["data"];
        JCOMPARE(coverage["store_id"], 101);
        JCOMPARE(coverage["coverage_type"], "zone");
        // Fewer than three points do not enclose an area.
        QVERIFY(coverage["zones"][0]["polygon"].size() >= 3);
        // The answer calls the field id and the request calls it zone_id, so the list has to be
        // rebuilt and cannot be sent back as it came.
        Json zones = Json::array();
        for (const Json &z : coverage["zones"])
            zones.push_back({{"zone_id", z["id"]}, {"enabled", true}, {"delivery_fee", 10000}, {"minimum_order_amount", nullptr},
                             {"estimated_delivery_minutes", 30}});
        Reply saved = _http->put(api("stores/101/delivery-zones"), {{"coverage_type", "zone"}, {"radius", nullptr}, {"zones", zones}});
        QCOMPARE(saved.status, 200);
        // Each zone was sent enabled with a fee of 10000, so any index would do; using 3 also
        // requires the seed to have at least four zones.
        JCOMPARE(saved.json()["data"]["zones"][3]["enabled"], true);
        JCOMPARE(saved.json()["data"]["zones"][3]["delivery_fee"], 10000);
        zones[0]["enabled"] = false; // zone 11 is required for delivery
        QCOMPARE(_http->put(api("stores/101/delivery-zones"), {{"coverage_type", "zone"}, {"radius", nullptr}, {"zones", zones}}).status, 422);
        QCOMPARE(_http->put(api("stores/101/delivery-zones"), {{"coverage_type", "circle"}, {"radius", 10}, {"zones", Json::array()}}).status, 422);
        // With radius coverage the zone list may be empty, and radius holds a number where the
        // zone requests sent null.
        QCOMPARE(_http->put(api("stores/101/delivery-zones"), {{"coverage_type", "radius"}, {"radius", 3000}, {"zones", Json::array()}}).status, 200);
    }

    void todayListsAndHistoryPages()
    {
        _http->token = signIn(*_http);
        const Json pending = _http->get(api("orders/today/pending")).json();
        JCOMPARE(pending["status"], 1);
        JCOMPARE(pending["data"].size(), 4u);
        // Collected over the loop and checked after it: at least one pending order must have been
        // taken by phone.
        bool phone = false;
        for (const Json &o : pending["data"]) {
            QVERIFY(o["payment_status"].is_string());
            QVERIFY(o["is_delivery_by_platform"].is_boolean());
            QVERIFY(o["delivery_time"].is_number_integer());
            QVERIFY(o["customer"].is_object());
            for (const Json &line : o["products"]) {
                QVERIFY(line["image"].is_string());
                // The ids in the details are strings while the quantity beside them is an integer.
                // A strictly typed client depends on that, so the types are checked and not just
                // the keys.
                for (const Json &d : line["details"]) {
                    QVERIFY(d["id"].is_string());
                    QVERIFY(d["product_id"].is_string());
                    QVERIFY(d["quantity"].is_number_integer());
                }
            }
            phone = phone || o["source"] == "phone";
            QVERIFY(!o.contains("_store_id"));
        }
        QVERIFY(phone);
        JCOMPARE(_http->get(api("orders/today/accepted")).json()["data"].size(), 3u);

        // the client's bare-name parameters
        const Json page = _http->get(api("orders?page=1&per_page=20&status&from&to&type=history")).json();
        // A name without a value, like status here, sets no filter. All ten orders are counted,
        // and at twenty a page they fit on one.
        JCOMPARE(page["meta"]["current_page"], 1);
        JCOMPARE(page["meta"]["last_page"], 1);
        JCOMPARE(page["meta"]["total"], 10);
        // Ten orders at three a page make four pages, 3 + 3 + 3 + 1, so page 2 is still full.
        const Json small = _http->get(api("orders?page=2&per_page=3&status&from&to&type=history")).json();
        JCOMPARE(small["data"].size(), 3u);
        JCOMPARE(small["meta"]["last_page"], 4);
        JCOMPARE(_http->get(api("orders?page=1&per_page=20&status=delivered&from&to&type=history")).json()["meta"]["total"], 2);
        // Midnight at the start of today. The text goes straight into the query, so the space
        // between date and time is already written as %20.
        const QString from = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("%2000:00:00.000");
        const Json todayOnly = _http->get(api("orders?page=1&per_page=20&status&from=") + from + QStringLiteral("&to&type=history")).json();
        QVERIFY(todayOnly["meta"]["total"].get<int>() >= 7);
        // An unknown status is an error, not a filter that happens to match nothing.
        QCOMPARE(_http->get(api("orders?page=1&per_page=20&status=lost&from&to&type=history")).status, 422);

        // the platform-delivered store
        _http->patch(api("stores/102/switch"));
        // The path names no store: the list belongs to the active one. The same request therefore
        // gives other orders after the switch.
        const Json other = _http->get(api("orders/today/accepted")).json();
        JCOMPARE(other["data"].size(), 2u);
        JCOMPARE(other["data"][0]["is_delivery_by_platform"], true);
        QVERIFY(other["data"][0]["courier"]["arrival_at"].is_string());
    }

    // Orders placed within one millisecond are listed as the platform lists them: the one placed
    // last first, in today's list and in the history pages alike.
    void ordersOfOneMillisecondNewestFirst()
    {
        _http->token = signIn(*_http);
        // One timestamp is shared by all four orders, so time cannot tell them apart and only the
        // order of placing is left to sort by.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Newest first, as each order is put in front: placing a, b, c, d gives d, c, b, a.
        QList<qint64> placed;
        for (int i = 0; i < 4; ++i)
            placed.prepend(_sim->placeOrder(101, {{"_created_ms", now}})["id"].get<qint64>());
        // Confirms that later orders get higher ids.
        QVERIFY(placed[0] > placed[3]);
        // The lists may hold seeded orders too. Taking only the first four ids makes the
        // comparison hold just when the new orders stand at the very top.
        const auto firstIds = [](const Json &list) {
            QList<qint64> ids;
            for (const Json &o : list)
                if (ids.size() < 4)
                    ids.append(o["id"].get<qint64>());
            return ids;
        };
        QCOMPARE(firstIds(_http->get(api("orders/today/pending")).json()["data"]), placed);
        QCOMPARE(firstIds(_http->get(api("orders?page=1&per_page=20&status&from&to&type=today")).json()["data"]), placed);
        // A page break between them keeps the same order.
        QList<qint64> paged = firstIds(_http->get(api("orders?page=1&per_page=2&status&from&to&type=today")).json()["data"]);
        // With two orders a page, the first page must bring the two placed last and the second
        // page the two before them. A sort that leaves ties open could repeat or lose one at the
        // break.
        paged += firstIds(_http->get(api("orders?page=2&per_page=2&status&from&to&type=today")).json()["data"]);
        QCOMPARE(paged, placed);
    }

    // Four orders are pending at the start. One is confirmed and one rejected, which leaves the
    // two counted below; the failed calls in between must not change that number.
    void confirmRejectAndSeen()
    {
        _http->token = signIn(*_http);
        Reply confirm = _http->patch(api("orders/48301/status"), {{"action", "confirm"}, {"minutes", 25}, {"source", "online"}});
        QCOMPARE(confirm.status, 200);
        JCOMPARE(confirm.json()["status"], 1);
        // The order is no longer pending, so a second confirm is a conflict (409), told apart from
        // an order that does not exist (404).
        QCOMPARE(_http->patch(api("orders/48301/status"), {{"action", "confirm"}, {"source", "online"}}).status, 409);
        QCOMPARE(_http->patch(api("orders/999/status"), {{"action", "confirm"}, {"source", "online"}}).status, 404);
        // A rejection needs a reason. The refused request leaves the order pending, which is why
        // the next line can still reject it.
        QCOMPARE(_http->patch(api("orders/9101/status"), {{"action", "reject"}, {"source", "phone"}}).status, 422);
        QCOMPARE(_http->patch(api("orders/9101/status"), {{"action", "reject"}, {"reason_id", 3}, {"source", "phone"}}).status, 200);
        const Json pending = _http->get(api("orders/today/pending")).json();
        JCOMPARE(pending["data"].size(), 2u);
        const Json accepted = _http->get(api("orders/today/accepted")).json()["data"];
        // The checks inside the loop would pass unnoticed if the order were missing from the list;
        // this flag turns that into a failure.
        bool found = false;
        for (const Json &o : accepted)
            if (o["id"] == 48301) {
                found = true;
                // The 25 minutes given with the confirm come back as the delivery time.
                JCOMPARE(o["delivery_time"], 25);
                QVERIFY(o["seller_confirmed_at"].is_string());
            }
        QVERIFY(found);
        JCOMPARE(_http->post(api("orders/48303/seen"), {{"source", "online"}}).json()["status"], 1);
    }

    // Follows one new phone number through its whole life: unknown, given an address, used for an
    // order, and its address removed. Each step uses what the one before it created.
    void phoneOrders()
    {
        _http->token = signIn(*_http);
        const Json known = _http->get(api("stores/101/phone-orders/customer?phone=09123456789")).json()["data"];
        JCOMPARE(known["exists"], true);
        JCOMPARE(known["addresses"].size(), 2u);
        const Json unknown = _http->get(api("stores/101/phone-orders/customer?phone=09120000099")).json()["data"];
        JCOMPARE(unknown["exists"], false);
        // An address can be added for a number without a customer record, and the name may be
        // null. The id in the answer is needed for the order and for the removal.
        Reply added = _http->post(api("stores/101/phone-orders/addresses"), {{"phone", "09120000099"}, {"name", nullptr}, {"body", "تهران، پونک"}});
        QCOMPARE(added.status, 201);
        const Json address = added.json()["data"];
        QVERIFY(address["id"].is_number_integer());
        Reply created = _http->post(api("stores/101/phone-orders"),
                                    {{"phone", "09120000099"}, {"name", "مشتری تازه"}, {"address_id", address["id"]}, {"price", 420000},
                                     {"delivery_time", 30}, {"order_number", nullptr}, {"description", nullptr}});
        QCOMPARE(created.status, 201);
        QVERIFY(created.json()["data"]["id"].is_number_integer());
        QCOMPARE(_http->post(api("stores/102/phone-orders"), {{"phone", "09120000099"}}).status, 403); // add_order off
        // This DELETE has a body: the phone says whose address is meant, the path says which one.
        Reply removed = _http->del(api("stores/101/phone-orders/addresses/") + QString::number(address["id"].get<int>()),
                                   {{"phone", "09120000099"}});
        QCOMPARE(removed.status, 200);
        JCOMPARE(_http->get(api("stores/101/phone-orders/customer?phone=09120000099")).json()["data"]["addresses"].size(), 0u);
    }

    // The reads come before the writes, because their exact counts belong to the untouched seed.
    void catalogue()
    {
        _http->token = signIn(*_http);
        const Json units = _http->get(api("units")).json();
        QVERIFY(units["units"][0]["id"].is_number_integer());
        QVERIFY(units["units"][0]["name"].is_string());
        QVERIFY(_http->get(api("categories")).json()["categories"].size() >= 5);
        JCOMPARE(_http->get(api("products/categories")).json()["categories"].size(), 4u);
        JCOMPARE(_http->get(api("products?category_id&search")).json()["products"].size(), 5u);
        JCOMPARE(_http->get(api("products?category_id=7&search")).json()["products"].size(), 2u);
        // In a query + stands for a space and the letters are percent-encoded UTF-8. The server
        // has to undo both to find the one match.
        JCOMPARE(_http->get(api("products?category_id&search=%D8%B3%D8%A7%D9%84%D8%A7%D8%AF+%D8%B3%D8%B2%D8%A7%D8%B1")).json()["products"].size(), 1u);
        // deleted=1 asks for the removed products, a list apart from the five above.
        JCOMPARE(_http->get(api("products?category_id&search&deleted=1")).json()["products"].size(), 1u);
        const Json off = _http->patch(api("products/1001/toggle-status"), {{"action", "deactivate_today"}}).json();
        JCOMPARE(off["product"]["is_active"], false);
        QVERIFY(off["product"]["description"].is_string());
        QCOMPARE(_http->patch(api("products/1001/addons/502/status"), {{"is_active", true}}).status, 200);
        QCOMPARE(_http->post(api("products/1006/restore"), Json::object()).status, 200);
        QCOMPARE(_http->del(api("products/1004")).status, 200);
    }

    // Builds the form by hand, byte by byte, so the test decides exactly what the server has to
    // parse, then checks that the text fields come back as typed JSON.
    void productSaveAsMultipart()
    {
        _http->token = signIn(*_http);
        const QByteArray boundary = "----simboundary";
        // The platform takes only pictures that decode.
        QByteArray jpeg;
        {
            // The inner scope ends the buffer's life before jpeg is read for the request.
            QImage square(32, 32, QImage::Format_RGB32);
            square.fill(Qt::red);
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(square.save(&buffer, "JPEG"));
        }
        // One text part: the boundary line, the header, an empty line, the value and a line break.
        // Ending on the break lets parts simply be joined.
        auto field = [&](const QByteArray &name, const QByteArray &value) {
            return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        };
        // The brackets in the names carry the structure: select_days[] becomes a list, and
        // times[0][start] a field of the first entry in a list. The values are all text, yet "600"
        // must come back as the number 600.
        QByteArray body = field("name", "پیتزا سبزیجات") + field("price", "300000") + field("status", "true") + field("category_id", "1")
                          + field("unit_id", "1") + field("description", "") + field("select_days[]", "5") + field("times[0][start]", "600")
                          + field("times[0][end]", "900") + field("clear_times", "false") + field("addons[0][id]", "1734250000000")
                          + field("addons[0][name]", "زیتون") + field("addons[0][price]", "20000") + field("addons[0][max]", "1")
                          + field("addons[0][is_active]", "true");
        // The file part also has a filename and a content type. Two more dashes after the last
        // boundary end the body.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"product-1.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n"
                + jpeg + "\r\n--" + boundary + "--\r\n";
        Reply r = _http->send("POST", api("products"), body, "multipart/form-data; boundary=" + boundary);
        QCOMPARE(r.status, 201);
        const Json p = r.json()["product"];
        JCOMPARE(p["name"], "پیتزا سبزیجات");
        JCOMPARE(p["days"], Json::array({5}));
        JCOMPARE(p["times"][0]["start"], 600);
        // The client sent 1734250000000 as the id of its new add-on. A value under a million shows
        // that the server replaced it with one of its own.
        QVERIFY(p["addons"][0]["id"].get<qint64>() < 1000000);
        JCOMPARE(p["is_image_pending"], true);
        // The answer holds a full URL, while _http takes a path on its own server, so only the
        // path is passed on.
        const QString image = QString::fromStdString(p["pending_image"].get<std::string>());
        QCOMPARE(_http->get(QUrl(image).path()).status, 200);
    }

    // Scripted answers wait in a queue for one method and path; each request takes the front one,
    // and the real answer returns when the queue is empty. The requests below must therefore keep
    // the order of the pushes.
    void scriptedAnswersAndFaults()
    {
        _http->token = signIn(*_http);
        const QString stores = QStringLiteral("/api/owner/v4/stores");
        _sim->pushAnswer("GET", stores, {500, "<html><body>Server Error</body></html>", "text/html"});
        _sim->pushAnswer("GET", stores, {503, {}, "application/json"});
        // Here status is the string "1" and not the number, a well-formed answer with the wrong
        // type.
        _sim->pushAnswer("GET", stores, {200, R"({"status":"1","stores":[]})"});
        _sim->pushAnswer("GET", stores, {.status = 200, .body = R"({"status":1,"stores":[]})", .contentType = "application/json", .delayMs = 400, .drop = false});
        // QNetworkAccessManager sends a request once more when a reused connection closes before any
        // answer: queue the drop for both tries.
        for (int i = 0; i < 2; ++i)
            _sim->pushAnswer("GET", stores, {.status = 0, .body = {}, .contentType = {}, .delayMs = 0, .drop = true});

        Reply html = _http->get(stores);
        QCOMPARE(html.status, 500);
        QVERIFY(html.contentType.startsWith("text/html"));
        Reply empty = _http->get(stores);
        QCOMPARE(empty.status, 503);
        QVERIFY(empty.body.isEmpty());
        QVERIFY(_http->get(stores).json()["status"].is_string());
        Reply slow = _http->get(stores);
        // 400 ms were asked for; testing against 350 leaves room for timers that fire slightly
        // early.
        QVERIFY(slow.elapsedMs >= 350);
        // Emptied so that the log counts nothing but the tries of the next request: one get, two
        // entries.
        _sim->clearRequestLog();
        Reply dropped = _http->get(stores);
        QCOMPARE(_sim->requestLog().size(), 2);
        // No HTTP answer came at all, which shows as status 0 together with a network error.
        QCOMPARE(dropped.status, 0);
        QVERIFY(dropped.error != QNetworkReply::NoError);
        JCOMPARE(_http->get(stores).json()["stores"].size(), 2u); // queue used up: the real answer again

        // the same through the control API
        Reply queued = _http->post(QStringLiteral("/__sim/next-answers"),
                                   {{"method", "GET"}, {"path", "/api/owner/v4/me"}, {"status", 409}, {"body", {{"message", "conflict"}}}});
        QCOMPARE(queued.status, 200);
        Reply conflict = _http->get(api("me"));
        QCOMPARE(conflict.status, 409);
        JCOMPARE(conflict.json()["message"], "conflict");

        // extra headers: a redirect elsewhere
        QCOMPARE(_http->post(QStringLiteral("/__sim/next-answers"),
                             {{"method", "GET"}, {"path", "/api/owner/v4/me"}, {"status", 301},
                              {"headers", {{"Location", "http://127.0.0.1:9/api/owner/v4/me"}}}})
                     .status,
                 200);
        // Seeing the 301 itself means the client did not follow the redirect, so nothing has to
        // listen at the target.
        Reply moved = _http->get(api("me"));
        QCOMPARE(moved.status, 301);
        QVERIFY(moved.headers.contains({"Location", "http://127.0.0.1:9/api/owner/v4/me"}));
        QCOMPARE(_http->post(QStringLiteral("/__sim/next-answers"),
                             {{"method", "GET"}, {"path", "/api/owner/v4/me"}, {"headers", {{"Location", 1}}}})
                     .status,
                 400);
    }

    // Latency is an option given at construction, so this test makes a second simulator beside the
    // one from init. The 300 ms are checked as 250 to allow for timer accuracy.
    void latencyOptionDelaysAnswers()
    {
        owner_sim::Options options;
        options.latencyMs = 300;
        owner_sim::Simulator slow(options);
        QVERIFY(slow.start(0) > 0);
        Http http(slow.baseUrl());
        Reply r = http.get(QStringLiteral("/api/owner/v4/bootstrap?platform=windows"));
        QCOMPARE(r.status, 200);
        QVERIFY(r.elapsedMs >= 250);
    }

    // Does not sign in: the log keeps what was sent, whatever the answer, so any text will do as a
    // token.
    void requestLogRecordsAndClears()
    {
        _sim->clearRequestLog();
        _http->token = QStringLiteral("tok");
        _http->send("PUT", api("devices/current"), R"({"installation_uuid":"x"})");
        const auto log = _sim->requestLog();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].method, QByteArray("PUT"));
        QCOMPARE(log[0].path, QStringLiteral("/api/owner/v4/devices/current"));
        // Shows how _http sends its token, as a Bearer header, and that the log can be asked by
        // the lower-case name.
        QCOMPARE(log[0].header("authorization"), QByteArray("Bearer tok"));
        QCOMPARE(log[0].body, QByteArray(R"({"installation_uuid":"x"})"));
        const Json viaControl = _http->get(QStringLiteral("/__sim/requests")).json();
        JCOMPARE(viaControl["requests"].size(), 1u); // control calls are not logged
        // Clearing through the control path must empty the same log the function reads.
        _http->send("DELETE", QStringLiteral("/__sim/requests"));
        QCOMPARE(_sim->requestLog().size(), 0);
    }

    void deviceLogAndBanner()
    {
        _http->token = signIn(*_http);
        // device_id is empty and the record must still be accepted. The build number is sent as
        // text.
        Json device = {{"installation_uuid", "2f6c7b1e-1111-4a4a-9b9b-1234567890ab"}, {"device_id", ""}, {"platform", "windows"},
                       {"device_model", "Windows 11 Pro"}, {"manufacturer", "Microsoft"}, {"os_version", "10.0.22631"},
                       {"app_version", "4.1.0"}, {"build_number", "410"}};
        Reply r = _http->put(api("devices/current"), device);
        QCOMPARE(r.status, 200);
        JCOMPARE(r.json()["status"], 1);
        QCOMPARE(_http->post(api("log"), {{"level", "error"}, {"message", "boom"}}).status, 201);
        const Json banner = _http->get(api("app-banner-campaigns/active")).json();
        JCOMPARE(banner["status"], 1);
        // Only the key is required; its value is left open.
        QVERIFY(banner.contains("result"));
    }

    // A path nobody serves gives 404, while a known path asked with the wrong method gives 405.
    void unknownPathsAndMethods()
    {
        QCOMPARE(_http->get(api("nothing-here")).status, 404);
        QCOMPARE(_http->send("DELETE", api("stores")).status, 405);
    }

    void tilesArePngs()
    {
        Reply r = _http->get(QStringLiteral("/tiles/12/2634/1613.png"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("image/png"));
        // Naming the format makes the decoder check the content itself, not just the header tested
        // above.
        const QImage img = QImage::fromData(r.body, "PNG");
        QCOMPARE(img.size(), QSize(256, 256));
        // The address is written small in the top left corner, so zones drawn over the map
        // stay readable: every dark pixel lies there.
        int ink = 0;
        const QRect corner(0, 0, 120, 24);
        // Lightness runs from 0 to 255, and a pixel under 140 counts as ink. The first one outside
        // the corner ends the test and names its position.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor(img.pixel(x, y)).lightness() < 140) {
                    QVERIFY2(corner.contains(x, y), qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                    ++ink;
                }
        // Without this a tile with no writing at all would pass the loop.
        QVERIFY(ink > 0);
        // At zoom 2 the map is 2^2 = 4 tiles wide, numbered 0 to 3, so column 9 does not exist.
        QCOMPARE(_http->get(QStringLiteral("/tiles/2/9/0.png")).status, 404);
        QCOMPARE(_http->get(QStringLiteral("/images/products/1001.png")).status, 200);
    }
};

// A core application is enough, as QImage and QColor work without a window system. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstSimHttp)
#include "tst_sim_http.moc"
