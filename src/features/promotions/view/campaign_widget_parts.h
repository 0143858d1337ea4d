#pragma once

// Small layout helpers the campaign widgets share.

#include <QString>

class QToolButton;
class QVBoxLayout;
class QWidget;

namespace velmora::campaign_parts {

// A column layout on `w` with the spacing and the same margin on every side.
QVBoxLayout *column(QWidget *w, int spacing = 8, int margin = 0);
// A sheet's or a dialog's close button: the close icon, raised on hover.
QToolButton *closeButton(const QString &tooltip);

} // namespace velmora::campaign_parts
