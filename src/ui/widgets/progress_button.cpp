/*
 * Swaps a button's label and icon for a progress ring, alone or in a row with a text, and puts
 * them back afterwards. `setBusy` makes the swap, `setBusyText` builds the row on its first call,
 * and `_place` centres whichever of the two is in use. No layout of the button holds them, so
 * `_place` runs again after each change of size.
 */
#include "ui/widgets/progress_button.h"

#include "ui/widgets/circular_progress.h"
#include "ui/widgets/my_snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

ProgressButton::ProgressButton(const QString &text, QColor ringColour, int ringSize, QWidget *parent)
    : QPushButton(text, parent)
    , _label(text)
    , _ring(new CircularProgress(ringSize, 2.5, ringColour, this))
{
    MySnackBar::keepClear(this);
    _ring->hide();
}

void ProgressButton::setLabel(const QString &label)
{
    _label = label;
    if (!_busy)
        setText(label);
}

void ProgressButton::setBusyText(const QString &text)
{
    if (!_busyRow) {
        _busyRow = new QWidget(this);
        _busyRow->setObjectName(QStringLiteral("progress-button-busy"));
        // Presses over the row reach the button beneath it.
        _busyRow->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = new QHBoxLayout(_busyRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(_ring);
        _busyLabel = new QLabel(_busyRow);
        _busyLabel->setObjectName(QStringLiteral("progress-button-busy-text"));
        _busyLabel->setTextFormat(Qt::PlainText);
        row->addWidget(_busyLabel);
        _busyRow->hide();
        // The constructor hid the ring; from here on the row's visibility decides for both.
        _ring->show();
    }
    _busyLabel->setText(text);
    _busyLabel->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; font-weight: 600; }")
                                  .arg(_ring->colour().name(QColor::HexArgb)));
    _busyLabel->setFont(font());
    _busyRow->adjustSize();
    _place();
}

void ProgressButton::setBusy(bool busy)
{
    // A repeated `true` would save the emptied icon and the raised minimum width as the state to
    // restore.
    if (_busy == busy)
        return;
    _busy = busy;
    if (busy) {
        // The width stays: the hint is taken with the label before it goes.
        _restMinimumWidth = minimumWidth();
        int keep = sizeHint().width();
        if (_busyRow)
            keep = std::max(keep, _busyRow->sizeHint().width() + 32);
        // The row counts with 32 pixels to spare: a label hint of 120 and a row hint of 110 hold
        // the button at 142 or wider.
        setMinimumWidth(std::max(_restMinimumWidth, keep));
        _icon = icon();
        setIcon(QIcon());
        setText(QString());
    } else {
        setMinimumWidth(_restMinimumWidth);
        setIcon(_icon);
        setText(_label);
    }
    QWidget *shown = _busyRow ? _busyRow : static_cast<QWidget *>(_ring);
    shown->setVisible(busy);
    if (busy)
        shown->raise();
    _place();
}

void ProgressButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    _place();
}

void ProgressButton::_place()
{
    QWidget *shown = _busyRow ? _busyRow : static_cast<QWidget *>(_ring);
    if (_busyRow)
        _busyRow->resize(_busyRow->sizeHint());
    shown->move((width() - shown->width()) / 2, (height() - shown->height()) / 2);
}

} // namespace velmora
