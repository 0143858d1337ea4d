#pragma once

#include "features/comments/domain/comment_entity.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class AppRouter;
class CommentCubit;
class LazyListView;
struct CommentState;

// The customers' comments with the store's replies: statistics, the paged list, and the
// reply editor. The page owns its holder and closes it with itself.
class CommentScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kMaxContentWidth = 1100;
    static constexpr int kNextPageDistance = 240;

    CommentScreen(std::unique_ptr<CommentCubit> cubit, AppRouter *router, QWidget *parent = nullptr);
    ~CommentScreen() override;

    [[nodiscard]] CommentCubit &cubit() const { return *_cubit; }
    [[nodiscard]] bool isWide() const { return _wide; }
    [[nodiscard]] LazyListView *list() const { return _list; }
    // The comments the list holds (cards exist only for those in view).
    [[nodiscard]] int itemCount() const { return int(_shown.size()); }
    // Scrolls until the card of comment `id` is in view; false when the list has no such comment.
    bool scrollTo(qint64 id);
    // A back request: to the orders page, never closing this one.
    void back();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _onState();
    void _render();
    void _renderHeader(const CommentState &s);
    void _renderStats(const CommentState &s);
    void _renderList(const CommentState &s);
    void _relayout();
    void _loadNextPage();
    void _fillView();
    void _refresh();
    void _openReply(const CommentEntity &comment);
    void _deleteReply(const CommentEntity &comment);

    std::unique_ptr<CommentCubit> _cubit;
    QPointer<AppRouter> _router;
    std::optional<QString> _lastMessage;
    bool _wide = false;
    int _autoRequestedAfter = -1;
    QStackedWidget *_stack = nullptr;
    QWidget *_loading = nullptr;
    QWidget *_retry = nullptr;
    LazyListView *_list = nullptr;
    QWidget *_header = nullptr;
    QLabel *_countChip = nullptr;
    QWidget *_statsHolder = nullptr;
    QVBoxLayout *_statsColumn = nullptr;
    QWidget *_empty = nullptr;
    // What the list shows: the comments and their busy marks as last rendered.
    QList<CommentEntity> _shown;
    QSet<qint64> _shownDeleting;
    QWidget *_moreRow = nullptr;
    QWidget *_moreSpinner = nullptr;
};

} // namespace velmora
