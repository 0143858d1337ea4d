#pragma once

// The system print dialog a print opened, found as the owner sees it: a visible top-level window.

#include <QApplication>
#include <QPrintDialog>

namespace printing_test {

[[nodiscard]] inline QPrintDialog *shownPrintDialog()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QPrintDialog *>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace printing_test
