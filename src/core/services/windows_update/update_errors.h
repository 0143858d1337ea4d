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

// Another process holds the update root (another build's check, or velmora-updater while it
// switches builds): the check waits for the next one, nothing of the update failed.
class UpdateRootBusy : public UpdateStateError {
public:
    using UpdateStateError::UpdateStateError;
};

} // namespace velmora
