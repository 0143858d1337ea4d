/*
 * Reports its content's height as its own, so a layout can give it just that much, and lets it
 * shrink to a small minimum.
 */
#include "ui/widgets/fitted_scroll_area.h"

#include <QScrollBar>

namespace velmora {

FittedScrollArea::FittedScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (content) {
        content->setAutoFillBackground(false);
        setWidget(content);
    }
}

int FittedScrollArea::heightForWidth(int width) const
{
    const QWidget *content = widget();
    if (!content)
        return 0;
    // The frame is taken off the width before asking the content and added back to the height,
    // since wrapped text grows taller as it narrows.
    const int inner = std::max(0, width - 2 * frameWidth());
    const int h = content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
    return h + 2 * frameWidth();
}

QSize FittedScrollArea::sizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int w = content->sizeHint().width() + 2 * frameWidth();
    return {w, heightForWidth(w)};
}

QSize FittedScrollArea::minimumSizeHint() const
{
    // At most 48, so a layout can squeeze the area; content 20 high asks for only 20.
    return {0, std::min(48, sizeHint().height())};
}

} // namespace velmora
