#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace velmora {

// Qt's own dialogs (the file dialogs, the print dialog) size themselves before the program's
// font and style sheet reach them, so with the program's larger Persian font they open
// narrower than what they hold: buttons past an edge, columns cut. Call before showing one:
// from its first show on it is at least as large as its content asks, and a file dialog's
// columns and places list are as wide as their texts (its columns follow the files as they
// load). It stands inside the window it was opened from when that window holds it (a file
// dialog asked for from the print dialog too), and stays there as it grows by itself (the
// print dialog's options) and as that window is made smaller (un-maximised) while it is open.
// Never larger than the screen.
void fitSystemDialog(QDialog *dialog);

// The open and save file dialogs of the program, fitted as above; an empty text when the
// user cancelled. `folder` may name a file, which the save dialog then proposes.
[[nodiscard]] QString askOpenFileName(QWidget *parent, const QString &title, const QString &folder,
                                      const QString &filter);
[[nodiscard]] QString askSaveFileName(QWidget *parent, const QString &title, const QString &proposed,
                                      const QString &filter);

} // namespace velmora
