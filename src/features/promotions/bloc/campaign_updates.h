#pragma once

#include <QObject>

namespace velmora {

// The invitations the notification monitor announces, one per notice shown; the
// campaign holders reload on them.
class CampaignUpdates final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void invitationChanged(qint64 invitationId);
};

} // namespace velmora
