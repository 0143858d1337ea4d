/*
 * Shows the store's comments with their statistics and lets the owner reply, delete replies and
 * load further pages. State flows one way: user actions call the cubit, its change signal leads to
 * _onState and _render, and _render picks the loading, retry or list page of the stack. The list
 * reads its rows from _shown and _shownDeleting, copies that _renderList replaces after comparing
 * them with the new state. Further pages are fetched when scrolling nears the end, or by _fillView
 * when the rows leave nothing to scroll. Dialogs and requests run as detached tasks.
 */
#include "features/comments/view/comment_screen.h"

#include "ui/theme/app_styles.h"
#include "core/async/fire_and_forget.h"
#include "features/comments/bloc/comment_cubit.h"
#include "features/comments/view/comment_item_widget.h"
#include "features/comments/view/comment_reply_bottom_sheet.h"
#include "features/comments/view/comment_view_parts.h"
#include "features/comments/view/texts.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/lazy_list_view.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/my_snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace CommentT = comment_view_texts;
using namespace comment_parts;

namespace {

// One statistics tile as plain data, so the wide row and the narrow grid build from the same list.
// The object name also serves as style sheet selector and as the stem of the value label's name;
// an empty suffix adds no label.
struct StatsItemData {
    QString icon;
    QColor colour;
    QString value;
    QString label;
    QString suffix;
    QString objectName;
};

// The order here is the order on screen. An average of 4.26 reads "4.3", and a response rate of
// 62.5 becomes 63 before the percent text is added.
QList<StatsItemData> statsItems(const CommentStats &s)
{
    return {
        {QStringLiteral("star"), QColor::fromRgba(0xFFF3A712), QString::number(s.averageRating, 'f', 1), CommentT::kAverage,
         CommentT::kOutOfFive, QStringLiteral("comments-stat-average")},
        {QStringLiteral("chat_read"), QColor::fromRgba(0xFF2E9B62), QString::number(s.repliedCount), CommentT::kReplied, {},
         QStringLiteral("comments-stat-replied")},
        {QStringLiteral("chat"), QColor::fromRgba(0xFF6F7785), QString::number(s.unansweredCount), CommentT::kUnanswered, {},
         QStringLiteral("comments-stat-unanswered")},
        // std::round takes halves away from zero.
        {QStringLiteral("donut"), QColor::fromRgba(0xFFFD5E63), QString::number(qint64(std::round(s.responseRate))) + CommentT::kPercent,
         CommentT::kResponseRate, {}, QStringLiteral("comments-stat-rate")},
    };
}

// Returns a tile without a parent; the layout it is added to gives it one. The tint is for the
// grid, where no dividers set the tiles apart.
QWidget *statsItem(const StatsItemData &d, bool tinted)
{
    auto *tile = new QFrame;
    tile->setObjectName(d.objectName);
    // The lambda keeps its own copy of the name, because the item list lives only as long as the
    // _renderStats call that made it.
    if (tinted)
        setThemedStyleSheet(tile, [n = d.objectName] {
            return QStringLiteral("QFrame#%1 { background: %2; border-radius: 14px; }").arg(n, argbHex(QColor::fromRgba(AppColors::surface)));
        });
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto *iconBox = new QLabel;
    iconBox->setObjectName(QStringLiteral("comments-stat-icon"));
    iconBox->setFixedSize(40, 40);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setPixmap(AppIcons::pixmap(d.icon, d.colour, 22, 2.0));
    QColor tint = d.colour;
    tint.setAlphaF(0.12f);
    // The tiles share this object name, but each sheet is set on its own label, so one tile's tint
    // does not reach the others.
    iconBox->setStyleSheet(QStringLiteral("QLabel#comments-stat-icon { background: %1; border-radius: 12px; }").arg(argbHex(tint)));
    row->addWidget(iconBox);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *valueRow = new QHBoxLayout;
    valueRow->setSpacing(4);
    auto *value = label(d.value, 18, 700, AppColors::textPrimary);
    value->setObjectName(d.objectName + QStringLiteral("-value"));
    valueRow->addWidget(value);
    if (!d.suffix.isEmpty())
        valueRow->addWidget(label(d.suffix, 12, 500, AppColors::description), 0, Qt::AlignBottom);
    // Takes up the spare width, which keeps the suffix right beside the value.
    valueRow->addStretch(1);
    texts->addLayout(valueRow);
    texts->addWidget(label(d.label, 12, 500, AppColors::description));
    row->addLayout(texts, 1);
    return tile;
}

QWidget *verticalDivider()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("comments-stats-divider"));
    line->setFixedWidth(1);
    setThemedStyleSheet(line, [] {
        return QStringLiteral("QFrame#comments-stats-divider { background: %1; }").arg(argbHex(QColor::fromRgba(AppColors::divider)));
    });
    return line;
}

