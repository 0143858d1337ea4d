#include "ui/widgets/drop_down.h"

#include <QWheelEvent>

namespace velmora {

DropDown::DropDown(QWidget *parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void DropDown::wheelEvent(QWheelEvent *event)
{
    // Ignored, the event goes on to the parents, up to the scroll area that moves the page.
    event->ignore();
}

} // namespace velmora
