#pragma once

// Small widgets and helpers the product form's sections share.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velmora::product_form {

// The page's outlined secondary buttons: dark grey text, light grey border, radius 12.
QPushButton *secondaryButton(const QString &text, const QString &icon, int height);
QLabel *countChip(const QString &name);
QLabel *emptyMessage(const QString &text, const QString &name);
QLabel *errorLine();
void setError(QLabel *label, const QString &error);
// Removes a container's children after the current event: one of them may be the button
// whose press led here.
void clearLater(QWidget *box);

} // namespace velmora::product_form
