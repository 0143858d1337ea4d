/*
 * Swaps a button's text for a centred ring while it is busy, keeping the text in _label so that it
 * can be put back.
 */
#include "features/stores/view/progress_button.h"

#include "ui/widgets/circular_progress.h"

namespace velmora {

ProgressButton::ProgressButton(const QString &text, QColor ringColour, int ringSize, QWidget *parent)
    : QPushButton(text, parent)
    , _label(text)
    , _ring(new CircularProgress(ringSize, 2.5, ringColour, this))
{
    _ring->hide();
}

void ProgressButton::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    // The width stays: the hint is taken with the label before it goes.
    if (busy)
        setMinimumWidth(std::max(minimumWidth(), sizeHint().width()));
    setText(busy ? QString() : _label);
    _ring->setVisible(busy);
    if (busy)
        _ring->raise();
}

void ProgressButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // No layout holds the ring, so each resize centres it: in a 100 px wide button an 18 px ring
    // sits at x = 41.
    _ring->move((width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
}

} // namespace velmora
