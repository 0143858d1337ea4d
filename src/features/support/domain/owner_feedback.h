#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// Where a ticket stands at the support, in this order.
enum class OwnerFeedbackStatus { pending, inProgress, resolved };

namespace owner_feedback_status {
inline constexpr OwnerFeedbackStatus kAll[] = {OwnerFeedbackStatus::pending, OwnerFeedbackStatus::inProgress,
                                               OwnerFeedbackStatus::resolved};
[[nodiscard]] QString value(OwnerFeedbackStatus status); // the wire text
[[nodiscard]] QString label(OwnerFeedbackStatus status); // shown on the ticket card
// The first status whose wire text is exactly `text`; throws otherwise.
[[nodiscard]] OwnerFeedbackStatus fromJson(const Json &json);
} // namespace owner_feedback_status

// Tickets still followed up, or archived ones; sent by name.
enum class OwnerFeedbackScope { active, archived };
[[nodiscard]] QString scopeName(OwnerFeedbackScope scope);

// The support's answer (never empty).
struct OwnerFeedbackReply {
    QString body;

    bool operator==(const OwnerFeedbackReply &) const = default;
    [[nodiscard]] static OwnerFeedbackReply fromJson(const Json &json);
};

// What the owner may do with a ticket now; only an exact true allows it.
struct OwnerFeedbackActions {
    bool canEdit = false;
    bool canArchive = false;
    bool canDelete = false;

    bool operator==(const OwnerFeedbackActions &) const = default;
    [[nodiscard]] bool any() const { return canEdit || canArchive || canDelete; }
    [[nodiscard]] static OwnerFeedbackActions fromJson(const Json &json);
};

// One support ticket. The readers throw a format error on any broken rule.
struct OwnerFeedback {
    qint64 id = 0;
    QString message;
    OwnerFeedbackStatus status = OwnerFeedbackStatus::pending;
    std::optional<OwnerFeedbackReply> reply;
    std::optional<QDateTime> editedAt;
    OwnerFeedbackActions actions;
    QDateTime createdAt;

    bool operator==(const OwnerFeedback &) const = default;
    [[nodiscard]] static OwnerFeedback fromJson(const Json &json);
};

struct OwnerFeedbackPage {
    QList<OwnerFeedback> items;
    qint64 currentPage = 1;
    qint64 lastPage = 1;

    bool operator==(const OwnerFeedbackPage &) const = default;
    [[nodiscard]] static OwnerFeedbackPage fromJson(const Json &json);
};

// A broken rule of the ticket format; its text is only logged.
class FeedbackFormatError final : public std::runtime_error {
public:
    explicit FeedbackFormatError(const QString &text);
};

} // namespace velmora
