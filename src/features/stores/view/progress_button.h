#pragma once

#include <QColor>
#include <QPushButton>

namespace velmora {

class CircularProgress;

// A push button that shows a progress ring in place of its text while busy, keeps its
// size and takes no presses then.
class ProgressButton final : public QPushButton {
    Q_OBJECT
public:
    explicit ProgressButton(const QString &text, QColor ringColour, int ringSize = 18, QWidget *parent = nullptr);

    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return _busy; }
    // The label, also while busy (when the button shows none).
    [[nodiscard]] QString label() const { return _label; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString _label;
    CircularProgress *_ring;
    bool _busy = false;
};

} // namespace velmora
