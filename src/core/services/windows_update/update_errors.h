#pragma once

#include "core/utils/error_info.h"

namespace velmora {

// Something downloaded or found on disk breaks a rule of the update format.
class UpdateFormatError : public AppError {
public:
    using AppError::AppError;
};

// The updater refuses a step in its present state (a failed build, no prepared version).
class UpdateStateError : public AppError {
public:
    using AppError::AppError;
};

} // namespace velmora
