#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class AppRouter;
class CommentCubit;
class CommentItemWidget;
struct CommentEntity;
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
    [[nodiscard]] QScrollArea *list() const { return _scroll; }
    [[nodiscard]] int itemCount() const { return int(_items.size()); }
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
    QScrollArea *_scroll = nullptr;
    QWidget *_header = nullptr;
    QLabel *_countChip = nullptr;
    QWidget *_statsHolder = nullptr;
    QVBoxLayout *_statsColumn = nullptr;
    QWidget *_empty = nullptr;
    QVBoxLayout *_itemsColumn = nullptr;
    QList<CommentItemWidget *> _items;
    QWidget *_moreRow = nullptr;
    QWidget *_moreSpinner = nullptr;
};

} // namespace velmora
