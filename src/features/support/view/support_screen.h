#pragma once

#include "features/support/domain/owner_feedback.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace velmora {

class AppRouter;
class FeedbackRepository;

// The owner's support tickets in two scopes with the support's answers, and the composer.
// No holder: the page calls the repository itself. Each first-page load gets a number; an
// answer of an older load, or of the other scope, is dropped, so the list shown is always
// the selected scope's. A text the server refused is kept for the next composer of the
// same purpose (a new ticket, or that ticket's edit). After an archive or a delete the next
// page is read from where the shown list now ends in the server's order, so that no ticket
// is skipped and none is shown twice.
class SupportScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kMaxContentWidth = 1240;
    static constexpr int kExtendedButtonFrom = 420;
    static constexpr int kNextPageDistance = 240;

    SupportScreen(FeedbackRepository &repository, AppRouter *router, QWidget *parent = nullptr);

    [[nodiscard]] OwnerFeedbackScope scope() const { return _scope; }
    [[nodiscard]] const QList<OwnerFeedback> &items() const { return _items; }
    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] bool isWide() const { return _wide; }
    [[nodiscard]] int columns() const { return _columns; }
    [[nodiscard]] QPushButton *floatingButton() const { return _fab; }
    void back();
    void selectScope(OwnerFeedbackScope scope);
    QCoro::Task<void> compose(std::optional<OwnerFeedback> ticket);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<void> _load(bool more = false);
    QCoro::Task<void> _archive(qint64 id);
    QCoro::Task<void> _delete(qint64 id);
    void _startLoad(bool more = false);
    [[nodiscard]] int _nextPage() const;
    void _onScroll();
    void _fillView();
    void _render();
    void _renderList();
    void _replaceItems(QList<OwnerFeedback> items);
    void _relayout();
    void _removeTicket(qint64 id);
    void _ticketCard(const OwnerFeedback &t, int row, int column);
    [[nodiscard]] QWidget *_emptyState(const QString &objectName, const QString &icon, const QString &title,
                                       const QString &message, const QString &button);

    FeedbackRepository &_repository;
    QPointer<AppRouter> _router;
    OwnerFeedbackScope _scope = OwnerFeedbackScope::active;
    QList<OwnerFeedback> _items;
    int _page = 1;
    bool _hasMore = false;
    bool _loading = true;
    bool _loadingMore = false;
    std::optional<QString> _error;
    quint64 _request = 0;
    // Tickets taken out of the list since its last page was read.
    int _removedSinceRead = 0;
    int _autoRequested = -1; // the further page last asked for by itself
    QHash<qint64, QString> _drafts; // 0: the new ticket
    bool _wide = false;
    int _columns = 1;
    // What the grid's cards show: the list of that revision, its first _shownCount tickets,
    // in _shownColumns columns.
    quint64 _itemsRevision = 0;
    quint64 _shownRevision = 0;
    int _shownCount = 0;
    int _shownColumns = 0;

    QWidget *_newButton = nullptr;
    QToolButton *_refreshButton = nullptr;
    QPushButton *_activeScope = nullptr;
    QPushButton *_archivedScope = nullptr;
    QStackedWidget *_area = nullptr;
    QWidget *_spinner = nullptr;
    QWidget *_state = nullptr;
    QScrollArea *_scroll = nullptr;
    QGridLayout *_grid = nullptr;
    QWidget *_moreSpinner = nullptr;
    QWidget *_bottomRoom = nullptr;
    QPushButton *_fab = nullptr;
    QLabel *_subtitle = nullptr;
};

} // namespace velmora
