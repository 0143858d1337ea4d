#pragma once

#include "core/network/api_result.h"
#include "features/comments/domain/comment_entity.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The comments of the active store (the server knows which) and the store's replies.
// Never throws: every failure is a result.
class CommentRepository {
public:
    virtual ~CommentRepository() = default;

    virtual QCoro::Task<ApiResult<CommentPage>> getComments(int page) = 0;
    virtual QCoro::Task<EmptyResult> submitReply(qint64 commentId, QString text) = 0;
    virtual QCoro::Task<EmptyResult> deleteReply(qint64 commentId) = 0;
};

} // namespace velmora
