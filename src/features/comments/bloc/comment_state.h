#pragma once

#include "core/enums/state_status.h"
#include "features/comments/domain/comment_entity.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace velmora {

// The comments page: the loaded pages in order, the paging position, the statistics and the
// marks of the requests under way.
struct CommentState {
    QList<CommentEntity> comments;
    StateStatus status = StateStatus::initial;
    bool isLoadingMore = false;
    std::optional<QString> error;     // first page failed: shown in place of the list
    std::optional<QString> uiMessage; // one-shot message for a snack bar
    int currentPage = 0;              // 0 while a first page is under way
    int lastPage = 1;
    std::optional<qint64> totalCount;
    std::optional<CommentStats> stats;
    QSet<qint64> deletingIds;
    bool isSubmitReply = false;

    bool operator==(const CommentState &) const = default;

    // An absent value keeps the old one; a clear flag wins over a value given with it.
    struct Changes {
        std::optional<QList<CommentEntity>> comments;
        std::optional<StateStatus> status;
        std::optional<bool> isLoadingMore;
        std::optional<QString> error;
        std::optional<QString> uiMessage;
        std::optional<int> currentPage;
        std::optional<int> lastPage;
        std::optional<qint64> totalCount;
        std::optional<CommentStats> stats;
        std::optional<QSet<qint64>> deletingIds;
        std::optional<bool> isSubmitReply;
        bool clearError = false; // drops both `error` and `uiMessage`
        bool clearTotalCount = false;
        bool clearStats = false;
    };
    [[nodiscard]] CommentState copyWith(Changes c) const
    {
        CommentState next = *this;
        if (c.comments)
            next.comments = std::move(*c.comments);
        if (c.status)
            next.status = *c.status;
        if (c.isLoadingMore)
            next.isLoadingMore = *c.isLoadingMore;
        if (c.clearError) {
            next.error.reset();
            next.uiMessage.reset();
        } else {
            if (c.error)
                next.error = std::move(c.error);
            if (c.uiMessage)
                next.uiMessage = std::move(c.uiMessage);
        }
        if (c.currentPage)
            next.currentPage = *c.currentPage;
        if (c.lastPage)
            next.lastPage = *c.lastPage;
        if (c.clearTotalCount)
            next.totalCount.reset();
        else if (c.totalCount)
            next.totalCount = c.totalCount;
        if (c.clearStats)
            next.stats.reset();
        else if (c.stats)
            next.stats = c.stats;
        if (c.deletingIds)
            next.deletingIds = std::move(*c.deletingIds);
        if (c.isSubmitReply)
            next.isSubmitReply = *c.isSubmitReply;
        return next;
    }
};

} // namespace velmora
