#pragma once

#include <QString>

namespace velmora {

// Which order list a request or a card belongs to; sent by name as the history's "type".
enum class OrderFilterType { today, history };

[[nodiscard]] inline QString orderFilterTypeName(OrderFilterType type)
{
    return type == OrderFilterType::today ? QStringLiteral("today") : QStringLiteral("history");
}

} // namespace velmora
