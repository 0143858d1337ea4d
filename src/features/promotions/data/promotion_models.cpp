/*
 * Builds discount and promotion records from the server's answers. The functions in
 * promotion_answers take a whole answer, find the list in it and pass each element to a
 * fromJson(), which reads the fields through promotion_json and fills in defaults. Strictness
 * differs by level: discount and promotion lists of the wrong kind read as empty, but a single bad
 * element throws and fails the whole answer.
 */
#include "features/promotions/data/promotion_models.h"

#include "core/json/json_readers.h"
#include "features/promotions/data/product_minimal_model.h"
#include "features/promotions/data/promotion_json.h"
#include "features/promotions/domain/promotion_texts.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velmora {
namespace {

const Json *present(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value && !value->is_null() ? value : nullptr;
}

void requireObject(const Json &json, const char *what)
{
    if (!json.is_object())
        throw std::invalid_argument(std::string(what) + ": expected an object");
}

// Any other JSON value or none gives an empty map.
Json mapOf(const Json &object, const char *key)
{
    // Lenient on purpose of shape only: a list or text under the key gives an empty object, so the
    // later readers of these maps can count on an object.
    const Json *value = member(object, key);
    return value && value->is_object() ? *value : Json::object();
}

// The answer must be an object; a list member of another kind reads as none.
const Json *listAt(const Json &body, const char *key)
{
    const Json *value = member(objectValue(body, "promotions answer"), key);
    return value && value->is_array() ? value : nullptr;
}

} // namespace

DiscountModel DiscountModel::fromJson(const Json &json)
{
    requireObject(json, "discount");
    DiscountModel d;
    d.id = promotion_json::optionalNumber(json, "id").value_or(0);
    // Product and percent are the two fields a discount cannot do without; a missing id merely
    // becomes 0.
    const Json *product = present(json, "product");
    if (!product)
        throw std::invalid_argument("\"product\": required");
    d.product = ProductMinimalModel::fromJson(*product);
    const std::optional<qint64> percent = promotion_json::optionalNumber(json, "percent");
    if (!percent)
        throw std::invalid_argument("\"percent\": required");
    d.percent = *percent;
    // Needs d.percent to be set already. With no split in the answer the store bears everything:
    // percent 20 gives 20 for the store and 0 for the platform.
    d.storeFundedPercent = promotion_json::optionalNumber(json, "store_funded_percent").value_or(d.percent);
    d.platformFundedPercent = promotion_json::optionalNumber(json, "platform_funded_percent").value_or(0);
    // Whatever the server put there, in its text form.
    if (const Json *source = present(json, "funding_source"))
        d.fundingSource = source->is_string() ? toQString(source->get<std::string>()) : jsonText(*source);
    // Absent permission counts as granted here, unlike is_active below, which defaults to false.
    d.canManage = promotion_json::optionalBool(json, "can_manage").value_or(true);
    d.startDate = promotion_json::optionalDateTime(json, "start_date");
    d.endDate = promotion_json::optionalDateTime(json, "end_date");
    return d;
}

StorePromotionModel StorePromotionModel::fromJson(const Json &json)
{
    requireObject(json, "promotion");
    StorePromotionModel p;
    // Unlike a discount's id this one has no default: without it the promotion, and with it the
    // answer, fails.
    const std::optional<qint64> id = promotion_json::optionalNumber(json, "id");
    if (!id)
        throw std::invalid_argument("\"id\": required");
    p.id = *id;
    p.name = promotion_json::optionalText(json, "name").value_or(QString());
    // Presence decides, not content: an empty "display_description" still wins over "description".
    // Both are read up front, so a wrong type in the plain one throws even when it would not be
    // used.
    const std::optional<QString> display = promotion_json::optionalText(json, "display_description");
    const std::optional<QString> plain = promotion_json::optionalText(json, "description");
    p.description = display ? *display : plain.value_or(promotion_texts::defaultDescription);
    p.type = promotionTypeFromValue(promotion_json::optionalText(json, "type"));
    p.priority = promotion_json::optionalNumber(json, "priority").value_or(0);
    p.isActive = promotion_json::optionalBool(json, "is_active").value_or(false);
    p.fundingSource = promotion_json::optionalText(json, "funding_source").value_or(QStringLiteral("store"));
    // The platform's own offers are not the owner's to change unless the server says so.
    const bool ownersByDefault = p.fundingSource != QLatin1String("platform");
    // An explicit flag wins in both directions. With none sent, "platform" gives false, and any
    // other source, including the "store" assumed when the field is absent, gives true.
    p.canEdit = promotion_json::optionalBool(json, "can_edit").value_or(ownersByDefault);
    p.canDeactivate = promotion_json::optionalBool(json, "can_deactivate").value_or(ownersByDefault);
    p.isStackable = promotion_json::optionalBool(json, "is_stackable").value_or(false);
    p.audience = promotion_json::optionalText(json, "audience").value_or(QStringLiteral("all"));
    p.conditions = mapOf(json, "conditions");
    p.benefit = mapOf(json, "benefit");
    p.settings = mapOf(json, "settings");
    return p;
}

namespace promotion_answers {

QList<StorePromotionEntity> storePromotions(const Json &body)
{
    QList<StorePromotionEntity> out;
    const Json *list = listAt(body, "promotions");
    if (!list)
        return out;
    out.reserve(qsizetype(list->size()));
    // The model is sliced to its entity on append; nothing is lost, since the model adds no
    // fields.
    for (const Json &element : *list)
        out.append(StorePromotionModel::fromJson(element));
    std::stable_sort(out.begin(), out.end(), [](const StorePromotionEntity &a, const StorePromotionEntity &b) {
        // Must stay a strict comparison: with >= equal elements would each precede the other,
        // which std::stable_sort does not allow. Priorities 1, 5, 5 come out as 5, 5, 1 with the
        // two fives in the order received.
        return a.priority > b.priority;
    });
    return out;
}

QList<DiscountEntity> discounts(const Json &body)
{
    QList<DiscountEntity> out;
    const Json *list = listAt(body, "discounts");
    if (!list)
        return out;
    out.reserve(qsizetype(list->size()));
    for (const Json &element : *list)
        out.append(DiscountModel::fromJson(element).toEntity());
    return out;
}

QList<ProductMinimalEntity> minimalProducts(const Json &body)
{
    // Uses present() instead of listAt() so that a value of the wrong kind reaches listFromJson()
    // and throws there, rather than passing for an empty list.
    const Json *list = present(objectValue(body, "products answer"), "products");
    if (!list)
        return {};
    return ProductMinimalModel::listFromJson(*list);
}

} // namespace promotion_answers

} // namespace velmora
