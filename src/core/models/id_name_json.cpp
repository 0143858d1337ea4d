/*
 * Reads and writes the record of an integer id and a text name. The reader checks each member
 * before converting it, so a bad record throws std::invalid_argument and yields no partial pair.
 */
#include "core/models/id_name_json.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace velmora::detail {

std::pair<qint64, QString> readIdAndName(const Json &json, const char *record)
{
    if (!json.is_object())
        throw std::invalid_argument(std::string(record) + ": not an object");
    const auto id = json.find("id");
    // Signed or unsigned integers only: 3.0 or "3" is not an id.
    if (id == json.end() || !id->is_number_integer())
        throw std::invalid_argument(std::string(record) + ": \"id\" must be an integer");
    // The parser stores non-negative integers as unsigned. 9223372036854775808, one above the
    // qint64 maximum, would otherwise come out negative.
    if (id->is_number_unsigned() && id->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        throw std::invalid_argument(std::string(record) + ": \"id\" out of range");
    const auto name = json.find("name");
    if (name == json.end() || !name->is_string())
        throw std::invalid_argument(std::string(record) + ": \"name\" must be a text");
    return {id->get<qint64>(), QString::fromStdString(name->get<std::string>())};
}

Json writeIdAndName(qint64 id, const QString &name)
{
    Json out = Json::object();
    // Json keeps insertion order, so these assignments fix the order of the written keys.
    out["id"] = id;
    out["name"] = name.toStdString();
    return out;
}

} // namespace velmora::detail
