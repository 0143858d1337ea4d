#pragma once

#include <QAbstractButton>

namespace velmora {

// An on/off switch drawn as a track and a knob; "on" sits at the trailing end, as reading goes
// (the left in a right-to-left page).
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {46, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velmora
