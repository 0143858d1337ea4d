/*
 * Fetches settlements, their statements and the balance preview over HTTP and turns each outcome
 * into an ApiResult. The three JSON calls build a request and pass it with a parser to run(),
 * which awaits the answer and converts exceptions into failures. The parsers throw on a wrong
 * shape and rely on that conversion. The statement call works on raw bytes instead, so it has its
 * own coroutine and its own failure texts.
 */
#include "features/settlements/data/settlement_repository_impl.h"

#include "core/network/api_service.h"
#include "core/utils/date_time_format.h"
#include "features/settlements/domain/texts.h"

#include <QDebug>

#include <stdexcept>

namespace velmora {

namespace {

// The returned reference points into `body`, so it must be used while the body lives; the parsers
// below finish with it before they return.
const Json &settlementObject(const Json &body)
{
    const Json *settlement = member(body, "settlement");
    if (!settlement || !settlement->is_object())
        throw std::invalid_argument("answer without a \"settlement\" object");
    return *settlement;
}

// A JSON operation: the result rules of the envelope; an unexpected error keeps its own text.
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> run(QCoro::Task<HttpResponse> request, Parse parse)
{
    // The request and the parser are by-value parameters, so the coroutine frame keeps them alive
    // across the wait, after the calling method has returned. Awaiting inside the try is what
    // brings the request's exceptions to these handlers.
    try {
        const HttpResponse response = co_await std::move(request);
        co_return ApiResult<T>::fromResponse(response, parse);
    } catch (const TransportFailure &failure) {
        co_return ApiResult<T>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        co_return ApiResult<T>::failure(QString::fromUtf8(e.what()));
    }
}

} // namespace

SettlementRepositoryImpl::SettlementRepositoryImpl(ApiService &api)
    : _api(api)
{
}

QCoro::Task<ApiResult<PaginatedResponse<SettlementRecord>>> SettlementRepositoryImpl::getSettlements(int page)
{
    QueryParams query;
    query.emplace_back(QStringLiteral("page"), QString::number(page));
    return run<PaginatedResponse<SettlementRecord>>(_api.get(QStringLiteral("v4/settlement"), std::move(query)),
                                                    [](const Json &body) {
                                                        // A list item that is not an object throws, because
                                                        // SettlementRecord::fromJson would quietly make a
                                                        // blank record with id 0 of it. Odd values inside an
                                                        // item still become defaults.
                                                        return PaginatedResponse<SettlementRecord>::fromJson(
                                                            body, [](const Json &item) {
                                                                if (!item.is_object())
                                                                    throw std::invalid_argument("settlement is not an object");
                                                                return SettlementRecord::fromJson(item);
                                                            });
                                                    });
}

QCoro::Task<ApiResult<SettlementRecord>> SettlementRepositoryImpl::getSettlement(qint64 id)
{
    // settlementObject turns an answer without the document into an error, where the tolerant
    // record parser alone would return an empty settlement.
    return run<SettlementRecord>(_api.get(QStringLiteral("v4/settlement/") + QString::number(id)),
                                 [](const Json &body) { return SettlementRecord::fromJson(settlementObject(body)); });
}

QCoro::Task<ApiResult<QByteArray>> SettlementRepositoryImpl::getSettlementPdf(qint64 id)
{
    RequestOptions options;
    options.responseBytes = true;
    const QString path = QStringLiteral("v4/settlement/") + QString::number(id) + QStringLiteral("/pdf");
    try {
        const HttpResponse response = co_await _api.get(path, {}, options);
        // An empty body is a failure with its own text, so a successful result carries at least
        // one byte.
        if (response.bytes.isEmpty())
            co_return ApiResult<QByteArray>::failure(settlement_texts::kPdfEmpty);
        // Detached from the reply's buffer: the statement outlives the answer.
        QByteArray bytes(response.bytes.constData(), response.bytes.size());
        co_return ApiResult<QByteArray>::success(std::move(bytes));
    } catch (const TransportFailure &failure) {
        co_return ApiResult<QByteArray>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        // Unlike run(), this keeps the exception text in the log and lets control fall to the
        // fixed message at the end.
        qWarning().noquote() << "settlement statement failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "settlement statement failed";
    }
    // Reached from the two logging handlers; the other paths have returned by now.
    co_return ApiResult<QByteArray>::failure(settlement_texts::kPdfFailed);
}

QCoro::Task<ApiResult<SummarySettlement>> SettlementRepositoryImpl::getSummarySettlement(QDateTime from, QDateTime to)
{
    QueryParams query;
    query.emplace_back(QStringLiteral("from"), formatApiDateTime(from));
    query.emplace_back(QStringLiteral("to"), formatApiDateTime(to));
    return run<SummarySettlement>(_api.get(QStringLiteral("v4/settlement/summary"), std::move(query)),
                                  [](const Json &body) { return SummarySettlement::fromJson(settlementObject(body)); });
}

} // namespace velmora
