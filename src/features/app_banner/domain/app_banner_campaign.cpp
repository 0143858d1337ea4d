/*
 * Turns the platform's banner JSON into a campaign and works out where its button leads. Parsing
 * is strict about the id, the image address and the types of most fields, and throws on a bad one,
 * while missing optional fields get defaults. The action data is stored unchecked beyond being an
 * object; the two functions at the end look into it and return none for a target they do not
 * accept.
 */
#include "features/app_banner/domain/app_banner_campaign.h"

#include "features/app_banner/domain/app_banner_texts.h"

#include <stdexcept>

namespace velmora {

namespace {

// Marked noreturn because callers go on to dereference the pointer they have just tested.
[[noreturn]] void unreadableBanner(const std::string &what)
{
    throw std::invalid_argument("banner: " + what);
}

// A text value, `fallback` when missing or null; another type is unreadable.
QString bannerText(const Json &object, const char *key, const QString &fallback)
{
    const Json *v = member(object, key);
    if (!v || v->is_null())
        return fallback;
    if (!v->is_string())
        unreadableBanner(std::string("\"") + key + "\" is not a text");
    return toQString(v->get<std::string>());
}

} // namespace

AppBannerCampaign AppBannerCampaign::fromJson(const Json &json, const QUrl &apiRoot)
{
    if (!json.is_object())
        unreadableBanner("not an object");
    AppBannerCampaign banner;
    const Json *id = member(json, "id");
    // A number with a fraction part, such as 3.0, or a text "3" is refused too.
    if (!id || !id->is_number_integer())
        unreadableBanner("\"id\" is missing or not an integer");
    banner.id = id->get<qint64>();

    const Json *image = member(json, "image_url");
    if (!image || !image->is_string())
        unreadableBanner("\"image_url\" is missing or not a text");
    // Strict mode makes a malformed address invalid where the default mode would try to repair it.
    const QUrl url(toQString(image->get<std::string>()), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        unreadableBanner("\"image_url\" is not an address");
    // With a root of host H, "/img/a.png" becomes that path on H; an address with its own scheme
    // is kept as it is.
    banner.imageUrl = url.scheme().isEmpty() ? apiRoot.resolved(url) : url;

    // An unknown text is kept as it stands; only a value of another type is refused.
    banner.displayType = bannerText(json, "display_type", kDialog);
    banner.actionType = bannerText(json, "action_type", kActionNone);

    const Json *label = member(json, "action_label");
    QString labelText;
    if (label && !label->is_null())
        labelText = (label->is_string() ? toQString(label->get<std::string>()) : jsonText(*label)).trimmed();
    // Trimmed first, so a label of blanks alone also gets the default and the button is never
    // without text.
    banner.actionLabel = labelText.isEmpty() ? app_banner_texts::kDefaultActionLabel : labelText;

    const Json *data = member(json, "action_data");
    // When missing or null, actionData keeps its initial empty object, so later lookups still have
    // an object to search.
    if (data && !data->is_null()) {
        if (!data->is_object())
            unreadableBanner("\"action_data\" is not an object");
        banner.actionData = *data;
    }
    return banner;
}

std::optional<QUrl> appBannerExternalUrl(const AppBannerCampaign &banner)
{
    // A missing address becomes an empty text, which has no scheme and so fails the https test
    // below.
    const auto text = stringMember(banner.actionData, "url").value_or(QString());
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> appBannerRouteName(const AppBannerCampaign &banner)
{
    // Maps the platform's route names to the program's own; a name outside this table leads
    // nowhere.
    static const std::pair<const char *, const char *> routes[] = {
        {"owner_orders", "orders"},         {"owner_dashboard", "dashboard"}, {"owner_products", "products"},
        {"owner_promotions", "promotions"}, {"owner_comments", "comments"},   {"owner_settings", "settings"},
    };
    const auto name = stringMember(banner.actionData, "route_name");
    if (!name)
        return std::nullopt;
    for (const auto &[from, to] : routes)
        if (*name == QLatin1String(from))
            return QString::fromLatin1(to);
    return std::nullopt;
}

} // namespace velmora
