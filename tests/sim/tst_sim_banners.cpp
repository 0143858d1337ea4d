// The simulator's promotional banner: set through the control API, answered by the owner API,
// its viewed report, and the banner pictures it draws.

#include "sim_test_support.h"

#include <QImage>
#include <QTest>

using namespace sim_test;

class TestSimBanners : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function, so no banner carries over from one to the next. The base URL
    // is read after start, once port 0 has been turned into a real port.
    void init()
    {
        _sim = std::make_unique<owner_sim::Simulator>();
        QVERIFY(_sim->start(0) != 0);
        _http = std::make_unique<Http>(_sim->baseUrl());
        _http->token = _sim->signIn();
    }
    void cleanup()
    {
        // The client goes first, so its connections are closed before the server they lead to is
        // destroyed.
        _http.reset();
        _sim.reset();
    }

    void noBannerAtFirst()
    {
        const Json answer = _http->get(QStringLiteral("/api/owner/v4/app-banner-campaigns/active")).json();
        // Having no banner is a successful answer with a null result, not a 404.
        JCOMPARE(answer["status"], 1);
        QVERIFY(answer["result"].is_null());
    }

    void servesTheBannerSetByControl()
    {
        // The "{base}" prefix is a placeholder filled in when the banner is served:
        // "{base}/images/banners/3.png" must come back as the simulator's base URL followed by
        // "/images/banners/3.png".
        const Json banner = {{"id", 42}, {"image_url", "{base}/images/banners/3.png"}, {"display_type", "dialog"},
                             {"action_type", "route"}, {"action_label", "مشاهده"},
                             {"action_data", {{"route_name", "owner_promotions"}}}};
        QCOMPARE(_http->post(QStringLiteral("/__sim/banner"), {{"banner", banner}}).status, 200);
        const Json answer = _http->get(QStringLiteral("/api/owner/v4/app-banner-campaigns/active")).json();
        JCOMPARE(answer["result"]["id"], 42);
        const QString image = QString::fromStdString(answer["result"]["image_url"].get<std::string>());
        QCOMPARE(image, _sim->baseUrl().toString() + QStringLiteral("/images/banners/3.png"));

        const Reply picture = _http->get(QStringLiteral("/images/banners/3.png"));
        QCOMPARE(picture.status, 200);
        QCOMPARE(QImage::fromData(picture.body, "PNG").size(), QSize(1200, 600));
        QCOMPARE(_http->get(QStringLiteral("/images/banners/x.png")).status, 404);

        // The report counts for the id of the banner now set: 42 is accepted and leaves "_viewed"
        // true in the state, while 7 is answered with 404.
        QCOMPARE(_http->post(QStringLiteral("/api/owner/v4/app-banner-campaigns/42/viewed"), Json()).status, 200);
        QVERIFY(_sim->state()["banner"]["_viewed"] == true);
        QCOMPARE(_http->post(QStringLiteral("/api/owner/v4/app-banner-campaigns/7/viewed"), Json()).status, 404);

        // An explicit null clears the banner, but a body without the "banner" key is refused with
        // 400, so leaving the key out cannot clear it by accident.
        QCOMPARE(_http->post(QStringLiteral("/__sim/banner"), {{"banner", nullptr}}).status, 200);
        QVERIFY(_http->get(QStringLiteral("/api/owner/v4/app-banner-campaigns/active")).json()["result"].is_null());
        QCOMPARE(_http->post(QStringLiteral("/__sim/banner"), Json::object()).status, 400);
    }

private:
    std::unique_ptr<owner_sim::Simulator> _sim;
    std::unique_ptr<Http> _http;
};

QTEST_GUILESS_MAIN(TestSimBanners)
#include "tst_sim_banners.moc"
