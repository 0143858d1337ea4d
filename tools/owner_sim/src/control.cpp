// The control API under /__sim/ (no token; the server binds 127.0.0.1 only). Each endpoint mirrors a
// public function of owner_sim::Simulator.

#include "impl.h"

#include "realtime.h"

namespace owner_sim {
namespace {

// Extra is laid over {"ok": true}: {"count": 3} gives {"ok": true, "count": 3}, and a member of
// extra that is itself named "ok" would replace the true. Extra has to be an object, since key()
// throws on the elements of an array.
Json ok(Json extra = Json::object())
{
    Json out = {{"ok", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

// The handlers below refuse through this, so a caller can tell a refusal by the status 400 or by
// "ok" being false.
Answer bad(const QString &why) { return Answer::json({{"ok", false}, {"error", ss(why)}}, 400); }

// Each header becomes a [name, value] pair in an array. A JSON object would lose the order of the
// headers and keep one value of a name that was sent twice.
Json headersJson(const QList<QPair<QByteArray, QByteArray>> &headers)
{
    Json out = Json::array();
    for (const auto &h : headers)
        out.push_back(Json::array({h.first.toStdString(), h.second.toStdString()}));
    return out;
}

// Plain fields with their text; files with their name, type and size.
Json formJson(const QList<FormPart> &form)
{
    Json out = Json::array();
    for (const FormPart &p : form) {
        // An empty file name is what marks a part as a plain field. The bytes of a file stay out
        // of the answer, which gives their count instead.
        if (p.fileName.isEmpty())
            out.push_back({{"name", ss(p.name)}, {"value", ss(QString::fromUtf8(p.data))}});
        else
            out.push_back({{"name", ss(p.name)},
                           {"file_name", ss(p.fileName)},
                           {"content_type", p.contentType.toStdString()},
                           {"size", p.data.size()}});
    }
    return out;
}

// A scripted answer as a control body gives it ("status", "body" | "body_text", "content_type",
// "headers", "delay_ms", "drop", "trickle_ms"); none when its headers are not texts.
std::optional<ScriptedAnswer> scriptedAnswerOf(const Json &body, int defaultStatus)
{
    // The caller picks the status used when the body names none: 200 for next-answers, 403 for
    // auth/fault, 500 for orders/pending/fault. value() falls back only when the key is missing; a
    // member of the wrong type, such as "status": "200", throws.
    ScriptedAnswer a;
    a.status = body.value("status", defaultStatus);
    // "body_text" wins when both are given. Its text goes out as it stands, so it can hold
    // something that is not valid JSON, which "body" cannot.
    if (body.contains("body_text"))
        a.body = QByteArray::fromStdString(body["body_text"].get<std::string>());
    else if (body.contains("body"))
        a.body = toBytes(body["body"]);
    // The default is the same for "body_text", so a plain text or HTML answer has to name its own
    // type.
    a.contentType = QByteArray::fromStdString(body.value("content_type", std::string("application/json")));
    a.delayMs = body.value("delay_ms", 0);
    a.drop = body.value("drop", false);
    a.trickleMs = body.value("trickle_ms", 0);
    // Leaving "headers" out adds none, while "headers": null is present but no object and refuses
    // the whole answer.
    if (const auto headers = body.find("headers"); headers != body.end()) {
        if (!headers->is_object())
            return std::nullopt;
        for (const auto &[name, value] : headers->items()) {
            // Values are not converted: {"Retry-After": 5} is refused and {"Retry-After": "5"} is
            // taken.
            if (!value.is_string())
                return std::nullopt;
            a.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value.get<std::string>())});
        }
    }
    return a;
}

} // namespace

// Both routes go through one lambda and differ only in the method of sim.updates they call. The
// handlers keep a reference to sim, so sim has to live as long as they can be called.
void registerUpdateControlRoutes(Simulator::Impl &sim)
{
    Router &c = sim.control;
    // Each handler holds its own copy of this lambda, so it may go out of scope when the function
    // returns; the copies still refer to the same sim.
    auto forward = [&sim](const HttpRequest &r, bool publish) {
        const Json body = parseBody(r);
        if (!body.is_object())
            return bad(QStringLiteral("body must be a JSON object"));
        // Tested on each request and not at registration, so the routes exist without an update
        // host and answer 400 until there is one.
        if (!sim.updates)
            return bad(QStringLiteral("the update host is not running"));
        const Json answer = publish ? sim.updates->publish(body) : sim.updates->setFault(body);
        // publish and setFault report a failure as an "error" member, which has to be a text
        // because get throws on anything else.
        if (answer.contains("error"))
            return bad(qs(answer["error"].get<std::string>()));
        // The members of the update host's answer end up beside "ok" at the top level, not nested
        // under a name.
        return Answer::json(ok(answer));
    };
    c.add("POST", QStringLiteral("/__sim/update/publish"), [forward](const HttpRequest &r, const Params &) { return forward(r, true); });
    c.add("POST", QStringLiteral("/__sim/update/fault"), [forward](const HttpRequest &r, const Params &) { return forward(r, false); });
}

// Handlers follow one pattern: check the shape of the body, call the Simulator, then turn its
// null, false, negative or empty result into a 400. Most checks come first so that a refused
// request changes nothing.
void registerControlRoutes(Simulator::Impl &sim)
{
    Router &c = sim.control;
    // A lambda that captures q by reference refers to the Simulator itself, not to this local
    // name, so the handlers stay valid after the function returns, for as long as the Simulator
    // lives.
    Simulator &q = *sim.q;

    c.add("GET", QStringLiteral("/__sim/health"), [&sim](const HttpRequest &, const Params &) {
        Json health{{"port", sim.port}, {"app_key", ss(sim.options.appKey)}};
        // The update_ members are there only while an update host exists, so a caller can tell
        // from their absence that none is running.
        if (sim.updates) {
            health["update_port"] = sim.updates->port();
            health["update_public_key"] = ss(sim.updates->publicKeyBase64());
            health["update_ca_file"] = ss(sim.updates->caFile());
            health["update_manifest_url"] = ss(sim.updates->manifestUrl().toString());
        }
        return Answer::json(ok(health));
    });
    // The database goes out as it is, without the "ok" member that the other endpoints add.
    c.add("GET", QStringLiteral("/__sim/state"), [&sim](const HttpRequest &, const Params &) { return Answer::json(sim.data.db); });

    c.add("POST", QStringLiteral("/__sim/orders"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        if (!body.is_object())
            return bad(QStringLiteral("body must be a JSON object"));
        // A store id that is missing or cannot be read as a whole number becomes 0 and is left for
        // placeOrder to judge.
        const int storeId = int(asInt(body.value("store_id", Json(0))).value_or(0));
        const QString source = asText(body.value("source", Json("online")));
        if (source != QLatin1String("online") && source != QLatin1String("phone"))
            return bad(QStringLiteral("source must be online or phone"));
        const Json order = q.placeOrder(storeId, body.value("order", Json::object()), source);
        // A null order is how placeOrder says that it does not know the store.
        if (order.is_null())
            return bad(QStringLiteral("unknown store"));
        return Answer::json(ok({{"order", order}}));
    });

    c.add("POST", QStringLiteral("/__sim/orders/bulk"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        if (!body.is_object())
            return bad(QStringLiteral("body must be a JSON object"));
        const int count = int(asInt(body.value("count", Json(0))).value_or(0));
        // Both ends are allowed. A missing count reads as 0 and is refused here, before any order
        // is made.
        if (count < 1 || count > 100000)
            return bad(QStringLiteral("count must be between 1 and 100000"));
        const int made = q.seedOrders(count, int(asInt(body.value("store_id", Json(0))).value_or(0)),
                                      body.value("order", Json::object()),
                                      int(asInt(body.value("spread_days", Json(0))).value_or(0)));
        // Only a negative result means an unknown store. The count sent back is the one seedOrders
        // returns, not the one asked for.
        if (made < 0)
            return bad(QStringLiteral("unknown store"));
        return Answer::json(ok({{"count", made}}));
    });
    c.add("POST", QStringLiteral("/__sim/orders/{source}/{id}"), [&q](const HttpRequest &r, const Params &p) {
        const Json body = parseBody(r);
        // A missing "fields" reads as null and fails the test. That matters for the next step:
        // operator[] on a const Json must not be given a key that is absent.
        if (!body.is_object() || !body.value("fields", Json()).is_object())
            return bad(QStringLiteral("fields (an object) is required"));
        // The path parameters come in the order of the pattern, source first and then id.
        // toLongLong gives 0 for an id that is not a number.
        const Json order = q.updateOrder(p.value(0), p.value(1).toLongLong(), body["fields"],
                                         asText(body.value("event", Json())));
        if (order.is_null())
            return bad(QStringLiteral("unknown order"));
        return Answer::json(ok({{"order", order}}));
    });

    c.add("POST", QStringLiteral("/__sim/events"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // Both names have to be texts, since get<std::string>() below throws on any other type.
        // "data" is optional, may be any JSON value and defaults to an empty object.
        if (!body.is_object() || !body.value("channel", Json()).is_string() || !body.value("event", Json()).is_string())
            return bad(QStringLiteral("channel and event are required"));
        q.publish(qs(body["channel"].get<std::string>()), qs(body["event"].get<std::string>()), body.value("data", Json::object()));
        return Answer::json(ok());
    });

    c.add("POST", QStringLiteral("/__sim/next-answers"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        if (!body.is_object() || !body.value("method", Json()).is_string() || !body.value("path", Json()).is_string())
            return bad(QStringLiteral("method and path are required"));
        const std::optional<ScriptedAnswer> a = scriptedAnswerOf(body, 200);
        // Tested before the loop, so a body with bad headers queues nothing.
        if (!a)
            return bad(QStringLiteral("headers must be an object of texts"));
        // At least one answer is queued: a count of 3 pushes three copies, while 0 or -2 still
        // pushes one.
        const int count = std::max(1, body.value("count", 1));
        for (int i = 0; i < count; ++i)
            q.pushAnswer(QByteArray::fromStdString(body["method"].get<std::string>()), qs(body["path"].get<std::string>()), *a);
        return Answer::json(ok());
    });
    c.add("DELETE", QStringLiteral("/__sim/next-answers"), [&q](const HttpRequest &, const Params &) {
        q.clearAnswers();
        return Answer::json(ok());
    });

    c.add("GET", QStringLiteral("/__sim/otp"), [&q](const HttpRequest &r, const Params &) {
        // The phone comes from the query string, as in ?phone=..., and is empty when the query has
        // none.
        return Answer::json(ok({{"code", ss(q.otpCode(r.query.queryItemValue(QStringLiteral("phone"))))}}));
    });
    c.add("POST", QStringLiteral("/__sim/otp"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // A body that is no object is not refused here; it passes an empty code to setOtpCode.
        q.setOtpCode(body.is_object() ? asText(body.value("code", Json())) : QString());
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/sign-in"), [&q](const HttpRequest &, const Params &) {
        return Answer::json(ok({{"token", ss(q.signIn())}}));
    });
    c.add("POST", QStringLiteral("/__sim/token/expire"), [&q](const HttpRequest &, const Params &) {
        q.expireToken();
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/stores/{id}/refuse-switch"), [&q](const HttpRequest &r, const Params &p) {
        const Json body = parseBody(r);
        // The message is optional, and a body that is no object counts as an empty message. The
        // store comes from the path, where text that is not a number gives 0.
        const QString message = body.is_object() ? asText(body.value("message", Json())) : QString();
        if (!q.refuseSwitch(p.value(0).toInt(), message))
            return bad(QStringLiteral("unknown store"));
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/stores/clock"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // The offset is 0 when the member is missing or the body is no object, so a bare POST sets
        // the clock offset to 0.
        q.setStoreClockOffset(body.is_object() ? body.value("offset_seconds", qint64(0)) : 0);
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/owner"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        if (!body.is_object() || !body.value("fields", Json()).is_object())
            return bad(QStringLiteral("fields (an object) is required"));
        // "phone" travels beside "fields", not inside it, and updateOwner returns false when it
        // finds no owner to change.
        if (!q.updateOwner(body["fields"], body.is_object() ? asText(body.value("phone", Json())) : QString()))
            return bad(QStringLiteral("unknown owner"));
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/app"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        if (!body.is_object())
            return bad(QStringLiteral("body must be a JSON object"));
        // The whole body is handed over, with no member checked or required here.
        q.setAppInfo(body);
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/status-as-text"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // A bare POST switches this on; only an explicit {"on": false} switches it off.
        q.setAuthStatusAsText(body.is_object() ? body.value("on", true) : true);
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/banner"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // contains() is used because null is a valid value: {"banner": null} is passed on, while
        // {} is refused.
        if (!body.is_object() || !body.contains("banner"))
            return bad(QStringLiteral("banner (an object or null) is required"));
        q.setBanner(body["banner"]);
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/catalog/bump"), [&q](const HttpRequest &, const Params &) {
        return Answer::json(ok({{"categories_version", q.bumpCategoriesVersion()}}));
    });

    c.add("POST", QStringLiteral("/__sim/catalog/products"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // asInt gives an empty optional for a missing or unreadable value, so passing this test is
        // what allows the two dereferences in the generateProducts call.
        if (!body.is_object() || !asInt(body.value("store_id", Json())) || !asInt(body.value("count", Json())))
            return bad(QStringLiteral("store_id and count are required"));
        QList<qint64> categories;
        // Entries that asInt cannot read are skipped without an error, so the list may end up
        // shorter than the one sent, or empty.
        for (const Json &c : body.value("category_ids", Json::array()))
            if (auto id = asInt(c))
                categories.append(*id);
        const QList<qint64> ids = q.generateProducts(int(*asInt(body["store_id"])), int(*asInt(body["count"])), categories);
        // An empty result has several possible causes that cannot be told apart here, so one
        // message names them all. A count of 0 passes the earlier test and is caught at this
        // point.
        if (ids.isEmpty())
            return bad(QStringLiteral("unknown store, no category or no count"));
        Json list = Json::array();
        for (qint64 id : ids)
            list.push_back(id);
        return Answer::json(ok({{"ids", list}}));
    });
    c.add("POST", QStringLiteral("/__sim/products/{id}"), [&q](const HttpRequest &r, const Params &p) {
        const Json body = parseBody(r);
        if (!body.is_object() || !body.value("fields", Json()).is_object())
            return bad(QStringLiteral("fields (an object) is required"));
        // updateProduct returns false for an id it does not know, which includes the 0 that
        // toLongLong gives for text that is not a number.
        if (!q.updateProduct(p.value(0).toLongLong(), body["fields"]))
            return bad(QStringLiteral("unknown product"));
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/products/{id}/image"), [&q](const HttpRequest &r, const Params &p) {
        const Json body = parseBody(r);
        const std::string decision = body.is_object() ? body.value("decision", "") : "";
        // Anything but the two exact words is refused, because the call below treats every word
        // other than "approve" as a rejection.
        if (decision != "approve" && decision != "reject")
            return bad(QStringLiteral("decision must be approve or reject"));
        // False means that the product has no picture waiting for a decision, so nothing was
        // decided.
        if (!q.decideProductImage(p.value(0).toLongLong(), decision == "approve"))
            return bad(QStringLiteral("no pending picture"));
        return Answer::json(ok());
    });

    c.add("GET", QStringLiteral("/__sim/sockets"), [&sim](const HttpRequest &, const Params &) {
        // Asked from the pusher directly, not through the Simulator as most handlers here do.
        return Answer::json(ok({{"sockets", sim.pusher->describe()}}));
    });
    c.add("POST", QStringLiteral("/__sim/socket/close"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // The code is 4200 unless the body gives another; the reason is optional too.
        const int code = body.is_object() ? body.value("code", 4200) : 4200;
        q.closeAllSockets(code, body.is_object() ? asText(body.value("reason", Json())) : QString());
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/socket/drop"), [&q](const HttpRequest &, const Params &) {
        q.dropAllSockets();
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/socket/fault"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // A missing fault reads as an empty text, matches no name below and ends in the refusal.
        const std::string fault = body.is_object() ? body.value("fault", "") : "";
        // Faults are switched one per request: {"fault": "freeze"} turns one on and {"fault":
        // "freeze", "on": false} turns it off. A new fault needs a branch below and its name in
        // the refusal text.
        const bool on = body.is_object() ? body.value("on", true) : true;
        if (fault == "stall_handshake")
            q.setSocketFault(SocketFault::StallHandshake, on);
        else if (fault == "refuse_upgrade")
            q.setSocketFault(SocketFault::RefuseUpgrade, on);
        else if (fault == "no_pings")
            q.setSocketFault(SocketFault::NoPings, on);
        else if (fault == "no_pongs")
            q.setSocketFault(SocketFault::NoPongs, on);
        else if (fault == "no_confirmations")
            q.setSocketFault(SocketFault::NoConfirmations, on);
        else if (fault == "freeze")
            q.setSocketFault(SocketFault::Freeze, on);
        else
            return bad(QStringLiteral("fault must be stall_handshake, refuse_upgrade, no_pings, no_pongs, no_confirmations or freeze"));
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/socket/malformed"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // The kind is not checked here; without one, "garbage" is used.
        q.sendMalformedFrame(body.is_object() ? qs(body.value("kind", "garbage")) : QStringLiteral("garbage"));
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/socket/raw"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // The frame has to be given as a text, so a JSON frame must be escaped inside a string and
        // not sent as a nested object.
        if (!body.is_object() || !body.value("text", Json()).is_string())
            return bad(QStringLiteral("text is required"));
        q.sendRawFrame(qs(body["text"].get<std::string>()));
        return Answer::json(ok());
    });
    // {"channel", "times"}: what the socket does with that channel's next subscriptions.
    const auto subscriptionsOf = [&q](void (Simulator::*script)(const QString &, int)) {
        // The returned handler keeps its own copy of the member pointer and a reference to the
        // Simulator, so it does not depend on subscriptionsOf once registered. "times" is 1 when
        // missing or unreadable.
        return [&q, script](const HttpRequest &r, const Params &) {
            const Json body = parseBody(r);
            if (!body.is_object() || !body.value("channel", Json()).is_string())
                return bad(QStringLiteral("channel is required"));
            (q.*script)(qs(body["channel"].get<std::string>()), int(asInt(body.value("times", Json(1))).value_or(1)));
            return Answer::json(ok());
        };
    };
    // These two routes share their checks and defaults and differ only in the Simulator method
    // that receives the channel and the number of times.
    c.add("POST", QStringLiteral("/__sim/socket/refuse-subscription"), subscriptionsOf(&Simulator::refuseSubscriptions));
    c.add("POST", QStringLiteral("/__sim/socket/ignore-subscription"), subscriptionsOf(&Simulator::ignoreSubscriptions));
    c.add("POST", QStringLiteral("/__sim/auth/fault"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        if (!body.is_object())
            return bad(QStringLiteral("a JSON object is required"));
        const std::optional<ScriptedAnswer> a = scriptedAnswerOf(body, 403);
        if (!a)
            return bad(QStringLiteral("headers must be an object of texts"));
        // Unlike the subscription routes, the channel is optional: when it is missing or not a
        // text, an empty one is passed. The scripted answer applies once unless "times" says
        // otherwise.
        q.failAuthorisations(body.value("channel", Json()).is_string() ? qs(body["channel"].get<std::string>()) : QString(), *a,
                             int(asInt(body.value("times", Json(1))).value_or(1)));
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/orders/pending/fault"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        if (!body.is_object())
            return bad(QStringLiteral("a JSON object is required"));
        const std::optional<ScriptedAnswer> a = scriptedAnswerOf(body, 500);
        if (!a)
            return bad(QStringLiteral("headers must be an object of texts"));
        // A missing store_id is passed as 0 and a missing "times" as 1; neither is refused here.
        q.failPendingReads(int(asInt(body.value("store_id", Json(0))).value_or(0)), *a,
                           int(asInt(body.value("times", Json(1))).value_or(1)));
        return Answer::json(ok());
    });
    c.add("POST", QStringLiteral("/__sim/socket/data-format"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        const std::string format = body.is_object() ? body.value("format", "") : "";
        // Both words are checked because the setter takes only a bool, and a misspelt format would
        // otherwise count as "text".
        if (format != "text" && format != "object")
            return bad(QStringLiteral("format must be text or object"));
        q.setEventDataAsObject(format == "object");
        return Answer::json(ok());
    });

    c.add("GET", QStringLiteral("/__sim/requests"), [&q](const HttpRequest &, const Params &) {
        Json list = Json::array();
        // Bodies pass through fromUtf8, which replaces invalid bytes, because a Json text that is
        // not valid UTF-8 makes writing the answer throw. An uploaded file shows up under "form"
        // by name, type and size.
        for (const LoggedRequest &r : q.requestLog())
            list.push_back({{"method", r.method.toStdString()},
                            {"path", ss(r.path)},
                            {"query", ss(r.query)},
                            {"headers", headersJson(r.headers)},
                            {"body", ss(QString::fromUtf8(r.body))},
                            {"form", formJson(r.form)},
                            {"time", ss(r.time.toString(Qt::ISODateWithMs))}});
        return Answer::json(ok({{"requests", list}}));
    });
    c.add("DELETE", QStringLiteral("/__sim/requests"), [&q](const HttpRequest &, const Params &) {
        q.clearRequestLog();
        return Answer::json(ok());
    });
    c.add("GET", QStringLiteral("/__sim/frames"), [&q](const HttpRequest &, const Params &) {
        Json list = Json::array();
        // The time keeps its milliseconds, which helps to order frames against the requests listed
        // by /__sim/requests.
        for (const LoggedFrame &f : q.frameLog())
            list.push_back({{"direction", f.direction == LoggedFrame::Direction::In ? "in" : "out"},
                            {"socket_id", ss(f.socketId)},
                            {"text", ss(f.text)},
                            {"time", ss(f.time.toString(Qt::ISODateWithMs))}});
        return Answer::json(ok({{"frames", list}}));
    });
    c.add("DELETE", QStringLiteral("/__sim/frames"), [&q](const HttpRequest &, const Params &) {
        q.clearFrameLog();
        return Answer::json(ok());
    });
}

} // namespace owner_sim