// The name is both the object name and the selector, so the border and radius stay on this frame
// and are not inherited by the labels and tiles inside it.
QFrame *card(const QString &objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(frame, [objectName] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
            .arg(objectName, argbHex(QColor::fromRgba(AppColors::card)), argbHex(QColor::fromRgba(AppColors::border)));
    });
    return frame;
}

} // namespace

CommentScreen::CommentScreen(std::unique_ptr<CommentCubit> cubit, AppRouter *router, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _router(router)
{
    setObjectName(QStringLiteral("comments-screen"));
    setPageBackground(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget;
    outer->addWidget(_stack);

    _loading = new MyLoading;
    _loading->setObjectName(QStringLiteral("comments-loading"));
    _stack->addWidget(_loading);

    // Cards only for the comments in view, reused as the list scrolls: two thousand
    // comments cost what a screenful does.
    const auto onReply = [this](const CommentEntity &c) { _openReply(c); };
    const auto onDelete = [this](const CommentEntity &c) { _deleteReply(c); };
    // The first function makes an empty card, the second fills a card for a row. A card serves
    // many rows in turn, so whatever depends on the comment has to be set in the second one.
    _list = new LazyListView(
        [onReply, onDelete]() -> QWidget * { return new CommentItemWidget(onReply, onDelete); },
        [this](QWidget *row, int index) {
            // Guards the lookup in _shown against an index outside the current rows.
            if (index < 0 || index >= _shown.size())
                return;
            const CommentEntity &c = _shown[index];
            // The cast holds because the factory above makes nothing but CommentItemWidget.
            static_cast<CommentItemWidget *>(row)->setComment(c, _shownDeleting.contains(c.id), _wide);
        });
    _list->setObjectName(QStringLiteral("comments-list"));
    _list->setContentMargins(QMargins(16, 16, 16, 24));
    _list->setMaxContentWidth(kMaxContentWidth);
    _list->setSpacing(10);
    _list->setFooter(0);
    // Heights come from a static function, so a row can be measured without a card. It must be
    // given the same _wide as setComment, or a card would be laid out for another height than its
    // row has.
    _list->setRowHeights([this](int index, int width) {
        return index < _shown.size() ? CommentItemWidget::heightFor(_shown[index], _wide, width) : 0;
    });
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("comments-list-head"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(14);

    // Header (wide only)
    _header = new QWidget;
    _header->setObjectName(QStringLiteral("comments-header"));
    auto *headRow = new QHBoxLayout(_header);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(12);
    auto *headIcon = new QLabel;
    headIcon->setObjectName(QStringLiteral("comments-header-icon"));
    headIcon->setFixedSize(48, 48);
    headIcon->setAlignment(Qt::AlignCenter);
    headIcon->setPixmap(AppIcons::pixmap(QStringLiteral("nav_comment"), QColor::fromRgba(AppColors::brand), 26, 2.0));
    headIcon->setStyleSheet(QStringLiteral("QLabel#comments-header-icon { background: %1; border-radius: 14px; }")
                                .arg(argbHex(AppColors::withOpacity(AppColors::brand, 0.12))));
    headRow->addWidget(headIcon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = label(CommentT::kTitle, 20, 700, AppColors::textPrimary);
    title->setObjectName(QStringLiteral("comments-title"));
    titles->addWidget(title);
    titles->addWidget(label(CommentT::kSubtitle, 13, 400, AppColors::description));
    headRow->addLayout(titles, 1);
    _countChip = label(QString(), 13, 700, QColor::fromRgba(AppColors::brand));
    _countChip->setObjectName(QStringLiteral("comments-count-chip"));
    _countChip->setStyleSheet(QStringLiteral("QLabel#comments-count-chip { background: %1; border-radius: 14px; padding: 5px 14px; }")
                                  .arg(argbHex(AppColors::withOpacity(AppColors::brand, 0.1))));
    headRow->addWidget(_countChip, 0, Qt::AlignVCenter);
    columnLayout->addWidget(_header);

    // The desktop form of pull-to-refresh, in both layouts.
    auto *refresh = iconButton(QStringLiteral("comments-refresh"), QStringLiteral("refresh"), AppColors::icon, CommentT::kRefresh);
    connect(refresh, &QToolButton::clicked, this, [this] { _refresh(); });
    headRow->addWidget(refresh, 0, Qt::AlignVCenter);

    _statsHolder = new QWidget;
    _statsColumn = new QVBoxLayout(_statsHolder);
    _statsColumn->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(_statsHolder);

    // The empty notice sits in the list's header column, not on a page of its own, so the
    // statistics can still be shown above it.
    _empty = card(QStringLiteral("comments-empty"));
    auto *emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->setContentsMargins(24, 36, 24, 36);
    emptyColumn->setSpacing(8);
    emptyColumn->addWidget(iconLabel(QStringLiteral("nav_comment"), AppColors::muted, 52), 0, Qt::AlignHCenter);
    auto *emptyTitle = label(CommentT::kEmptyTitle, 15, 700, AppColors::textPrimary);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    auto *emptyBody = label(CommentT::kEmptyBody, 13, 400, AppColors::description, true);
    emptyBody->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyBody);
    columnLayout->addWidget(_empty);

    _moreRow = new QWidget;
    _moreRow->setObjectName(QStringLiteral("comments-more-row"));
    _moreRow->setFixedHeight(44);
    auto *moreLayout = new QHBoxLayout(_moreRow);
    _moreSpinner = new CircularProgress(22, 3.0, QColor::fromRgba(AppColors::brand));
    _moreSpinner->setObjectName(QStringLiteral("comments-more-spinner"));
    moreLayout->addWidget(_moreSpinner, 0, Qt::AlignCenter);
    _list->setHeaderWidget(column, 14);
    _list->setFooterWidget(_moreRow, 14);

    _stack->addWidget(_list);
    // Pulling the list down past its top or F5 reloads, on an empty list too.
    connect(_list, &LazyListView::refreshRequested, this, [this] { _refresh(); });
    // Two signals cover two cases: a moving scroll bar asks for the next page near the end, while
    // a changed range also reaches a list too short to scroll, whose value never moves.
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _loadNextPage(); });
    connect(_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _fillView(); });

    connect(_cubit.get(), &CubitBase::changed, this, [this] { _onState(); });
    // Set before the first render, which reads it for the header, the statistics and the rows. The
    // width may still be the default one here; resizeEvent corrects it later.
    _wide = width() >= kWideFrom;
    _render();
}

