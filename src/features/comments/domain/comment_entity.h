#pragma once

#include "core/network/paginated_response.h"

#include <QList>
#include <algorithm>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// One customer comment on the store, with the store's reply when it has one.
struct CommentEntity {
    qint64 id = 0;
    qint64 customerId = 0;
    QString name;
    QString body;
    double rating = 0.0; // 0: no rating given
    QString date;        // as the server writes it; shown unchanged
    QStringList products;
    std::optional<QString> ownerReply;

    bool operator==(const CommentEntity &) const = default;

    // A reply that is only blanks is no answer to the customer.
    [[nodiscard]] bool hasVisibleReply() const { return ownerReply && !ownerReply->trimmed().isEmpty(); }

    struct Changes {
        std::optional<QString> ownerReply;
        bool clearOwnerReply = false;
    };
    [[nodiscard]] CommentEntity copyWith(Changes c) const
    {
        CommentEntity next = *this;
        if (c.clearOwnerReply)
            next.ownerReply.reset();
        else if (c.ownerReply)
            next.ownerReply = std::move(c.ownerReply);
        return next;
    }
};

// The comment figures as the server computed them; recounted here when a reply is added or
// removed, so that the tiles follow the owner's own changes.
struct CommentStats {
    qint64 totalCount = 0;
    double averageRating = 0.0;
    qint64 repliedCount = 0;
    qint64 unansweredCount = 0;
    double responseRate = 0.0; // percent

    bool operator==(const CommentStats &) const = default;

    [[nodiscard]] CommentStats withReplyAdded() const { return _withReplyCounts(std::clamp<qint64>(repliedCount + 1, 0, totalCount)); }
    [[nodiscard]] CommentStats withReplyRemoved() const { return _withReplyCounts(std::clamp<qint64>(repliedCount - 1, 0, totalCount)); }

private:
    [[nodiscard]] CommentStats _withReplyCounts(qint64 replied) const
    {
        CommentStats next = *this;
        next.repliedCount = replied;
        next.unansweredCount = totalCount - replied;
        next.responseRate = totalCount == 0 ? 0.0 : double(replied) / double(totalCount) * 100.0;
        return next;
    }
};

// One answer of the list call: the page and the statistics it carried, if any.
struct CommentPage {
    PaginatedResponse<CommentEntity> page;
    std::optional<CommentStats> stats;

    bool operator==(const CommentPage &) const = default;
};

} // namespace velmora
