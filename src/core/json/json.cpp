/*
 * Turns bytes into Json and back, and looks up typed members without exceptions. parseJson
 * measures nesting before it parses, so later copies and dumps recurse only to a bounded depth.
 * The optional-returning lookups all go through member(), which makes a wrong type look like an
 * absent member; objectValue and listMemberOf throw instead, for callers that must tell the two
 * apart.
 */
#include "core/json/json.h"
#include "core/json/json_readers.h"

#include <QByteArray>

#include <stdexcept>
#include <string>

namespace velmora {

namespace {

// Counts the nesting of arrays and objects outside strings; the parser itself would take any
// depth, but what it builds could then not be copied or written without running out of stack.
bool nestsWithin(const QByteArray &bytes, int limit)
{
    // May drop below zero on a stray closing bracket; the parser then rejects that text at the
    // same bracket.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        // Brackets inside strings do not nest. In "a\"[" the escaped quote leaves the string open,
        // so the bracket after it is not counted.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            // With a limit of 256, the 256th open bracket still passes and the 257th fails.
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

} // namespace

std::optional<Json> parseJson(const QByteArray &bytes)
{
    if (!nestsWithin(bytes, kMaxJsonDepth))
        return std::nullopt;
    // The final false turns exceptions off: a syntax error yields a discarded value instead, which
    // must be tested before use.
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
    // A string comes back bare, abc rather than "abc"; the dump below would add quotes and
    // escapes.
    if (j.is_string())
        return QString::fromStdString(j.get<std::string>());
    return QString::fromUtf8(dumpJson(j));
}

const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    // Points into `object`. An ordered_json keeps its members in a vector, so adding a key can
    // leave this pointer dangling.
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

const Json &objectValue(const Json &value, const char *what)
{
    if (!value.is_object())
        throw std::invalid_argument(std::string(what) + ": expected an object, got " + value.type_name());
    return value;
}

const Json &listMemberOf(const Json &object, const char *key)
{
    // Static because a reference to it is returned and has to outlive the call.
    static const Json empty = Json::array();
    const Json *value = member(objectValue(object, "answer"), key);
    if (!value || value->is_null())
        return empty;
    if (!value->is_array())
        throw std::invalid_argument(std::string("\"") + key + "\": expected a list, got " + value->type_name());
    return *value;
}

} // namespace velmora
