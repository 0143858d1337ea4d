/*
 * Turns path patterns into regular expressions and request bodies into JSON, and builds the
 * answers that handlers return. Routes are tried in the order they were added and the first match
 * answers; no match gives nullopt, and the caller picks between 404 and 405 with hasPath(). Query
 * text plays no part in matching.
 */
#include "router.h"

#include <QUrlQuery>

namespace owner_sim {

QString qs(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string ss(const QString &s) { return s.toStdString(); }

QByteArray toBytes(const Json &json)
{
    // Bytes that are not valid UTF-8 become replacement characters; the default error handler
    // would throw here.
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

Answer Answer::json(const Json &body, int status) { return {status, toBytes(body), "application/json"}; }

Answer Answer::raw(int status, QByteArray body, QByteArray contentType)
{
    return {status, std::move(body), std::move(contentType)};
}

Answer Answer::message(int status, const QString &message)
{
    Json body = Json::object();
    if (status >= 200 && status < 300)
        body["status"] = 0;
    body["message"] = ss(message);
    return json(body, status);
}

Answer Answer::invalid(const QString &field, const QString &text)
{
    Json body = {{"message", ss(text)}, {"errors", Json::object()}};
    body["errors"][ss(field)] = Json::array({ss(text)});
    return json(body, 422);
}

void Router::add(const QByteArray &method, const QString &pattern, Handler handler)
{
    QString re = QRegularExpression::escape(pattern);
    // escape() turned "{id}" into "\{id\}"
    re.replace(QRegularExpression(QStringLiteral(R"(\\\{[a-z_]+\\\})")), QStringLiteral("([^/]+)"));
    // The anchors make the pattern cover the whole path: "/stores/{id}" matches "/stores/7" but
    // not "/stores/7/switch".
    _routes.push_back({method, QRegularExpression(QLatin1Char('^') + re + QLatin1Char('$')), std::move(handler)});
}

std::optional<Answer> Router::dispatch(const HttpRequest &request) const
{
    for (const Route &route : _routes) {
        if (route.method != request.method)
            continue;
        const QRegularExpressionMatch m = route.regex.match(request.path);
        if (!m.hasMatch())
            continue;
        QStringList params = m.capturedTexts();
        // The first captured text is the whole match; without it params[0] is the first {name}
        // piece.
        params.removeFirst();
        return route.handler(request, params);
    }
    return std::nullopt;
}

bool Router::hasPath(const QString &path) const
{
    for (const Route &route : _routes)
        if (route.regex.match(path).hasMatch())
            return true;
    return false;
}

Json parseBody(const HttpRequest &request, bool *ok)
{
    if (ok)
        *ok = true;
    const QByteArray type = request.header("content-type").toLower();
    if (type.startsWith("application/x-www-form-urlencoded")) {
        Json out = Json::object();
        // QUrlQuery does not read '+' as a space, so it is replaced before decoding. A real plus
        // arrives as %2B and survives: "a+b%2Bc" gives "a b+c".
        QUrlQuery form(QString::fromUtf8(QByteArray(request.body).replace('+', ' ')));
        for (const auto &item : form.queryItems(QUrl::FullyDecoded))
            out[ss(item.first)] = ss(item.second);
        return out;
    }
    // An empty body is a valid empty object, so ok stays true.
    if (request.body.trimmed().isEmpty())
        return Json::object();
    Json parsed = Json::parse(request.body.begin(), request.body.end(), nullptr, false);
    if (parsed.is_discarded()) {
        if (ok)
            *ok = false;
        return Json::object();
    }
    return parsed;
}

} // namespace owner_sim
