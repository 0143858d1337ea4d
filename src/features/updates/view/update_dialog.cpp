/*
 * Runs one update action on request and mirrors its progress in a small dialog. The update button
 * calls _startUpdate, which marks the dialog busy and launches _run; the action then reports
 * labels and fractions back through a Reporter, and _run clears the busy state when it ends.
 * _message, _progress and _updating hold the whole visible state, and _refresh copies them into
 * the widgets, so a change to any of them needs a _refresh to be seen.
 */
#include "features/updates/view/update_dialog.h"

#include "core/async/fire_and_forget.h"
#include "features/updates/view/texts.h"
#include "features/updates/view/update_widgets.h"
#include "ui/widgets/modal_surface.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

// There is no default case; a value outside the enum gives an empty string.
QString updateStageLabel(UpdateStage stage)
{
    switch (stage) {
    case UpdateStage::downloading: return update_texts::downloading;
    case UpdateStage::installing: return update_texts::installing;
    case UpdateStage::opening: return update_texts::opening;
    case UpdateStage::completed: return update_texts::completed;
    case UpdateStage::error: return update_texts::updateError;
    }
    return {};
}

UpdateDialog::UpdateDialog(UpdateType type, UpdateAction onUpdate, std::function<void()> onLater, QWidget *parent)
    : QWidget(parent)
    , _type(type)
    , _onUpdate(std::move(onUpdate))
    , _onLater(std::move(onLater))
{
    setObjectName(QStringLiteral("update-dialog"));
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(update_widgets::text(update_texts::dialogTitle, 18, 700, QStringLiteral("update-dialog-title")));
    column->addWidget(update_widgets::text(update_texts::dialogBody, 13, 400, QStringLiteral("update-dialog-body")));
    _bar = update_widgets::progressBar(QStringLiteral("update-dialog-progress"));
    column->addWidget(_bar);
    _status = update_widgets::text(QString(), 12, 500, QStringLiteral("update-dialog-message"));
    column->addWidget(_status);
    column->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    if (_type == UpdateType::optional) {
        _later = update_widgets::button(update_texts::later, QStringLiteral("update-dialog-later"), true, 120);
        // The button only calls the callback; closing the dialog is left to it.
        connect(_later, &QPushButton::clicked, this, [this] {
            if (_onLater)
                _onLater();
        });
        buttons->addWidget(_later);
    }
    _update = update_widgets::button(update_texts::update, QStringLiteral("update-dialog-update"), false, 120);
    connect(_update, &QPushButton::clicked, this, &UpdateDialog::_startUpdate);
    buttons->addWidget(_update);
    column->addLayout(buttons);
    // Hides the bar, and the status line too while there is no message.
    _refresh();
}

ModalSurface *UpdateDialog::show(QWidget *context, UpdateDialog *dialog)
{
    ModalOptions options;
    options.form = ModalForm::dialog;
    options.barrierDismissible = false;
    // The back action is the dialog's own: it closes only while nothing runs.
    options.closeOnEscape = false;
    options.dialogWidth = 440;
    options.objectName = QStringLiteral("update-dialog-surface");
    return ModalSurface::open(context, dialog, options);
}

void UpdateDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // A forced update has nothing to go back to: the program waits behind it.
        if (!_updating && _type == UpdateType::optional)
            ModalSurface::closeWith(this);
        // Accepted even when nothing closes, so that Escape does not travel on to the parent
        // widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpdateDialog::setNotice(const QString &notice)
{
    // While an update runs the status line belongs to the reporter.
    if (_updating)
        return;
    _message = notice;
    _refresh();
}

// Only stored here and read when _run fails, so an action can still set it while it is running.
void UpdateDialog::setFailureText(const QString &text)
{
    _failureText = text;
}

void UpdateDialog::_startUpdate()
{
    if (_updating)
        return;
    // Set before the coroutine starts, so a second click returns at the check above.
    _updating = true;
    _message = update_texts::preparing;
    _progress = 0;
    _refresh();
    fireAndForget(_run(QPointer<UpdateDialog>(this), _onUpdate), QStringLiteral("updates.dialog"));
}

// Static, with both arguments taken by value: they live in the coroutine's frame, so the action
// can go on after the dialog has been deleted.
QCoro::Task<void> UpdateDialog::_run(QPointer<UpdateDialog> self, UpdateAction action)
{
    Reporter report = [self](QString label, std::optional<double> fraction) {
        if (!self)
            return;
        self->_message = std::move(label);
        // Without a fraction only the label changes; 1.2 is stored as 1.0.
        if (fraction)
            self->_progress = std::clamp(*fraction, 0.0, 1.0);
        self->_refresh();
    };
    bool failed = false;
    try {
        if (action)
            co_await action(std::move(report));
    } catch (...) {
        failed = true;
    }
    // The dialog may have been deleted during the await.
    if (!self)
        co_return;
    if (failed) {
        self->_message = self->_failureText.isEmpty() ? update_texts::failed : self->_failureText;
        self->_progress = 0;
    }
    // Makes the buttons usable again after success and failure alike; after success the last
    // reported label stays.
    self->_updating = false;
    self->_refresh();
}

void UpdateDialog::_refresh()
{
    _bar->setVisible(_updating);
    // The bar counts in thousandths and the text in whole percent, both cut down: 0.375 gives 375
    // and "37%".
    _bar->setValue(int(_progress * 1000));
    if (_updating)
        _status->setText(_message + QLatin1Char(' ') + QString::number(int(_progress * 100)) + QLatin1Char('%'));
    else
        _status->setText(_message);
    _status->setVisible(_updating || !_message.isEmpty());
    // Null in a forced update, which has no such button.
    if (_later)
        _later->setEnabled(!_updating);
    _update->setEnabled(!_updating);
}

} // namespace velmora
