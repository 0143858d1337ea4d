/*
 * Loads the comment list page by page and stores or deletes replies, publishing progress and
 * outcome as states. A call emits a state that marks its request as under way, awaits the
 * repository, then checks that the object is still there and open before touching the state again.
 * Loads compare the generation as well; the reply calls do not, so their answer is applied to
 * whatever list the state holds by then.
 */
#include "features/comments/bloc/comment_cubit.h"

#include "features/comments/domain/texts.h"

#include <QPointer>

namespace velmora {

CommentCubit::CommentCubit(CommentRepository &repository, QObject *parent)
    : CloseAwareCubit<CommentState>(CommentState{}, parent)
    , _repository(repository)
{
}

QCoro::Task<void> CommentCubit::fetchComments(bool forceRefresh)
{
    // A plain call during a first-page load is ignored, whereas a forced one goes on and
    // supersedes that load.
    if (isClosed() || (state().status == StateStatus::loading && !forceRefresh))
        co_return;
    // A refresh empties the list, so after a failed first page a plain call starts again at page
    // 1.
    const bool refresh = forceRefresh || state().comments.isEmpty();
    // Two further pages at once would both ask for the same page and append it twice.
    if (!refresh && (state().currentPage >= state().lastPage || state().isLoadingMore))
        co_return;
    const int page = refresh ? 1 : state().currentPage + 1;
    if (refresh) {
        ++_generation;
        // A further page of the older load is abandoned with it.
        emit(state().copyWith({.comments = QList<CommentEntity>(),
                               .status = StateStatus::loading,
                               .isLoadingMore = false,
                               .currentPage = 0,
                               .lastPage = 1,
                               .clearError = true}));
    } else {
        emit(state().copyWith({.isLoadingMore = true}));
    }
    const quint64 generation = _generation;

    const QPointer<CommentCubit> self(this);
    const ApiResult<CommentPage> result = co_await _repository.getComments(page);
    // The pointer is tested first because isClosed() and _generation are read through this object,
    // which may have been destroyed during the await.
    if (!self || isClosed() || generation != _generation)
        co_return;

    if (result.isSuccess && result.data) {
        const PaginatedResponse<CommentEntity> &answer = result.data->page;
        QList<CommentEntity> list = refresh ? QList<CommentEntity>() : state().comments;
        list.append(answer.data);
        // An answer without page numbers is taken as the last page: for page 3 both become 3, and
        // the next plain call returns early.
        CommentState::Changes changes{.comments = std::move(list),
                                      .status = StateStatus::success,
                                      .isLoadingMore = false,
                                      .currentPage = int(answer.currentPage.value_or(page)),
                                      .lastPage = int(answer.lastPage.value_or(page)),
                                      .totalCount = answer.total,
                                      .clearError = true,
                                      .clearTotalCount = !answer.total};
        // A further page without statistics keeps those already held; a refresh drops them.
        if (result.data->stats)
            changes.stats = result.data->stats;
        else if (refresh)
            changes.clearStats = true;
        emit(state().copyWith(std::move(changes)));
        co_return;
    }
    // A failed first page sets the error; a failed further page leaves list and currentPage alone,
    // so the next plain call asks for the same page again.
    const QString message = result.message.value_or(comment_texts::kLoadFailed);
    if (refresh)
        emit(state().copyWith({.status = StateStatus::failure, .isLoadingMore = false, .error = message}));
    else
        emit(state().copyWith({.isLoadingMore = false, .uiMessage = message}));
}

QCoro::Task<bool> CommentCubit::submitReply(CommentEntity comment, QString text)
{
    if (isClosed())
        co_return false;
    emit(state().copyWith({.isSubmitReply = true, .clearError = true}));

    const QPointer<CommentCubit> self(this);
    const EmptyResult result = co_await _repository.submitReply(comment.id, text);
    if (!self || isClosed())
        co_return false;

    if (!result.isSuccess) {
        emit(state().copyWith({.uiMessage = result.message.value_or(comment_texts::kUnexpected), .isSubmitReply = false}));
        co_return false;
    }
    QList<CommentEntity> list = state().comments;
    for (CommentEntity &c : list)
        if (c.id == comment.id)
            c = c.copyWith({.ownerReply = text});
    CommentState::Changes changes{.comments = std::move(list), .isSubmitReply = false};
    // The caller's copy dates from before the request, so a reply in it means an edit, which
    // leaves the counts alone. A new reply with 4 of 10 answered gives 5 answered, 5 open and 50
    // percent.
    if (!comment.ownerReply && state().stats)
        changes.stats = state().stats->withReplyAdded();
    emit(state().copyWith(std::move(changes)));
    co_return true;
}

QCoro::Task<void> CommentCubit::deleteReply(CommentEntity comment)
{
    if (isClosed())
        co_return;
    QSet<qint64> marked = state().deletingIds;
    marked.insert(comment.id);
    emit(state().copyWith({.deletingIds = std::move(marked), .clearError = true}));

    const QPointer<CommentCubit> self(this);
    const EmptyResult result = co_await _repository.deleteReply(comment.id);
    if (!self || isClosed())
        co_return;

    // Read anew after the await: another deletion may have marked or unmarked its own id
    // meanwhile.
    QSet<qint64> remaining = state().deletingIds;
    remaining.remove(comment.id);
    if (!result.isSuccess) {
        emit(state().copyWith(
            {.uiMessage = result.message.value_or(comment_texts::kDeleteFailed), .deletingIds = std::move(remaining)}));
        co_return;
    }
    QList<CommentEntity> list = state().comments;
    for (CommentEntity &c : list)
        if (c.id == comment.id)
            c = c.copyWith({.clearOwnerReply = true});
    CommentState::Changes changes{.comments = std::move(list), .deletingIds = std::move(remaining)};
    if (state().stats)
        changes.stats = state().stats->withReplyRemoved();
    emit(state().copyWith(std::move(changes)));
}

} // namespace velmora
