#pragma once

#include "features/whats_new/domain/whats_new_release.h"

#include <QCoro/QCoroTask>

namespace velmora {

class SecureWhatsNewStorage;

// Decides whether this build's release notes are due, and claims them when they are.
class WhatsNewService {
public:
    explicit WhatsNewService(SecureWhatsNewStorage &storage, const WhatsNewRelease &release = ownerAppRelease());

    [[nodiscard]] const WhatsNewRelease &release() const { return _release; }

    // True when the notes are to be shown now. The release is remembered before it is
    // shown, so the notes come once even if the program ends with the dialog open. A
    // failure of the encrypted store is thrown to the caller.
    QCoro::Task<bool> claim(int buildNumber, bool force = false);

private:
    SecureWhatsNewStorage &_storage;
    const WhatsNewRelease &_release;
};

} // namespace velmora
