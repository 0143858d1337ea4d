/*
 * Declares the comment repository that answers its three calls through the API service it is
 * given.
 */
#pragma once

#include "features/comments/domain/comment_repository.h"

namespace velmora {

class ApiService;

class CommentRepositoryImpl final : public CommentRepository {
public:
    explicit CommentRepositoryImpl(ApiService &api);

    QCoro::Task<ApiResult<CommentPage>> getComments(int page) override;
    QCoro::Task<EmptyResult> submitReply(qint64 commentId, QString text) override;
    QCoro::Task<EmptyResult> deleteReply(qint64 commentId) override;

private:
    // Not owned: the service must outlive this object.
    ApiService &_api;
};

} // namespace velmora
