#pragma once

#include <QString>

#include <optional>

namespace velmora {

// Whether the running build must, may or need not update.
enum class UpdateType { none, optional, force };

// The installer road's stages. The order matters: the splash labels a stage by its
// position, so opening and completed (never produced here) keep error at position 4.
enum class UpdateStage { downloading, installing, opening, completed, error };

struct UpdateStatus {
    UpdateStage stage = UpdateStage::downloading;
    std::optional<double> progress; // 0..1, none when no fraction is known
    bool operator==(const UpdateStatus &) const = default;
};

// The optional update the splash remembered for the main shell's update entry.
struct AvailableUpdate {
    UpdateType type = UpdateType::optional; // never none
    QString url;                            // the installer's address; may be empty
    bool operator==(const AvailableUpdate &) const = default;
};

} // namespace velmora
