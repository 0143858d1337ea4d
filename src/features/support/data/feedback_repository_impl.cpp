/*
 * Talks to the ticket endpoints and turns each outcome into an ApiResult. The public methods only
 * build the path, query or body and pick a parser; request() awaits the call, checks the status
 * and runs the parser. The parsers signal a malformed answer by throwing, and request() is where
 * those exceptions end, so a new endpoint should go through it as well.
 */
#include "features/support/data/feedback_repository_impl.h"

#include "core/network/api_service.h"
#include "features/support/domain/texts.h"

#include <QDebug>

namespace velmora {

namespace {

// The "data" object of an answer.
const Json &dataOf(const Json &body)
{
    // The result points into `body` and is valid only as long as that is. The parsers use it while
    // request() still holds the response.
    const Json *data = body.is_object() ? member(body, "data") : nullptr;
    if (!data || !data->is_object())
        throw FeedbackFormatError(support_texts::kBadData);
    return *data;
}

OwnerFeedback itemOf(const Json &body)
{
    const Json *item = member(dataOf(body), "item");
    if (!item || !item->is_object())
        throw FeedbackFormatError(support_texts::kBadTicket);
    return OwnerFeedback::fromJson(*item);
}

// Any 2xx answer that reads correctly is a success; the body's "status" is not looked at.
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> request(QCoro::Task<HttpResponse> call, Parse parse)
{
    // `call` and `parse` are taken by value so that they live in the coroutine's frame across the
    // wait. Errors of the awaited call surface at co_await, inside this try.
    try {
        const HttpResponse response = co_await std::move(call);
        // A 422 with a readable message gives that message; without one it gives the general text
        // followed by "422". The code is passed along in both cases.
        if (response.statusCode < 200 || response.statusCode > 299)
            co_return ApiResult<T>::failure(extractServerMessage(response.body)
                                                .value_or(texts::kServerErrorWithStatus + QString::number(response.statusCode)),
                                            response.statusCode);
        // Parsing stays inside the try: a FeedbackFormatError thrown here is logged and ends as
        // the parse failure at the bottom. The transport handler stands first because the general
        // ones would report a lost connection as an unreadable answer.
        co_return ApiResult<T>::success(parse(response.body));
    } catch (const TransportFailure &failure) {
        co_return ApiResult<T>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        qWarning().noquote() << "support answer unreadable:" << e.what();
    } catch (...) {
        qWarning().noquote() << "support answer unreadable";
    }
    co_return ApiResult<T>::failure(texts::kParseFailure);
}

Json messageBody(const QString &message)
{
    Json body = Json::object();
    body["message"] = toStd(message);
    return body;
}

QString ticketPath(qint64 id) { return QStringLiteral("v4/feedback/") + QString::number(id); }

} // namespace

FeedbackRepositoryImpl::FeedbackRepositoryImpl(ApiService &api)
    : _api(api)
{
}

QCoro::Task<ApiResult<OwnerFeedbackPage>> FeedbackRepositoryImpl::fetch(int page, OwnerFeedbackScope scope)
{
    QueryParams query;
    query.emplace_back(QStringLiteral("page"), QString::number(page));
    query.emplace_back(QStringLiteral("per_page"), QString::number(kPerPage));
    query.emplace_back(QStringLiteral("scope"), scopeName(scope));
    return request<OwnerFeedbackPage>(_api.get(QStringLiteral("v4/feedback"), std::move(query)),
                                      [](const Json &body) { return OwnerFeedbackPage::fromJson(dataOf(body)); });
}

QCoro::Task<ApiResult<OwnerFeedback>> FeedbackRepositoryImpl::submit(QString message)
{
    // The server answers with the stored ticket, so submit, update and archive share itemOf as
    // their parser.
    return request<OwnerFeedback>(_api.post(QStringLiteral("v4/feedback"), RequestBody(messageBody(message))), itemOf);
}

QCoro::Task<ApiResult<OwnerFeedback>> FeedbackRepositoryImpl::update(qint64 id, QString message)
{
    return request<OwnerFeedback>(_api.patch(ticketPath(id), RequestBody(messageBody(message))), itemOf);
}

QCoro::Task<ApiResult<OwnerFeedback>> FeedbackRepositoryImpl::archive(qint64 id)
{
    return request<OwnerFeedback>(_api.patch(ticketPath(id) + QStringLiteral("/archive")), itemOf);
}

QCoro::Task<ApiResult<qint64>> FeedbackRepositoryImpl::remove(qint64 id)
{
    return request<qint64>(_api.del(ticketPath(id)), [](const Json &body) {
        const Json *deleted = member(dataOf(body), "deleted_id");
        // A fraction or a number in quotes is refused: 7 passes, 7.0 and "7" do not.
        if (!deleted || !deleted->is_number_integer())
            throw FeedbackFormatError(support_texts::kBadDeletedId);
        return deleted->get<qint64>();
    });
}

} // namespace velmora
