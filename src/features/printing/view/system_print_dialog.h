#pragma once

#include "features/printing/data/pdf_printer.h"

namespace velmora {

// The system print dialog for a finished document, over the active window: the chosen
// printer and copies, or the file to print to; none when the owner cancelled. The PDF
// bridge then sends the document's own bytes there.
QCoro::Task<std::optional<PrintDialogChoice>> showSystemPrintDialog(QString documentName);

} // namespace velmora
