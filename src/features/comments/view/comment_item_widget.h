#pragma once

#include "features/comments/domain/comment_entity.h"

#include <QFrame>

#include <functional>

class QBoxLayout;

namespace velmora {

// Texts of a comment card that follow fixed rules.
namespace comment_format {
// The first character of the trimmed name, or "م".
[[nodiscard]] QString avatarInitial(const QString &name);
// The name as given, or "مشتری" when it is empty.
[[nodiscard]] QString displayName(const QString &name);
// "بدون امتیاز" for 0, "4" for a whole rating, else one decimal ("3.7").
[[nodiscard]] QString ratingText(double rating);
} // namespace comment_format

// One customer comment: who and when, the rating, the text and products, and the store's
// reply with its actions (or the button that starts one).
class CommentItemWidget final : public QFrame {
    Q_OBJECT
public:
    CommentItemWidget(CommentEntity comment, std::function<void(const CommentEntity &)> onReply,
                      std::function<void(const CommentEntity &)> onDelete, bool deleting, bool wide,
                      QWidget *parent = nullptr);

    [[nodiscard]] const CommentEntity &comment() const { return _comment; }
    [[nodiscard]] bool deleting() const { return _deleting; }
    void setWide(bool wide);

private:
    CommentEntity _comment;
    bool _deleting = false;
    QBoxLayout *_column = nullptr;
};

} // namespace velmora
