/*
 * Tests the app banner feature from reading a campaign's JSON to showing it, following its action
 * and reporting it viewed, with a simulator in the server's place. A Fixture joins the simulator's
 * client, the repository, the service and a window; startStep runs showAppBannerIfAvailable in the
 * background, and the test polls for the surface, clicks or ends it, then waits for the step's
 * done flag. The banner or scripted answer must be in place before the step starts, because a
 * service asks for a campaign once in its life. The parsing and mapping tests need neither window
 * nor simulator.
 */
#include "../schedule/owner_sim_client.h"
#include "support/event_waits.h"

#include "support/large_pictures.h"
#include "support/task_outcome.h"

#include "core/async/fire_and_forget.h"
#include "features/app_banner/data/app_banner_repository.h"
#include "features/app_banner/data/app_banner_service.h"
#include "features/app_banner/domain/app_banner_texts.h"
#include "features/app_banner/view/app_banner_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroTask>

#include <stdexcept>

using namespace velmora;
using namespace sim_client;
using namespace std::chrono_literals;
namespace T = app_banner_texts;

namespace {

// The build has to define the macro as quoted text, since QStringLiteral accepts nothing but a
// string literal.
const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);
// Has no leading slash, unlike the picture paths given to pushAnswer. The same constant scripts
// answers and counts requests, so both speak of one endpoint.
const QString kActivePath = QStringLiteral("app-banner-campaigns/active");
// Base that read() hands to fromJson, so that a relative picture path resolves to a known host.
const QUrl kApiRoot(QStringLiteral("https://api.example.test"));

// Builds a complete campaign and lets a test change just the fields it is about. The {base} mark
// goes with setBanner; asksOncePerRun scripts its answer by hand and therefore puts in the
// simulator's real address.
Json banner(std::initializer_list<std::pair<const char *, Json>> fields = {})
{
    // Tests that count viewed reports or compare the fetched id rely on this 7.
    Json b = {{"id", 7}, {"image_url", "{base}/images/banners/7.png"}, {"display_type", "dialog"},
              {"action_type", "route"}, {"action_label", "مشاهده کمپین"}, {"action_data", {{"route_name", "owner_promotions"}}}};
    // An override replaces the whole value and nothing is merged: a new action_data drops the
    // default route_name.
    for (const auto &[k, v] : fields)
        b[k] = v;
    return b;
}

// The text must be well-formed JSON, so that an exception seen by refusesWrongTypes comes from
// fromJson and not from the parser.
AppBannerCampaign read(const QByteArray &json)
{
    return AppBannerCampaign::fromJson(Json::parse(json.toStdString()), kApiRoot);
}

// Member order matters: the repository is built from the base's client, the service from the
// repository. Destruction runs backwards, so the window and the widgets in it go before the
// service and the network they may use.
struct Fixture : SimClient {
    AppBannerRepository repository{*api, sim.baseUrl()};
    AppBannerService service{repository};
    std::unique_ptr<QWidget> window;
    QStringList routes;
    QList<QUrl> opened;
    // Read at the moment a link is opened, not when navigation() is called, because the callback
    // captures the fixture itself.
    bool openSucceeds = true;

