#pragma once

#include "core/json/json.h"

#include <QString>

#include <utility>

namespace velmora::detail {

// The reader both catalogue reference records share: an integer "id" and a text "name",
// both required. Throws std::invalid_argument naming the record on anything else.
[[nodiscard]] std::pair<qint64, QString> readIdAndName(const Json &json, const char *record);
[[nodiscard]] Json writeIdAndName(qint64 id, const QString &name);

} // namespace velmora::detail
