#pragma once

#include "features/comments/domain/comment_entity.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QPlainTextEdit;

namespace velmora {

class CommentCubit;
class MyButton;

// The reply editor of one comment: a quote of the comment, the reply field (at most 250
// characters, with its counter) and the submit button, over the page's holder.
class CommentReplyBottomSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 250;
    static constexpr int kMinLength = 5;
    static constexpr int kDialogFrom = 900;
    static constexpr int kDialogWidth = 560;

    CommentReplyBottomSheet(CommentEntity comment, CommentCubit &cubit, bool asDialog, QWidget *parent = nullptr);

    [[nodiscard]] QPlainTextEdit *field() const { return _controller; }
    [[nodiscard]] MyButton *submitButton() const { return _submitButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _render();
    void _onSubmit();
    QCoro::Task<void> _submit(QString text);

    CommentEntity _comment;
    QPointer<CommentCubit> _cubit;
    bool _asDialog = false;
    QPlainTextEdit *_controller = nullptr;
    QLabel *_counter = nullptr;
    MyButton *_submitButton = nullptr;
};

// Opens the reply editor for `comment` over the window of `context`: a centred dialog from
// 900 pixels of window width, a bottom sheet below. Completes when it closes.
QCoro::Task<void> showCommentReplySurface(QWidget *context, CommentEntity comment, CommentCubit *cubit);

} // namespace velmora
