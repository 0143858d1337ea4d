/*
 * Turns the JSON answers about campaigns into domain objects and throws std::invalid_argument when
 * a needed value is missing or malformed. Each public mapper has its fields read by small helpers
 * built on at(), which gives null for an absent key, so a missing key and an explicit null are
 * treated alike. Helpers for required numbers, dates, lists and objects throw on that null, and
 * the optional ones return none. Nothing is caught here, so one bad element in a list makes the
 * whole answer fail.
 */
#include "features/promotions/data/campaign_mapper.h"

#include "core/utils/date_time_format.h"
#include "features/promotions/data/product_minimal_model.h"
#include "features/promotions/data/promotion_json.h"
#include "features/promotions/domain/campaign_texts.h"

#include <stdexcept>
#include <string>

namespace velmora::campaign_mapper {
namespace {

// Lives as long as the program, so at() can hand out a reference to it without dangling.
const Json kNull;

// The result is a reference and not a copy, so it must not be kept longer than the object passed
// in.
const Json &at(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value ? *value : kNull;
}

// Being noreturn, it lets a function such as integerValue end with this call and no return
// statement. fail("id", "not an integer") gives the message "id": not an integer, with the key in
// quotes.
[[noreturn]] void fail(const char *key, const char *what)
{
    throw std::invalid_argument(std::string("\"") + key + "\": " + what);
}

// A decimal integer text: an optional sign and Latin digits, within 64 bits.
std::optional<qint64> integerText(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    // Steps over one sign, so "-12" is checked from index 1. A lone "-" is refused by the next
    // test, and "12.5" or " 12" by the loop.
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
    // The digits may still be too many for 64 bits, which toLongLong reports through `ok`:
    // 9223372036854775807 is accepted, 9223372036854775808 gives none.
    bool ok = false;
    const qint64 value = QByteArray::fromStdString(text).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Takes a JSON number or a decimal text, so 12 and "12" both give 12. Null, booleans, lists and
// objects reach the last line and throw.
qint64 integerValue(const Json &value, const char *key)
{
    if (value.is_number()) {
        if (const std::optional<qint64> n = promotion_json::truncatedNumber(value))
            return *n;
        fail(key, "number out of range");
    }
    if (value.is_string())
        if (const std::optional<qint64> n = integerText(value.get<std::string>()))
            return *n;
    fail(key, "not an integer");
}

// None means absent or null only. A value that is there but unreadable, such as "abc", still
// throws.
std::optional<qint64> optionalInteger(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return std::nullopt;
    return integerValue(value, key);
}

// Text is parsed as it is, null as an empty string and any other value through its JSON text, so
// parseIsoDateTime alone decides what is refused. The result is converted to UTC whatever offset
// the text carried.
QDateTime dateTimeValue(const Json &value, const char *key)
{
    const QString text = value.is_string() ? toQString(value.get<std::string>())
                                           : (value.is_null() ? QString() : jsonText(value));
    const std::optional<QDateTime> parsed = parseIsoDateTime(text);
    if (!parsed)
        fail(key, "not a date-time");
    return parsed->toUTC();
}

std::optional<QDateTime> optionalDateTime(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return std::nullopt;
    return dateTimeValue(value, key);
}

// More lenient than the number and date readers: an absent key, null, 1 or "true" all count as
// false, without an exception.
bool flag(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    return value.is_boolean() && value.get<bool>();
}

// A value that is neither text nor null goes through jsonText instead of being refused; null gives
// a null QString.
QString textOf(const Json &value)
{
    if (value.is_string())
        return toQString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return jsonText(value);
}

// A missing key gives an empty text here and does not throw. Where absence has to be told apart
// from an empty text, optionalText is the one to use.
QString text(const Json &object, const char *key)
{
    return textOf(at(object, key));
}

// An empty text that was sent comes back as an empty string, not as none, so a value_or() at the
// caller does not replace it.
std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (value.is_null())
        return std::nullopt;
    return textOf(value);
}

const Json &requiredList(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (!value.is_array())
        fail(key, "expected a list");
    return value;
}

const Json &requiredObject(const Json &object, const char *key)
{
    const Json &value = at(object, key);
    if (!value.is_object())
        fail(key, "expected an object");
    return value;
}

// Keeps the first five characters, so "09:30:00" becomes "09:30". The shorter "9:30" has only four
// and throws, as does an absent time. The characters themselves are not checked.
QString windowPart(const Json &value, const char *key)
{
    const QString t = textOf(value);
    if (t.size() < 5)
        fail(key, "daily window time too short");
    return t.left(5);
}

// Null or an absent key means no windows and gives an empty list; anything else has to be a list
// of objects. Each window becomes one display text, for example "09:00 تا 12:30", in the order
// received.
QStringList dailyWindows(const Json &value)
{
    QStringList windows;
    if (value.is_null())
        return windows;
    if (!value.is_array())
        fail("daily_windows", "expected a list");
    for (const Json &window : value) {
        if (!window.is_object())
            fail("daily_windows", "element is not an object");
        windows.append(windowPart(at(window, "starts_at"), "starts_at") + QStringLiteral(" تا ")
                       + windowPart(at(window, "ends_at"), "ends_at"));
    }
    return windows;
}

// Reads one product of an invitation and checks its terms once all fields are in. `offer_id` is
// read but not kept, so a malformed one still refuses the item, while an absent one is fine.
CampaignProduct itemFromJson(const Json &value)
{
    const Json &json = campaignMap(value);
    CampaignProduct item;
    // A status that is missing or not a text becomes `unknown` instead of throwing, so it does not
    // cost the rest of the answer.
    const Json &status = at(json, "status");
    item.status = status.is_string() ? campaignProductStatusFromWire(toQString(status.get<std::string>()))
                                     : CampaignProductStatus::unknown;
    item.id = readInteger(json, "id");
    item.productId = readInteger(json, "product_id");
    item.version = readInteger(json, "version");
    item.basePrice = readInteger(json, "base_price");
    item.storeFundedPercentage = readInteger(json, "store_funded_percentage");
    item.platformFundedPercentage = readInteger(json, "platform_funded_percentage");
    item.stockLimit = readInteger(json, "stock_limit");
    item.perOrderLimit = readInteger(json, "per_order_limit");
    item.perCustomerLimit = optionalInteger(json, "per_customer_limit");
    // The fallback name is used only when the name is absent or null; an empty name that was sent
    // stays empty.
    item.productName = optionalText(json, "product_name").value_or(campaign_texts::deletedProduct);
    item.productImage = optionalText(json, "product_image").value_or(QString()).trimmed();
    item.sellerNote = optionalText(json, "seller_note");
    item.adminNote = optionalText(json, "admin_note");
    item.approvalSource = optionalText(json, "approval_source");
    item.priceChanged = flag(json, "price_changed");
    item.canWithdraw = flag(json, "can_withdraw");
    (void)optionalInteger(json, "offer_id");
    // Id and version start at 1, while percentages and the base price may be 0. The limits and the
    // product id are not part of this check, so they pass with any integer.
    const bool valid = item.id > 0 && item.version > 0 && item.storeFundedPercentage >= 0
                       && item.platformFundedPercentage >= 0 && item.totalPercentage() <= 100 && item.basePrice >= 0;
    if (!valid)
        throw std::invalid_argument("Invalid participation terms");
    return item;
}

// Fills the caller's two page fields; the pagination object and both numbers in it are required.
void readPagination(const Json &json, qint64 &current, qint64 &last)
{
    const Json &pagination = requiredObject(json, "pagination");
    current = readInteger(pagination, "current_page");
    last = readInteger(pagination, "last_page");
}

} // namespace

// Returns the very reference it was given, so a caller can check the value and name it in one
// step.
const Json &campaignMap(const Json &value)
{
    if (!value.is_object())
        throw std::invalid_argument("campaign answer: expected an object");
    return value;
}

// An absent key arrives in integerValue as null and throws "not an integer", so there is no
// default to fall back on.
qint64 readInteger(const Json &object, const char *key)
{
    return integerValue(at(object, key), key);
}

QDateTime readDateTime(const Json &object, const char *key)
{
    return dateTimeValue(at(object, key), key);
}

// `sent_at` is read only to be checked, so an invitation without a valid one is refused although
// the value is not kept. The start, end and deadline are required too, while the viewed and
// declined times may be absent.
CampaignInvitation invitationFromJson(const Json &value)
{
    const Json &json = campaignMap(value);
    CampaignInvitation invitation;
    invitation.id = readInteger(json, "id");
    invitation.storeId = readInteger(json, "store_id");
    invitation.title = text(json, "title");
    invitation.description = optionalText(json, "description");
    invitation.minimumDiscountPercentage = readInteger(json, "minimum_discount_percentage");
    invitation.startsAt = readDateTime(json, "starts_at");
    invitation.endsAt = readDateTime(json, "ends_at");
    invitation.participationDeadline = readDateTime(json, "participation_deadline");
    (void)readDateTime(json, "sent_at");
    invitation.viewedAt = optionalDateTime(json, "viewed_at");
    invitation.declinedAt = optionalDateTime(json, "declined_at");
    invitation.canRespond = flag(json, "can_respond");
    invitation.canAddProduct = flag(json, "can_add_product");
    invitation.startsAtDisplay = optionalText(json, "starts_at_display");
    invitation.participationDeadlineDisplay = optionalText(json, "participation_deadline_display");
    // Only the exact text "seller" sets this; a missing origin or any other value leaves it false.
    const Json &origin = at(json, "origin");
    invitation.isSellerRequest = origin.is_string() && origin.get<std::string>() == "seller";
    const Json &items = at(json, "items");
    // Absent or null items leave the list empty, but any other value that is not a list is an
    // error.
    if (!items.is_null()) {
        if (!items.is_array())
            fail("items", "expected a list");
        invitation.items.reserve(qsizetype(items.size()));
        for (const Json &item : items)
            invitation.items.append(itemFromJson(item));
    }
    // Terms that are missing or not an object just leave the windows empty. Inside an object, a
    // malformed `daily_windows` throws.
    const Json &terms = at(json, "terms");
    if (terms.is_object())
        invitation.dailyWindows = dailyWindows(at(terms, "daily_windows"));
    return invitation;
}

// The list, the pagination, the unseen count and the server time must all be there. An empty list
// of invitations is valid.
CampaignPage pageFromJson(const Json &value)
{
    const Json &json = campaignMap(value);
    CampaignPage page;
    const Json &invitations = requiredList(json, "invitations");
    page.invitations.reserve(qsizetype(invitations.size()));
    for (const Json &invitation : invitations)
        page.invitations.append(invitationFromJson(invitation));
    readPagination(json, page.currentPage, page.lastPage);
    page.unseenCount = readInteger(json, "unseen_count");
    page.serverTime = readDateTime(json, "server_time");
    return page;
}

// The invitation sits under its own key with the server time beside it, so both levels are checked
// for an object.
CampaignDetail detailFromJson(const Json &value)
{
    const Json &json = campaignMap(value);
    CampaignDetail detail;
    detail.invitation = invitationFromJson(requiredObject(json, "invitation"));
    detail.serverTime = readDateTime(json, "server_time");
    return detail;
}

// Returns none when `attention` is absent or null. Any other value has to be a complete object, or
// the call throws.
std::optional<CampaignAttention> attentionFromJson(const Json &value)
{
    const Json &json = campaignMap(value);
    const Json &attention = at(json, "attention");
    if (attention.is_null())
        return std::nullopt;
    const Json &a = campaignMap(attention);
    CampaignAttention out;
    out.invitationId = readInteger(a, "invitation_id");
    out.storeId = readInteger(a, "store_id");
    out.unseenCount = readInteger(a, "unseen_count");
    out.storeName = text(a, "store_name");
    out.title = text(a, "title");
    out.updatedAt = readDateTime(a, "updated_at");
    // An absent id or count becomes 0, but a malformed one still throws.
    out.notificationId = optionalInteger(a, "notification_id").value_or(0);
    out.reopenCount = optionalInteger(a, "reopen_count").value_or(0);
    // An attention with `unseen_count` 0 is refused rather than turned into none; having nothing
    // to show is expressed by null alone.
    if (out.invitationId <= 0 || out.storeId <= 0 || out.unseenCount <= 0)
        throw std::invalid_argument("Invalid campaign attention");
    return out;
}

CampaignNotices noticesFromJson(const Json &value)
{
    const Json &json = campaignMap(value);
    CampaignNotices notices;
    for (const Json &element : requiredList(json, "notifications")) {
        const Json &n = campaignMap(element);
        CampaignNotice notice;
        notice.id = readInteger(n, "id");
        notice.invitationId = readInteger(n, "invitation_id");
        notice.storeId = readInteger(n, "store_id");
        notice.title = text(n, "title");
        notice.body = text(n, "body");
        notices.notifications.append(std::move(notice));
    }
    // Required even when `has_more` is false or absent, so the last page needs a cursor too.
    notices.nextCursor = readInteger(json, "next_cursor");
    notices.hasMore = flag(json, "has_more");
    return notices;
}

CampaignOpportunities opportunitiesFromJson(const Json &value)
{
    const Json &json = campaignMap(value);
    CampaignOpportunities page;
    for (const Json &element : requiredList(json, "campaigns")) {
        const Json &c = campaignMap(element);
        CampaignOpportunity campaign;
        campaign.id = readInteger(c, "id");
        campaign.storeId = readInteger(c, "store_id");
        campaign.minimumDiscountPercentage = readInteger(c, "minimum_discount_percentage");
        campaign.title = text(c, "title");
        campaign.description = optionalText(c, "description");
        campaign.startsAt = readDateTime(c, "starts_at");
        campaign.endsAt = readDateTime(c, "ends_at");
        campaign.participationDeadline = readDateTime(c, "participation_deadline");
        // The windows are a direct field of the campaign here, whereas an invitation carries them
        // inside its terms.
        campaign.dailyWindows = dailyWindows(at(c, "daily_windows"));
        page.campaigns.append(std::move(campaign));
    }
    readPagination(json, page.currentPage, page.lastPage);
    page.serverTime = readDateTime(json, "server_time");
    return page;
}

CampaignRequestProducts requestProductsFromJson(const Json &value)
{
    const Json &json = campaignMap(value);
    const Json &storeId = at(json, "store_id");
    // Unlike every other id here, a text is refused.
    if (!storeId.is_number())
        fail("store_id", "expected a number");
    CampaignRequestProducts out;
    // The kind is already settled, but integerValue is still needed to refuse a number that is out
    // of range.
    out.storeId = integerValue(storeId, "store_id");
    out.products = ProductMinimalModel::listFromJson(requiredList(json, "products"));
    return out;
}

// Needs only the product list and does not look at a store id, unlike requestProductsFromJson.
QList<ProductMinimalEntity> availableProductsFromJson(const Json &value)
{
    const Json &json = campaignMap(value);
    return ProductMinimalModel::listFromJson(requiredList(json, "products"));
}

} // namespace velmora::campaign_mapper
