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
    if (response.size < kLargeAnswerBytes)
        co_return ApiResult<T>::fromResponse(response, parse);
    // Made before it is awaited: GCC 12 mishandles a lambda made inside a co_await operand.
    QCoro::Task<ApiResult<T>> reading =
        onWorker(Workers::answers, [response = std::move(response), parse = std::move(parse)] {
            return ApiResult<T>::fromResponse(response, parse);
        });
    co_return co_await std::move(reading);
}

} // namespace velmora
