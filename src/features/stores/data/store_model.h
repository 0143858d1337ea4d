#pragma once

#include "core/json/json.h"
#include "features/stores/domain/store.h"

#include <QDateTime>

#include <optional>

namespace velmora {

// The wire form of a store. Reading is strict about types: a value of a type the owner
// API never sends for a key (a text id, a null address, 1 for a flag) throws
// std::invalid_argument, so one bad entry fails a whole list rather than showing a store
// with made-up values.
[[nodiscard]] Store storeFromJson(const Json &json);

// The body of the settings update: id, name, phone, emergency_phone, address,
// min_payment, cash_on_delivery, pickup_available and add_order, in this order. Status
// and closed-until time are left out, so saving settings can never open or close a store.
[[nodiscard]] Json storeToJson(const Store &store);

// A "closed_until" value: null, missing, "", "null" and text that is no ISO-8601 date or
// date-time give nothing; a time with "Z" or an offset is that instant, one without a
// zone is local time. Never throws.
[[nodiscard]] std::optional<QDateTime> parseStoreDate(const Json *value);

} // namespace velmora
