#pragma once

#include "features/whats_new/domain/whats_new_release.h"

#include <QWidget>

#include <QCoro/QCoroTask>

namespace velmora {

class LoggerService;
class SecureStore;
class VersionService;

// What is new in this release: a badge, the title and subtitle, one row per item and
// "متوجه شدم", which closes it.
class WhatsNewDialog final : public QWidget {
    Q_OBJECT
public:
    explicit WhatsNewDialog(const WhatsNewRelease &release, QWidget *parent = nullptr);

    // Shows the dialog over the window of `context`; resumes when it has been closed.
    static QCoro::Task<void> show(QWidget *context, const WhatsNewRelease &release = ownerAppRelease());
};

// The main shell's release-notes step: shows the notes when this build's are due and
// resumes with whether it did. A failing encrypted store counts as "not due": it is
// logged (and reported through `logger` when given) and never ends the shell's
// start-up sequence. Never throws.
QCoro::Task<bool> showWhatsNewIfNeeded(QWidget *context, const VersionService &version, SecureStore &store,
                                       LoggerService *logger = nullptr, const WhatsNewRelease &release = ownerAppRelease());

} // namespace velmora
