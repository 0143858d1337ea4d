/*
 * Builds a log report as JSON, posts it and reports the outcome as a result value. send() hands
 * its arguments to the static buildBody(), which cuts each kind of text at its own limit and
 * passes the context to the recursive sanitizeValue(). jsonFromVariant() stands apart: it only
 * converts Qt values and cleans nothing, so its output is cleaned once it travels as a context.
 */
#include "core/services/logging/remote_logger.h"

#include "core/network/api_service.h"
#include "core/services/logging/redaction.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

namespace velmora {
namespace {

const QString kOtherFailure = QStringLiteral("خطایی رخ داده است");

std::string cleaned(const QString &text, qsizetype limit)
{
    // The limit counts UTF-16 units before the conversion, so the UTF-8 result can have more
    // bytes: 4000 Persian letters take 8000.
    return sanitizeForLog(text, limit).toStdString();
}

// Invalid UTF-8 inside a context text must not make the whole report unsendable.
QString textOf(const Json &value)
{
    return QString::fromUtf8(value.get_ref<const std::string &>().c_str(),
                             qsizetype(value.get_ref<const std::string &>().size()));
}

} // namespace

QString logLevelName(LogLevel level)
{
    return level == LogLevel::error ? QStringLiteral("error") : QStringLiteral("warning");
}

// The client is held by reference and not owned, so it must outlive this logger and any send()
// still running.
RemoteLogger::RemoteLogger(ApiService &api)
    : _api(api)
{
}

Json RemoteLogger::sanitizeValue(const Json &value)
{
    if (value.is_string())
        return cleaned(textOf(value), kLogContextTextLimit);
    if (value.is_array()) {
        // Starting from an explicit array, as from an explicit object below, keeps an empty
        // container as [] or {} instead of null.
        Json out = Json::array();
        for (const Json &element : value)
            out.push_back(sanitizeValue(element));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = sanitizeValue(it.value());
        return out;
    }
    return value;
}

Json RemoteLogger::buildBody(const std::optional<Json> &context, LogLevel level, const QString &message,
                             const std::optional<QString> &tag, const std::optional<QString> &error,
                             const std::optional<QString> &stackTrace)
{
    Json body = Json::object();
    body["level"] = logLevelName(level).toStdString();
    body["message"] = cleaned(message, kLogMessageLimit);
    if (tag)
        body["tag"] = tag->toStdString();
    if (stackTrace)
        body["stack_trace"] = cleaned(*stackTrace, kLogStackTraceLimit);
    if (error)
        body["error"] = cleaned(*error, kLogErrorLimit);
    // A null context counts as absent, while nulls nested inside one are kept.
    if (context && !context->is_null())
        body["context"] = sanitizeValue(*context);
    return body;
}

// The parameters are taken by value so that they live in the coroutine's frame across the wait for
// the response.
QCoro::Task<EmptyResult> RemoteLogger::send(std::optional<Json> context, LogLevel level, QString message,
                                            std::optional<QString> tag, std::optional<QString> error,
                                            std::optional<QString> stackTrace)
{
    try {
        // Built inside the try, so that an exception while preparing the body also ends as a
        // failed result.
        Json body = buildBody(context, level, message, tag, error, stackTrace);
        const HttpResponse response = co_await _api.post(QStringLiteral("v4/log"), std::move(body));
        co_return EmptyResult::fromResponse(response, [](const Json &) { return NoData{}; });
    } catch (const TransportFailure &failure) {
        co_return EmptyResult::failureFromTransport(failure);
    } catch (...) {
        co_return EmptyResult::failure(kOtherFailure);
    }
}

Json jsonFromVariant(const QVariant &value)
{
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return value.toLongLong();
    // Unsigned types are read apart from signed ones so that large values survive:
    // 18446744073709551615 would turn into -1 through toLongLong().
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantMap: {
        Json out = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[it.key().toStdString()] = jsonFromVariant(it.value());
        return out;
    }
    case QMetaType::QVariantHash: {
        Json out = Json::object();
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            out[it.key().toStdString()] = jsonFromVariant(it.value());
        return out;
    }
    // toList() wraps each string of a QStringList in a variant, which the recursion then turns
    // into text.
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json out = Json::array();
        for (const QVariant &element : value.toList())
            out.push_back(jsonFromVariant(element));
        return out;
    }
    default:
        break;
    }
    // Plain QString values arrive here too, having no case above. A type without a text form, such
    // as QSize, leaves only its type name.
    if (value.canConvert<QString>())
        return value.toString().toStdString();
    return QString::fromLatin1(value.typeName()).toStdString();
}

} // namespace velmora
