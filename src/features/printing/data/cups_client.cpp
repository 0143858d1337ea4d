/*
 * Passes print calls on to a separately loaded module and turns an AppError, such as one from
 * loading it, into an error text in the result. The page height is worked out here from the PDF
 * bytes, without the module.
 */
#include "features/printing/data/cups_client.h"

#include "core/platform/program_module.h"
#include "core/utils/error_info.h"

#include <QRegularExpression>

#include <cmath>

namespace velmora::cups {

// libcups lives in the "cups" module, loaded with the first call.
PrinterList listPrinters()
{
    PrinterList out;
    try {
        ProgramModule::function<void(PrinterList *)>("cups", "velmora_cups_list_printers")(&out);
    } catch (const AppError &error) {
        out.error = error.text();
    }
    return out;
}

JobResult printPdf(QString printer, QString title, QByteArray pdf, Options options)
{
    JobResult out;
    try {
        using Print = void(const QString *, const QString *, const QByteArray *, const Options *, JobResult *);
        ProgramModule::function<Print>("cups", "velmora_cups_print_pdf")(&printer, &title, &pdf, &options, &out);
    } catch (const AppError &error) {
        // Callers take a positive id as accepted, so a failure must leave 0.
        out.jobId = 0;
        out.error = error.text();
    }
    return out;
}

double firstPageHeightPoints(const QByteArray &pdf)
{
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    if (!m.hasMatch())
        return 0;
    // The box lists two opposite corners, so [0 0 200 800] gives 800, as does [0 800 200 0].
    return std::abs(m.captured(4).toDouble() - m.captured(2).toDouble());
}

} // namespace velmora::cups
