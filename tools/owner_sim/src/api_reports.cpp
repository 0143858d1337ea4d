// Reports: settlement documents with their PDF statements, the balance preview of a date
// range, and the dashboard figures. Documents are generated on first use; the preview and
// the dashboard are computed from the store's orders.

#include "impl.h"

#include "dates.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QUrlQuery>

#include <algorithm>
#include <limits>
#include <map>

namespace owner_sim {
namespace {

constexpr int kSettlementsPerPage = 10;
// The share of gross sales the platform keeps, used for the generated documents as well as the
// live figures. Results are cut to whole amounts by the qint64 cast, not rounded.
constexpr double kCommissionRate = 0.15;

QString jalaliDay(const QDate &date) { return jalaliText(date); }

// One generated document. `i` counts from 1 (the oldest) and picks the document's quirks.
Json makeSettlement(qint64 id, int storeId, int i)
{
    // Each document covers seven days, both ends included, and adjoins the next. Document 1 ended
    // 161 days ago (7 * 23) and document 23 ended 7 days ago.
    const QDate end = QDate::currentDate().addDays(-7 * (24 - i));
    const QDate start = end.addDays(-6);
    // The remainder spreads the amounts without randomness, so a document has the same figures on
    // every run: i = 1 gives 4000000 + 350000 * 7 = 6450000.
    const qint64 gross = 4000000 + 350000 * ((i * 7) % 11);
    const qint64 commission = qint64(gross * kCommissionRate);
    // Where i % 3 is 2 the store has collected 600000 more than its due, so the payable is exactly
    // -600000. In the other cases it collected at most 1100000, less than the smallest net of
    // 3400000, and the payable is positive.
    const qint64 collected = (i % 3 == 2) ? gross - commission + 600000 : 900000 + 50000 * (i % 5);
    const qint64 byStore = 180000 + 10000 * (i % 4);
    // For i = 1 this is 6450000 - 967500 - 950000 = 4532500, owed by the platform to the store.
    qint64 payable = gross - commission - collected;
    static const char *directions[] = {"platform_to_store", "store_to_platform", "balanced"};
    std::string direction = payable > 0 ? directions[0] : directions[1];
    // Every third document is settled to zero. This comes after the sign test because it overrides
    // both the amount and the direction; the breakdown below still shows the unadjusted sales and
    // collected amounts.
    if (i % 3 == 0) {
        direction = directions[2];
        payable = 0;
    }
    // "store_receivable" equals the net sales, before what the store collected itself is taken
    // off. The two order counts use the same formulas as the fields of the document below.
    Json breakdown = {{"gross_sales", gross},
                      {"net_sales", gross - commission},
                      {"platform_commission", commission},
                      {"collected_by_store", collected},
                      {"store_receivable", gross - commission},
                      {"tax", {{"total", 0}, {"order_count", 0}}},
                      {"order_counts", {{"online", 30 + i}, {"phone", i % 4}}},
                      {"discounts", {{"store", 0}, {"platform", 0}}},
                      {"price_changes", Json::array()},
                      {"delivery", {{"by_store", byStore}, {"by_platform", 120000}}}};
    // "calculated_payable" and "final_payable" start out equal. Payment falls two days after the
    // period's end. Of the underscored keys, "_store_id" ties the document to its store and
    // "_pdf_pages" is read by statementPdf.
    Json doc = {{"id", id},
                {"status", "paid"},
                {"period_from", ss(start.toString(Qt::ISODate))},
                {"period_to", ss(end.toString(Qt::ISODate))},
                {"period_from_jalali", ss(jalaliDay(start))},
                {"period_to_jalali", ss(jalaliDay(end))},
                {"paid_at", ss(end.addDays(2).toString(Qt::ISODate) + QStringLiteral(" 10:30:00"))},
                {"paid_at_jalali", ss(jalaliDay(end.addDays(2)) + QStringLiteral(" 10:30"))},
                {"order_count", 30 + i},
                {"phone_order_count", i % 4},
                {"final_payable", payable},
                {"calculated_payable", payable},
                {"difference", 0},
                {"direction", direction},
                {"payment_reference", ss(QStringLiteral("PAY-%1-%2").arg(storeId).arg(id))},
                {"adjustment_reason", nullptr},
                {"breakdown", breakdown},
                {"_store_id", storeId},
                {"_pdf_pages", 2}};
    // The quirks a client has to read right, one per document.
    switch (i) {
    // Already zero through the i % 3 rule; setting it here keeps document 3 at zero even if that
    // rule changes.
    case 3: doc["final_payable"] = 0; break;
    // The only generated direction outside the three above. The amount stays positive, 4085000 for
    // this document, so the direction cannot be told from its sign.
    case 4: doc["direction"] = "on_hold"; break;
    case 5: doc.erase("breakdown"); break;
    // Documents 6, 7 and 8 differ in one field: the store's delivery share is absent, then a real
    // zero, then a number sent as text.
    case 6: doc["breakdown"]["delivery"].erase("by_store"); break;
    case 7: doc["breakdown"]["delivery"]["by_store"] = 0; break;
    case 8: doc["breakdown"]["delivery"]["by_store"] = "25000"; break;
    case 10:
        // A negative amount as text. The direction is changed along with it, since the generated
        // amount of document 10 is positive; "calculated_payable" keeps that generated number.
        doc["final_payable"] = "-1500";
        doc["direction"] = "store_to_platform";
        break;
    case 11:
        // Documents 11 and 12 carry the same difference, once with a reason and once with an empty
        // one. The payable amounts are not adjusted for it.
        doc["difference"] = -5000;
        doc["adjustment_reason"] = "کسر هزینه بسته‌بندی مرجوعی";
        break;
    case 12:
        doc["difference"] = -5000;
        doc["adjustment_reason"] = "";
        break;
    case 13: doc["payment_reference"] = ""; break;
    case 14:
        // Only the top-level counts change. The breakdown of document 14 still says 44 online and
        // 2 phone orders, so the two places disagree.
        doc["order_count"] = 12;
        doc["phone_order_count"] = 3;
        break;
    case 15:
        // The ISO dates remain, so the period is still known when its Jalali text is null.
        doc["period_from_jalali"] = nullptr;
        doc["period_to_jalali"] = nullptr;
        break;
    // The net sales in the same breakdown were computed with a commission and still show it.
    case 16: doc["breakdown"]["platform_commission"] = 0; break;
    default: break;
    }
    return doc;
}

// The way to the stored list for all code here, so whichever route or method comes first also
// creates the documents.
Json &settlements(Simulator::Impl &sim)
{
    return sim.data.listMadeOnFirstUse("settlements", [&sim] {
        // 23 documents of the first store, ids 1..23 (the newest first in the list), and
        // two of the second.
        Json list = Json::array();
        for (int i = 1; i <= 23; ++i)
            list.push_back(makeSettlement(i, 101, i));
        // The second store reuses the patterns of i = 1 and 2, which gives it one document in each
        // payment direction and no quirks. The ids continue the common numbering, so an id belongs
        // to one store only.
        list.push_back(makeSettlement(24, 102, 1));
        list.push_back(makeSettlement(25, 102, 2));
        // The counter is set to the last id given out above, so that added documents are numbered
        // after 25. Change it together with the number of documents.
        sim.data.db["_counters"]["settlement"] = 25;
        return list;
    });
}

// Sorts pointers and leaves the stored list in its order. The highest id counts as the newest,
// whatever period the document has. The pointers hold only until the list is changed.
std::vector<Json *> settlementsOf(Simulator::Impl &sim, int storeId)
{
    std::vector<Json *> out = entriesOfStore(settlements(sim), storeId);
    std::stable_sort(out.begin(), out.end(), [](const Json *a, const Json *b) { return (*a)["id"] > (*b)["id"]; });
    return out;
}

// Searching the store's own documents makes another store's id look unknown, for the document
// route and its PDF alike.
Json *settlementOf(Simulator::Impl &sim, int storeId, const QString &idText)
{
    return entryWithId(settlementsOf(sim, storeId), idText);
}

// Text for the PDF from a field of any type: strings come without their quotes, numbers as JSON
// writes them, and an absent or null field as empty text.
QString text(const Json &doc, const char *key)
{
    // Reading a const Json by a key it lacks is not allowed, hence the test with contains first.
    const Json &v = doc.contains(key) ? doc[key] : Json();
    return v.is_string() ? qs(v.get<std::string>()) : (v.is_null() ? QString() : qs(v.dump()));
}

// The statement as the platform's finance department prints it: a cover page with the
// figures and further pages listing the period's days. Text needs a GUI application: the
// in-process tests have one, and the owner-sim executable runs one (offscreen unless told
// otherwise); under a bare core application only the frames are drawn.
QByteArray statementPdf(const Json &doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer, in reverse order of their
        // declaration, before the bytes are returned. The PDF's closing parts are written at that
        // point, so returning from inside the block would lose them.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // At 72 dots per inch one unit is one point, so the fixed coordinates and pixel sizes
        // below are points on a page of about 595 by 842.
        writer.setResolution(72);
        writer.setTitle(QStringLiteral("Velmora settlement %1").arg(text(doc, "id")));
        writer.setCreator(QStringLiteral("owner-sim"));
        QPainter p(&writer);
        // The cast gives null for a plain core application, and also when there is no application
        // object at all.
        const bool canWrite = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        // A page count of zero or less, which a control request can set, still yields one page.
        const int pages = std::max(1, int(doc.value("_pdf_pages", 2)));
        const QRect area(40, 40, 515, 760);
        for (int page = 1; page <= pages; ++page) {
            // The writer already begins with a page, so a new one is needed only from the second
            // on.
            if (page > 1)
                writer.newPage();
            p.setPen(QPen(QColor(0xFD, 0x5E, 0x63), 2));
            p.drawRect(area);
            p.fillRect(QRect(area.left(), area.top(), area.width(), 60), QColor(0xFD, 0x5E, 0x63));
            for (int row = 0; row < 14; ++row) {
                p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
                p.drawLine(area.left() + 20, 150 + row * 40, area.right() - 20, 150 + row * 40);
            }
            // Skipping happens after the frame and the rules are drawn, so the number of pages
            // does not depend on whether text can be written.
            if (!canWrite)
                continue;
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(18);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRect(area.left() + 16, area.top(), area.width() - 32, 60), Qt::AlignVCenter | Qt::AlignLeft,
                       QStringLiteral("Velmora settlement statement #%1").arg(text(doc, "id")));
            font.setPixelSize(12);
            p.setFont(font);
            p.setPen(Qt::black);
            const QStringList lines = page == 1
                ? QStringList{QStringLiteral("Period: %1 - %2").arg(text(doc, "period_from"), text(doc, "period_to")),
                              QStringLiteral("Paid at: %1").arg(text(doc, "paid_at")),
                              QStringLiteral("Orders: %1 online, %2 by phone").arg(text(doc, "order_count"),
                                                                                   text(doc, "phone_order_count")),
                              QStringLiteral("Final payable: %1 toman").arg(text(doc, "final_payable")),
                              QStringLiteral("Direction: %1").arg(text(doc, "direction")),
                              QStringLiteral("Difference: %1 toman").arg(text(doc, "difference"))}
                : QStringList{QStringLiteral("Orders of the period, page %1 of %2").arg(page).arg(pages)};
            // The baselines start at 140 and the rules at 150 with the same step of 40, so each
            // line of text stands 10 points above its rule.
            for (int l = 0; l < lines.size(); ++l)
                p.drawText(QPoint(area.left() + 24, 140 + l * 40), lines[l]);
            p.drawText(QRect(area.left(), area.bottom() - 30, area.width(), 20), Qt::AlignCenter,
                       QStringLiteral("%1 / %2").arg(page).arg(pages));
        }
    }
    return bytes;
}