// Closes the cubit while it still exists; the unique_ptr member frees it after this body has run.
CommentScreen::~CommentScreen()
{
    _cubit->close();
}

// Goes to the orders route by name instead of stepping back through a history. Without a router it
// does nothing.
void CommentScreen::back()
{
    if (_router)
        _router->goNamed(QStringLiteral("orders"));
}

void CommentScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back) {
        back();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        _refresh();
        return;
    }
    // Other keys go to the base class, which ignores them so that they travel on to the parent
    // widget.
    QWidget::keyPressEvent(event);
}

void CommentScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideFrom;
    // Only crossing the threshold changes the layout, so dragging the window edge within one form
    // rebuilds nothing here.
    if (wide != _wide) {
        _wide = wide;
        _relayout();
    }
}

void CommentScreen::_refresh()
{
    // Forgets which page _fillView last asked after. If page 2 was requested after page 1 and a
    // reload ends at page 1 again, the old mark would keep a short list from being filled.
    _autoRequestedAfter = -1;
    fireAndForget(_cubit->fetchComments(true), QStringLiteral("comments.refresh"));
}

void CommentScreen::_onState()
{
    const CommentState &s = _cubit->state();
    // A message shows once, not again with every later state that still carries it.
    if (s.uiMessage && s.uiMessage != _lastMessage)
        MySnackBar(this).show(*s.uiMessage);
    // Stored even when the state has no message, which resets the comparison. So "A", "A", none,
    // "A" shows the message twice: at the first and at the last state.
    _lastMessage = s.uiMessage;
    _render();
}

