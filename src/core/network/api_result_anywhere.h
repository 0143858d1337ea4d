#pragma once

#include "core/async/workers.h"
#include "core/network/api_result.h"

namespace velmora {

// ApiResult::fromResponse, run on a worker when the answer is large (kLargeAnswerBytes): the
// answer goes in by value and the result comes back by value, so reading tens of thousands
// of orders or products into their values never holds the window. Only for a parse that
// reads the body and nothing else (no cache, no state of its caller).
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> fromResponseAnywhere(HttpResponse response, Parse parse)
{
    const bool large = response.size >= kLargeAnswerBytes;
    return onWorkerIf(large, Workers::answers, [response = std::move(response), parse = std::move(parse)] {
        return ApiResult<T>::fromResponse(response, parse);
    });
}

} // namespace velmora
