/*
 * Asks the API for one channel's signature and hands the parsed JSON object back together with the
 * channel name and socket id it was requested for; failures reach the caller as exceptions.
 */
#include "core/services/websocket/websocket_auth_service.h"

#include "core/network/api_service.h"
#include "core/utils/error_info.h"

namespace velmora {

WebsocketAuthService::WebsocketAuthService(GlobalApiService &api)
    : _api(api)
{
}

QCoro::Task<ChannelAuthorization> WebsocketAuthService::authenticateChannel(QString channelName, QString socketId,
                                                                            QPointer<CancelToken> cancelToken)
{
    Json body = Json::object();
    body["channel_name"] = toStd(channelName);
    body["socket_id"] = toStd(socketId);
    const HttpResponse response = co_await _api.post(std::move(body), cancelToken);
    // Checks the outer shape and nothing more: an object without "auth" passes.
    if (!response.body.is_object())
        throw AppError(QStringLiteral("channel authorisation answer is not a JSON object"));
    ChannelAuthorization answer{channelName, socketId, response.body};
    co_return answer;
}

} // namespace velmora