// The loading and retry pages appear only while there are no comments. A reload or a failure with
// comments present keeps the list on screen, and a success without comments shows the list page
// with its empty notice.
void CommentScreen::_render()
{
    const CommentState &s = _cubit->state();
    if ((s.status == StateStatus::loading || s.status == StateStatus::initial) && s.comments.isEmpty()) {
        _stack->setCurrentWidget(_loading);
        return;
    }
    if (s.status == StateStatus::failure && s.comments.isEmpty()) {
        // Built anew for each failure so that it carries the current error. The old one is deleted
        // later rather than at once, since a render may be reached from a click on that very
        // widget.
        if (_retry) {
            _stack->removeWidget(_retry);
            _retry->deleteLater();
        }
        RetryWidgetOptions options;
        options.message = s.error.value_or(QString());
        options.onRetry = [this] { _refresh(); };
        _retry = new MyRetryWidget(options);
        _retry->setObjectName(QStringLiteral("comments-retry"));
        _stack->addWidget(_retry);
        _stack->setCurrentWidget(_retry);
        return;
    }
    _stack->setCurrentWidget(_list);
    _renderHeader(s);
    _renderStats(s);
    _renderList(s);
    // Waits for the event loop, so that the list can settle its layout and scroll range before
    // _fillView reads them. The guarded pointer covers a screen deleted in between.
    QTimer::singleShot(0, this, [self = QPointer<CommentScreen>(this)] {
        if (self)
            self->_fillView();
    });
}

void CommentScreen::_renderHeader(const CommentState &s)
{
    _header->setVisible(_wide);
    // An absent total and a total of 0 both hide the chip.
    const bool chip = s.totalCount && *s.totalCount > 0;
    _countChip->setVisible(chip);
    if (chip)
        _countChip->setText(QString::number(*s.totalCount) + CommentT::kCountSuffix);
}

