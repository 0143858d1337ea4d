#pragma once

#include <QByteArray>
#include <QMargins>
#include <QSizeF>

#include <functional>

class QAbstractScrollArea;

namespace velmora {

// A PDF shown as its pages, from the "pdf-view" module (see ProgramModule): the PDF engine
// is needed only when a statement is previewed.
class PdfPages {
public:
    enum class Status { Loading, Ready, Error };

    PdfPages() = default;
    PdfPages(const PdfPages &) = delete;
    PdfPages &operator=(const PdfPages &) = delete;
    // Detaches the document from the view; the view itself belongs to the widget it was
    // added to and must still exist.
    virtual ~PdfPages() = default;

    // The scrolling view of the pages (no parent until it is added to a layout).
    [[nodiscard]] virtual QAbstractScrollArea *view() const = 0;
    [[nodiscard]] virtual Status status() const = 0;
    [[nodiscard]] virtual int pageCount() const = 0;
    [[nodiscard]] virtual QSizeF pagePointSize(int page) const = 0;
    [[nodiscard]] virtual qreal zoomFactor() const = 0;
    virtual void setZoomFactor(qreal factor) = 0;
    virtual void setPageSpacing(int pixels) = 0;
    virtual void setDocumentMargins(QMargins margins) = 0;
};

// Starts loading `pdf` (the bytes are copied); `statusChanged` is called on every change
// of status() after this returns.
using CreatePdfPages = PdfPages *(const QByteArray &pdf, std::function<void()> statusChanged);
inline constexpr const char kPdfViewModule[] = "pdf-view";
inline constexpr const char kCreatePdfPages[] = "velmora_create_pdf_pages";

} // namespace velmora
