#pragma once

#include <QString>

namespace velmora {

// What the store does with a pending order; sent by name as "action".
enum class OrderAction { confirm, reject };

[[nodiscard]] inline QString orderActionName(OrderAction action)
{
    return action == OrderAction::confirm ? QStringLiteral("confirm") : QStringLiteral("reject");
}

} // namespace velmora
