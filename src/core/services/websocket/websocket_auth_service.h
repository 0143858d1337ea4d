#pragma once

#include "core/json/json.h"
#include "core/network/http_types.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

namespace velmora {

class GlobalApiService;

// The answer of one channel authorisation, tied to the socket id it was asked for: a
// signature is only valid for that socket, so whoever sends it checks the socket first.
struct ChannelAuthorization {
    QString channelName;
    QString socketId;
    Json body; // a JSON object: "auth", and "channel_data" for presence channels
};

// Signs private and presence channels through the owner API's broadcasting endpoint. One
// call is one request; the caller times it out, retries it and abandons it through the
// cancel token, which aborts the request on the wire.
class WebsocketAuthService {
public:
    explicit WebsocketAuthService(GlobalApiService &api);
    virtual ~WebsocketAuthService() = default;

    // Throws the HTTP client's TransportFailure (any status outside 200..299, a lost
    // connection, a cancel) or AppError when the body is not a JSON object.
    virtual QCoro::Task<ChannelAuthorization> authenticateChannel(QString channelName, QString socketId,
                                                                  QPointer<CancelToken> cancelToken = nullptr);

private:
    GlobalApiService &_api;
};

} // namespace velmora
