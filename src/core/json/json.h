#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora {

// Wire bodies keep their key order ("the first entry of errors") and tell 20 from 20.0.
using Json = nlohmann::ordered_json;

[[nodiscard]] inline QString toQString(const std::string &s) { return QString::fromStdString(s); }
[[nodiscard]] inline std::string toStd(const QString &s) { return s.toStdString(); }

// Parses without throwing; nullopt for anything that is not JSON.
[[nodiscard]] std::optional<Json> parseJson(const QByteArray &bytes);
[[nodiscard]] QByteArray dumpJson(const Json &j);

// Compact text of any JSON value, invalid UTF-8 replaced rather than thrown on.
[[nodiscard]] QString jsonText(const Json &j);

// Member lookups that never insert and never assert.
[[nodiscard]] const Json *member(const Json &object, const char *key);
[[nodiscard]] std::optional<QString> stringMember(const Json &object, const char *key);
[[nodiscard]] std::optional<qint64> intMember(const Json &object, const char *key);
[[nodiscard]] std::optional<bool> boolMember(const Json &object, const char *key);

} // namespace velmora
