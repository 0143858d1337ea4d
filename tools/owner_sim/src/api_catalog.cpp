// Catalogue: units, categories, products and their availability, add-ons and images .
// Products belong to the owner's active store, as the platform answers them.

#include "impl.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>

namespace owner_sim {
namespace {

// applyForm refuses sizes above this, so a picture of exactly 2097152 bytes still passes. The size
// counted is that of the raw part, before base64 makes the stored text longer.
constexpr qsizetype kMaxUploadBytes = 2 * 1024 * 1024;

// A set, so several products in one category count once and two results compare equal whatever the
// product order. tracked relies on that comparison.
QSet<qint64> productCategoryIds(Simulator::Impl &sim, int storeId)
{
    QSet<qint64> ids;
    // Each undeleted product of the store must hold category.id: on a const Json, operator[]
    // requires the key to exist. A product without _store_id reads as -1 and one without _deleted
    // counts as live.
    for (const Json &p : sim.data.db["products"])
        if (p.value("_store_id", -1) == storeId && !p.value("_deleted", false))
            ids.insert(p["category"]["id"].get<qint64>());
    return ids;
}

// The pointer leads into the list itself and holds just until that list changes; copyById is for
// callers that add data in between. No match gives nullptr, and an entry without an id reads as
// -1.
const Json *findById(const Json &list, qint64 id)
{
    for (const Json &item : list)
        if (item.value("id", qint64(-1)) == id)
            return &item;
    return nullptr;
}

// A copy: numbering a new add-on may move the list it was found in.
std::optional<Json> copyById(const Json &list, qint64 id)
{
    const Json *found = findById(list, id);
    return found ? std::optional<Json>(*found) : std::nullopt;
}

// Handlers pass the raw stored form of the product, and publicView turns it into what the client
// gets. Creation passes 201, the other callers keep the default 200.
Answer productAnswer(Simulator::Impl &sim, const Json &product, const QString &message, int status = 200)
{
    Json answer = envelope(message);
    answer["product"] = sim.publicView(product);
    return Answer::json(answer, status);
}

// Applies the product save form to a product; gives an error answer when a field is invalid.
std::optional<Answer> applyForm(Simulator::Impl &sim, const QList<FormPart> &parts, Json &product)
{
    // Reading f with [] gives empty text for a field that was not sent, so missing and empty
    // fields take the same path below. A missing category_id, for example, becomes id 0 in the
    // lookup.
    std::map<QString, QString> f;
    QList<qint64> days;
    // Keyed by the index in the field name, so rows come out in index order rather than arrival
    // order: addons[10] sent before addons[2] is still stored after it. Gaps in the numbering do
    // no harm.
    std::map<int, std::map<QString, QString>> times;
    std::map<int, std::map<QString, QString>> addons;
    const FormPart *image = nullptr;
    // Splits a name such as times[0][start] into group, row and field, so the value 540 lands in
    // times[0]["start"]. Names that do not match go to f as plain fields.
    static const QRegularExpression indexed(QStringLiteral(R"(^(times|addons)\[(\d+)\]\[([a-z_]+)\]$)"));
    for (const FormPart &p : parts) {
        // A part with a file name counts as the picture whatever its field is called, and the last
        // such part wins. The pointer leads into parts, which the caller keeps alive during the
        // call.
        if (!p.fileName.isEmpty() || p.name == QLatin1String("image")) {
            image = &p;
            continue;
        }
        const QString value = QString::fromUtf8(p.data);
        if (p.name == QLatin1String("select_days[]")) {
            bool ok = false;
            // ok tells a real 0 from text that is no number, as toInt gives 0 for both.
            const int d = value.toInt(&ok);
            if (!ok || d < 0 || d > 6)
                return Answer::invalid(QStringLiteral("select_days"), QStringLiteral("روز انتخاب‌شده نامعتبر است."));
            // A day sent twice is kept once; the list is sorted before it is stored.
            if (!days.contains(d))
                days.append(d);
            continue;
        }
        const auto m = indexed.match(p.name);
        if (m.hasMatch()) {
            auto &target = m.captured(1) == QLatin1String("times") ? times : addons;
            target[m.captured(2).toInt()][m.captured(3)] = value;
            continue;
        }
        f[p.name] = value;
    }
    // Trimmed before the check, so a name of blanks is refused as empty.
    const QString name = f[QStringLiteral("name")].trimmed();
    if (name.isEmpty())
        return Answer::invalid(QStringLiteral("name"), QStringLiteral("نام محصول الزامی است."));
    bool ok = false;
    // Whole numbers from 0 up pass; "12.5", empty text and a value too large for 64 bits all leave
    // ok false.
    const qint64 price = f[QStringLiteral("price")].toLongLong(&ok);
    if (!ok || price < 0)
        return Answer::invalid(QStringLiteral("price"), QStringLiteral("قیمت باید عدد صحیح باشد."));
    const std::optional<Json> category = copyById(sim.data.db["categories"], f[QStringLiteral("category_id")].toLongLong());
    if (!category)
        return Answer::invalid(QStringLiteral("category_id"), QStringLiteral("دسته‌بندی انتخاب‌شده معتبر نیست."));
    const std::optional<Json> unit = copyById(sim.data.db["units"], f[QStringLiteral("unit_id")].toLongLong());
    if (!unit)
        return Answer::invalid(QStringLiteral("unit_id"), QStringLiteral("واحد انتخاب‌شده معتبر نیست."));
    // The ranges are checked even when clear_times later discards them, so a bad range fails the
    // form in either case.
    Json timeList = Json::array();
    for (const auto &[i, t] : times) {
        bool okStart = false;
        bool okEnd = false;
        // A missing bound leaves its ok flag false and is refused below, although the number
        // itself reads as 0.
        const int start = t.count(QStringLiteral("start")) ? t.at(QStringLiteral("start")).toInt(&okStart) : 0;
        const int end = t.count(QStringLiteral("end")) ? t.at(QStringLiteral("end")).toInt(&okEnd) : 0;
        // Bounds are minutes within one day: 0 to 1440 is the widest range, 540 to 540 is empty
        // and refused, and 1380 to 60 is refused because a range can't run past midnight.
        if (!okStart || !okEnd || start < 0 || end > 1440 || start >= end)
            return Answer::invalid(QStringLiteral("times"), QStringLiteral("بازه زمانی فروش نامعتبر است."));
        timeList.push_back({{"start", start}, {"end", end}});
    }
    Json addonList = Json::array();
    // The highest add-on id is sought over the products of all stores, deleted ones included, and
    // handed to nextId as the number already in use.
    qint64 maxAddon = 0;
    for (const Json &p : sim.data.db["products"])
        for (const Json &a : p.value("addons", Json::array()))
            maxAddon = std::max(maxAddon, a.value("id", qint64(0)));
    // Taken before product["addons"] is replaced. On creation it is empty, so each add-on sent
    // gets a new number.
    const Json oldAddons = product.value("addons", Json::array());
    for (const auto &[i, a] : addons) {
        const QString addonName = a.count(QStringLiteral("name")) ? a.at(QStringLiteral("name")).trimmed() : QString();
        if (addonName.isEmpty())
            return Answer::invalid(QStringLiteral("addons"), QStringLiteral("نام افزودنی الزامی است."));
        // An id is kept just when this same product already has it, so a form can't take over the
        // id of another product's add-on. A missing id reads as 0.
        qint64 id = a.count(QStringLiteral("id")) ? a.at(QStringLiteral("id")).toLongLong() : 0;
        if (!findById(oldAddons, id)) // a temporary id (ms since the epoch) or an unknown one: a new add-on
            id = sim.data.nextId("addon", maxAddon);
        // An add-on without is_active counts as active; a sent value other than "true" or "1"
        // switches it off.
        const QString active = a.count(QStringLiteral("is_active")) ? a.at(QStringLiteral("is_active")) : QStringLiteral("true");
        // A missing price becomes 0 and a missing max becomes 1, while text that is no number
        // becomes 0 in both, without an error.
        addonList.push_back({{"id", id},
                             {"name", ss(addonName)},
                             {"price", a.count(QStringLiteral("price")) ? a.at(QStringLiteral("price")).toLongLong() : 0},
                             {"max", a.count(QStringLiteral("max")) ? a.at(QStringLiteral("max")).toLongLong() : 1},
                             {"is_active", active == QLatin1String("true") || active == QLatin1String("1")}});
    }
    const QString status = f[QStringLiteral("status")];
    // From here the product is written although the picture checks can still fail. Both callers
    // therefore pass an object that is not in the stored list, and drop it on an error.
    product["name"] = ss(name);
    product["description"] = ss(f[QStringLiteral("description")]);
    product["price"] = price;
    // The whole category and unit are copied into the product, not linked by id. A later change to
    // the catalogue entry does not reach products that already hold a copy.
    product["category"] = *category;
    product["unit"] = *unit;
    // Defaults fill in just what is absent, so saving a form without a picture keeps the current
    // picture and its pending state.
    if (!product.contains("image"))
        product["image"] = "";
    if (!product.contains("pending_image"))
        product["pending_image"] = "";
    if (!product.contains("is_image_pending"))
        product["is_image_pending"] = false;
    // Without a status the stored value stays, or true for a new product. With one, "true" and "1"
    // mean active and other text means inactive.
    product["is_active"] = status.isEmpty() ? product.value("is_active", true) : (status == QLatin1String("true") || status == QLatin1String("1"));
    Json dayList = Json::array();
    std::sort(days.begin(), days.end());
    for (qint64 d : days)
        dayList.push_back(d);
    product["days"] = dayList; // no select_days[] = every day
    // clear_times wins over ranges sent in the same form. Without either, the list also ends up
    // empty, as stored ranges are not carried over.
    product["times"] = f[QStringLiteral("clear_times")] == QLatin1String("true") ? Json::array() : timeList;
    product["addons"] = addonList; // the form always sends the whole list: none sent = none kept
    if (image) {
        // The platform takes JPEG or PNG pictures of at most 2 MB that decode.
        if (image->data.isEmpty())
            return Answer::invalid(QStringLiteral("image"), QStringLiteral("فایل تصویر خالی است."));
        if (image->data.size() > kMaxUploadBytes)
            return Answer::invalid(QStringLiteral("image"), QStringLiteral("حجم تصویر نباید بیشتر از ۲ مگابایت باشد."));
        // The type is judged by the leading bytes, not by the part's content type or file name.
        // The result also fixes the decoder, the key's extension and the content type served
        // later.
        const bool jpeg = image->data.startsWith("\xFF\xD8\xFF");
        const bool png = image->data.startsWith("\x89PNG\r\n\x1A\n");
        if (!jpeg && !png)
            return Answer::invalid(QStringLiteral("image"), QStringLiteral("تصویر باید از نوع JPEG یا PNG باشد."));
        // The leading bytes alone would let a cut or damaged file through, so the picture is
        // decoded once and the result thrown away.
        if (QImage::fromData(image->data, jpeg ? "JPEG" : "PNG").isNull())
            return Answer::invalid(QStringLiteral("image"), QStringLiteral("فایل تصویر خراب است."));
        const qint64 n = sim.data.nextId("upload", 0);
        Json &uploads = sim.data.db["_uploads"];
        if (!uploads.is_object())
            uploads = Json::object();
        // Number and extension form the key, such as 7.png, which is the {file} that the GET
        // /uploads/{file} route looks up.
        const std::string key = std::to_string(n) + (jpeg ? ".jpg" : ".png");
        // Kept as base64 because a JSON string holds text and can't carry arbitrary bytes; the
        // uploads route decodes it again.
        uploads[key] = {{"content_type", jpeg ? "image/jpeg" : "image/png"},
                        {"data", image->data.toBase64().toStdString()}};
        // The new picture waits here while product["image"] keeps the old one, until
        // Simulator::decideProductImage settles it. A second upload before that replaces the
        // waiting one.
        product["pending_image"] = "{base}/uploads/" + key;
        product["is_image_pending"] = true;
    }
    return std::nullopt;
}

} // namespace

// Gives nullopt for a wrong content type or a broken part. A body in which the delimiter does not
// occur gives an empty list instead, which applyForm then refuses for its missing name.
std::optional<QList<FormPart>> parseMultipart(const HttpRequest &r)
{
    const QByteArray type = r.header("content-type");
    const int at = type.indexOf("boundary=");
    // Lower case is used for this comparison alone; the boundary is cut from the original header
    // because its case matters.
    if (!type.toLower().startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    QByteArray boundary = type.mid(at + 9);
    // Quotes around the boundary belong to the header, not to the delimiter: with "abc" in quotes
    // the closing one is at 4, so 3 characters are taken from position 1.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    // The first delimiter may open the body with no line break before it, so it is sought without
    // one. The later ones are sought with it.
    qsizetype pos = r.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the end of the form; what follows them is
        // ignored.
        if (r.body.mid(pos, 2) == "--")
            break;
        if (r.body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype headerEnd = r.body.indexOf("\r\n\r\n", pos);
        // The line break before a delimiter belongs to the delimiter, so it is part of the search
        // and stays out of the data. Binary data that ends in its own line break keeps that one.
        const qsizetype next = r.body.indexOf("\r\n" + delimiter, pos);
        // Refuses a part with no blank line after its headers or no delimiter after its data. A
        // blank line found beyond the next delimiter belongs to a later part, so that is refused
        // as well.
        if (headerEnd < 0 || next < 0 || headerEnd > next)
            return std::nullopt;
        FormPart part;
        for (const QByteArray &line : r.body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-disposition:")) {
                // The \b keeps this from matching inside filename="...", where "name" follows a
                // letter. Without it, a header listing filename first would give the wrong field
                // name.
                static const QRegularExpression nameRe(QStringLiteral(R"re(\bname="([^"]*)")re"));
                static const QRegularExpression fileRe(QStringLiteral(R"re(\bfilename="([^"]*)")re"));
                const QString text = QString::fromUtf8(l);
                part.name = nameRe.match(text).captured(1);
                part.fileName = fileRe.match(text).captured(1);
            } else if (l.toLower().startsWith("content-type:")) {
                part.contentType = l.mid(13).trimmed();
            }
        }
        // The 4 skips the blank line's two line breaks: with headerEnd 50 and next 60, the data is
        // the 6 bytes from 54 on.
        part.data = r.body.mid(headerEnd + 4, next - headerEnd - 4);
        parts.append(std::move(part));
        // Steps over the line break to stand on the delimiter itself, which is where the top of
        // the loop expects pos.
        pos = next + 2;
    }
    return parts;
}

// The handlers run long after this function returns, so they hold sim by reference, and it must
// outlive them, while the local helpers are captured by value.
void registerCatalogRoutes(Simulator::Impl &sim)
{
    // One key names both the array in the data and the field of the answer. The pointer is stored
    // in the handler, so it must lead to text that stays alive, such as a literal.
    auto list = [&sim](const char *key) {
        return [&sim, key](const HttpRequest &r, const Params &) {
            if (!sim.ownerOf(r))
                return Simulator::Impl::unauthenticated();
            Json answer = envelope();
            answer[key] = sim.publicView(sim.data.db[key]);
            return Answer::json(answer);
        };
    };
    sim.api.add("GET", kOwnerApi + QStringLiteral("/units"), list("units"));
    sim.api.add("GET", kOwnerApi + QStringLiteral("/categories"), list("categories"));

    sim.api.add("GET", kOwnerApi + QStringLiteral("/products/categories"), [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        // Categories come out in catalogue order, as the loop runs over the catalogue and uses the
        // ids as a filter. A category whose products are all deleted is left out.
        const QSet<qint64> ids = productCategoryIds(sim, sim.activeStoreOf(*ownerId));
        Json categories = Json::array();
        for (const Json &c : sim.data.db["categories"])
            if (ids.contains(c["id"].get<qint64>()))
                categories.push_back(sim.publicView(c));
        Json answer = envelope();
        answer["categories"] = categories;
        return Answer::json(answer);
    });

    sim.api.add("GET", kOwnerApi + QStringLiteral("/products"), [&sim](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        // The short list of discounts and special offers, on the same catalogue.
        if (r.query.queryItemValue(QStringLiteral("mode")) == QLatin1String("minimal")) {
            Json answer = envelope();
            answer["products"] = minimalProducts(sim, sim.activeStoreOf(*ownerId));
            return Answer::json(answer);
        }
        const QString categoryText = r.query.queryItemValue(QStringLiteral("category_id"));
        bool ok = true;
        // 0 stands for no filter, so an empty category_id and "0" both list all categories. Text
        // that is no number is an error rather than an empty list.
        const qint64 categoryId = categoryText.isEmpty() ? 0 : categoryText.toLongLong(&ok);
        if (!ok)
            return Answer::invalid(QStringLiteral("category_id"), QStringLiteral("دسته‌بندی نامعتبر است."));
        // The search is form-encoded: "+" is a space.
        QString search;
        // The plus signs must be replaced before percent-decoding: a+b%2Bc then gives "a b+c",
        // while the other order would lose the real plus. If search is sent twice, the last one
        // counts.
        for (const QString &pair : r.rawQuery.split(QLatin1Char('&')))
            if (pair.startsWith(QStringLiteral("search=")))
                search = QUrl::fromPercentEncoding(pair.mid(7).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        const bool deleted = r.query.queryItemValue(QStringLiteral("deleted")) == QLatin1String("1");
        const int storeId = sim.activeStoreOf(*ownerId);
        Json products = Json::array();
        for (const Json &p : sim.data.db["products"]) {
            // deleted=1 shows deleted products alone, and without it live ones alone; the two are
            // not mixed.
            if (p.value("_store_id", -1) != storeId || p.value("_deleted", false) != deleted)
                continue;
            if (categoryId && p["category"]["id"].get<qint64>() != categoryId)
                continue;
            // A search of blanks filters nothing. Otherwise the trimmed text may stand anywhere in
            // the name, in upper or lower case.
            if (!search.trimmed().isEmpty() && !qs(p.value("name", "")).contains(search.trimmed(), Qt::CaseInsensitive))
                continue;
            products.push_back(sim.publicView(p));
        }
        Json answer = envelope();
        answer["products"] = products;
        return Answer::json(answer);
    });

    // Product handlers that need the product of the path in the active store.
    auto withProduct = [&sim](std::function<Answer(const HttpRequest &, const Params &, Json &, int)> f) {
        return [&sim, f](const HttpRequest &r, const Params &p) {
            const auto ownerId = sim.ownerOf(r);
            if (!ownerId)
                return Simulator::Impl::unauthenticated();
            const int storeId = sim.activeStoreOf(*ownerId);
            // Deleted products have to be found here too, since restore works on them; handlers
            // that care check _deleted themselves. An id in the path that is no number is looked
            // up as 0.
            Json *product = sim.data.product(storeId, p.value(0).toLongLong());
            if (!product)
                return Answer::message(404, QStringLiteral("محصول یافت نشد."));
            // The handler gets the stored product itself, so what it writes takes effect at once.
            // The reference must not be used after something that may move the product list.
            return f(r, p, *product, storeId);
        };
    };
    // Runs a change and publishes owner.categories.changed when the categories holding products moved.
    auto tracked = [&sim](int storeId, const std::function<void()> &change) {
        // Compares sets, not counts: deleting one of two products in category 5 changes nothing,
        // while deleting the last one does. The change runs at once, so it may capture locals by
        // reference.
        const QSet<qint64> before = productCategoryIds(sim, storeId);
        change();
        if (productCategoryIds(sim, storeId) != before)
            sim.bumpCategoriesVersion();
    };

    sim.api.add("POST", kOwnerApi + QStringLiteral("/products"), [&sim, tracked](const HttpRequest &r, const Params &) {
        const auto ownerId = sim.ownerOf(r);
        if (!ownerId)
            return Simulator::Impl::unauthenticated();
        const auto parts = parseMultipart(r);
        if (!parts)
            return Answer::invalid(QStringLiteral("name"), QStringLiteral("فرم محصول باید multipart باشد."));
        const int storeId = sim.activeStoreOf(*ownerId);
        // Deleted products and those of other stores count as well, so a new id does not meet one
        // still in the list.
        qint64 maxId = 0;
        for (const Json &p : sim.data.db["products"])
            maxId = std::max(maxId, p.value("id", qint64(0)));
        Json product = {{"id", sim.data.nextId("product", maxId)}};
        if (auto error = applyForm(sim, *parts, product))
            return *error;
        // Set after the form, so the store comes from the owner's session and not from a field
        // sent by the client.
        product["_store_id"] = storeId;
        tracked(storeId, [&] { sim.data.db["products"].push_back(product); });
        return productAnswer(sim, product, QStringLiteral("محصول ثبت شد."), 201);
    });

    sim.api.add("POST", kOwnerApi + QStringLiteral("/products/{id}"),
                withProduct([&sim, tracked](const HttpRequest &r, const Params &, Json &product, int storeId) {
                    const auto parts = parseMultipart(r);
                    if (!parts)
                        return Answer::invalid(QStringLiteral("name"), QStringLiteral("فرم محصول باید multipart باشد."));
                    // The form is sent as POST with a _method field naming the real method, in
                    // either case. Without it the answer is 405, before any field is looked at.
                    bool patch = false;
                    for (const FormPart &p : *parts)
                        patch = patch || (p.name == QLatin1String("_method") && p.data.toUpper() == "PATCH");
                    if (!patch)
                        return Answer::json({{"message", "The POST method is not supported for this route."}}, 405);
                    // The id and a copy are taken while the reference is still good. applyForm
                    // works on the copy, so a refused form leaves the stored product as it was.
                    const qint64 id = product.value("id", qint64(0));
                    Json updated = product;
                    if (auto error = applyForm(sim, *parts, updated))
                        return *error;
                    // The form may have added to the data (a picture, a counter): the product is found anew.
                    Json &stored = *sim.data.product(storeId, id);
                    tracked(storeId, [&] { stored = updated; });
                    return productAnswer(sim, stored, QStringLiteral("محصول ذخیره شد."));
                }));

    sim.api.add("DELETE", kOwnerApi + QStringLiteral("/products/{id}"),
                withProduct([tracked](const HttpRequest &, const Params &, Json &product, int storeId) {
                    if (product.value("_deleted", false))
                        return Answer::message(404, QStringLiteral("محصول یافت نشد."));
                    // The record stays in the list with a mark, which is what restore and the
                    // deleted=1 listing work from. A second delete finds the mark and answers 404.
                    tracked(storeId, [&] { product["_deleted"] = true; });
                    return Answer::json(envelope(QStringLiteral("محصول حذف شد.")));
                }));

    sim.api.add("POST", kOwnerApi + QStringLiteral("/products/{id}/restore"),
                withProduct([tracked](const HttpRequest &, const Params &, Json &product, int storeId) {
                    if (!product.value("_deleted", false))
                        return Answer::message(409, QStringLiteral("این محصول حذف نشده است."));
                    // Goes through tracked like the deletion, as bringing back a category's sole
                    // product makes that category appear again.
                    tracked(storeId, [&] { product["_deleted"] = false; });
                    return Answer::json(envelope(QStringLiteral("محصول بازگردانی شد.")));
                }));

    sim.api.add("DELETE", kOwnerApi + QStringLiteral("/products/{id}/image"),
                withProduct([](const HttpRequest &, const Params &, Json &product, int) {
                    // Clears the shown picture and the waiting one together, so a pending upload
                    // can't be approved after the removal. The bytes in _uploads are not touched.
                    product["image"] = "";
                    product["pending_image"] = "";
                    product["is_image_pending"] = false;
                    return Answer::json(envelope(QStringLiteral("تصویر محصول حذف شد.")));
                }));

    sim.api.add("PATCH", kOwnerApi + QStringLiteral("/products/{id}/toggle-status"),
                withProduct([&sim](const HttpRequest &r, const Params &, Json &product, int) {
                    const Json body = parseBody(r);
                    const std::string action = body.is_object() ? body.value("action", "") : "";
                    if (action == "activate") {
                        product["is_active"] = true;
                        // Dropped here and in deactivate_always, so an end date left by an earlier
                        // deactivate_today does not outlast the new choice.
                        product.erase("_inactive_until");
                    } else if (action == "deactivate_today") {
                        product["is_active"] = false;
                        // Holds the first day after the pause, which is tomorrow by the local
                        // clock, as year-month-day text.
                        product["_inactive_until"] = ss(QDate::currentDate().addDays(1).toString(Qt::ISODate));
                    } else if (action == "deactivate_always") {
                        product["is_active"] = false;
                        product.erase("_inactive_until");
                    } else {
                        return Answer::invalid(QStringLiteral("action"), QStringLiteral("عملیات نامعتبر است."));
                    }
                    return productAnswer(sim, product, QStringLiteral("وضعیت محصول تغییر کرد."));
                }));

    sim.api.add("PATCH", kOwnerApi + QStringLiteral("/products/{id}/addons/{addon}/status"),
                withProduct([](const HttpRequest &r, const Params &p, Json &product, int) {
                    const Json body = parseBody(r);
                    // The order matters: contains makes sure the key is there before the const []
                    // reads it. The texts "true" and "1" are refused, unlike in the product form.
                    if (!body.is_object() || !body.contains("is_active") || !body["is_active"].is_boolean())
                        return Answer::invalid(QStringLiteral("is_active"), QStringLiteral("وضعیت افزودنی نامعتبر است."));
                    for (Json &addon : product["addons"]) {
                        // p[1] is {addon}, the second placeholder, and is text, so the stored
                        // number is compared as text.
                        if (asText(addon["id"]) == p[1]) {
                            addon["is_active"] = body["is_active"];
                            return Answer::json(envelope(QStringLiteral("وضعیت افزودنی تغییر کرد.")));
                        }
                    }
                    return Answer::message(404, QStringLiteral("افزودنی یافت نشد."));
                }));

    sim.api.add("GET", QStringLiteral("/uploads/{file}"), [&sim](const HttpRequest &, const Params &p) {
        const Json &db = sim.data.db; // a read adds no key
        const auto uploads = db.find("_uploads");
        // The key is absent until a first picture is stored, so that case gets the same 404 as an
        // unknown file.
        if (uploads == db.end() || !uploads->is_object() || !uploads->contains(ss(p[0])))
            return Answer::json({{"message", "Not Found"}}, 404);
        const Json &u = (*uploads)[ss(p[0])];
        return Answer::raw(200, QByteArray::fromBase64(QByteArray::fromStdString(u["data"].get<std::string>())),
                           QByteArray::fromStdString(u["content_type"].get<std::string>()));
    });
}

} // namespace owner_sim

namespace owner_sim {

// Returns the new ids in creation order, or an empty list when the store is unknown, count is not
// positive or no category matches. An empty categoryIds means the whole catalogue. It adds to the
// data directly, without tracked.
QList<qint64> Simulator::generateProducts(int storeId, int count, const QList<qint64> &categoryIds)
{
    SimData &data = _impl->data;
    QList<Json> categories;
    for (const Json &c : data.db["categories"])
        if (categoryIds.isEmpty() || categoryIds.contains(c.value("id", qint64(0))))
            categories.append(c);
    QList<qint64> ids;
    if (categories.isEmpty() || count <= 0 || !data.store(storeId))
        return ids;
    // Stands in when the catalogue has no units, so each product still gets one.
    const Json unit = data.db["units"].empty() ? Json{{"id", 1}, {"name", "عدد"}} : data.db["units"][0];
    qint64 maxId = 0;
    qint64 maxAddon = 0;
    // The highest ids are read once, before the loop, and not raised in it. The numbering
    // therefore relies on nextId moving on by itself when called again with the same value.
    for (const Json &p : data.db["products"]) {
        maxId = std::max(maxId, p.value("id", qint64(0)));
        for (const Json &a : p.value("addons", Json::array()))
            maxAddon = std::max(maxAddon, a.value("id", qint64(0)));
    }
    for (int i = 0; i < count; ++i) {
        const qint64 id = data.nextId("product", maxId);
        Json addons = Json::array();
        // Gives each product one active add-on at 10000 and one inactive at 20000, so both states
        // are present.
        for (int k = 0; k < 2; ++k)
            addons.push_back({{"id", data.nextId("addon", maxAddon)},
                              {"name", ss(QStringLiteral("افزودنی %1").arg(k + 1))},
                              {"price", 10000 * (k + 1)},
                              {"max", 1},
                              {"is_active", k == 0}});
        // The remainders vary the products predictably. For i = 7 with 3 categories: price 57000,
        // category 1 counted from 0, active, no day limit. For i = 15: price 65000, category 0,
        // inactive, days 0 to 2. Prices start over at i = 300.
        data.db["products"].push_back({{"_store_id", storeId},
                                       {"id", id},
                                       {"name", ss(QStringLiteral("محصول آزمایشی %1").arg(id))},
                                       {"description", "توضیح کوتاه محصول آزمایشی با چند کلمه"},
                                       {"price", 50000 + 1000 * (i % 300)},
                                       {"category", categories[i % categories.size()]},
                                       {"unit", unit},
                                       {"image", ""},
                                       {"pending_image", ""},
                                       {"is_image_pending", false},
                                       {"is_active", i % 5 != 0},
                                       {"days", i % 3 == 0 ? Json::array({0, 1, 2}) : Json::array()},
                                       {"times", Json::array({{{"start", "09:00"}, {"end", 1320}}})},
                                       {"addons", addons}});
        ids.append(id);
    }
    return ids;
}

// Looks through all stores and deleted products too, and returns false when the id is unknown. The
// values are stored without the checks of applyForm, so the caller must keep the product's shape,
// such as a category with an id.
bool Simulator::updateProduct(qint64 id, const Json &fields)
{
    for (Json &p : _impl->data.db["products"]) {
        if (p.value("id", qint64(-1)) != id)
            continue;
        // Replaces whole top-level values and leaves the other keys alone; a nested object is not
        // merged. A null value is stored as null and does not remove the key.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            p[it.key()] = it.value();
        return true;
    }
    return false;
}

// False means either an unknown id or no picture waiting, so a second decision on the same upload
// changes nothing.
bool Simulator::decideProductImage(qint64 id, bool approve)
{
    for (Json &p : _impl->data.db["products"]) {
        if (p.value("id", qint64(-1)) != id)
            continue;
        if (!p.value("is_image_pending", false))
            return false;
        // Must come before pending_image is cleared, as the address moves from there. A refusal
        // skips this step, and the earlier picture stays in use.
        if (approve)
            p["image"] = p.value("pending_image", "");
        p["pending_image"] = "";
        p["is_image_pending"] = false;
        return true;
    }
    return false;
}

} // namespace owner_sim
