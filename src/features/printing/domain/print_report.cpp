/*
 * Builds the owner's Persian failure message from a print report, joining the failed printers'
 * titles when there are any.
 */
#include "features/printing/domain/print_report.h"

namespace velmora {

QString printFailureMessage(const PrintReport &report)
{
    const QStringList titles = report.failedTitles();
    if (titles.isEmpty())
        return QStringLiteral("چاپ فاکتور انجام نشد");
    return QStringLiteral("چاپ فاکتور روی «") + titles.join(QStringLiteral("، ")) + QStringLiteral("» انجام نشد");
}

} // namespace velmora
