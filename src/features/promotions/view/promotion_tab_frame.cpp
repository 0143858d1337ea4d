/*
 * Builds the common frame of a promotions tab and swaps its retry view. buildPromotionTabFrame
 * makes a stack of loading, retry and list pages and returns pointers to them; the caller fills
 * columnLayout and switches the stack. showPromotionTabRetry later fills the retry slot made here.
 */
#include "features/promotions/view/promotion_tab_frame.h"

#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/pull_to_refresh.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

PromotionTabFrame buildPromotionTabFrame(QWidget *tab, const QString &prefix, QMargins pageMargins, int spacing,
                                         std::function<void()> refresh)
{
    tab->setObjectName(prefix + QStringLiteral("-tab"));
    tab->setLayoutDirection(Qt::RightToLeft);
    tab->setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);

    PromotionTabFrame frame;
    frame.stack = new QStackedWidget;
    outer->addWidget(frame.stack);
    frame.loading = new MyLoading;
    frame.loading->setObjectName(prefix + QStringLiteral("-loading"));
    // The first page added becomes the current one, so a new frame starts on the loading
    // indicator.
    frame.stack->addWidget(frame.loading);
    frame.retrySlot = new QWidget;
    // The slot needs its layout from the start, since showPromotionTabRetry uses
    // retrySlot->layout() unchecked.
    auto *retryLayout = new QVBoxLayout(frame.retrySlot);
    retryLayout->setContentsMargins(0, 0, 0, 0);
    frame.stack->addWidget(frame.retrySlot);

    frame.scroll = new QScrollArea;
    frame.scroll->setObjectName(prefix + QStringLiteral("-scroll"));
    frame.scroll->setWidgetResizable(true);
    frame.scroll->setFrameShape(QFrame::NoFrame);
    frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The pull reads the wheel at the top too, so that a short list reloads as well.
    QObject::connect(new PullToRefresh(frame.scroll), &PullToRefresh::triggered, tab, std::move(refresh));
    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(pageMargins);
    centre->addStretch(0);
    frame.column = new QWidget;
    // The column takes the width; if the caller caps it, the stretches on both sides share the
    // rest and centre it.
    centre->addWidget(frame.column, 1);
    centre->addStretch(0);
    frame.columnLayout = new QVBoxLayout(frame.column);
    frame.columnLayout->setContentsMargins(0, 0, 0, 0);
    frame.columnLayout->setSpacing(spacing);
    frame.scroll->setWidget(page);
    frame.stack->addWidget(frame.scroll);
    return frame;
}

void showPromotionTabRetry(QStackedWidget *stack, QWidget *retrySlot, const QString &prefix, const QString &message,
                           std::function<void()> retry)
{
    QLayout *slot = retrySlot->layout();
    // The old view may be the one whose button asked for this: it goes once that is over.
    while (QLayoutItem *item = slot->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Leaves the slot at once, so a search there by object name finds just the new view.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands over the item, and deleting it does not delete its widget.
        delete item;
    }
    RetryWidgetOptions options;
    options.message = message;
    options.onRetry = std::move(retry);
    auto *view = new MyRetryWidget(options);
    view->setObjectName(prefix + QStringLiteral("-retry"));
    slot->addWidget(view);
    stack->setCurrentWidget(retrySlot);
}

} // namespace velmora
