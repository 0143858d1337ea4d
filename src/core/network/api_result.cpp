/*
 * Decides whether an answer counts as success and finds one text to show when it does not.
 * transportFailureMessage picks a fixed text by the kind of failure, but for an answered request
 * it first asks extractServerMessage, which looks into a text, an object or the first element of a
 * list. ApiResult::fromResponse parses a body only when both predicates at the end hold.
 */
#include "core/network/api_result.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace velmora {
namespace {

Q_LOGGING_CATEGORY(lcApiResult, "velmora.network.result")

// A text body longer than this, spread over lines or carrying markup (a proxy's or a
// framework's error page) is no message for the owner.
constexpr qsizetype kMaxTextMessage = 200;
constexpr qsizetype kMaxLoggedBody = 2000;

bool isShortPlainText(const QString &text)
{
    // Compiled once and reused. "<b" or "</p" counts as markup, while "a < b" does not, because a
    // space follows the sign.
    static const QRegularExpression markup(QStringLiteral("<[A-Za-z!/?]"));
    // Trimming is for the test alone: a trailing line break does not make a text multi-line, and
    // the caller still gets the text untrimmed.
    const QString trimmed = text.trimmed();
    return trimmed.size() <= kMaxTextMessage && !trimmed.contains(QLatin1Char('\n')) && !trimmed.contains(markup);
}

std::optional<QString> fromText(const QString &text)
{
    if (isShortPlainText(text))
        return text;
    qCWarning(lcApiResult).noquote() << "an error body that is no message for people:"
                                     << (text.size() > kMaxLoggedBody ? text.left(kMaxLoggedBody) + QStringLiteral("…") : text);
    return std::nullopt;
}

std::optional<QString> nonBlankText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>());
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> fromObject(const Json &body)
{
    // Only the first entry is looked at: {"errors": {"phone": ["bad", "short"]}} gives "bad". When
    // that entry is an empty list or a blank text, the search goes on with the keys below.
    if (const Json *errors = member(body, "errors"); errors && errors->is_object() && !errors->empty()) {
        const Json &first = errors->begin().value();
        if (first.is_array() && !first.empty())
            return jsonText(first.front());
        if (auto text = nonBlankText(first))
            return text;
    }
    // The order is the priority. A blank or non-text value does not stop the search: {"message": "
    // ", "error": "No stock"} gives "No stock".
    for (const char *key : {"message", "error", "detail", "msg"}) {
        if (const Json *value = member(body, key))
            if (auto text = nonBlankText(*value))
                return text;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> extractServerMessage(const Json &body)
{
    // Whatever is thrown while reading ends as nullopt, so looking for an error text cannot
    // replace the failure being reported.
    try {
        if (body.is_null())
            return std::nullopt;
        if (body.is_string())
            return fromText(QString::fromStdString(body.get<std::string>()));
        if (body.is_object())
            return fromObject(body);
        if (body.is_array() && !body.empty()) {
            const Json &first = body.front();
            if (first.is_string())
                return fromText(QString::fromStdString(first.get<std::string>()));
            if (first.is_object())
                return fromObject(first);
        }
    } catch (...) {
    }
    return std::nullopt;
}

bool passesStatusTest(int statusCode)
{
    // Narrower than HttpClient::send, which returns any 200..299 as an answer: a 204 arrives
    // without an exception and still becomes a failed result.
    return statusCode == 200 || statusCode == 201;
}

bool passesEnvelopeTest(const Json &body)
{
    // Texts, lists and null have no envelope to check. An answer asked for as bytes leaves the
    // body null and passes here.
    if (!body.is_object())
        return true;
    // Compared as a double below, so 0 and 0.0 both fail; false is a boolean, not a number, and
    // passes.
    const Json *status = member(body, "status");
    if (!status || status->is_null())
        return true;
    // Only the number 0 fails; the text "0" does not.
    return !(status->is_number() && status->get<double>() == 0.0);
}

QString transportFailureMessage(const TransportFailure &failure)
{
    // Prefers the server's own words. A 502 with an HTML page yields none, so the text ends in
    // 502; with no answer at all it ends in a dash.
    auto fromAnswer = [&failure]() -> QString {
        if (failure.response) {
            if (auto message = extractServerMessage(failure.response->body))
                return *message;
            return texts::kServerErrorWithStatus + QString::number(failure.response->statusCode);
        }
        return texts::kServerErrorWithStatus + QLatin1Char('-');
    };
    switch (failure.kind) {
    case TransportFailureKind::connectionTimeout:
    case TransportFailureKind::sendTimeout:
    case TransportFailureKind::receiveTimeout:
        return texts::kTimeout;
    case TransportFailureKind::badCertificate:
        return texts::kBadCertificate;
    case TransportFailureKind::badResponse:
        return fromAnswer();
    case TransportFailureKind::cancel:
        return texts::kCancelled;
    case TransportFailureKind::connectionError:
        return texts::kConnectionError;
    case TransportFailureKind::unknown:
        // An answer, when there is one, says more than the generic text.
        return failure.response ? fromAnswer() : texts::kUnknownNetworkError;
    }
    return texts::kUnknownNetworkError;
}

} // namespace velmora
