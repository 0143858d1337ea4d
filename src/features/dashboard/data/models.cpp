/*
 * Turns the dashboard's JSON into entities and back. DashboardModel::fromJson walks the sections
 * and hands them to the section models, whose fields go through the small typed readers at the
 * top; toEntity then strips the wire forms for the rest of the program. A reader that meets a
 * wrong type throws, which abandons the whole parse, so no half-filled model is returned. Missing
 * optional values become zero, empty text or an empty list.
 */
#include "features/dashboard/data/models.h"

#include <limits>
#include <stdexcept>

namespace velmora {

namespace {

// Ends the parse by throwing, with the key in the message, as in: dashboard: unreadable "chart".
// Being noreturn, it lets a reader end on this call without a return value.
[[noreturn]] void dashboardUnreadable(const char *key)
{
    throw std::invalid_argument(std::string("dashboard: unreadable \"") + key + '"');
}

// Folds an absent key and an explicit null into one null pointer, so the readers built on it need
// a single test for "not given".
const Json *dashboardPresent(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value && !value->is_null() ? value : nullptr;
}

// Reads a whole number, or 0 when it is not given. A fraction, a float such as 5.0 and a quoted
// number are refused rather than rounded or converted.
qint64 dashboardInteger(const Json &object, const char *key)
{
    const Json *value = dashboardPresent(object, key);
    if (!value)
        return 0;
    // Unsigned values are tested first because is_number_integer is true for them too, and a
    // direct read as qint64 could wrap. 9223372036854775807 still fits and is returned;
    // 9223372036854775808 fails the comparison and falls through to the throw.
    if (value->is_number_unsigned()) {
        if (value->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(value->get<quint64>());
    } else if (value->is_number_integer()) {
        return value->get<qint64>();
    }
    dashboardUnreadable(key);
}

// Takes whole numbers as well as fractions, so 12 reads as 12.0. The flag decides what a missing
// value means: 0 when optional, a throw when required.
double dashboardNumber(const Json &object, const char *key, bool required = false)
{
    const Json *value = dashboardPresent(object, key);
    if (!value) {
        if (required)
            dashboardUnreadable(key);
        return 0;
    }
    if (!value->is_number())
        dashboardUnreadable(key);
    return value->get<double>();
}

// An empty string counts as given and so satisfies `required`; an absent key or a null does not.
QString dashboardText(const Json &object, const char *key, bool required = false)
{
    const Json *value = dashboardPresent(object, key);
    if (!value) {
        if (required)
            dashboardUnreadable(key);
        return {};
    }
    if (!value->is_string())
        dashboardUnreadable(key);
    return toQString(value->get<std::string>());
}

// A nested object: none when absent or null, unreadable when another type.
const Json *dashboardObject(const Json &parent, const char *key)
{
    const Json *value = dashboardPresent(parent, key);
    if (value && !value->is_object())
        dashboardUnreadable(key);
    return value;
}

// Checks the container and not its elements; those are checked by the fromJson that receives them.
const Json *dashboardArray(const Json &parent, const char *key)
{
    const Json *value = dashboardPresent(parent, key);
    if (value && !value->is_array())
        dashboardUnreadable(key);
    return value;
}

// Stands in for a section that was not given. It is static because callers hold the returned
// reference, which must outlive this call.
const Json &dashboardEmptyObject()
{
    static const Json empty = Json::object();
    return empty;
}

} // namespace

// The figures are optional one by one and default to 0, but the summary itself must be an object.
// An empty object is therefore a valid summary of zeros.
DashboardSummaryModel DashboardSummaryModel::fromJson(const Json &json)
{
    if (!json.is_object())
        dashboardUnreadable("summary");
    DashboardSummaryModel m;
    m.value.todaySales = dashboardInteger(json, "today_sales");
    m.value.yesterdaySales = dashboardInteger(json, "yesterday_sales");
    m.value.monthlySales = dashboardInteger(json, "monthly_sales");
    m.value.todayOrdersCount = dashboardInteger(json, "today_orders_count");
    m.value.averageOrderValue = dashboardNumber(json, "average_order_value");
    return m;
}

Json DashboardSummaryModel::toJson() const
{
    // A braced list made of pairs that begin with a string becomes a JSON object, so the entries
    // must keep that shape.
    return {{"today_sales", value.todaySales},
            {"yesterday_sales", value.yesterdaySales},
            {"monthly_sales", value.monthlySales},
            {"today_orders_count", value.todayOrdersCount},
            {"average_order_value", value.averageOrderValue}};
}

// Both fields are required here, unlike in the other sections: a point without a label or value
// makes the whole dashboard unreadable.
DashboardChartPointModel DashboardChartPointModel::fromJson(const Json &json)
{
    if (!json.is_object())
        dashboardUnreadable("chart");
    DashboardChartPointModel m;
    m.label = dashboardText(json, "label", true);
    m.value = dashboardNumber(json, "value", true);
    return m;
}

Json DashboardChartPointModel::toJson() const { return {{"label", toStd(label)}, {"value", value}}; }

// Does not test for an object itself; DashboardModel::fromJson passes a checked one or the shared
// empty one, which yields zeros and an empty date.
DashboardSettlementModel DashboardSettlementModel::fromJson(const Json &json)
{
    DashboardSettlementModel m;
    m.value.grossSales = dashboardInteger(json, "gross_sales");
    m.netSales = dashboardInteger(json, "net_sales");
    m.value.commission = dashboardInteger(json, "commission");
    m.value.payableAmount = dashboardInteger(json, "payable_amount");
    m.value.orderCount = dashboardInteger(json, "order_count");
    m.value.lastSettlementDate = dashboardText(json, "last_settlement_date");
    return m;
}

// Absent values are not remembered: a missing date is written as an empty string, which reads back
// as the same empty text.
Json DashboardSettlementModel::toJson() const
{
    return {{"gross_sales", value.grossSales},
            {"net_sales", netSales},
            {"commission", value.commission},
            {"payable_amount", value.payableAmount},
            {"order_count", value.orderCount},
            {"last_settlement_date", toStd(value.lastSettlementDate)}};
}

DashboardProductModel DashboardProductModel::fromJson(const Json &json)
{
    if (!json.is_object())
        dashboardUnreadable("products");
    DashboardProductModel m;
    m.value.name = dashboardText(json, "name");
    m.value.salesCount = dashboardInteger(json, "sales_count");
    m.value.revenue = dashboardInteger(json, "revenue");
    return m;
}

Json DashboardProductModel::toJson() const
{
    return {{"name", toStd(value.name)}, {"sales_count", value.salesCount}, {"revenue", value.revenue}};
}

// Keeps the order of the array, since position is the rank. Without products the list stays empty,
// while a single unreadable product fails the whole answer.
DashboardTopProductsModel DashboardTopProductsModel::fromJson(const Json &json)
{
    DashboardTopProductsModel m;
    m.days = dashboardInteger(json, "days");
    if (const Json *products = dashboardArray(json, "products"))
        for (const Json &p : *products)
            m.products.append(DashboardProductModel::fromJson(p));
    return m;
}

Json DashboardTopProductsModel::toJson() const
{
    // Starts as an explicit array so that an empty list is written as [] and not as null. The
    // local hides the member of the same name, hence `this->` in the loop.
    Json products = Json::array();
    for (const auto &p : this->products)
        products.push_back(p.toJson());
    return {{"days", days}, {"products", products}};
}

DashboardTopProductsEntity DashboardTopProductsModel::toEntity() const
{
    DashboardTopProductsEntity e;
    e.days = days;
    for (const auto &p : products)
        e.products.append(p.toEntity());
    return e;
}

// Only the summary is mandatory. For an empty object the chart, settlement and products would take
// their defaults, but the missing summary throws first, so an answer without data is reported as
// unreadable instead of showing zeros.
DashboardModel DashboardModel::fromJson(const Json &data)
{
    if (!data.is_object())
        dashboardUnreadable("data");
    DashboardModel m;
    const Json *summary = dashboardObject(data, "summary");
    if (!summary)
        dashboardUnreadable("summary");
    m.summary = DashboardSummaryModel::fromJson(*summary);
    if (const Json *chart = dashboardArray(data, "chart"))
        for (const Json &point : *chart)
            m.chart.append(DashboardChartPointModel::fromJson(point));
    const Json *settlement = dashboardObject(data, "settlement");
    m.settlement = DashboardSettlementModel::fromJson(settlement ? *settlement : dashboardEmptyObject());
    const Json *top = dashboardObject(data, "top_products");
    m.topProducts = DashboardTopProductsModel::fromJson(top ? *top : dashboardEmptyObject());
    return m;
}

Json DashboardModel::toJson() const
{
    // An explicit array for the same reason as the products: no points must give [] and not null.
    Json chart = Json::array();
    for (const auto &point : this->chart)
        chart.push_back(point.toJson());
    return {{"summary", summary.toJson()}, {"chart", chart}, {"settlement", settlement.toJson()},
            {"top_products", topProducts.toJson()}};
}

// Net sales end here: the settlement's toEntity passes on its `value` alone, and netSales lies
// outside it.
DashboardEntity DashboardModel::toEntity() const
{
    DashboardEntity e;
    e.summary = summary.toEntity();
    for (const auto &point : chart)
        e.chart.append(DashboardChartPointEntity{point.label, point.value});
    e.settlement = settlement.toEntity();
    e.topProducts = topProducts.toEntity();
    return e;
}

} // namespace velmora
