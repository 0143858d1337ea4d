#pragma once

#include "http_server.h"

#include <QRegularExpression>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace owner_sim {

using Json = nlohmann::ordered_json;

// One answer of a handler: status, body and content type.
struct Answer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static Answer json(const Json &body, int status = 200);
    static Answer raw(int status, QByteArray body, QByteArray contentType);
    // {"status": 0?, "message": text} error shapes of the platform
    static Answer message(int status, const QString &message);
    // 422 {"message": first, "errors": {field: [text]}}
    static Answer invalid(const QString &field, const QString &text);
};

using Params = QStringList; // the {name} pieces of the pattern, in order
using Handler = std::function<Answer(const HttpRequest &, const Params &)>;

// Routes by method and path pattern ("/api/owner/v4/stores/{id}/switch"; a piece matches one segment).
class Router {
public:
    void add(const QByteArray &method, const QString &pattern, Handler handler);
    [[nodiscard]] std::optional<Answer> dispatch(const HttpRequest &request) const;
    [[nodiscard]] bool hasPath(const QString &path) const; // any method

private:
    struct Route {
        QByteArray method;
        QRegularExpression regex;
        Handler handler;
    };
    std::vector<Route> _routes;
};

// Body helpers: JSON object, or form fields (application/x-www-form-urlencoded) as a JSON object of texts.
[[nodiscard]] Json parseBody(const HttpRequest &request, bool *ok = nullptr);
[[nodiscard]] QByteArray toBytes(const Json &json);
[[nodiscard]] QString qs(const std::string &s);
[[nodiscard]] std::string ss(const QString &s);

} // namespace owner_sim
