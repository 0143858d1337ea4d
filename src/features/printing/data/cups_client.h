#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace velmora::cups {

// Blocking libcups calls. They can wait for a slow or hung print server, so they run on
// a worker thread, never on the event loop; everything passes by value and no call
// throws: a failure is a text in the result.

struct PrinterList {
    QStringList names;
    QString error; // empty: the list is the server's answer
    // No print server answers (none runs, or its socket is gone): an ordinary state of a
    // computer without printers, not a failure. The list is then empty and `error` says why.
    bool noServer = false;
};

struct JobResult {
    int jobId = 0; // accepted when positive
    QString error;
};

using Options = QList<QPair<QByteArray, QByteArray>>;

// The queues of the print server (CUPS_SERVER or the system's), in its order.
[[nodiscard]] PrinterList listPrinters();

// One job of one PDF document, the bytes sent as they are.
[[nodiscard]] JobResult printPdf(QString printer, QString title, QByteArray pdf, Options options);

// The height in points of the first page of a PDF, read from its MediaBox; 0 when the
// box cannot be found (a page tree in compressed object streams).
[[nodiscard]] double firstPageHeightPoints(const QByteArray &pdf);

} // namespace velmora::cups
