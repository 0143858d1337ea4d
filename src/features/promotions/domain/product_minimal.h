#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The short product record of discounts, special offers and campaign proposals.
struct ProductMinimalEntity {
    qint64 id = 0;
    QString name;
    std::optional<qint64> price; // toman; none when the server sent none

    friend bool operator==(const ProductMinimalEntity &, const ProductMinimalEntity &) = default;
};

} // namespace velmora
