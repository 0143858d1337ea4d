#pragma once

#include "core/network/api_result.h"
#include "features/support/domain/owner_feedback.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The owner's support tickets. Never throws: every failure is a result.
class FeedbackRepository {
public:
    // Tickets on every page of a list but its last.
    static constexpr int kPerPage = 20;

    virtual ~FeedbackRepository() = default;

    virtual QCoro::Task<ApiResult<OwnerFeedbackPage>> fetch(int page, OwnerFeedbackScope scope) = 0;
    virtual QCoro::Task<ApiResult<OwnerFeedback>> submit(QString message) = 0;
    virtual QCoro::Task<ApiResult<OwnerFeedback>> update(qint64 id, QString message) = 0;
    virtual QCoro::Task<ApiResult<OwnerFeedback>> archive(qint64 id) = 0;
    virtual QCoro::Task<ApiResult<qint64>> remove(qint64 id) = 0; // the deleted ticket's id
};

} // namespace velmora
