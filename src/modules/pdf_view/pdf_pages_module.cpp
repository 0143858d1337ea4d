// Qt's PDF document and view behind PdfPages, kept out of the program's start (see
// ProgramModule).
#include "features/settlements/view/pdf_pages_module.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>

#include <memory>

namespace velmora {
namespace {

// Shows a PDF held in memory in a scrolling view of all its pages. The bytes sit in a buffer, the
// document reads from the buffer, and the view draws the document. The view can be deleted
// elsewhere: its setters then do nothing, while status and page sizes still come from the
// document.
class QtPdfPages final : public PdfPages {
public:
    QtPdfPages(const QByteArray &pdf, std::function<void()> statusChanged)
        : _view(new QPdfView)
    {
        _view->setPageMode(QPdfView::PageMode::MultiPage);
        // The factor given to setZoomFactor takes effect only in this mode.
        _view->setZoomMode(QPdfView::ZoomMode::Custom);
        // A buffer takes new data only while closed, so this comes before the open.
        _buffer.setData(pdf);
        _buffer.open(QIODevice::ReadOnly);
        _view->setDocument(&_document);
        _document.load(&_buffer);
        // Connected after the load: the caller reads the first status itself.
        QObject::connect(&_document, &QPdfDocument::statusChanged, &_document,
                         [changed = std::move(statusChanged)] {
                             if (changed)
                                 changed();
                         });
    }

    ~QtPdfPages() override
    {
        // The document tells its status once more as it closes: nobody listens by then.
        _document.disconnect();
        // A view that is still alive may outlast this object, so it must let go of the document
        // first.
        if (_view)
            _view->setDocument(nullptr);
    }

    QAbstractScrollArea *view() const override { return _view; }
    Status status() const override
    {
        switch (_document.status()) {
        case QPdfDocument::Status::Ready:
            return Status::Ready;
        case QPdfDocument::Status::Error:
            return Status::Error;
        // Covers every other state, so a document not yet loaded also counts as loading.
        default:
            return Status::Loading;
        }
    }
    int pageCount() const override { return _document.pageCount(); }
    QSizeF pagePointSize(int page) const override { return _document.pagePointSize(page); }
    qreal zoomFactor() const override { return _view ? _view->zoomFactor() : 1.0; }
    void setZoomFactor(qreal factor) override
    {
        if (_view)
            _view->setZoomFactor(factor);
    }
    void setPageSpacing(int pixels) override
    {
        if (_view)
            _view->setPageSpacing(pixels);
    }
    void setDocumentMargins(QMargins margins) override
    {
        if (_view)
            _view->setDocumentMargins(margins);
    }

private:
    // Declared before the document and so destroyed after it: the document reads from the buffer
    // for as long as it lives.
    QBuffer _buffer;
    QPdfDocument _document;
    QPointer<QPdfView> _view;
};

} // namespace
} // namespace velmora

// The caller owns the result; statusChanged may be empty.
extern "C" Q_DECL_EXPORT velmora::PdfPages *velmora_create_pdf_pages(const QByteArray &pdf,
                                                                     std::function<void()> statusChanged)
{
    return new velmora::QtPdfPages(pdf, std::move(statusChanged));
}
