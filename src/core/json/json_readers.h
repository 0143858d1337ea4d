#pragma once

#include "core/json/json.h"

namespace velmora {

// How deep parseJson lets arrays and objects nest: deeper than anything the program reads or
// writes, and shallow enough that copying, comparing or writing a value (all of which recurse)
// stays far from the end of the stack. Deeper input is no JSON to it.
inline constexpr int kMaxJsonDepth = 256;

// Readers of a decoded answer that throw std::invalid_argument for what they cannot read, so
// that a text (an HTML page, a body that was no JSON or was cut short) is never read as an
// object without members. `what` names the value in the message.
[[nodiscard]] const Json &objectValue(const Json &value, const char *what);
// A list member of an object: absent or null reads as an empty list, any other value throws.
[[nodiscard]] const Json &listMemberOf(const Json &object, const char *key);

} // namespace velmora
