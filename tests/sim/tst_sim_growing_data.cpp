// The simulator's handlers at the moment its data grows under them. Its data is one ordered JSON
// object whose members lie in one block: a key added to it (a list made on first use, the counters,
// a picture's upload) can move the block and everything in it, and a handler that kept a reference
// across such a change went on with freed memory (AddressSanitizer stops the test there; without it
// the answer or the data is wrong, or the simulator dies). Each request runs on a simulator whose
// data holds from a few keys less up to as many as fill that block (the block doubles: 16 keys fill
// it), so that one of the keys the request adds is the one that moves it.

#include "sim_test_support.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace sim_test;

namespace {

constexpr int kFullBlock = 16;

QString api(const QString &path) { return QStringLiteral("/api/owner/v4/") + path; }

QByteArray smallJpeg()
{
    QByteArray jpeg;
    QImage square(24, 24, QImage::Format_RGB32);
    square.fill(Qt::darkGreen);
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "JPEG");
    return jpeg;
}

// The product form as the client sends an edit of product 1001, with the parts given.
QByteArray productEdit(const QByteArray &boundary, const QByteArray &extraFields, bool withPicture)
{
    auto field = [&](const QByteArray &name, const QByteArray &value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    QByteArray body = field("_method", "PATCH") + field("name", "پیتزا مخصوص تازه") + field("price", "310000")
                      + field("status", "true") + field("category_id", "1") + field("unit_id", "1") + field("description", "")
                      + extraFields;
    if (withPicture)
        body += "--" + boundary
                + "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"pizza.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n"
                + smallJpeg() + "\r\n";
    return body + "--" + boundary + "--\r\n";
}

QByteArray newAddonFields(const QByteArray &boundary)
{
    QByteArray out;
    for (const auto &[name, value] : {std::pair<QByteArray, QByteArray>{"addons[0][id]", "1734250000000"},
                                      {"addons[0][name]", "قارچ"},
                                      {"addons[0][price]", "15000"},
                                      {"addons[0][max]", "1"},
                                      {"addons[0][is_active]", "true"}})
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    return out;
}

// One request that adds to the data and what must come of it. `http` is signed in as the seed owner.
struct Step {
    const char *name;
    std::function<void(Http &http)> run;
};

void editProduct(Http &http, bool withPicture, bool withNewAddon)
{
    const QByteArray boundary = "----growing";
    const Reply r = http.send("POST", api("products/1001"),
                              productEdit(boundary, withNewAddon ? newAddonFields(boundary) : QByteArray(), withPicture),
                              "multipart/form-data; boundary=" + boundary);
    QCOMPARE(r.status, 200);
    const Json product = r.json()["product"];
    JCOMPARE(product["id"], 1001);
    JCOMPARE(product["name"], "پیتزا مخصوص تازه");
    JCOMPARE(product["category"], http.get(api("categories")).json()["categories"][0]);
    JCOMPARE(product["unit"]["id"], 1);
    JCOMPARE(product["is_image_pending"], withPicture);
    JCOMPARE(product["addons"].size(), withNewAddon ? 1u : 0u);
    if (withNewAddon)
        JCOMPARE(product["addons"][0]["name"], "قارچ");
    // Kept as answered.
    bool listed = false;
    const Json products = http.get(api("products")).json()["products"];
    for (const Json &p : products)
        if (p["id"] == 1001) {
            listed = true;
            JCOMPARE(p, product);
        }
    QVERIFY(listed);
    if (withPicture)
        QCOMPARE(http.get(QUrl(QString::fromStdString(product["pending_image"].get<std::string>())).path()).status, 200);
}

Json customer(Http &http, const char *phone)
{
    return http.get(api("stores/101/phone-orders/customer?phone=") + QString::fromLatin1(phone)).json()["data"];
}

const std::vector<Step> &steps()
{
    static const std::vector<Step> all = {
        {"a product edit with a picture", [](Http &http) { editProduct(http, true, false); }},
        {"a product edit with a new add-on", [](Http &http) { editProduct(http, false, true); }},
        {"the settlements read first",
         [](Http &http) { JCOMPARE(http.get(api("settlement")).json()["meta"]["total"], 23); }},
        {"more settlements",
         [](Http &http) {
             JCOMPARE(http.post(QStringLiteral("/__sim/settlements"), {{"count", 2}}).json()["ids"], Json::array({26, 27}));
             JCOMPARE(http.get(api("settlement")).json()["meta"]["total"], 25);
         }},
        {"the comments read first", [](Http &http) { JCOMPARE(http.get(api("comments")).json()["meta"]["total"], 35); }},
        {"more comments",
         [](Http &http) {
             JCOMPARE(http.post(QStringLiteral("/__sim/comments"), {{"count", 2}}).json()["ids"], Json::array({736, 737}));
             JCOMPARE(http.get(api("comments")).json()["meta"]["total"], 37);
         }},
        {"the support tickets read first",
         [](Http &http) { JCOMPARE(http.get(api("feedback")).json()["data"]["pagination"]["total"], 25); }},
        {"an order the platform places",
         [](Http &http) {
             const Reply r = http.post(QStringLiteral("/__sim/orders"), {{"store_id", 101}});
             QCOMPARE(r.status, 200);
             JCOMPARE(r.json()["order"]["store_name"], "کافه رستوران نارنج");
         }},
        {"a phone order",
         [](Http &http) {
             const Json before = customer(http, "09123456789");
             const Reply r = http.post(api("stores/101/phone-orders"),
                                       {{"phone", "09123456789"}, {"name", "رضا کریمی"}, {"address_id", 7002}, {"price", 250000},
                                        {"delivery_time", 30}, {"order_number", 12}, {"description", nullptr}});
             QCOMPARE(r.status, 201);
             const Json after = customer(http, "09123456789");
             JCOMPARE(after["order_count"], before["order_count"].get<int>() + 1);
             JCOMPARE(after["total_order_price"], before["total_order_price"].get<qint64>() + 250000);
             bool found = false;
             const Json accepted = http.get(api("orders/today/accepted")).json()["data"];
             for (const Json &o : accepted)
                 if (o["id"] == r.json()["data"]["id"]) {
                     found = true;
                     JCOMPARE(o["address"]["text"], before["addresses"][1]["body"]);
                 }
             QVERIFY(found);
         }},
        {"a customer's new address",
         [](Http &http) {
             const Reply r = http.post(api("stores/101/phone-orders/addresses"),
                                       {{"phone", "09123456789"}, {"body", "تهران، خیابان شریعتی، پلاک ۹"}});
             QCOMPARE(r.status, 201);
             const Json addresses = customer(http, "09123456789")["addresses"];
             JCOMPARE(addresses.size(), 3u);
             JCOMPARE(addresses[2], r.json()["data"]);
         }},
        {"a product discount",
         [](Http &http) {
             // The seed's one product without a discount is switched off; switching it on adds no key.
             QCOMPARE(http.post(QStringLiteral("/__sim/products/1005"), {{"fields", {{"is_active", true}}}}).status, 200);
             const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
             const Reply r = http.post(api("promotions/discounts"),
                                       {{"product_ids", {1005}}, {"percent", 10}, {"start_date", today}, {"end_date", today}});
             QVERIFY2(r.status == 201, r.body.constData());
             bool found = false;
             const Json discounts = http.get(api("promotions/discounts/active")).json()["discounts"];
             for (const Json &d : discounts)
                 found = found || d["product"]["id"] == 1005;
             QVERIFY(found);
         }},
        {"the campaigns seeded",
         [](Http &http) {
             QCOMPARE(http.post(QStringLiteral("/__sim/campaigns/seed"), Json::object()).status, 200);
             JCOMPARE(http.get(api("campaign-invitations")).json()["pagination"]["total"], 12);
             const Json notices = http.get(api("campaign-notifications?after_id=0")).json();
             JCOMPARE(notices["notifications"].size(), 3u);
             JCOMPARE(notices["notifications"][0]["invitation_id"], 1);
         }},
        {"a new campaign invitation",
         [](Http &http) {
             const Reply r = http.post(QStringLiteral("/__sim/campaigns/invitations"), Json::object());
             QCOMPARE(r.status, 200);
             JCOMPARE(http.get(api("campaign-invitations")).json()["pagination"]["total"], 1);
             const Json notices = http.get(api("campaign-notifications?after_id=0")).json()["notifications"];
             JCOMPARE(notices.size(), 1u);
             JCOMPARE(notices[0]["invitation_id"], r.json()["invitation"]["id"]);
         }},
    };
    return all;
}

} // namespace

