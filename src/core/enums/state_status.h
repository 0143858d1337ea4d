/*
 * One of four exclusive phases; a value-initialised StateStatus{} is initial, the first.
 */
#pragma once

namespace velmora {

enum class StateStatus { initial, loading, success, failure };

} // namespace velmora
