#include "core/json/json.h"

#include <QByteArray>

namespace velmora {

std::optional<Json> parseJson(const QByteArray &bytes)
{
    Json j = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

QByteArray dumpJson(const Json &j)
{
    return QByteArray::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString jsonText(const Json &j)
{
    if (j.is_string())
        return QString::fromStdString(j.get<std::string>());
    return QString::fromUtf8(dumpJson(j));
}

const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<QString> stringMember(const Json &object, const char *key)
{
    const Json *m = member(object, key);
    if (!m || !m->is_string())
        return std::nullopt;
    return QString::fromStdString(m->get<std::string>());
}

std::optional<qint64> intMember(const Json &object, const char *key)
{
    const Json *m = member(object, key);
    if (!m || !m->is_number_integer())
        return std::nullopt;
    return m->get<qint64>();
}

std::optional<bool> boolMember(const Json &object, const char *key)
{
    const Json *m = member(object, key);
    if (!m || !m->is_boolean())
        return std::nullopt;
    return m->get<bool>();
}

} // namespace velmora
