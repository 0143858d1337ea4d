#pragma once

#include <QColor>
#include <QPushButton>

class QLabel;
class QWidget;

namespace velmora {

class CircularProgress;

// A push button that shows a progress ring while busy and takes no presses then. Without
// a busy text the ring stands in place of the label; with one, the ring and that text stand
// together in the middle, in the ring's colour. The button keeps its width while busy.
class ProgressButton final : public QPushButton {
    Q_OBJECT
public:
    explicit ProgressButton(const QString &text, QColor ringColour, int ringSize = 18, QWidget *parent = nullptr);

    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return _busy; }
    // The label shown while not busy; a change while busy shows once the work is over.
    void setLabel(const QString &label);
    // The label, also while busy (when the button shows none).
    [[nodiscard]] QString label() const { return _label; }
    void setBusyText(const QString &text);
    [[nodiscard]] CircularProgress *ring() const { return _ring; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _place();

    QString _label;
    QIcon _icon;
    CircularProgress *_ring;
    QWidget *_busyRow = nullptr;
    QLabel *_busyLabel = nullptr;
    int _restMinimumWidth = 0;
    bool _busy = false;
};

} // namespace velmora
