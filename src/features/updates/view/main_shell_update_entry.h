#pragma once

#include "core/services/windows_update/update_types.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace velmora {

class UpdateManager;
class UpdateService;
class WindowsBackgroundUpdater;

// The main shell's update entry: which update is offered (a version the host's updater
// prepared, or the optional installer update the splash remembered), the action behind it,
// and its three forms: the card of the expanded sidebar, the icon button of the compact
// sidebar and the narrow app bar, and the drawer's wide button. changed() asks the shell to
// build its forms again.
class MainShellUpdateEntry final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        WindowsBackgroundUpdater *updater = nullptr; // none: the installer road only
        UpdateService *service = nullptr;
        UpdateManager *manager = nullptr;
        // Closes the narrow form's drawer; false when the shell is gone meanwhile.
        std::function<QCoro::Task<bool>()> closeDrawer;
    };

    // `shell` hosts the entry's message bars and ends its actions when it goes.
    MainShellUpdateEntry(Dependencies deps, QWidget *shell);

    [[nodiscard]] bool usesBackgroundUpdate() const;
    [[nodiscard]] std::optional<AvailableUpdate> offer() const;
    [[nodiscard]] QString actionLabel() const;
    [[nodiscard]] bool isUpdating() const { return _updating; }

    // Each gives nullptr without an offer.
    [[nodiscard]] QWidget *buildDesktopUpdateCard();
    [[nodiscard]] QWidget *buildUpdateButton();
    [[nodiscard]] QWidget *buildExtendedUpdateButton();

    void handleUpdateTap(bool closeDrawer);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _backgroundUpdateChanged();
    // The host recorded a newer build it could not install in place, and nothing newer is
    // prepared: the in-place road is out for this run.
    [[nodiscard]] bool _inPlaceFailed() const;
    void _tellInPlaceFailure();
    [[nodiscard]] QString _subtitle() const;
    [[nodiscard]] QString _progressText() const;
    [[nodiscard]] QWidget *_icon(int size);
    static QCoro::Task<void> _run(QPointer<MainShellUpdateEntry> self, AvailableUpdate offer, bool closeDrawer);

    Dependencies _deps;
    QPointer<QWidget> _shell;
    QPointer<WindowsBackgroundUpdater> _updater;
    bool _updating = false;
    double _progress = 0;
    UpdateStage _stage = UpdateStage::downloading;
    bool _backgroundReady = false;
    bool _backgroundConfigured = false;
    bool _backgroundFailed = false;
    bool _failureTold = false;
    double _shownProgress = 0; // where the drawer's bar was last drawn, for its animation
};

} // namespace velmora