// Half-open, so two ranges that meet at a midnight do not both count an order created at that
// moment.
struct Range {
    QDateTime from;
    QDateTime to; // exclusive
};

// Finished orders of the store inside the range.
std::vector<const Json *> finishedOrders(Simulator::Impl &sim, int storeId, const Range &range)
{
    std::vector<const Json *> out;
    for (const Json &o : sim.data.db["orders"]) {
        // Only delivered orders count towards a settlement, which makes these totals stricter than
        // salesBetween. An order without a status is left out.
        if (o.value("_store_id", -1) != storeId || o.value("status", "") != "delivered")
            continue;
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(o.value("_created_ms", qint64(0)));
        if (created >= range.from && created < range.to)
            out.push_back(&o);
    }
    return out;
}

// A missing field, or one that asInt cannot read, counts as 0, so an odd order lowers a total
// rather than failing the request.
qint64 intOf(const Json &o, const char *key) { return asInt(o.value(key, Json(0))).value_or(0); }

// Amounts an order was given by a test may be of any size: their sums and products stop at
// the largest amount there is rather than wrap around.
qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 out = 0;
    // The builtin reports the overflow instead of wrapping. A sum can only overflow when both
    // numbers have the same sign, so the sign of b alone tells which limit was passed.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

qint64 saturatedProduct(qint64 a, qint64 b)
{
    qint64 out = 0;
    // An overflowing product has no zero factor, so equal signs mean it was too large and
    // different signs mean it was too small.
    if (__builtin_mul_overflow(a, b, &out))
        return (a < 0) == (b < 0) ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

// Adds up the finished orders of a range for both the settlement preview and the dashboard's
// settlement block. Delivery, discount and coupon sums are reported only; they do not enter the
// payable amount.
Json summaryOf(Simulator::Impl &sim, int storeId, const Range &range)
{
    qint64 gross = 0, deliveryByStore = 0, collected = 0, discount = 0, coupons = 0;
    const auto orders = finishedOrders(sim, storeId, range);
    for (const Json *o : orders) {
        const qint64 total = intOf(*o, "total_price");
        gross = saturatedSum(gross, total);
        // An order without the flag counts as delivered by the store.
        if (!o->value("is_delivery_by_platform", false))
            deliveryByStore = saturatedSum(deliveryByStore, intOf(*o, "delivery_price"));
        // Cash on delivery is already in the store's hands, so it is summed separately and taken
        // off the payable.
        if (o->value("payment_method", "") == "cod")
            collected = saturatedSum(collected, total);
        // Half of each order's discount is put on the store. The integer division is done per
        // order, so 5001 contributes 2500.
        discount = saturatedSum(discount, intOf(*o, "total_discount") / 2);
        coupons = saturatedSum(coupons, intOf(*o, "auto_coupon"));
    }
    // Orders of 200000 in cash and 300000 paid otherwise give a gross of 500000, a commission of
    // 75000 and a payable of 500000 - 75000 - 200000 = 225000. With mostly cash orders the payable
    // becomes negative.
    const qint64 commission = qint64(gross * kCommissionRate);
    return {{"gross_sales", gross},
            {"order_count", qint64(orders.size())},
            {"delivery_by_store", deliveryByStore},
            {"collected_by_store", collected},
            {"discount_by_store", discount},
            {"auto_coupon", coupons},
            {"payable_amount", gross - commission - collected}};
}

// Sales of one store's orders that were not rejected, by day.
qint64 salesBetween(Simulator::Impl &sim, int storeId, const QDateTime &from, const QDateTime &to, qint64 *count = nullptr)
{
    // Orders still in progress count here, unlike in finishedOrders, so today's sales can be
    // higher than what a settlement of the same day would show.
    qint64 sum = 0, n = 0;
    for (const Json &o : sim.data.db["orders"]) {
        if (o.value("_store_id", -1) != storeId || o.value("status", "") == "rejected")
            continue;
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(o.value("_created_ms", qint64(0)));
        if (created >= from && created < to) {
            sum = saturatedSum(sum, intOf(o, "total_price"));
            ++n;
        }
    }
    if (count)
        *count = n;
    return sum;
}

// Computes the four blocks from the orders and documents and lays the stored controls over them.
// Summary and settlement are overridden key by key, while the chart values and the ranking are
// replaced whole.
Json dashboardOf(Simulator::Impl &sim, int storeId)
{
    const Json controls = sim.data.db.value("_dashboard", Json::object());
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const QDateTime tomorrow = today.addDays(1);
    qint64 todayCount = 0;
    const qint64 todaySales = salesBetween(sim, storeId, today, tomorrow, &todayCount);
    const qint64 yesterdaySales = salesBetween(sim, storeId, today.addDays(-1), today);
    const JalaliDate j = toJalali(QDate::currentDate());
    // The month is the Jalali one, so it usually begins in the middle of a Gregorian month.
    const QDateTime monthStart(fromJalali(j.year, j.month, 1), QTime(0, 0));
    // The average is 0 on a day without orders, which avoids a division by zero. Three orders
    // worth 600000 together give 200000.
    Json summary = {{"today_sales", todaySales},
                    {"yesterday_sales", yesterdaySales},
                    {"monthly_sales", salesBetween(sim, storeId, monthStart, tomorrow)},
                    {"today_orders_count", todayCount},
                    {"average_order_value", todayCount > 0 ? double(todaySales) / double(todayCount) : 0.0}};
    // Applied after the calculation, so the figures not named keep their real values. Nothing is
    // derived again: overriding "today_sales" leaves the average as computed from the orders.
    if (controls.contains("summary") && controls["summary"].is_object())
        for (auto it = controls["summary"].begin(); it != controls["summary"].end(); ++it)
            summary[it.key()] = it.value();

    // The chart: the last N days by default, or the values given.
    Json chart = Json::array();
    const Json chartControl = controls.value("chart", Json::object());
    // Given values win over "points" and "zero", and they go into the chart unchecked, whatever
    // their type.
    if (chartControl.contains("values") && chartControl["values"].is_array()) {
        const Json &values = chartControl["values"];
        for (size_t i = 0; i < values.size(); ++i) {
            // The last value belongs to today: three values fall on the days -2, -1 and 0. The
            // casts to a signed type matter, as the unsigned difference would wrap around.
            const QDate day = QDate::currentDate().addDays(qint64(i) - qint64(values.size()) + 1);
            chart.push_back({{"label", ss(jalaliText(day).mid(5))}, {"value", values[i]}});
        }
    } else {
        // Seven days unless told otherwise; a negative number becomes 0 and gives an empty chart.
        const int points = std::max(0, int(asInt(chartControl.value("points", Json(7))).value_or(7)));
        const bool zero = chartControl.value("zero", false);
        // Counting down puts the oldest day first and today last, the same order as for given
        // values.
        for (int i = points - 1; i >= 0; --i) {
            const QDateTime from = today.addDays(-i);
            const qint64 value = zero ? 0 : salesBetween(sim, storeId, from, from.addDays(1));
            chart.push_back({{"label", ss(jalaliText(from.date()).mid(5))}, {"value", value}});
        }
    }

    Json settlement = {{"gross_sales", 0}, {"net_sales", 0}, {"commission", 0},
                       {"payable_amount", 0}, {"order_count", 0}, {"last_settlement_date", ""}};
    // The window starts at the midnight 30 days ago and runs to the end of today, so it touches 31
    // calendar days. It does not depend on the settlement documents.
    const QDateTime lastEnd = today.addDays(-30);
    const Json open = summaryOf(sim, storeId, {lastEnd, tomorrow});
    // summaryOf does not return its commission, so it is worked out again by the same expression;
    // both must stay equal for net sales less the collected amount to match the payable.
    const qint64 commission = qint64(open["gross_sales"].get<qint64>() * kCommissionRate);
    settlement["gross_sales"] = open["gross_sales"];
    settlement["net_sales"] = open["gross_sales"].get<qint64>() - commission;
    settlement["commission"] = commission;
    settlement["payable_amount"] = open["payable_amount"];
    settlement["order_count"] = open["order_count"];
    const auto docs = settlementsOf(sim, storeId);
    // The front document has the highest id. A null date is sent as empty text, and a store
    // without documents keeps the empty text set above.
    if (!docs.empty())
        settlement["last_settlement_date"] = (*docs.front()).value("paid_at_jalali", Json("")).is_string()
            ? (*docs.front())["paid_at_jalali"] : Json("");
    if (controls.contains("settlement") && controls["settlement"].is_object())
        for (auto it = controls["settlement"].begin(); it != controls["settlement"].end(); ++it)
            settlement[it.key()] = it.value();

    // The ranking of the last 30 days by units sold.
    Json top = {{"days", 30}, {"products", Json::array()}};
    // A given ranking replaces the whole block, including "days".
    if (controls.contains("top_products")) {
        top = controls["top_products"];
    } else {
        // Lines are grouped by name, so two products with the same name are merged into one entry.
        std::map<std::string, std::pair<qint64, qint64>> byName; // name -> (count, revenue)
        for (const Json &o : sim.data.db["orders"]) {
            if (o.value("_store_id", -1) != storeId || o.value("status", "") == "rejected")
                continue;
            if (QDateTime::fromMSecsSinceEpoch(o.value("_created_ms", qint64(0))) < today.addDays(-30))
                continue;
            for (const Json &line : o.value("products", Json::array())) {
                auto &entry = byName[line.value("name", std::string())];
                // A line with no count, or one below 1, is taken as a single unit, and its revenue
                // is then one times the price.
                const qint64 count = intOf(line, "count") > 0 ? intOf(line, "count") : 1;
                entry.first = saturatedSum(entry.first, count);
                entry.second = saturatedSum(entry.second, saturatedProduct(intOf(line, "price"), count));
            }
        }
        std::vector<std::pair<std::string, std::pair<qint64, qint64>>> ranked(byName.begin(), byName.end());
        // The map hands the entries over in name order and the stable sort keeps it among equal
        // counts, so ties come out the same way every time.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second.first > b.second.first; });
        for (size_t i = 0; i < ranked.size() && i < 5; ++i)
            top["products"].push_back(
                {{"name", ranked[i].first}, {"sales_count", ranked[i].second.first}, {"revenue", ranked[i].second.second}});
    }
    return {{"summary", summary}, {"chart", chart}, {"settlement", settlement}, {"top_products", top}};
}

// A missing parameter and an unreadable one both end as nullopt, so the route answers them alike.
// Full decoding turns an escaped colon back into one before the time is parsed.
std::optional<QDateTime> queryTime(const QUrlQuery &query, const QString &name)
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    return parseClientTime(query.queryItemValue(name, QUrl::FullyDecoded));
}

} // namespace

