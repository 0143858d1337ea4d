#pragma once

#include <QString>

namespace velmora {

// A bundled resource (":/...") as a file of its own under the cache folder, for readers
// that need a real file: another process (a notification server reading the icon) or a
// reader that seeks (the sound player restarting a sound). Written again only when its
// content changed. A path that is not a resource comes back as it is; empty when the copy
// cannot be written.
[[nodiscard]] QString resourceAsFile(const QString &resource);

} // namespace velmora
