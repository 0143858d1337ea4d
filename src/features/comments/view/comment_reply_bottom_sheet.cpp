/*
 * Lets the store answer one comment: it builds an editor from a quote, a text field and a submit
 * button, and opens it as a dialog or a bottom sheet by window width. Submitting sends the trimmed
 * text through the length checks to the cubit, and the cubit's state in turn drives the button's
 * busy look. A stored reply closes the editor. The request can outlast the editor, so the editor
 * is reached only through a guarded pointer once the wait is over.
 */
#include "features/comments/view/comment_reply_bottom_sheet.h"

#include "core/async/fire_and_forget.h"
#include "features/comments/bloc/comment_cubit.h"
#include "features/comments/view/comment_item_widget.h"
#include "features/comments/view/comment_view_parts.h"
#include "features/comments/view/texts.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/text_limits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace CommentT = comment_view_texts;
using namespace comment_parts;

CommentReplyBottomSheet::CommentReplyBottomSheet(CommentEntity comment, CommentCubit &cubit, bool asDialog, QWidget *parent)
    : QWidget(parent)
    , _comment(std::move(comment))
    , _cubit(&cubit)
    , _asDialog(asDialog)
{
    setObjectName(QStringLiteral("comment-reply-editor"));
    // A QWidget subclass without its own paintEvent draws a style sheet background only with this
    // attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(this, [] {
        return QStringLiteral("QWidget#comment-reply-editor { background: %1; }").arg(argbHex(QColor::fromRgba(AppColors::card)));
    });
    // A reply that is present but empty still counts as editing, so the title and the button then
    // speak of a change.
    const bool editing = _comment.ownerReply.has_value();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, asDialog ? 20 : 8, 20, 20);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = label(editing ? CommentT::kEditReply : CommentT::kReplyTitle, 17, 700, AppColors::textPrimary);
    title->setObjectName(QStringLiteral("comment-reply-title"));
    titles->addWidget(title);
    titles->addWidget(label(CommentT::kReplyNote, 12, 400, AppColors::description, true));
    head->addLayout(titles, 1);
    QToolButton *close = iconButton(QStringLiteral("comment-reply-close"), QStringLiteral("close"), AppColors::icon, CommentT::kClose);
    connect(close, &QToolButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *quote = new QFrame;
    quote->setObjectName(QStringLiteral("comment-reply-quote"));
    setThemedStyleSheet(quote, [] {
        return QStringLiteral("QFrame#comment-reply-quote { background: %1; border-radius: 12px; border-right: 3px solid %2; }")
            .arg(argbHex(QColor::fromRgba(AppColors::surface)), argbHex(QColor::fromRgba(AppColors::brand)));
    });
    auto *quoteColumn = new QVBoxLayout(quote);
    quoteColumn->setContentsMargins(12, 10, 12, 10);
    quoteColumn->setSpacing(4);
    auto *who = plainTextLabel(boundedText(comment_format::displayName(_comment.name), kLineTextBound), AppTextStyles::label, false);
    who->setObjectName(QStringLiteral("comment-reply-quote-name"));
    quoteColumn->addWidget(who);
    // At most three lines of the comment, the rest cut with an ellipsis.
    auto *body = plainTextLabel(QString(), AppTextStyles::body, true);
    body->setObjectName(QStringLiteral("comment-reply-quote-body"));
    const QFontMetrics metrics(body->font());
    QString shown = boundedText(_comment.body, kWrappedTextBound);
    // The 64 equals the side margins around the text: 20 + 20 of the column and 12 + 12 of the
    // quote. The label has no laid-out width yet, so wrapping is measured against 560 - 64 = 496
    // pixels in the dialog and 600 - 64 = 536 in the sheet.
    const int lineWidth = (asDialog ? kDialogWidth : 600) - 64;
    if (metrics.boundingRect(QRect(0, 0, lineWidth, 10000), Qt::TextWordWrap, shown).height() > metrics.lineSpacing() * 3) {
        // Each pass drops a twentieth of what is left: 400 characters lose 20, the next 380 lose
        // 19. Below 20 characters the division gives 0, and the minimum of 1 keeps the loop moving
        // to its end. The ellipsis is measured along with the text because it can itself start a
        // fourth line.
        while (shown.size() > 1
               && metrics.boundingRect(QRect(0, 0, lineWidth, 10000), Qt::TextWordWrap, shown + QStringLiteral("…")).height()
                      > metrics.lineSpacing() * 3)
            shown.chop(std::max<qsizetype>(1, shown.size() / 20));
        shown += QStringLiteral("…");
    }
    body->setText(shown);
    // In a sheet narrower than the measured width the label wraps into more lines than counted
    // above. This cap still holds the quote to the height of three.
    body->setMaximumHeight(metrics.lineSpacing() * 3 + 4);
    quoteColumn->addWidget(body);
    column->addWidget(quote);

    // The field keeps no more than a reply may hold; a longer one is cut before it is laid out.
    _controller = composerField(QStringLiteral("comment-reply-field"), CommentT::kReplyHint,
                                _comment.ownerReply.value_or(QString()).left(kMaxLength), 6);
    column->addWidget(_controller);
    _counter = label(QString(), 11, 400, AppColors::description);
    _counter->setObjectName(QStringLiteral("comment-reply-counter"));
    _counter->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(_counter);
    countPlainTextLength(_controller, _counter, kMaxLength);

    _submitButton = new MyButton(editing ? CommentT::kSaveChanges : CommentT::kSubmitReply);
    _submitButton->setObjectName(QStringLiteral("comment-reply-submit"));
    _submitButton->button()->setMinimumHeight(44);
    connect(_submitButton, &MyButton::pressed, this, [this] { _onSubmit(); });
    column->addWidget(_submitButton);

    // The signal reports later changes only, so the direct call after it sets the button for the
    // state the cubit is already in.
    connect(&cubit, &CubitBase::changed, this, [this] { _render(); });
    _render();
}

void CommentReplyBottomSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The sheet is for typing at once; the dialog leaves the focus where the owner puts it.
    if (!_asDialog)
        focusWhenPlaced(_controller);
}

void CommentReplyBottomSheet::_render()
{
    // The flag belongs to the cubit, not to this comment, so a reply in flight from elsewhere on
    // the same cubit blocks this button too. A cubit that is gone reads as not busy.
    const bool busy = _cubit && _cubit->state().isSubmitReply;
    _submitButton->setLoading(busy);
    _submitButton->setEnabled(!busy);
}

void CommentReplyBottomSheet::_onSubmit()
{
    // Tested here as well as through the disabled button, so a press that still arrives starts no
    // second request.
    if (!_cubit || _cubit->state().isSubmitReply)
        return;
    const QString text = _controller->toPlainText().trimmed();
    if (text.isEmpty()) {
        MySnackBar(this).show(CommentT::kReplyEmpty);
        return;
    }
    // The length is that of the trimmed text: "  abc  " counts as 3 and is refused, while 5
    // characters pass. Blank input was caught above and gets its own message.
    if (text.size() < kMinLength) {
        MySnackBar(this).show(CommentT::kReplyTooShort);
        return;
    }
    fireAndForget(_submit(text), QStringLiteral("comments.reply"));
}

QCoro::Task<void> CommentReplyBottomSheet::_submit(QString text)
{
    // Taken before the wait, while the editor surely exists. After co_await the editor may have
    // been closed and deleted, so no member may be touched before self is tested.
    const QPointer<CommentReplyBottomSheet> self(this);
    const QPointer<CommentCubit> cubit = _cubit;
    if (!cubit)
        co_return;
    const bool stored = co_await cubit->submitReply(_comment, std::move(text));
    // On failure the editor stays with its text; the page shows the server's message.
    if (stored && self)
        ModalSurface::closeWith(self);
}

QCoro::Task<void> showCommentReplySurface(QWidget *context, CommentEntity comment, CommentCubit *cubit)
{
    if (!context || !cubit)
        co_return;
    QWidget *window = context->window();
    // Decided once, at opening. The same threshold goes into the options below, so the editor's
    // margins and quote width match the form the surface takes: 899 pixels gives a sheet, 900 a
    // dialog.
    const bool dialog = window->width() >= CommentReplyBottomSheet::kDialogFrom;
    ModalOptions options;
    options.form = ModalForm::adaptive;
    options.wideForm = ModalForm::dialog;
    options.wideBreakpoint = CommentReplyBottomSheet::kDialogFrom;
    options.dialogWidth = CommentReplyBottomSheet::kDialogWidth;
    options.dialogRadius = 16;
    options.barrierOpacity = 0.28;
    options.sheetMaxHeightFactor = 0.92;
    options.hostsSnackBars = true;
    options.objectName = QStringLiteral("comment-reply-surface");
    ModalSurface *surface = ModalSurface::open(context, new CommentReplyBottomSheet(std::move(comment), *cubit, dialog), options);
    if (!surface)
        co_return;
    // The task stays pending until the surface closes. The raw context and cubit pointers are used
    // only before this point, as either may be gone afterwards.
    co_await surface->result();
}

} // namespace velmora
