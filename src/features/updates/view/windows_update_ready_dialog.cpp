/*
 * Shows where the background updater stands and offers the restart once a new enough version is
 * prepared. The updater's changed signal drives _refresh, which works out texts, bar and buttons
 * afresh from the updater's state and the dialog's own flags. The restart button goes through
 * _restart to _runRestart, which comes back to the dialog only on failure. The updater is held by
 * a QPointer, so each use after construction checks that it still exists.
 */
#include "features/updates/view/windows_update_ready_dialog.h"

#include "core/async/fire_and_forget.h"
#include "core/services/windows_update/windows_background_updater.h"
#include "features/updates/view/texts.h"
#include "features/updates/view/update_widgets.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/modal_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

using Stage = WindowsBackgroundUpdateStage;

WindowsUpdateReadyDialog::WindowsUpdateReadyDialog(WindowsBackgroundUpdater &updater, int requiredBuild, QWidget *parent)
    : QWidget(parent)
    , _updater(&updater)
    , _requiredBuild(requiredBuild)
{
    setObjectName(QStringLiteral("windows-update-ready-dialog"));
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(update_widgets::text(update_texts::readyTitle, 18, 700, QStringLiteral("windows-update-ready-title")));
    _text = update_widgets::text(QString(), 13, 400, QStringLiteral("windows-update-ready-text"));
    column->addWidget(_text);
    _bar = update_widgets::progressBar(QStringLiteral("windows-update-ready-progress"));
    column->addWidget(_bar);
    column->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _retry = update_widgets::button(update_texts::retry, QStringLiteral("windows-update-ready-retry"), true, 140);
    // Nothing is updated here: the new stage arrives through the changed signal.
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (_updater)
            fireAndForget(_updater->check(), QStringLiteral("updates.retry"));
    });
    buttons->addWidget(_retry);
    _restartButton = update_widgets::button(update_texts::updateAndRestart, QStringLiteral("windows-update-ready-restart"), false, 0);
    _restartButton->setIcon(AppIcons::icon(QStringLiteral("restart"), QColor::fromRgba(AppColors::green)));
    _restartButton->setMinimumWidth(220);
    connect(_restartButton, &QPushButton::clicked, this, &WindowsUpdateReadyDialog::_restart);
    buttons->addWidget(_restartButton);
    column->addLayout(buttons);

    // Connected after all widgets exist, because _refresh uses them without null checks; the
    // direct call then shows the current stage without waiting for a signal.
    connect(&updater, &WindowsBackgroundUpdater::changed, this, &WindowsUpdateReadyDialog::_refresh);
    _refresh();
}

ModalSurface *WindowsUpdateReadyDialog::show(QWidget *context, WindowsUpdateReadyDialog *dialog)
{
    ModalOptions options;
    options.form = ModalForm::dialog;
    options.barrierDismissible = false;
    options.closeOnEscape = false;
    options.dialogWidth = 460;
    options.objectName = QStringLiteral("windows-update-ready-surface");
    return ModalSurface::open(context, dialog, options);
}

void WindowsUpdateReadyDialog::_restart()
{
    // A second click during a restart does nothing.
    if (!_updater || _restarting)
        return;
    _restarting = true;
    // Clears the earlier failure, so its text does not stay up during the new attempt.
    _restartFailed = false;
    _refresh();
    fireAndForget(_runRestart(QPointer<WindowsUpdateReadyDialog>(this), _updater), QStringLiteral("updates.restart"));
}

// Static and given guarded pointers, so it can outlive the dialog and the updater; each is checked
// before it is used.
QCoro::Task<void> WindowsUpdateReadyDialog::_runRestart(QPointer<WindowsUpdateReadyDialog> self,
                                                        QPointer<WindowsBackgroundUpdater> updater)
{
    bool failed = false;
    try {
        // Thrown inside the try, so a missing updater ends up as an ordinary failed restart.
        if (!updater)
            throw AppError(QStringLiteral("The updater is gone"));
        co_await updater->restart();
    } catch (...) {
        failed = true;
    }
    // On success the host ends the program; nothing more to do here.
    if (!self || !failed)
        co_return;
    // Reached only on failure. After success _restarting stays set, which keeps the button
    // disabled until the program ends.
    self->_restarting = false;
    self->_restartFailed = true;
    self->_refresh();
}

void WindowsUpdateReadyDialog::_refresh()
{
    // With the updater gone the dialog keeps what it last showed.
    if (!_updater)
        return;
    const Stage stage = _updater->stage();
    const auto &prepared = _updater->preparedManifest();
    // The restarting stage counts too, or the button would vanish during the restart. With 42
    // required, a prepared 41 is not offered.
    const bool available = prepared && (stage == Stage::ready || stage == Stage::restarting)
                           && prepared->build() >= _requiredBuild;
    // Without the update key every check fails alike: a retry could never succeed.
    const bool noKey = !available && !_updater->hasUpdateKey();
    // The updater has come to rest without a new enough version: a prepared 41 at stage ready,
    // with 42 required, lands here and offers a retry.
    const bool notYetPublished = !available && !noKey && (stage == Stage::idle || stage == Stage::ready);
    const bool retry = !noKey && (stage == Stage::error || notYetPublished);

    QString text;
    // The order matters: a failed restart usually still has a version available, and its text must
    // win over the ready text. The download failure is left for the error stage, as
    // notYetPublished is tested before it.
    if (noKey)
        text = update_texts::noUpdateKey;
    else if (_restartFailed)
        text = update_texts::restartFailed;
    else if (available)
        text = update_texts::versionReady;
    else if (notYetPublished)
        text = update_texts::notPublished;
    else if (retry)
        text = update_texts::downloadFailed;
    else
        text = update_texts::preparingVersion;
    _text->setText(text);

    // The bar stands for work in progress, so it gives way to any offer or final message.
    const bool showBar = !available && !retry && !noKey;
    _bar->setVisible(showBar);
    if (stage == Stage::downloading) {
        // The range must be restored before the value, because other stages leave it at 0 to 0,
        // which Qt draws as a busy indicator.
        _bar->setRange(0, 1000);
        _bar->setValue(int(_updater->progress() * 1000));
    } else {
        // Runs without a value.
        _bar->setRange(0, 0);
    }
    _retry->setVisible(retry);
    _restartButton->setVisible(available);
    // The one thing left to do is the restart: the keyboard goes to it when it is offered.
    if (available && !_offered)
        _restartButton->setFocus(Qt::OtherFocusReason);
    // Remembers the last offer, so focus moves only when the offer appears and later refreshes do
    // not pull it back.
    _offered = available;
    _restartButton->setEnabled(!_restarting);
    _restartButton->setText(_restarting ? update_texts::restarting : update_texts::updateAndRestart);
}

} // namespace velmora
