#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class ModalSurface;
class WindowsBackgroundUpdater;

// The forced update on the road of the host's updater: follows the background updater
// until a version at least as new as the required one is prepared, then restarts into it.
// Nothing closes it but the restart.
class WindowsUpdateReadyDialog final : public QWidget {
    Q_OBJECT
public:
    WindowsUpdateReadyDialog(WindowsBackgroundUpdater &updater, int requiredBuild, QWidget *parent = nullptr);

    static ModalSurface *show(QWidget *context, WindowsUpdateReadyDialog *dialog);

    void _restart();

private:
    static QCoro::Task<void> _runRestart(QPointer<WindowsUpdateReadyDialog> self, QPointer<WindowsBackgroundUpdater> updater);
    void _refresh();

    QPointer<WindowsBackgroundUpdater> _updater;
    int _requiredBuild;
    bool _restarting = false;
    bool _restartFailed = false;
    bool _offered = false;

    QLabel *_text = nullptr;
    QProgressBar *_bar = nullptr;
    QPushButton *_retry = nullptr;
    QPushButton *_restartButton = nullptr;
};

} // namespace velmora
