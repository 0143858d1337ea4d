// The print server's client, kept out of the program's start (see ProgramModule): libcups
// brings the TLS, Kerberos and service-discovery libraries with it.
#include "features/printing/data/cups_client.h"

#include <cups/cups.h>

#include <memory>

namespace velmora::cups {
namespace {

// Lists the print server's queues and sends PDF jobs to it through libcups, reporting failures as
// text in the result and not by exceptions. The two exported functions at the end are thin C
// entries to listQueues and sendPdf and write the result through a pointer. libcups keeps only its
// latest error, so this text has to be taken right after the call that failed, before another
// request replaces it.
QString lastError(const char *what)
{
    const char *text = cupsLastErrorString();
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromUtf8(text ? text : "unknown error");
}

// An empty list with no error means there are no queues; a failure sets error.
PrinterList listQueues()
{
    PrinterList out;
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    // Asks for the names alone, which keeps the answer small.
    static const char *const attributes[] = {"printer-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, attributes);
    // cupsDoRequest frees the request.
    std::unique_ptr<ipp_t, decltype(&ippDelete)> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), &ippDelete);
    if (!response) {
        // A server without any queue answers "not found": that is an empty list.
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            return out;
        out.error = lastError("listing printers failed");
        // libcups's answer when it could not reach any server.
        out.noServer = cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        return out;
    }
    if (ippGetStatusCode(response.get()) == IPP_STATUS_ERROR_NOT_FOUND)
        return out;
    // Status codes up to this one are the successful kinds; redirects and errors have higher
    // numbers.
    if (ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
        out.error = lastError("listing printers failed");
        return out;
    }
    for (ipp_attribute_t *a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
        const char *name = ippGetName(a);
        // Attributes of all queues come in one flat run, with nameless separators between the
        // groups, hence the null test. Each match is one queue.
        if (name && qstrcmp(name, "printer-name") == 0 && ippGetValueTag(a) == IPP_TAG_NAME)
            out.names.append(QString::fromUtf8(ippGetString(a, 0, nullptr)));
    }
    return out;
}

// Creates the job, then starts, writes and finishes its one document. A jobId above 0 comes back
// only if every step succeeded; otherwise it is 0 and error says why.
JobResult sendPdf(const QString &printer, const QString &title, const QByteArray &pdf, const Options &options)
{
    JobResult out;
    // Held in variables because their raw pointers are used until the last call.
    const QByteArray name = printer.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    int count = 0;
    cups_option_t *list = nullptr;
    for (const auto &option : options)
        count = cupsAddOption(option.first.constData(), option.second.constData(), count, &list);
    out.jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), count, list);
    // Freed before the first return, so that no path leaks the list.
    cupsFreeOptions(count, list);
    if (out.jobId <= 0) {
        out.jobId = 0;
        out.error = lastError("the printer did not accept the job");
        return out;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), out.jobId, jobTitle.constData(), CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE) {
        out.error = lastError("sending the document failed");
        // Comes after the error text is taken, as the cancel would replace it. The final 0 cancels
        // the job without purging it.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), out.jobId, 0);
        out.jobId = 0;
        return out;
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE) {
        out.error = lastError("sending the document failed");
        // The open document request has to be ended before the cancel can use the same connection.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), out.jobId, 0);
        out.jobId = 0;
        return out;
    }
    // The server's verdict on the document arrives only here, after all the data is sent.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_CONFLICTING) {
        out.error = lastError("the printer did not accept the document");
        out.jobId = 0;
    }
    return out;
}

} // namespace
} // namespace velmora::cups

extern "C" {

Q_DECL_EXPORT void velmora_cups_list_printers(velmora::cups::PrinterList *out)
{
    *out = velmora::cups::listQueues();
}

Q_DECL_EXPORT void velmora_cups_print_pdf(const QString *printer, const QString *title, const QByteArray *pdf,
                                          const velmora::cups::Options *options, velmora::cups::JobResult *out)
{
    *out = velmora::cups::sendPdf(*printer, *title, *pdf, *options);
}

} // extern "C"
