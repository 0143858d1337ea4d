#pragma once

#include "core/services/windows_update/update_types.h"

#include <optional>

namespace velmora {

// Holds the update the splash found, for the main shell.
class UpdateService final {
public:
    // none forgets any remembered update.
    void remember(UpdateType type, const QString &url)
    {
        if (type == UpdateType::none)
            _available.reset();
        else
            _available = AvailableUpdate{type, url};
    }
    [[nodiscard]] const std::optional<AvailableUpdate> &availableUpdate() const { return _available; }

private:
    std::optional<AvailableUpdate> _available;
};

} // namespace velmora
