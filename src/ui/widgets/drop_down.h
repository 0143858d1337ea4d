#pragma once

#include <QComboBox>

namespace velmora {

// The program's drop-down. A closed drop-down changes only by a choice made on it (its list, or the
// keys while it has the focus): the wheel over it scrolls the page it sits in, so a form scrolled
// with the pointer passing over a drop-down keeps its values. It takes the focus from a click or Tab,
// never from the wheel.
class DropDown final : public QComboBox {
    Q_OBJECT
public:
    explicit DropDown(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace velmora
