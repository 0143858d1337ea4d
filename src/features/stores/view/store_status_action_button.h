#pragma once

#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QPushButton;

namespace velmora {

class ActiveStoreCubit;
class CircularProgress;

// The one control that opens or closes the active store: a closed store opens at once,
// an open one offers the close sheet. Invisible while there is no active store.
class StoreStatusActionButton final : public QWidget {
    Q_OBJECT
public:
    explicit StoreStatusActionButton(ActiveStoreCubit &cubit, QWidget *parent = nullptr);

    // What a press does; the shell's status card calls it too. Does nothing without an
    // active store or while a status request runs.
    static QCoro::Task<void> activate(QWidget *context, ActiveStoreCubit &cubit);

    [[nodiscard]] QPushButton *button() const { return _button; }
    [[nodiscard]] QSize sizeHint() const override;

private:
    void _refresh();

    ActiveStoreCubit &_cubit;
    QPushButton *_button;
    CircularProgress *_progress;
    // A store closed until a time opens on its own then; the look follows.
    QTimer _reopens;
};

} // namespace velmora
