// Channel authorisation at the host root: signs "socket_id:channel[:channel_data]".

#include "impl.h"

#include "hmac.h"

#include <QRegularExpression>

namespace owner_sim {

void registerBroadcastingRoutes(Simulator::Impl &sim)
{
    sim.api.add("POST", QStringLiteral("/broadcasting/auth"), [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        bool ok = true;
        const Json body = parseBody(r, &ok); // JSON (this client) or a form (pusher-js)
        // A body that fails to parse leaves both texts empty and is therefore refused by the
        // socket check below. A valid socket id looks like "123.456": digits, a dot, digits.
        const QString socketId = ok && body.is_object() ? asText(body.value("socket_id", Json())) : QString();
        const QString channel = ok && body.is_object() ? asText(body.value("channel_name", Json())) : QString();
        static const QRegularExpression socketRe(QStringLiteral("^\\d+\\.\\d+$"));
        if (!socketRe.match(socketId).hasMatch())
            return Answer::invalid(QStringLiteral("socket_id"), QStringLiteral("Invalid socket id"));
        if (channel.isEmpty())
            return Answer::invalid(QStringLiteral("channel_name"), QStringLiteral("The channel name is required"));

        const Json &owner = *sim.data.owner(*ownerId);
        static const QRegularExpression ordersRe(QStringLiteral("^private-orders\\.(\\d+)$"));
        const auto m = ordersRe.match(channel);
        if (m.hasMatch()) {
            // The store id comes from the channel name, so "private-orders.101" is signed only
            // when store 101 exists and belongs to the caller. A digit run too long for an int
            // becomes 0 and is looked up as that. The default of -1 stands for a store without an
            // owner.
            const Json *store = sim.data.store(m.captured(1).toInt());
            if (!store || store->value("_owner_id", -1) != *ownerId)
                return Answer::json({{"message", "This action is unauthorized."}}, 403);
            return Answer::json({{"auth", ss(pusherAuth(sim.options.appKey, sim.options.appSecret, socketId, channel))}});
        }
        if (channel == QLatin1String("presence-users")) {
            const Json member = {{"user_id", owner["id"]},
                                 {"user_info",
                                  {{"name", owner.value("name", "")},
                                   {"role", owner.value("role", "owner")},
                                   {"active_store_id", owner.value("active_store_id", Json())}}}};
            // The signature covers this exact text, so the member is serialised once and the same
            // string is both signed and returned. Another spacing or key order would no longer
            // match the signature.
            const QString channelData = QString::fromUtf8(toBytes(member));
            return Answer::json({{"auth", ss(pusherAuth(sim.options.appKey, sim.options.appSecret, socketId, channel, channelData))},
                                 {"channel_data", ss(channelData)}});
        }
        // Channels are granted by name: whatever matched neither form above is refused.
        return Answer::json({{"message", "This action is unauthorized."}}, 403);
    });
}

} // namespace owner_sim
