#pragma once

#include "core/services/windows_update/update_types.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class ModalSurface;

// The installer road's dialog: says that a new version is out, runs the update on request
// and shows its progress and failure. An optional update can be postponed.
class UpdateDialog final : public QWidget {
    Q_OBJECT
public:
    // Takes a label and a fraction (0..1, none keeps the bar where it is).
    using Reporter = std::function<void(QString label, std::optional<double> fraction)>;
    using UpdateAction = std::function<QCoro::Task<void>(Reporter report)>;

    UpdateDialog(UpdateType type, UpdateAction onUpdate, std::function<void()> onLater = {}, QWidget *parent = nullptr);

    // Opens it over the context's window; a press outside never closes it.
    static ModalSurface *show(QWidget *context, UpdateDialog *dialog);

    [[nodiscard]] bool isUpdating() const { return _updating; }
    // A line under the body until the update starts: why this road is taken.
    void setNotice(const QString &notice);
    // The text a failed update shows instead of the general "try again" (a failure it knows).
    void setFailureText(const QString &text);
    void _startUpdate();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static QCoro::Task<void> _run(QPointer<UpdateDialog> self, UpdateAction action);
    void _refresh();

    UpdateType _type;
    UpdateAction _onUpdate;
    std::function<void()> _onLater;
    bool _updating = false;
    QString _message;
    QString _failureText;
    double _progress = 0;

    QProgressBar *_bar = nullptr;
    QLabel *_status = nullptr;
    QPushButton *_later = nullptr;
    QPushButton *_update = nullptr;
};

// The label the splash shows for an installer stage, by the stage's position.
[[nodiscard]] QString updateStageLabel(UpdateStage stage);

} // namespace velmora
