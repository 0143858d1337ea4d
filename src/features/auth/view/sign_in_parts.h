#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace velmora {

// The number and code fields share one look: a fixed box with the label above, Latin
// digits only, centred and read left to right.
[[nodiscard]] QWidget *makeDigitField(const QString &label, int width, int height, int maxLength,
                                      const QString &objectName, QLineEdit **edit);

// Where the round action button floats: the bottom corner at the end of the line.
void placeFab(QWidget *fab, const QWidget *page);

} // namespace velmora