void registerReportRoutes(Simulator::Impl &sim)
{
    sim.api.add("GET", kOwnerApi + QStringLiteral("/settlement"), sim.withActiveStore([&sim](const HttpRequest &r, const Params &, int storeId) {
        return Answer::json(pageOf(sim, r, settlementsOf(sim, storeId), kSettlementsPerPage));
    }));

    // Registered before "{id}" so that "summary" is not read as an id.
    sim.api.add("GET", kOwnerApi + QStringLiteral("/settlement/summary"), sim.withActiveStore([&sim](const HttpRequest &r, const Params &, int storeId) {
        const QUrlQuery query(r.rawQuery);
        const auto from = queryTime(query, QStringLiteral("from"));
        const auto to = queryTime(query, QStringLiteral("to"));
        if (!from)
            return Answer::invalid(QStringLiteral("from"), QStringLiteral("تاریخ شروع نامعتبر است."));
        if (!to)
            return Answer::invalid(QStringLiteral("to"), QStringLiteral("تاریخ پایان نامعتبر است."));
        // Dates are compared without their times, so a range within one day is valid even if
        // "from" has the later hour.
        if (from->date() > to->date())
            return Answer::invalid(QStringLiteral("from"), QStringLiteral("تاریخ شروع نباید بعد از تاریخ پایان باشد."));
        // Whole days: the last day is counted to its end.
        const Range range{QDateTime(from->date(), QTime(0, 0)), QDateTime(to->date().addDays(1), QTime(0, 0))};
        Json answer = envelope();
        answer["settlement"] = summaryOf(sim, storeId, range);
        return Answer::json(answer);
    }));

    sim.api.add("GET", kOwnerApi + QStringLiteral("/settlement/{id}"), sim.withActiveStore([&sim](const HttpRequest &, const Params &p, int storeId) {
        Json *doc = settlementOf(sim, storeId, p.value(0));
        if (!doc)
            return Answer::message(404, QStringLiteral("سند تسویه یافت نشد."));
        Json answer = envelope();
        answer["settlement"] = sim.publicView(*doc);
        return Answer::json(answer);
    }));

    sim.api.add("GET", kOwnerApi + QStringLiteral("/settlement/{id}/pdf"), sim.withActiveStore([&sim](const HttpRequest &, const Params &p, int storeId) {
        Json *doc = settlementOf(sim, storeId, p.value(0));
        if (!doc)
            return Answer::message(404, QStringLiteral("سند تسویه یافت نشد."));
        // The statement is drawn anew for each request, so changes made through the control route
        // show up in the next download.
        return Answer::raw(200, statementPdf(*doc), "application/pdf");
    }));

    sim.api.add("GET", kOwnerApi + QStringLiteral("/dashboard"), sim.withActiveStore([&sim](const HttpRequest &, const Params &, int storeId) {
        Json answer = envelope();
        answer["data"] = dashboardOf(sim, storeId);
        return Answer::json(answer);
    }));

    // Control: the dashboard's chart, summary, settlement and ranking; more documents; a
    // document's fields ("_pdf_pages" sets the statement's length).
    Simulator &q = *sim.q;
    // The control routes are not tied to the active store. They go through the public Simulator
    // methods, so a request and an in-process call have the same effect.
    sim.control.add("POST", QStringLiteral("/__sim/dashboard"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        if (!body.is_object())
            return Answer::json({{"ok", false}, {"error", "body must be a JSON object"}}, 400);
        q.setDashboard(body);
        return Answer::json({{"ok", true}});
    });
    sim.control.add("POST", QStringLiteral("/__sim/settlements"), [&q](const HttpRequest &r, const Params &) {
        const Json body = parseBody(r);
        // A body that is no object, or a count that cannot be read, becomes 0 and is refused by
        // the range check below.
        const int count = body.is_object() ? int(asInt(body.value("count", Json(0))).value_or(0)) : 0;
        if (count < 1 || count > 10000)
            return Answer::json({{"ok", false}, {"error", "count must be between 1 and 10000"}}, 400);
        // The store defaults to 101 and is not looked up, so documents can be made for any store
        // number.
        const int storeId = int(asInt(body.value("store_id", Json(101))).value_or(101));
        Json ids = Json::array();
        for (qint64 id : q.addSettlements(count, storeId))
            ids.push_back(id);
        return Answer::json({{"ok", true}, {"ids", ids}});
    });
    sim.control.add("PATCH", QStringLiteral("/__sim/settlements/{id}"), [&q](const HttpRequest &r, const Params &p) {
        const Json body = parseBody(r);
        // An id that is no number turns into 0, which matches none of the generated documents, as
        // their ids start at 1. A body that is no object is answered with the same 404.
        if (!body.is_object() || !q.updateSettlement(p.value(0).toLongLong(), body))
            return Answer::json({{"ok", false}, {"error", "unknown settlement"}}, 404);
        return Answer::json({{"ok", true}});
    });
}

