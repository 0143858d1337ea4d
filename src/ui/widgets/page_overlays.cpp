#include "ui/widgets/page_overlays.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace velmora {
namespace {

const char *const navigatedPageProperty = "navigatedPage";
const QString pageBindingName = QStringLiteral("page-overlay-binding");

// Kept by an overlay: the page it belongs to, watched until it goes out of sight. Found with
// findChild, so it has a meta-object of its own.
class PageBinding final : public QObject {
    Q_OBJECT
public:
    PageBinding(QWidget *overlay, QWidget *page, std::function<void()> end)
        : QObject(overlay)
        , _page(page)
        , _end(std::move(end))
    {
        setObjectName(pageBindingName);
        page->installEventFilter(this);
        connect(page, &QObject::destroyed, this, [this] { fire(); });
    }

    [[nodiscard]] QWidget *page() const { return _page; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A minimised window hides its pages only for the moment: that is no leaving.
        if (watched == _page && event->type() == QEvent::Hide && !event->spontaneous()
            && !_page->isVisibleTo(_page->window()))
            fire();
        return false;
    }

private:
    void fire()
    {
        if (!_end)
            return;
        const std::function<void()> end = std::exchange(_end, nullptr);
        end();
    }

    QPointer<QWidget> _page;
    std::function<void()> _end;
};

QWidget *pageOf(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (w->property(navigatedPageProperty).toBool())
            return const_cast<QWidget *>(w);
        if (const auto *binding = w->findChild<PageBinding *>(pageBindingName, Qt::FindDirectChildrenOnly))
            return binding->page();
    }
    return nullptr;
}

} // namespace

void markNavigatedPage(QWidget *page)
{
    if (page)
        page->setProperty(navigatedPageProperty, true);
}

void endWithPage(QWidget *overlay, const QWidget *context, std::function<void()> end)
{
    if (!overlay || !end)
        return;
    if (QWidget *page = pageOf(context))
        new PageBinding(overlay, page, std::move(end));
}

} // namespace velmora

#include "page_overlays.moc"
