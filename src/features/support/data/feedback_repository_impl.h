/*
 * Declares the feedback repository that works over the network. It holds no tickets, only a
 * reference to the ApiService, which it does not own and which must therefore outlive it.
 */
#pragma once

#include "features/support/domain/feedback_repository.h"

namespace velmora {

class ApiService;

class FeedbackRepositoryImpl final : public FeedbackRepository {
public:
    explicit FeedbackRepositoryImpl(ApiService &api);

    QCoro::Task<ApiResult<OwnerFeedbackPage>> fetch(int page, OwnerFeedbackScope scope) override;
    QCoro::Task<ApiResult<OwnerFeedback>> submit(QString message) override;
    QCoro::Task<ApiResult<OwnerFeedback>> update(qint64 id, QString message) override;
    QCoro::Task<ApiResult<OwnerFeedback>> archive(qint64 id) override;
    QCoro::Task<ApiResult<qint64>> remove(qint64 id) override;

private:
    ApiService &_api;
};

} // namespace velmora
