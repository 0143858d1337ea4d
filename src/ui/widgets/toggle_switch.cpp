/*
 * Paints a two-state button from its current state on each repaint; clicks, keys and the checked
 * flag come from QAbstractButton.
 */
#include "ui/widgets/toggle_switch.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/focus_marks.h"

#include <QPainter>

namespace velmora {

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    // Without this, isChecked() would stay false and the knob would never move.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const QColor on = QColor::fromRgba(AppColors::brand);
    if (!isEnabled())
        p.setOpacity(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : QColor::fromRgba(AppColors::outline));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = height() - 4;
    // Checked in a right-to-left layout, or unchecked in a left-to-right one, puts the knob left.
    // At 46 by 26 its diameter is 22, and x is 2 or 22.
    const bool atLeft = isChecked() == (layoutDirection() == Qt::RightToLeft);
    const qreal x = atLeft ? 2 : width() - d - 2;
    p.setBrush(QColor::fromRgba(AppColors::onBrand));
    p.setPen(QPen(AppColors::withOpacity(AppColors::dropShadow, 40 / 255.0), 1));
    p.drawEllipse(QRectF(x, 2, d, d));
    if (showsFocusMark(this)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(on, 1.5));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2 + 1, track.height() / 2 + 1);
    }
}

} // namespace velmora
