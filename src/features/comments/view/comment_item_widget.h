#pragma once

#include "features/comments/domain/comment_entity.h"

#include <QFont>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

class CircularProgress;

// Texts of a comment card that follow fixed rules.
namespace comment_format {
// The first character of the trimmed name, or "م".
[[nodiscard]] QString avatarInitial(const QString &name);
// The name as given, or "مشتری" when it is empty.
[[nodiscard]] QString displayName(const QString &name);
// "بدون امتیاز" for 0, "4" for a whole rating, else one decimal ("3.7").
[[nodiscard]] QString ratingText(double rating);
} // namespace comment_format

// A plain text wrapped to a width, laid out once per text and width and drawn from that
// layout: list rows are painted on every scroll step.
class WrappedText {
public:
    WrappedText(QFont font, Qt::LayoutDirection direction);
    void setText(const QString &text);
    // The height of the text at `width`, laid out for it.
    int layout(int width);
    void draw(QPainter *painter, QPointF topLeft) const;
    [[nodiscard]] const QString &text() const { return _text; }

private:
    QFont _font;
    Qt::LayoutDirection _direction;
    QString _text;
    QTextLayout _layout;
    int _width = -1;
    int _height = 0;
};

class CommentReplyBlock;

// One customer comment: who and when, the rating, the text and products, and the store's
// reply with its actions (or the button that starts one). A card is reused for other
// comments as the list scrolls; it places its parts itself and paints its texts by hand.
class CommentItemWidget final : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(const CommentEntity &)>;

    CommentItemWidget(Action onReply, Action onDelete, QWidget *parent = nullptr);

    void setComment(const CommentEntity &comment, bool deleting, bool wide);
    [[nodiscard]] const CommentEntity &comment() const { return _comment; }
    [[nodiscard]] bool deleting() const { return _deleting; }
    [[nodiscard]] bool isWide() const { return _wide; }
    // The comment's text as the card lays it out.
    [[nodiscard]] const QString &bodyText() const { return _body.text(); }
    // The card's height for a comment at a width, as the list lays it out.
    [[nodiscard]] static int heightFor(const CommentEntity &comment, bool wide, int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _place();
    void _applyColours();

    Action _onReply;
    Action _onDelete;
    CommentEntity _comment;
    bool _deleting = false;
    bool _wide = false;
    QString _ratingText;
    QLabel *_avatar;
    QLabel *_name;
    QLabel *_date;
    QLabel *_rating;
    WrappedText _body;
    QList<QRect> _chipRects;
    QList<std::shared_ptr<const QTextLayout>> _chipTexts;
    QRect _avatarRect;
    QRect _badgeRect;
    QRect _starRect;
    QRect _bodyRect;
    CommentReplyBlock *_reply;
    QPushButton *_replyButton;
};

} // namespace velmora
