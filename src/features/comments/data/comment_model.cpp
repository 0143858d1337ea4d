/*
 * Turns the JSON of a comment list answer into entities, checking types on the way.
 * commentPageFromJson passes the statistics and the items to the other two parsers, which read
 * their fields through the small helpers at the top. A field of the wrong type throws
 * std::invalid_argument, which is not caught here.
 */
#include "features/comments/data/comment_model.h"

#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

const Json &required(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        throw std::invalid_argument(std::string("comment without \"") + key + '"');
    return *value;
}

qint64 integer(const Json &object, const char *key)
{
    const Json &value = required(object, key);
    // A number written as 12.0 is stored as floating point by the JSON library and is rejected
    // here too.
    if (!value.is_number_integer())
        throw std::invalid_argument(std::string("comment \"") + key + "\" is not an integer");
    return value.get<qint64>();
}

QString textOf(const Json &object, const char *key)
{
    const Json &value = required(object, key);
    if (!value.is_string())
        throw std::invalid_argument(std::string("comment \"") + key + "\" is not a text");
    return toQString(value.get<std::string>());
}

double statNumber(const Json &stats, const char *key)
{
    const Json *value = member(stats, key);
    // Unlike the comment's own required fields, a missing or null figure counts as 0; a text such
    // as "5" still throws.
    if (!value || value->is_null())
        return 0.0;
    if (!value->is_number())
        throw std::invalid_argument(std::string("stats \"") + key + "\" is not a number");
    return value->get<double>();
}

} // namespace

CommentModel CommentModel::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::invalid_argument("comment is not an object");
    CommentModel c;
    c.id = integer(json, "id");
    c.customerId = integer(json, "customer_id");
    c.name = textOf(json, "name");
    c.body = textOf(json, "body");
    const Json &rating = required(json, "rating");
    // Both 4 and 4.5 pass, since is_number() covers whole and floating-point values.
    if (!rating.is_number())
        throw std::invalid_argument("comment \"rating\" is not a number");
    c.rating = rating.get<double>();
    c.date = textOf(json, "date");
    const Json &products = required(json, "products");
    if (!products.is_array())
        throw std::invalid_argument("comment \"products\" is not a list");
    for (const Json &p : products) {
        if (!p.is_string())
            throw std::invalid_argument("comment product is not a text");
        c.products.append(toQString(p.get<std::string>()));
    }
    const Json *reply = member(json, "owner_reply");
    // Absent and null both leave ownerReply unset, while an empty text is stored as a set but
    // empty reply.
    if (reply && !reply->is_null()) {
        if (!reply->is_string())
            throw std::invalid_argument("comment \"owner_reply\" is not a text");
        c.ownerReply = toQString(reply->get<std::string>());
    }
    return c;
}

CommentStats commentStatsFromJson(const Json &json)
{
    CommentStats s;
    // Counts are whole numbers; a fraction the server may send is dropped.
    s.totalCount = qint64(std::trunc(statNumber(json, "total_count")));
    s.averageRating = statNumber(json, "average_rating");
    s.repliedCount = qint64(std::trunc(statNumber(json, "replied_count")));
    s.unansweredCount = qint64(std::trunc(statNumber(json, "unanswered_count")));
    s.responseRate = statNumber(json, "response_rate");
    return s;
}

CommentPage commentPageFromJson(const Json &body)
{
    if (!body.is_object())
        throw std::invalid_argument("comment list answer is not an object");
    CommentPage page;
    // A "stats" value that is not an object is passed over and leaves page.stats unset, but a
    // wrongly typed figure inside an object throws.
    if (const Json *stats = member(body, "stats"); stats && stats->is_object())
        page.stats = commentStatsFromJson(*stats);
    // Converting the model to its base loses nothing, because CommentModel adds no fields.
    page.page = PaginatedResponse<CommentEntity>::fromJson(
        body, [](const Json &item) -> CommentEntity { return CommentModel::fromJson(item); });
    return page;
}

} // namespace velmora
