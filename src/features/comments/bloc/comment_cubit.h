#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "features/comments/bloc/comment_state.h"
#include "features/comments/domain/comment_repository.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The holder of one comments page. Each load belongs to a generation; a forced refresh
// starts a new one, and an answer of an older generation (first or further page) is
// dropped, so the list never mixes the pages of two loads.
class CommentCubit final : public CloseAwareCubit<CommentState> {
    Q_OBJECT
public:
    explicit CommentCubit(CommentRepository &repository, QObject *parent = nullptr);

    QCoro::Task<void> fetchComments(bool forceRefresh = false);
    // True when the reply was stored; the text arrives trimmed.
    QCoro::Task<bool> submitReply(CommentEntity comment, QString text);
    QCoro::Task<void> deleteReply(CommentEntity comment);

private:
    CommentRepository &_repository;
    quint64 _generation = 0;
};

} // namespace velmora