// Merges at the top level only: a null control is removed, any other replaces the earlier one
// entirely. Sending {"chart": {"points": 3}} and then {"chart": {"zero": true}} leaves a flat
// chart of the default seven days.
void Simulator::setDashboard(const Json &controls)
{
    Json &current = _impl->data.db["_dashboard"];
    if (!current.is_object())
        current = Json::object();
    // A null argument drops all controls, so the dashboard shows computed figures again. The HTTP
    // route accepts objects only, so this is for in-process callers.
    if (controls.is_null()) {
        current = Json::object();
        return;
    }
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        if (it.value().is_null())
            current.erase(it.key());
        else
            current[it.key()] = it.value();
    }
}

// Returns the new ids in the order they were made. A count of zero or less adds nothing but still
// creates the initial documents.
QList<qint64> Simulator::addSettlements(int count, int storeId)
{
    settlements(*_impl); // made before the numbering: making the list sets the counter
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        const qint64 id = _impl->data.nextId("settlement", 25);
        // The pattern number stays within 17 to 22, past the last quirk, so added documents are
        // regular ones: id 26 gives 17 + 2 = 19. Their periods repeat those of recent documents.
        // The list is fetched again on each pass, after the counter has been touched.
        settlements(*_impl).push_back(makeSettlement(id, storeId, 17 + int(id % 6)));
        ids.append(id);
    }
    return ids;
}

// Finds the document by id in any store and writes the given fields over it, unchecked, so odd
// types can be tested too. The fields must be a JSON object, as their keys are read.
bool Simulator::updateSettlement(qint64 id, const Json &fields)
{
    for (Json &s : settlements(*_impl)) {
        if (s.value("id", qint64(0)) != id)
            continue;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // Null removes the breakdown altogether, as in document 5, while any other field is
            // kept with the value null. The two cases look different to a client.
            if (it.value().is_null() && it.key() == "breakdown")
                s.erase(it.key());
            else
                s[it.key()] = it.value();
        }
        return true;
    }
    return false;
}

} // namespace owner_sim
