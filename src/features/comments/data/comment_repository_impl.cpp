/*
 * Sends the three comment requests and turns their outcomes into results. Each method builds a
 * path and a parser and hands them with the request task to run, which awaits it, parses the
 * answer and maps exceptions to failures.
 */
#include "features/comments/data/comment_repository_impl.h"

#include "core/network/api_service.h"
#include "features/comments/data/comment_model.h"
#include "features/comments/domain/texts.h"

#include <QDebug>

namespace velmora {

namespace {

// The envelope's rules decide; anything unexpected is logged and gets the general text.
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> run(QCoro::Task<HttpResponse> request, Parse parse, const char *label)
{
    try {
        const HttpResponse response = co_await std::move(request);
        // Parsing happens inside the try, so an exception it lets out is also turned into a
        // failure.
        co_return ApiResult<T>::fromResponse(response, parse);
    } catch (const TransportFailure &failure) {
        // Caught ahead of the general handlers so that a transport failure keeps its own result
        // instead of the general text.
        co_return ApiResult<T>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        qWarning().noquote() << label << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << label << "failed";
    }
    co_return ApiResult<T>::failure(comment_texts::kUnexpected);
}

// Posting and deleting share this path; comment 42 gives v4/comments/42/reply.
QString replyPath(qint64 commentId)
{
    return QStringLiteral("v4/comments/") + QString::number(commentId) + QStringLiteral("/reply");
}

} // namespace

CommentRepositoryImpl::CommentRepositoryImpl(ApiService &api)
    : _api(api)
{
}

QCoro::Task<ApiResult<CommentPage>> CommentRepositoryImpl::getComments(int page)
{
    // The task is returned without being awaited here; run takes the request and the parser by
    // value, so both live in its coroutine frame.
    return run<CommentPage>(_api.get(QStringLiteral("v4/comments?page=") + QString::number(page)),
                            [](const Json &body) { return commentPageFromJson(body); }, "comments.list");
}

QCoro::Task<EmptyResult> CommentRepositoryImpl::submitReply(qint64 commentId, QString text)
{
    Json body = Json::object();
    body["text"] = toStd(text);
    return run<NoData>(_api.post(replyPath(commentId), RequestBody(std::move(body))),
                       [](const Json &) { return NoData{}; }, "comments.reply");
}

QCoro::Task<EmptyResult> CommentRepositoryImpl::deleteReply(qint64 commentId)
{
    return run<NoData>(_api.del(replyPath(commentId)), [](const Json &) { return NoData{}; }, "comments.delete-reply");
}

} // namespace velmora
