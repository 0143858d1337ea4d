#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace velmora {

struct WhatsNewItem {
    QString icon; // a kit icon name
    QString title;
    QString body;
};

// The release notes the program carries, and the builds they belong to.
struct WhatsNewRelease {
    QString id;
    QSet<int> builds;
    QString title;
    QString subtitle;
    QList<WhatsNewItem> items;
};

// The one release record of this program.
[[nodiscard]] const WhatsNewRelease &ownerAppRelease();

} // namespace velmora