    explicit Fixture(QSize size = {1100, 760})
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        window->show();
        // Just warns, because a check that returned from this constructor would not stop the test
        // function that owns the fixture.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
    }
    // Records where the banner wants to go instead of going there. The callbacks hold a pointer to
    // the fixture, so it must outlive the step that uses them.
    AppBannerNavigation navigation()
    {
        return {[this](const QString &r) { routes << r; },
                [this](const QUrl &u) {
                    // Noted before the answer is given, so a refused address is in the list too.
                    opened << u;
                    return openSucceeds;
                }};
    }
    // Gives the last open surface of the window, or null while there is none, which lets tests
    // poll it with QTRY_VERIFY.
    [[nodiscard]] ModalSurface *surface() const
    {
        const auto open = ModalSurface::openSurfaces(window.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    [[nodiscard]] int fetches() const { return int(requests("GET", kActivePath).size()); }
    // Counts the POST requests for one campaign: id 7 looks for app-banner-campaigns/7/viewed. A
    // report sent for another id is not counted.
    [[nodiscard]] int viewedReports(qint64 id) const
    {
        return int(requests("POST", QStringLiteral("app-banner-campaigns/%1/viewed").arg(id)).size());
    }
    void save(const QString &name) const
    {
        // Lets pending layout and paint events run first, so that the grabbed picture shows the
        // finished state.
        QApplication::processEvents();
        QDir().mkpath(kScreens);
        window->grab().save(kScreens + u'/' + name + QStringLiteral(".png"));
    }
};

// Shared between the test and the background step. The value of shown means something only once
// done is true.
struct StepOutcome {
    bool done = false;
    bool shown = false;
};

// The coroutine keeps its own copy of the shared pointer, so the outcome lives on after startStep
// returns. The fixture is held by plain pointer and has to stay alive until done is set.
QCoro::Task<void> runStep(Fixture *f, std::shared_ptr<StepOutcome> out)
{
    out->shown = co_await showAppBannerIfAvailable(f->window.get(), f->service, f->network, f->navigation());
    // Set last, so that a test which sees done can read shown at once. If the call above throws,
    // done stays false and the waiting test fails.
    out->done = true;
}

// Returns without waiting for the banner to be closed, which leaves the test free to click on it.
std::shared_ptr<StepOutcome> startStep(Fixture &f)
{
    auto out = std::make_shared<StepOutcome>();
    fireAndForget(runStep(&f, out), QStringLiteral("test.banner-step"));
    return out;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the one it
// is named after, and initTestCase runs once before them all.
class TestAppBanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        // With animations off, a test need not wait for a surface to finish moving before it looks
        // at it or saves a picture.
        ModalSurface::setAnimationsEnabled(false);
    }

    // A campaign with nothing but id and picture must be readable, so this pins the value each
    // absent field falls back to.
    void readsTheBanner()
    {
        const AppBannerCampaign b = read(R"({"id": 3, "image_url": "/storage/b.png"})");
        QCOMPARE(b.id, 3);
        QCOMPARE(b.imageUrl, QUrl(QStringLiteral("https://api.example.test/storage/b.png")));
        QCOMPARE(b.displayType, QStringLiteral("dialog"));
        QCOMPARE(b.actionType, QStringLiteral("none"));
        // The default label is filled in even without an action, so a label alone does not mean
        // there is a button.
        QVERIFY(!b.hasAction());
        QCOMPARE(b.actionLabel, T::kDefaultActionLabel);
        // Absent action data becomes an empty object, not null, so the lookups by key in the
        // mapping functions have an object to work on.
        QVERIFY(b.actionData.is_object());
        QCOMPARE(int(b.actionData.size()), 0);
        const AppBannerCampaign absolute = read(R"({"id": 3, "image_url": "https:\/\/cdn.example.test/x.png", "display_type": "popup"})");
        QCOMPARE(absolute.imageUrl.host(), QStringLiteral("cdn.example.test"));
        QVERIFY(!absolute.isBottomSheet()); // any other display type is a dialog
    }

    void readsLabels_data()
    {
        // Holds the raw JSON value, quotes included, so that a row can also pass a number or null.
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text trimmed") << QByteArray(R"("  بزن بریم  ")") << QStringLiteral("بزن بریم");
        QTest::newRow("blanks") << QByteArray(R"("   ")") << T::kDefaultActionLabel;
        QTest::newRow("number") << QByteArray("42") << QStringLiteral("42");
        QTest::newRow("null") << QByteArray("null") << T::kDefaultActionLabel;
    }
    void readsLabels()
    {
        QFETCH(QByteArray, label);
        // The label is pasted in unquoted: the "number" row gives "action_label": 42, which must
        // come out as the text 42.
        const QByteArray json = QByteArray(R"({"id": 1, "image_url": "https:\/\/x.test/a.png", "action_label": )") + label + "}";
        const AppBannerCampaign b = read(json);
        QTEST(b.actionLabel, "shown");
    }

    // Each row is a campaign with one thing wrong. Unlike the label, the id is not converted: the
    // text "1" is refused, not read as 1.
    void refusesWrongTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no id") << QByteArray(R"({"image_url": "https:\/\/x.test/a.png"})");
        QTest::newRow("id as text") << QByteArray(R"({"id": "1", "image_url": "https:\/\/x.test/a.png"})");
        QTest::newRow("no picture") << QByteArray(R"({"id": 1})");
        // The bracket opens an IPv6 host that is never closed, so QUrl finds no valid address in
        // it.
        QTest::newRow("picture not an address") << QByteArray("{\"id\": 1, \"image_url\": \"http://[bad\"}");
        QTest::newRow("display type a number") << QByteArray(R"({"id": 1, "image_url": "https:\/\/x.test/a.png", "display_type": 2})");
        // Even an empty list is refused, while leaving the field out is allowed.
        QTest::newRow("action data a list") << QByteArray(R"({"id": 1, "image_url": "https:\/\/x.test/a.png", "action_data": []})");
    }
    void refusesWrongTypes()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, read(json));
    }

    // Only https addresses with a host are opened; routes map to the shell's sections.
    // (The JSON texts below write "/" as "\/": moc takes "//" in a raw string for a comment.)
    void mapsActions()
    {
        // Fills in the action data alone, so the results below depend on nothing else in the
        // campaign.
        auto with = [](Json data) {
            AppBannerCampaign b;
            b.actionData = std::move(data);
            return b;
        };
        QCOMPARE(appBannerExternalUrl(with({{"url", "https://velmora.test/offer"}})), std::optional<QUrl>(QUrl("https://velmora.test/offer")));
        // The same address as above with only the scheme changed, which shows that the scheme
        // alone is enough to refuse it.
        QCOMPARE(appBannerExternalUrl(with({{"url", "http://velmora.test/offer"}})), std::nullopt);
        QCOMPARE(appBannerExternalUrl(with({{"url", "https:///nohost"}})), std::nullopt);
        QCOMPARE(appBannerExternalUrl(with({{"url", "javascript:alert(1)"}})), std::nullopt);
        QCOMPARE(appBannerExternalUrl(with(Json::object())), std::nullopt);
        QCOMPARE(appBannerRouteName(with({{"route_name", "owner_settings"}})), std::optional<QString>(QStringLiteral("settings")));
        QCOMPARE(appBannerRouteName(with({{"route_name", "owner_orders"}})), std::optional<QString>(QStringLiteral("orders")));
        // The mapping goes one way, from the server's name to the shell's: owner_settings gives
        // settings, but settings itself is unknown.
        QCOMPARE(appBannerRouteName(with({{"route_name", "settings"}})), std::nullopt);
    }

    // Having no campaign is a success without a banner, not a failure. A wrong status gives the
    // server's message or the general fetch text, while a body of the wrong shape gives the parse
    // text.
    void fetchResults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("hasBanner");
        QTest::addColumn<QString>("message"); // empty: any
        QTest::newRow("no campaign") << 200 << QByteArray(R"({"status": 1, "result": null})") << true << false << QString();
        QTest::newRow("result missing") << 200 << QByteArray(R"({"status": 1})") << true << false << QString();
        QTest::newRow("a banner") << 200 << QByteArray(R"({"status": 1, "result": {"id": 2, "image_url": "https:\/\/x.test/a.png"}})")
                                  << true << true << QString();
        // The status must be the number 1; the text "1" counts as a failed fetch although the
        // result is fine.
        QTest::newRow("status as text") << 200 << QByteArray(R"({"status": "1", "result": null})") << false << false << T::kFetchFailed;
        QTest::newRow("status 0 with message") << 200 << QByteArray(R"({"status": 0, "message": "بنری نیست"})") << false << false
                                               << QStringLiteral("بنری نیست");
        QTest::newRow("not an object") << 200 << QByteArray("[1]") << false << false << T::kParseFailed;
        QTest::newRow("result a list") << 200 << QByteArray(R"({"status": 1, "result": [1]})") << false << false << T::kParseFailed;
        QTest::newRow("banner unreadable") << 200 << QByteArray(R"({"status": 1, "result": {"id": "x"}})") << false << false
                                           << T::kParseFailed;
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "خطای سرور"})") << false << false << QStringLiteral("خطای سرور");
    }
    void fetchResults()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(bool, hasBanner);
        QFETCH(QString, message);
        // No window is needed here, so the bare client is used in place of a Fixture.
        SimClient f;
        AppBannerRepository repository(*f.api, f.sim.baseUrl());
        f.answerNext("GET", kActivePath, status, body);
        const auto r = QCoro::waitFor(repository.fetchActiveCampaign());
        QCOMPARE(r.isSuccess, success);
        // There are two levels to look through: the result may carry no data, or data that holds
        // no campaign. Both count as no banner.
        QCOMPARE(r.data && *r.data, hasBanner);
        if (!message.isEmpty())
            QCOMPARE(r.message, std::optional<QString>(message));
    }

    // One question per run, whatever the outcome (the service lives as long as the run, so
    // signing out and in again asks nothing more).
    void asksOncePerRun()
    {
        Fixture f;
        // A good banner waits behind the scripted 500. If the service asked a second time it would
        // get this one, and both the result and the count would give it away.
        f.sim.setBanner(banner());
        f.answerNext("GET", kActivePath, 500, "<html>down</html>");
        QCOMPARE(QCoro::waitFor(f.service.fetchOncePerSession()), std::nullopt);
        QCOMPARE(QCoro::waitFor(f.service.fetchOncePerSession()), std::nullopt);
        QCOMPARE(f.fetches(), 1);

        // A new service on the same repository stands for a new run of the program, so it may ask
        // once more.
        AppBannerService fresh(f.repository);
        const Json delayed = banner({{"image_url", (f.sim.baseUrl().toString() + QStringLiteral("/images/banners/7.png")).toStdString()}});
        // The answer is held back, so that the first fetch is still open when the second call is
        // made.
        f.answerNext("GET", kActivePath, 200, QByteArray::fromStdString(Json{{"status", 1}, {"result", delayed}}.dump()), 100);
        // The service comes in as a parameter, not a capture: parameters are copied into the
        // coroutine's frame, while captures would live in the lambda object.
        auto first = [](AppBannerService *s) -> QCoro::Task<std::optional<AppBannerCampaign>> { co_return co_await s->fetchOncePerSession(); };
        std::optional<AppBannerCampaign> got;
        bool done = false;
        auto collect = [](AppBannerService *s, std::optional<AppBannerCampaign> *out, bool *flag) -> QCoro::Task<void> {
            *out = co_await s->fetchOncePerSession();
            *flag = true;
        };
        // Runs up to its first wait right away, so the service has already begun its fetch when
        // the next call comes.
        fireAndForget(collect(&fresh, &got, &done), QStringLiteral("test.fetch"));
        // While the first fetch runs, a second one gives none at once.
        QCOMPARE(QCoro::waitFor(first(&fresh)), std::nullopt);
        // The second call must not take the answer away from the first, which still gets its
        // banner.
        QTRY_VERIFY_WITH_TIMEOUT(done, test_support::kEventWaitMs);
        QVERIFY(got);
        QCOMPARE(got->id, 7);
        // One request from each service: the failed one and the delayed one. The two repeated
        // calls added none.
        QCOMPARE(f.fetches(), 2);
    }

    // Shown as a dialog, reported viewed once it is on screen, closed with its button.
    void showsTheBannerOnceAndReportsIt()
    {
        Fixture f;
        f.sim.setBanner(banner());
        auto step = startStep(f);
        QTRY_VERIFY_WITH_TIMEOUT(f.surface(), test_support::kEventWaitMs);
        QCOMPARE(f.surface()->currentForm(), ModalForm::dialog);
        // A click beside the banner must not close it, so the step ends by one of the banner's own
        // buttons.
        QVERIFY(!f.surface()->options().barrierDismissible);
        // Polled, because the report is a request of its own that may arrive after the surface has
        // opened.
        QTRY_COMPARE_WITH_TIMEOUT(f.viewedReports(7), 1, test_support::kEventWaitMs);
        // Looks at the simulator's own record as well, so the report was not just sent but
        // accepted for this banner.
        QVERIFY(f.sim.state()["banner"]["_viewed"] == true);
        auto *action = f.window->findChild<QPushButton *>(QStringLiteral("app-banner-action"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("مشاهده کمپین"));
        // The picture came from the simulator, not the neutral stand-in.
        auto *content = f.window->findChild<AppBannerContent *>();
        QVERIFY(content->hasPicture());
        QCOMPARE(content->heightForWidth(600), 300 + 48);
        f.save(QStringLiteral("banner-dialog"));

        f.window->findChild<QToolButton *>(QStringLiteral("app-banner-close"))->click();
        QTRY_VERIFY(step->done);
        QVERIFY(step->shown);
        // The campaign does carry a route, so an empty list shows that the close button does not
        // follow it.
        QVERIFY(f.routes.isEmpty());
        QCOMPARE(f.viewedReports(7), 1); // closed without the action: still viewed, once

        // Not again in this run, and no second question.
        auto again = startStep(f);
        // The same fixture means the same service, which has used up its one question; the step
        // therefore ends without a surface to close.
        QTRY_VERIFY(again->done);
        QVERIFY(!again->shown);
        QCOMPARE(f.fetches(), 1);
    }

    // An empty route or url means that nothing may be followed. The opens column is the answer the
    // fake browser gives.
    void followsTheAction_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("route") << QByteArray(R"({"action_type": "route", "action_data": {"route_name": "owner_settings"}})")
                               << QStringLiteral("settings") << QString() << true;
        // The name has the owner_ prefix and still leads nowhere, so dropping the prefix is not
        // enough to make a route.
        QTest::newRow("unknown route") << QByteArray(R"({"action_type": "route", "action_data": {"route_name": "owner_bank"}})")
                                       << QString() << QString() << true;
        QTest::newRow("https") << QByteArray(R"({"action_type": "external_url", "action_data": {"url": "https:\/\/velmora.test/x"}})")
                               << QString() << QStringLiteral("https://velmora.test/x") << true;
        QTest::newRow("http ignored") << QByteArray(R"({"action_type": "external_url", "action_data": {"url": "http:\/\/velmora.test/x"}})")
                                      << QString() << QString() << true;
        QTest::newRow("browser refuses") << QByteArray(R"({"action_type": "external_url", "action_data": {"url": "https:\/\/velmora.test/x"}})")
                                         << QString() << QStringLiteral("https://velmora.test/x") << false;
        // The default action data stays in place with its valid route_name, so this row shows that
        // the type decides and the data alone triggers nothing.
        QTest::newRow("unknown type") << QByteArray(R"({"action_type": "coupon"})") << QString() << QString() << true;
    }
    void followsTheAction()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, route);
        QFETCH(QString, url);
        QFETCH(bool, opens);
        Fixture f;
        f.openSucceeds = opens;
        Json b = banner();
        const Json extra = Json::parse(fields.toStdString());
        // Replaces top-level fields whole: in the "https" row the default route_name is gone and
        // only url remains.
        for (const auto &[k, v] : extra.items())
            b[k] = v;
        f.sim.setBanner(b);
        auto step = startStep(f);
        QTRY_VERIFY_WITH_TIMEOUT(f.surface(), test_support::kEventWaitMs);
        f.window->findChild<QPushButton *>(QStringLiteral("app-banner-action"))->click();
        QTRY_VERIFY(step->done);
        // Compares the whole list, so a route followed twice fails just like one not followed.
        QCOMPARE(f.routes, route.isEmpty() ? QStringList() : QStringList{route});
        QCOMPARE(f.opened, url.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(url)});
        // Null when no message is up, which the next line turns into an empty text.
        QWidget *bar = MySnackBar::current(f.window.get());
        const QString snack = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message"))->text() : QString();
        // Only a link the browser refuses earns a message; ignored addresses and unknown routes or
        // types stay silent.
        QCOMPARE(snack, opens ? QString() : T::kCannotOpenLink);
    }

    void bottomSheetWithoutAction()
    {
        Fixture f({420, 800});
        // The default label is still sent, so the missing button below is due to the "none" type.
        f.sim.setBanner(banner({{"display_type", "bottom_sheet"}, {"action_type", "none"}}));
        auto step = startStep(f);
        QTRY_VERIFY_WITH_TIMEOUT(f.surface(), test_support::kEventWaitMs);
        QCOMPARE(f.surface()->currentForm(), ModalForm::bottomSheet);
        QVERIFY(!f.window->findChild<QPushButton *>(QStringLiteral("app-banner-action")));
        QVERIFY(f.window->findChild<QToolButton *>(QStringLiteral("app-banner-close")));
        f.save(QStringLiteral("banner-bottom-sheet"));
        // Ends the surface from code, without a button; the step waits for it and would not finish
        // otherwise.
        f.surface()->done();
        QTRY_VERIFY(step->done);
    }

    // A picture that does not load leaves a neutral stand-in; the banner still shows.
    void showsWithoutItsPicture()
    {
        Fixture f;
        f.sim.setBanner(banner({{"image_url", "{base}/images/banners/missing.png"}}));
        auto step = startStep(f);
        QTRY_VERIFY_WITH_TIMEOUT(f.surface(), test_support::kEventWaitMs);
        QVERIFY(!f.window->findChild<AppBannerContent *>()->hasPicture());
        f.save(QStringLiteral("banner-without-picture"));
        f.surface()->done();
        QTRY_VERIFY(step->done);
        // The user saw a banner even without its picture, so it is still reported viewed.
        QTRY_COMPARE(f.viewedReports(7), 1);
    }

    // A picture whose header states far more pixels than the banner is ever shown at, or an
    // answer past the pictures' byte limit, is refused (the first never decoded, the second
    // never read whole): the banner still shows, with the broken-picture stand-in.
    void refusesPicturesPastTheLimits_data()
    {
        // Chooses how the answer is made and also ends the screenshot's name, so the two rows do
        // not overwrite each other's picture.
        QTest::addColumn<QString>("kind");
        QTest::newRow("20000² PNG") << QStringLiteral("pixels");
        QTest::newRow("6 MB answer") << QStringLiteral("bytes");
    }
    void refusesPicturesPastTheLimits()
    {
        QFETCH(QString, kind);
        Fixture f;
        QByteArray bytes;
        if (kind == QLatin1String("pixels")) {
            // 20000 × 20000 is 400 million pixels, about 1.6 GB at four bytes each, from a file
            // that is itself small.
            bytes = test_support::halvesPng(20000);
            // Keeps the two limits apart: under the byte limit, the file can only be refused for
            // its pixels.
            QVERIFY(bytes.size() < kMaxPictureBytes);
        } else {
            // A picture of 600 × 300 whose file runs on past its end: read whole, it decodes.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(test_support::halvesImage(600, 300).save(&buffer, "PNG"));
            // Checked before and after the padding: the picture decodes both times, so a refusal
            // in this row comes from the length and not from damaged data.
            QVERIFY(!QImage::fromData(bytes).isNull());
            bytes.append(QByteArray(6 * 1024 * 1024, '\0'));
            QVERIFY(!QImage::fromData(bytes).isNull());
        }
        owner_sim::ScriptedAnswer picture;
        picture.body = bytes;
        picture.contentType = "image/png";
        // The path must match the image_url set below once its {base} part is taken off; otherwise
        // the step would ask for another picture.
        f.sim.pushAnswer("GET", QStringLiteral("/images/banners/refused.png"), picture);
        f.sim.setBanner(banner({{"image_url", "{base}/images/banners/refused.png"}}));
        auto step = startStep(f);
        // Allows a full minute, since the step may have megabytes to take in before the surface
        // opens.
        QTRY_VERIFY_WITH_TIMEOUT(f.surface(), 60000);
        QVERIFY(!f.window->findChild<AppBannerContent *>()->hasPicture());
        f.save(QStringLiteral("banner-refused-picture-") + kind);
        f.surface()->done();
        QTRY_VERIFY(step->done);
        QVERIFY(step->shown);
    }

    // A picture whose bytes keep coming, one every 10 ms, never runs out the wait between two
    // bytes: the whole limit (300 ms here) ends it as no picture.
    void aTricklingPictureEnds()
    {
        Fixture f;
        owner_sim::ScriptedAnswer picture;
        // At 10 ms a byte the 1000 bytes would take about 10 seconds, while the 300 ms limit falls
        // after some 30 of them.
        picture.body = QByteArray(1000, 'x');
        picture.contentType = "image/png";
        picture.trickleMs = 10;
        f.sim.pushAnswer("GET", QStringLiteral("/images/banners/slow.png"), picture);
        const QUrl url(f.sim.baseUrl().toString() + QStringLiteral("/images/banners/slow.png"));
        // Calls the loader directly, because the step gives no way to pass a shorter limit.
        auto loaded = velmora::test::start(loadBannerImage(f.network, url, QSize(1200, 1200), 300ms));
        QTRY_VERIFY_WITH_TIMEOUT(loaded->done, test_support::kEventWaitMs);
        // The outer check asks that the load returned at all, the inner one that it returned no
        // picture: running out of time is a result here, not an exception.
        QVERIFY(loaded->value && !loaded->value->has_value());
    }

    void nothingWithoutACampaign()
    {
        // No banner is set on the simulator, so the service finds no campaign.
        Fixture f;
        auto step = startStep(f);
        QTRY_VERIFY_WITH_TIMEOUT(step->done, test_support::kEventWaitMs);
        QVERIFY(!step->shown);
        QVERIFY(!f.surface());
        // A report that must not come cannot be polled for, so a stray one gets a moment to arrive
        // before the count.
        QTest::qWait(20);
        QCOMPARE(f.viewedReports(7), 0);
    }
};

// With Qt Widgets in use the macro creates a QApplication, which initTestCase needs for the theme.
// The moc include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestAppBanner)
#include "tst_app_banner.moc"
