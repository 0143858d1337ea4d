#pragma once

#include <QWidget>

class QPushButton;

namespace velmora {

class CircularProgress;

// The wide button with a loading state. While loading it ignores presses and keeps its
// size: the label stays in place, invisible, under a small black ring.
class MyButton final : public QWidget {
    Q_OBJECT
public:
    // `width` 0 stretches the button over the space it is given.
    explicit MyButton(const QString &label, int width = 0, QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _loading; }
    void setLoading(bool loading);
    void setLabel(const QString &label);
    [[nodiscard]] QPushButton *button() const { return _button; }

Q_SIGNALS:
    void pressed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *_button;
    CircularProgress *_ring;
    bool _loading = false;
};

} // namespace velmora