class TstSimGrowingData : public QObject {
    Q_OBJECT
    Json _seed;
    int _keysAtStart = 0; // the seed's top-level keys and those the simulator adds as it starts

    // A simulator whose data holds `keys` top-level keys when it has started: the seed and keys
    // of no meaning ("_" keys are the simulator's own and never sent).
    std::unique_ptr<owner_sim::Simulator> simulatorWith(const QTemporaryDir &dir, int keys) const
    {
        Json data = _seed;
        for (int i = 0; i < keys - _keysAtStart; ++i)
            data["_unused_" + std::to_string(i)] = i;
        const QString file = dir.filePath(QStringLiteral("data-%1.json").arg(keys));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::fromStdString(data.dump())) < 0)
            return nullptr;
        out.close();
        owner_sim::Options options;
        options.dataFile = file;
        return std::make_unique<owner_sim::Simulator>(options);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QFile seed(QStringLiteral(":/owner_sim/seed.json"));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        const QByteArray bytes = seed.readAll();
        _seed = Json::parse(bytes.begin(), bytes.end());
        _keysAtStart = int(owner_sim::Simulator().state().size());
        QVERIFY2(_keysAtStart <= kFullBlock - 4, "the seed leaves room for the keys a request adds");
    }

    void requestsWhileTheDataGrows_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("keys");
        for (size_t s = 0; s < steps().size(); ++s)
            for (int keys = kFullBlock - 4; keys <= kFullBlock; ++keys)
                QTest::addRow("%s, %d keys", steps()[s].name, keys) << int(s) << keys;
    }

    void requestsWhileTheDataGrows()
    {
        QFETCH(int, step);
        QFETCH(int, keys);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto sim = simulatorWith(dir, keys);
        QVERIFY(sim);
        QVERIFY(sim->start(0) > 0);
        QCOMPARE(int(sim->state().size()), keys);
        Http http(sim->baseUrl());
        http.token = signIn(http);
        QVERIFY(!http.token.isEmpty());
        QCOMPARE(int(sim->state().size()), keys); // signing in adds nothing
        steps()[size_t(step)].run(http);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(int(sim->state().size()) > keys); // the request did add to the data
    }
};

QTEST_GUILESS_MAIN(TstSimGrowingData)
#include "tst_sim_growing_data.moc"