// Rebuilds the statistics from scratch on each call, as the wide and narrow forms share no
// widgets.
void CommentScreen::_renderStats(const CommentState &s)
{
    // takeAt hands over the layout item but not its widget, so both are released here. Hiding and
    // unparenting at once keeps the old card from showing beside the new one until deleteLater
    // takes effect; its tiles go with it as children.
    while (QLayoutItem *item = _statsColumn->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    _statsHolder->setVisible(s.stats.has_value());
    if (!s.stats)
        return;
    const QList<StatsItemData> items = statsItems(*s.stats);
    if (_wide) {
        QFrame *row = card(QStringLiteral("comments-stats-card"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 6, 8, 6);
        layout->setSpacing(6);
        // Dividers go between tiles only, three for four items. They get no stretch while each
        // tile gets 1, so the tiles share the remaining width.
        for (int i = 0; i < items.size(); ++i) {
            if (i > 0)
                layout->addWidget(verticalDivider());
            layout->addWidget(statsItem(items[i], false), 1);
        }
        _statsColumn->addWidget(row);
        return;
    }
    QFrame *grid = card(QStringLiteral("comments-stats-card"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    // Fills the grid row by row: item 1 lands in row 0, column 1 and item 2 in row 1, column 0.
    // The equal stretches below divide the spare width evenly.
    for (int i = 0; i < items.size(); ++i)
        layout->addWidget(statsItem(items[i], true), i / 2, i % 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    _statsColumn->addWidget(grid);
}

void CommentScreen::_renderList(const CommentState &s)
{
    _empty->setVisible(s.comments.isEmpty());
    // The rows still leading the list keep their heights and cards (a further page only
    // appends): a page of 2,000 comments costs the same as the first. Of those, only the
    // ones whose comment or busy mark changed are measured and bound again.
    int keep = 0;
    // Counts the leading rows whose ids match in both lists. With 20 rows shown and 40 arriving
    // that start with the same 20, keep is 20; if the fifth comment is gone, it is 4 and
    // everything after it is laid out again.
    while (keep < _shown.size() && keep < s.comments.size() && _shown[keep].id == s.comments[keep].id)
        ++keep;
    QList<int> changed;
    for (int i = 0; i < keep; ++i) {
        const qint64 id = s.comments[i].id;
        // Compares with the old copies, so this loop must run before they are replaced below. A
        // row counts as changed when its comment differs or when its id entered or left the
        // deleting set.
        if (_shown[i] != s.comments[i] || _shownDeleting.contains(id) != s.deletingIds.contains(id))
            changed.append(i);
    }
    // False only when both lists hold the same ids in the same order; the list then keeps its
    // count and just the changed rows are passed on.
    const bool resized = keep < _shown.size() || s.comments.size() != _shown.size();
    // Replaced before the list is told, because its callbacks read heights and comments from these
    // members. The changed indexes are all below keep and so valid in the new list.
    _shown = s.comments;
    _shownDeleting = s.deletingIds;
    if (resized)
        _list->setCount(int(_shown.size()), keep);
    _list->rowsChanged(changed);
    // The row stays for as long as further pages remain, and only the spinner inside comes and
    // goes. The footer therefore keeps its 44 pixels when a load starts or ends.
    _moreRow->setVisible(!s.comments.isEmpty() && s.currentPage < s.lastPage);
    _moreSpinner->setVisible(s.isLoadingMore);
}

void CommentScreen::_relayout()
{
    // Another margin for every card: measured and bound again.
    _list->setRowHeights([this](int index, int width) {
        return index < _shown.size() ? CommentItemWidget::heightFor(_shown[index], _wide, width) : 0;
    });
    const CommentState &s = _cubit->state();
    // On the loading or retry page this is left out, since _render redoes the header and
    // statistics when it next shows the list.
    if (_stack->currentWidget() == _list) {
        _renderHeader(s);
        _renderStats(s);
    }
}

// Searches only the comments loaded so far; for an id on a later page it returns false and
// requests nothing.
bool CommentScreen::scrollTo(qint64 id)
{
    for (int i = 0; i < _shown.size(); ++i) {
        if (_shown[i].id != id)
            continue;
        _list->bringIntoView(i, 120);
        return true;
    }
    return false;
}

void CommentScreen::_loadNextPage()
{
    const QScrollBar *bar = _list->verticalScrollBar();
    // With no scroll range the value 0 would pass as near the end at once. That case is left to
    // _fillView, which limits how often it asks.
    if (bar->maximum() <= 0)
        return;
    const CommentState &s = _cubit->state();
    // Scrolling sends this signal many times, and the loading checks keep a running request from
    // being doubled.
    if (bar->value() >= bar->maximum() - kNextPageDistance && !s.isLoadingMore && s.currentPage < s.lastPage
        && s.status != StateStatus::loading)
        fireAndForget(_cubit->fetchComments(), QStringLiteral("comments.next-page"));
}

// A list that does not fill its view has nothing to scroll: load the next page, once per
// page, so that a failing page is not asked for again and again.
void CommentScreen::_fillView()
{
    if (_stack->currentWidget() != _list || !isVisible())
        return;
    const CommentState &s = _cubit->state();
    // Only a successful state may fill the view; after a failure the next attempt is left to
    // scrolling or a reload.
    if (s.comments.isEmpty() || s.isLoadingMore || s.status != StateStatus::success || s.currentPage >= s.lastPage)
        return;
    // Once the list can scroll, the usual distance check decides, so a next page is requested only
    // if the end is already near.
    if (_list->verticalScrollBar()->maximum() > 0) {
        _loadNextPage();
        return;
    }
    if (_autoRequestedAfter == s.currentPage)
        return;
    // Marked before the call, since the fetch can change the state and lead back here. With page 1
    // of 3 loaded it asks once; when page 2 arrives, the page differs from the mark and it may ask
    // again.
    _autoRequestedAfter = s.currentPage;
    fireAndForget(_cubit->fetchComments(), QStringLiteral("comments.fill-view"));
}

// The comment is copied into the task's parameter, so the card it came from can be bound to
// another row while the editor is open.
void CommentScreen::_openReply(const CommentEntity &comment)
{
    fireAndForget(showCommentReplySurface(this, comment, _cubit.get()), QStringLiteral("comments.reply-editor"));
}

namespace {

// A free function whose parameters live in the coroutine by value: the page and cubit as guarded
// pointers, the comment as a copy. Nothing in it relies on the screen still existing after the
// dialog.
QCoro::Task<void> confirmDeleteReply(QPointer<CommentScreen> page, QPointer<CommentCubit> cubit, CommentEntity comment)
{
    ConfirmDialogOptions options;
    options.confirmText = CommentT::kDeleteReply;
    options.icon = AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::red));
    const bool confirmed = co_await ConfirmDialog::show(page, CommentT::kDeleteMessage, CommentT::kDeleteReply, options);
    // The dialog can stay open for long, so everything is tested again: a page that was deleted or
    // left in the meantime cancels the deletion even after a yes.
    if (!confirmed || !page || !cubit || !page->isVisible())
        co_return;
    co_await cubit->deleteReply(std::move(comment));
}

} // namespace

void CommentScreen::_deleteReply(const CommentEntity &comment)
{
    fireAndForget(confirmDeleteReply(this, _cubit.get(), comment), QStringLiteral("comments.delete-reply"));
}

} // namespace velmora
