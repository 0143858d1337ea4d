/*
 * Reads support tickets from JSON and maps their states to wire and display texts. A page reads
 * its tickets, and a ticket reads its status, reply and actions, each through its own fromJson.
 * Required parts throw FeedbackFormatError when missing or of the wrong type, and nothing here
 * catches it, so one broken ticket fails the whole page. Optional parts fall back to an empty or
 * false value instead.
 */
#include "features/support/domain/owner_feedback.h"

#include "core/utils/date_time_format.h"
#include "features/support/domain/texts.h"

namespace velmora {

FeedbackFormatError::FeedbackFormatError(const QString &text)
    : std::runtime_error(text.toStdString())
{
}

namespace {

// A missing key, a value that is not a string and an unreadable time all give an empty result; the
// caller decides whether that is an error.
std::optional<QDateTime> dateTimeOf(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    std::optional<QDateTime> parsed = parseIsoDateTime(toQString(value->get<std::string>()));
    // Changes only how the moment is expressed: 10:00 UTC becomes 12:00 on a machine two hours
    // ahead.
    if (parsed)
        parsed = parsed->toLocalTime();
    return parsed;
}

} // namespace

namespace owner_feedback_status {

QString value(OwnerFeedbackStatus status)
{
    switch (status) {
    case OwnerFeedbackStatus::pending: return QStringLiteral("pending");
    case OwnerFeedbackStatus::inProgress: return QStringLiteral("in_progress");
    case OwnerFeedbackStatus::resolved: return QStringLiteral("resolved");
    }
    // Reached only by a number outside the enum. The switch has no default, so compilers can warn
    // when a new status is not handled.
    return {};
}

QString label(OwnerFeedbackStatus status)
{
    switch (status) {
    case OwnerFeedbackStatus::pending: return support_texts::kPending;
    case OwnerFeedbackStatus::inProgress: return support_texts::kInProgress;
    case OwnerFeedbackStatus::resolved: return support_texts::kResolved;
    }
    return {};
}

OwnerFeedbackStatus fromJson(const Json &json)
{
    if (json.is_string()) {
        const QString text = toQString(json.get<std::string>());
        // Searching through value() keeps the wire texts in one place, but a new status must also
        // be added to kAll or it cannot be read. The match is exact: "in_progress" is found,
        // "inProgress" throws.
        for (OwnerFeedbackStatus s : kAll)
            if (value(s) == text)
                return s;
    }
    throw FeedbackFormatError(support_texts::kBadStatus);
}

} // namespace owner_feedback_status

QString scopeName(OwnerFeedbackScope scope)
{
    return scope == OwnerFeedbackScope::archived ? QStringLiteral("archived") : QStringLiteral("active");
}

OwnerFeedbackReply OwnerFeedbackReply::fromJson(const Json &json)
{
    const Json *body = member(json, "body");
    // The reply's time has to be readable for the reply to count, though only the body is kept.
    if (!json.is_object() || !body || !body->is_string() || body->get<std::string>().empty()
        || !dateTimeOf(json, "replied_at"))
        throw FeedbackFormatError(support_texts::kBadReply);
    return {toQString(body->get<std::string>())};
}

OwnerFeedbackActions OwnerFeedbackActions::fromJson(const Json &json)
{
    // 1, "true", null and a missing key all count as not allowed, without an error, so an unclear
    // answer never offers an action.
    const auto exactlyTrue = [&json](const char *key) {
        const Json *v = member(json, key);
        return v && v->is_boolean() && v->get<bool>();
    };
    return {exactlyTrue("can_edit"), exactlyTrue("can_archive"), exactlyTrue("can_delete")};
}

OwnerFeedback OwnerFeedback::fromJson(const Json &json)
{
    if (!json.is_object())
        throw FeedbackFormatError(support_texts::kBadTicket);
    const Json *id = member(json, "id");
    const Json *message = member(json, "message");
    const Json *actions = member(json, "actions");
    const std::optional<QDateTime> created = dateTimeOf(json, "created_at");
    // These checks come before any get<>() below, which would throw the JSON library's own error
    // on a wrong type.
    if (!id || !id->is_number_integer() || !message || !message->is_string() || !created || !actions
        || !actions->is_object())
        throw FeedbackFormatError(support_texts::kBadTicket);
    const Json *status = member(json, "status");
    OwnerFeedback f;
    f.id = id->get<qint64>();
    f.message = toQString(message->get<std::string>());
    // A missing status is passed on as JSON null, so it fails with the same status error as an
    // unknown text.
    f.status = owner_feedback_status::fromJson(status ? *status : Json());
    // A missing or null reply means there is none yet; an object that breaks the reply's rules
    // fails the whole ticket.
    if (const Json *reply = member(json, "reply"); reply && reply->is_object())
        f.reply = OwnerFeedbackReply::fromJson(*reply);
    // Unlike created_at, an unreadable edit time is simply left empty.
    f.editedAt = dateTimeOf(json, "edited_at");
    f.actions = OwnerFeedbackActions::fromJson(*actions);
    f.createdAt = *created;
    return f;
}

OwnerFeedbackPage OwnerFeedbackPage::fromJson(const Json &json)
{
    const Json *items = member(json, "items");
    const Json *pagination = member(json, "pagination");
    if (!items || !items->is_array() || !pagination || !pagination->is_object())
        throw FeedbackFormatError(support_texts::kBadList);
    const Json *current = member(*pagination, "current_page");
    const Json *last = member(*pagination, "last_page");
    // Only the type is checked; the two page numbers are taken as sent and not compared with each
    // other.
    if (!current || !current->is_number_integer() || !last || !last->is_number_integer())
        throw FeedbackFormatError(support_texts::kBadPagination);
    OwnerFeedbackPage page;
    page.currentPage = current->get<qint64>();
    page.lastPage = last->get<qint64>();
    for (const Json &item : *items) {
        if (!item.is_object())
            throw FeedbackFormatError(support_texts::kBadTicket);
        page.items.append(OwnerFeedback::fromJson(item));
    }
    return page;
}

} // namespace velmora
