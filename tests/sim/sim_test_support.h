/*
 * Turns Qt's asynchronous networking into blocking calls, so a test can send a request and check
 * the answer on its next line. The verb shorthands dump a JSON body and go through send, which
 * runs a local event loop until the reply finishes or a timer fires, then copies the outcome into
 * a Reply. That loop also lets a simulator living on the same thread serve the request meanwhile.
 * signIn chains two such calls and returns a token, which the caller must put in Http::token
 * before requests carry it.
 */
#pragma once

// Helpers for the simulator's own tests: blocking HTTP calls against an in-process owner_sim::Simulator.

#include "owner_sim/simulator.h"
#include "support/event_waits.h"
#include "support/json_compare.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace sim_test {

using Json = nlohmann::ordered_json;

struct Reply {
    int status = 0;                       // 0 = no answer (dropped or timed out)
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 elapsedMs = 0;
    [[nodiscard]] Json json() const
    {
        // The false argument turns parse exceptions off: an empty or non-JSON body comes back as
        // null.
        Json j = Json::parse(body.begin(), body.end(), nullptr, false);
        return j.is_discarded() ? Json() : j;
    }
};

class Http {
public:
    explicit Http(QUrl base) : _base(std::move(base)) {}
    QString token;

    Reply send(const QByteArray &method, const QString &path, const QByteArray &body = {},
               const QByteArray &contentType = "application/json", int timeoutMs = test_support::kEventWaitMs)
    {
        QNetworkRequest request(_base.resolved(QUrl(path)));
        request.setRawHeader("Accept", "application/json");
        // The simulator's answers as sent: a redirect is looked at, not followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!body.isEmpty() || method != "GET")
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = _nam.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so a timer still pending when send returns goes
        // away with the loop.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        Reply r;
        r.elapsedMs = clock.elapsed();
        // Aborting comes after the time is taken and before the fields are read, so a timed-out
        // request reports a cancellation error. Without a status line the attribute is invalid and
        // toInt gives 0.
        if (!reply->isFinished())
            reply->abort();
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.error = reply->error();
        r.body = reply->readAll();
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        r.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return r;
    }
    Reply get(const QString &path) { return send("GET", path); }
    Reply post(const QString &path, const Json &body) { return send("POST", path, QByteArray::fromStdString(body.dump())); }
    Reply put(const QString &path, const Json &body) { return send("PUT", path, QByteArray::fromStdString(body.dump())); }
    // A null body means an empty request here, whereas post and put would send the text "null".
    Reply patch(const QString &path, const Json &body = Json()) { return send("PATCH", path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump())); }
    Reply del(const QString &path, const Json &body = Json()) { return send("DELETE", path, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump())); }

private:
    QUrl _base;
    QNetworkAccessManager _nam;
};

// Signs in through the real endpoints with the seed owner's phone.
inline QString signIn(Http &http, const QString &phone = QStringLiteral("09121234567"))
{
    // This answer is not checked; a failure here shows up as an empty token from the verify step.
    http.post(QStringLiteral("/api/owner/v4/auth/send-otp"), {{"phone", phone.toStdString()}});
    const Reply r = http.post(QStringLiteral("/api/owner/v4/auth/verify-otp"),
                              {{"phone", phone.toStdString()}, {"code", owner_sim::kDefaultOtpCode}});
    const Json j = r.json();
    return j.is_object() && j.contains("token") ? QString::fromStdString(j["token"].get<std::string>()) : QString();
}

} // namespace sim_test
