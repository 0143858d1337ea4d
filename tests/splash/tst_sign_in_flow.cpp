// The whole sign-in road in a real (offscreen) window against the simulator: the phone
// screen, the code screen, the splash's decisions and the root application's reactions.

#include "support/whole_app.h"
#include "support/phone_paste_cases.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/session/auth_session.h"
#include "features/auth/view/otp_screen.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

const QString kSendOtp = QStringLiteral("/api/owner/v4/auth/send-otp");
const QString kVerifyOtp = QStringLiteral("/api/owner/v4/auth/verify-otp");
const QString kBootstrap = QStringLiteral("/api/owner/v4/bootstrap");
const QString kDevices = QStringLiteral("/api/owner/v4/devices/current");
const QString kStores = QStringLiteral("/api/owner/v4/stores");
const QString kTokenKey = QString::fromLatin1(TokenStorage::kTokenKey);

// Types text as key presses, one character at a time (QTest::keyClicks knows only ASCII).
void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types as a user does: key presses to the window, which hands them to whichever widget
// holds the keyboard focus (nothing, when no widget does).
void typeIntoWindow(QWidget *window, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A first run: no token saved, the socket wanted as start-up wants it for a session.
struct App : test_support::WholeApp {
    App()
        : WholeApp({.signedIn = false, .socket = true})
    {
    }

    ActiveStoreCubit &stores() { return registry.get<ActiveStoreCubit>(); }

    std::optional<QString> storedToken() { return QCoro::waitFor(secure().read(kTokenKey)); }

    void start(int width = 1100, int height = 720)
    {
        MyAppOptions options;
        options.pendingOrdersDelay = 10ms;
        WholeApp::start({width, height}, options);
    }

    QString location() { return app ? router().location() : QString(); }

    QList<owner_sim::LoggedRequest> requests(const QByteArray &method, const QString &path) const
    {
        QList<owner_sim::LoggedRequest> out;
        for (const auto &r : sim.requestLog())
            if (r.method == method && r.path == path)
                out.append(r);
        return out;
    }

    ModalSurface *topSurface()
    {
        const QList<ModalSurface *> open = ModalSurface::openSurfaces(window.get());
        return open.isEmpty() ? nullptr : open.last();
    }

    // The text of a label, "<none>" when there is no such label.
    QString labelText(const QString &name)
    {
        auto *label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    // From the sign-in page to the code screen of the seed owner's number; gives the number's
    // field, or nothing when a screen never came.
    QLineEdit *toCodeScreen()
    {
        if (!QTest::qWaitFor([this] { return location() == QLatin1String("/login"); }))
            return nullptr;
        auto *phone = find<QLineEdit>(QStringLiteral("login-phone"));
        typeText(phone, QStringLiteral("09121234567"));
        QTest::keyClick(phone, Qt::Key_Return);
        return QTest::qWaitFor([this] { return location() == QLatin1String("/otp"); }) ? phone : nullptr;
    }

    QString shownSnackBar()
    {
        auto *text = find<QLabel>(QStringLiteral("snack-bar-message"));
        return text && text->isVisible() ? text->text() : QString();
    }
};

} // namespace

class TestSignInFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void signInFromThePhoneToTheOrders()
    {
        App a;
        a.start();
        // No saved token: the splash asks for the bootstrap data, finds no user, signs in.
        QTRY_COMPARE(a.location(), QStringLiteral("/login"));
        QCOMPARE(a.requests("GET", kBootstrap).size(), 1);
        auto *phone = a.find<QLineEdit>(QStringLiteral("login-phone"));
        QVERIFY(phone);
        QCOMPARE(phone->size(), QSize(250, 60));
        QCOMPARE(phone->layoutDirection(), Qt::LeftToRight);

        phone->setFocus();
        typeText(phone, QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷۸"));
        // Persian digits become Latin ones; the twelfth digit does not fit.
        QCOMPARE(phone->text(), QStringLiteral("09121234567"));
        auto *submit = a.find<QPushButton>(QStringLiteral("login-submit"));
        QTest::mouseClick(submit, Qt::LeftButton);
        // Disabled while the request runs.
        QVERIFY(!submit->isEnabled());
        QTRY_COMPARE(a.location(), QStringLiteral("/otp"));
        QVERIFY(Json::parse(a.requests("POST", kSendOtp).last().body.toStdString()) == Json({{"phone", "09121234567"}}));
        QCOMPARE(a.labelText(QStringLiteral("otp-phone")), QStringLiteral("09121234567"));
        QVERIFY(a.router().canPop());

        auto *code = a.find<QLineEdit>(QStringLiteral("otp-code"));
        QTRY_VERIFY(code->hasFocus());
        typeText(code, QStringLiteral("۱۲۳۴۵"));
        QCOMPARE(a.requests("POST", kVerifyOtp).size(), 0);
        // The sixth digit sends the code; Enter right after it sends nothing more.
        typeText(code, QStringLiteral("6"));
        QTest::keyClick(code, Qt::Key_Return);
        QTRY_COMPARE(a.location(), QStringLiteral("/orders"));
        QCOMPARE(a.requests("POST", kVerifyOtp).size(), 1);
        QVERIFY(Json::parse(a.requests("POST", kVerifyOtp).first().body.toStdString())
                == Json({{"phone", "09121234567"}, {"code", "123456"}}));
        const auto token = a.storedToken();
        QVERIFY(token && token->startsWith(QLatin1String("sim_")));
        // Registered by the sign-in and again by the splash that follows it.
        const auto devices = a.requests("PUT", kDevices);
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices.first().header("Authorization"), QByteArray("Bearer ") + token->toUtf8());
        // The second bootstrap carried the token and named the user and the active store.
        QCOMPARE(a.requests("GET", kBootstrap).size(), 2);
        QVERIFY(a.session().user());
        QCOMPARE(a.session().user()->id, qint64(7));
        QCOMPARE(a.requests("GET", kStores).size(), 1);
        QVERIFY(a.stores().state().active);
        QCOMPARE(a.stores().state().active->id, qint64(101));
        QTRY_VERIFY(a.find<QWidget>(QStringLiteral("orders-screen")) && a.find<QWidget>(QStringLiteral("orders-screen"))->isVisible());
        QVERIFY(!a.router().canPop());
    }

    // Keys that reach the number while its code is being sent (a quick hand typing the code
    // before the code screen took the keyboard) change nothing: the code screen and the
    // verification name the number the code went to.
    void theCodeScreenNamesTheNumberTheCodeWentTo()
    {
        App a;
        a.start();
        QTRY_COMPARE(a.location(), QStringLiteral("/login"));
        auto *phone = a.find<QLineEdit>(QStringLiteral("login-phone"));
        phone->setFocus();
        typeText(phone, QStringLiteral("09121234567"));
        QTest::keyClick(phone, Qt::Key_Return);
        QTest::keyClick(phone, Qt::Key_A, Qt::ControlModifier);
        typeText(phone, QStringLiteral("123456"));
        QCOMPARE(phone->text(), QStringLiteral("123456"));
        // Enter too, as after a code: the number being sent stays the one sent.
        QTest::keyClick(phone, Qt::Key_Return);
        QTRY_COMPARE(a.location(), QStringLiteral("/otp"));
        QCOMPARE(a.labelText(QStringLiteral("otp-phone")), QStringLiteral("09121234567"));
        auto *code = a.find<QLineEdit>(QStringLiteral("otp-code"));
        typeText(code, QStringLiteral("123456"));
        QTRY_COMPARE(a.location(), QStringLiteral("/orders"));
        QVERIFY(Json::parse(a.requests("POST", kVerifyOtp).first().body.toStdString())
                == Json({{"phone", "09121234567"}, {"code", "123456"}}));
        QCOMPARE(a.requests("POST", kSendOtp).size(), 1);
    }

    // A number pasted into the sign-in field is cleaned as in the other phone fields, and one
    // still too long is refused whole: what the field shows is what is sent.
    void pastedNumberIsSentAsShown_data() { addPhonePasteRows(); }
    void pastedNumberIsSentAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        App a;
        a.start();
        QTRY_COMPARE(a.location(), QStringLiteral("/login"));
        auto *phone = a.find<QLineEdit>(QStringLiteral("login-phone"));
        QVERIFY(phone);
        QTRY_VERIFY(phone->hasFocus());
        typeText(phone, typed);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(phone, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(phone->text(), shown);
        QTest::keyClick(phone, Qt::Key_Return);
        QTRY_COMPARE(a.requests("POST", kSendOtp).size(), 1);
        QVERIFY(Json::parse(a.requests("POST", kSendOtp).last().body.toStdString()) == Json({{"phone", shown.toStdString()}}));
    }

    void wrongCodeStaysOnTheCodeScreen()
    {
        App a;
        a.start(420, 780);
        QLineEdit *phone = a.toCodeScreen();
        QVERIFY(phone);
        auto *code = a.find<QLineEdit>(QStringLiteral("otp-code"));
        typeText(code, QStringLiteral("000000"));
        QTRY_COMPARE(a.shownSnackBar(), QStringLiteral("کد تایید نادرست است یا منقضی شده است."));
        QCOMPARE(a.location(), QStringLiteral("/otp"));
        QCOMPARE(code->text(), QStringLiteral("000000"));
        // The bar never covers the button.
        auto *fab = a.find<QWidget>(QStringLiteral("otp-submit"));
        auto *bar = a.find<QWidget>(QStringLiteral("my-snack-bar"));
        QTRY_VERIFY(fab->mapTo(a.window.get(), QPoint(0, fab->height())).y()
                    <= bar->mapTo(a.window.get(), QPoint(0, 0)).y());
        QVERIFY(!a.storedToken());
        // Back to the phone screen, and a new submit opens a new code screen.
        QTest::mouseClick(a.find<QWidget>(QStringLiteral("otp-back")), Qt::LeftButton);
        QCOMPARE(a.location(), QStringLiteral("/login"));
        QTest::keyClick(phone, Qt::Key_Return);
        QTRY_COMPARE(a.location(), QStringLiteral("/otp"));
        QTRY_VERIFY(a.find<QLineEdit>(QStringLiteral("otp-code")));
        QCOMPARE(a.find<QLineEdit>(QStringLiteral("otp-code"))->text(), QString());
    }

    // One digit mistyped: the refusal is shown, the owner mends that digit, and the mended
    // code goes by itself and signs in.
    void aWrongCodeThenTheRightOneSignsIn()
    {
        App a;
        a.start();
        QVERIFY(a.toCodeScreen());
        auto *code = a.find<QLineEdit>(QStringLiteral("otp-code"));
        typeText(code, QStringLiteral("123450"));
        QTRY_COMPARE(a.shownSnackBar(), QStringLiteral("کد تایید نادرست است یا منقضی شده است."));
        QCOMPARE(a.location(), QStringLiteral("/otp"));
        QVERIFY(!a.storedToken());
        QVERIFY(!a.session().hasToken());

        QTest::keyClick(code, Qt::Key_Backspace);
        typeText(code, QStringLiteral("6"));
        QTRY_COMPARE(a.location(), QStringLiteral("/orders"));
        const auto verifies = a.requests("POST", kVerifyOtp);
        QCOMPARE(verifies.size(), 2);
        QVERIFY(Json::parse(verifies.last().body.toStdString()) == Json({{"phone", "09121234567"}, {"code", "123456"}}));
        const auto token = a.storedToken();
        QVERIFY(token && token->startsWith(QLatin1String("sim_")));
        QVERIFY(a.session().hasToken());
        QVERIFY(a.session().user());
        QCOMPARE(a.session().user()->id, qint64(7));
    }

    void expiredTokenOnBootstrapSignsOut()
    {
        App a;
        a.savedToken(a.sim.signIn());
        a.sim.expireToken();
        a.start();
        QTRY_COMPARE(a.location(), QStringLiteral("/login"));
        QVERIFY(!a.session().hasToken());
        QTRY_VERIFY(!a.storedToken());
    }

    void savedSessionGoesStraightToTheOrders_data()
    {
        QTest::addColumn<QString>("activeStore"); // "none", or the store id the user names
        QTest::addColumn<int>("storeLoads");
        QTest::addColumn<qint64>("active"); // 0 = no active store
        QTest::newRow("named store") << "102" << 1 << qint64(102);
        QTest::newRow("unknown store: the first listed") << "999" << 1 << qint64(101);
        QTest::newRow("no active store: no store list") << "none" << 0 << qint64(0);
    }
    void savedSessionGoesStraightToTheOrders()
    {
        QFETCH(QString, activeStore);
        QFETCH(int, storeLoads);
        QFETCH(qint64, active);
        App a;
        a.sim.updateOwner({{"active_store_id", activeStore == QLatin1String("none") ? Json(nullptr)
                                                                                     : Json(activeStore.toInt())}});
        a.savedToken(a.sim.signIn());
        a.start();
        QTRY_COMPARE(a.location(), QStringLiteral("/orders"));
        QCOMPARE(a.requests("GET", kStores).size(), storeLoads);
        QCOMPARE(a.stores().state().active ? a.stores().state().active->id : 0, active);
        QCOMPARE(a.requests("PUT", kDevices).size(), 1);
    }

    // A failed store list is reported with a retry that starts the splash again; the
    // orders open anyway.
    void storeListFailureStillOpensTheOrders()
    {
        App a;
        owner_sim::ScriptedAnswer refused;
        refused.status = 503;
        refused.body = R"({"message":"فهرست فروشگاه‌ها در دسترس نیست"})";
        a.sim.pushAnswer("GET", kStores, refused);
        a.savedToken(a.sim.signIn());
        a.start();
        QTRY_COMPARE(a.location(), QStringLiteral("/orders"));
        QTRY_COMPARE(a.shownSnackBar(), QStringLiteral("فهرست فروشگاه‌ها در دسترس نیست"));
        QVERIFY(!a.stores().state().active);
        QTest::mouseClick(a.find<QPushButton>(QStringLiteral("snack-bar-action")), Qt::LeftButton);
        QTRY_COMPARE(a.requests("GET", kBootstrap).size(), 2);
        QTRY_COMPARE(a.location(), QStringLiteral("/orders"));
        QTRY_VERIFY(a.stores().state().active);
    }

    void employeeLandsOnASectionTheyMayOpen()
    {
        App a;
        a.sim.updateOwner({{"role", "employee"}, {"permissions", Json::array({"comments", "orders"})}});
        a.savedToken(a.sim.signIn());
        a.start();
        QTRY_COMPARE(a.location(), QStringLiteral("/orders"));
        // A section whose key is missing sends the employee back to one that is allowed.
        a.router().go(QStringLiteral("/settings"));
        QCOMPARE(a.location(), QStringLiteral("/orders"));
        a.router().go(QStringLiteral("/employees"));
        QCOMPARE(a.location(), QStringLiteral("/orders"));
    }

    void connectionProblemOffersARetry()
    {
        App a;
        owner_sim::ScriptedAnswer down;
        down.status = 500;
        down.body = "<html>down</html>";
        down.contentType = "text/html";
        a.sim.pushAnswer("GET", kBootstrap, down);
        a.start();
        QTRY_COMPARE(a.shownSnackBar(), QStringLiteral("مشکل در اتصال به سرور"));
        QCOMPARE(a.location(), QStringLiteral("/splash"));
        QTest::mouseClick(a.find<QPushButton>(QStringLiteral("snack-bar-action")), Qt::LeftButton);
        QTRY_COMPARE(a.location(), QStringLiteral("/login"));
        QCOMPARE(a.requests("GET", kBootstrap).size(), 2);
    }

    // The sign-in fields take the keyboard whenever their screen is shown, also when the
    // splash's retry button held the focus before them.
    void signInScreensTakeTheKeyboard()
    {
        App a;
        owner_sim::ScriptedAnswer down;
        down.status = 500;
        down.body = "<html>down</html>";
        down.contentType = "text/html";
        a.sim.pushAnswer("GET", kBootstrap, down);
        a.start();
        QVERIFY(QTest::qWaitForWindowActive(a.window.get()));
        QTRY_COMPARE(a.shownSnackBar(), QStringLiteral("مشکل در اتصال به سرور"));
        QTest::mouseClick(a.find<QPushButton>(QStringLiteral("snack-bar-action")), Qt::LeftButton);
        QTRY_COMPARE(a.location(), QStringLiteral("/login"));

        auto *phone = a.find<QLineEdit>(QStringLiteral("login-phone"));
        QTRY_VERIFY(phone->hasFocus());
        typeIntoWindow(a.window.get(), QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"));
        QCOMPARE(phone->text(), QStringLiteral("09121234567"));
        QTest::keyClick(a.window->windowHandle(), Qt::Key_Return);
        QTRY_COMPARE(a.location(), QStringLiteral("/otp"));

        QLineEdit *code = nullptr;
        QTRY_VERIFY((code = a.find<QLineEdit>(QStringLiteral("otp-code"))) && code->hasFocus());
        typeIntoWindow(a.window.get(), QStringLiteral("12"));
        QCOMPARE(code->text(), QStringLiteral("12"));

        // Back on the phone screen, the keyboard goes to the number again.
        QTest::mouseClick(a.find<QWidget>(QStringLiteral("otp-back")), Qt::LeftButton);
        QCOMPARE(a.location(), QStringLiteral("/login"));
        QTRY_VERIFY(phone->hasFocus());
        QTest::keyClick(a.window->windowHandle(), Qt::Key_End);
        QTest::keyClick(a.window->windowHandle(), Qt::Key_Backspace);
        QCOMPARE(phone->text(), QStringLiteral("0912123456"));
    }

    void forcedUpdateKeepsTheSplash()
    {
        App a;
        a.sim.setAppInfo({{"latest_version", 9999}, {"force_update", true}});
        a.savedToken(a.sim.signIn());
        a.start();
        QTRY_VERIFY(a.find(QStringLiteral("forced-update-dialog")));
        ModalSurface *surface = a.topSurface();
        QVERIFY(surface);
        QVERIFY(!surface->options().barrierDismissible);
        QTest::keyClick(surface, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(a.topSurface());
        QCOMPARE(a.location(), QStringLiteral("/splash"));
        QCOMPARE(a.requests("PUT", kDevices).size(), 0);
        QVERIFY(!a.session().user());
        a.save(QStringLiteral("splash_forced_update_wide"));
    }

    void optionalUpdateDoesNotStopTheProgram()
    {
        App a;
        a.sim.setAppInfo({{"latest_version", 9999}, {"force_update", "true"}});
        a.start();
        QTRY_COMPARE(a.location(), QStringLiteral("/login"));
        QVERIFY(!a.topSurface());
    }

    // A new order of another store offers the switch; one of the active store on an
    // orders page leaves the prompt to the page.
    void newOrderOfAnotherStoreOffersTheSwitch()
    {
        App a;
        a.savedToken(a.sim.signIn());
        a.start();
        QTRY_COMPARE(a.location(), QStringLiteral("/orders"));
        QTRY_VERIFY(a.stores().state().active);

        // The page's own notice, not the root's offer.
        RealtimeUIEvents::emit({RealtimeUIEventType::newOrder, Json{{"store_id", 101}, {"store_name", "نارنج"}}});
        QTRY_VERIFY(a.find(QStringLiteral("confirm-dialog")));
        QCOMPARE(a.labelText(QStringLiteral("confirm-dialog-message")), QStringLiteral("یک سفارش جدید دارید."));
        QTest::mouseClick(a.find<QPushButton>(QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
        QTRY_VERIFY(!a.topSurface());
        QTRY_VERIFY(!a.find(QStringLiteral("confirm-dialog")));

        QSignalSpy events(RealtimeUIEvents::stream(), &RealtimeUIEvents::eventEmitted);
        RealtimeUIEvents::emit({RealtimeUIEventType::newOrder, Json{{"store_id", "102"}, {"store_name", "شعبه دوم"}}});
        QTRY_VERIFY(a.find(QStringLiteral("confirm-dialog")));
        QCOMPARE(a.labelText(QStringLiteral("confirm-dialog-title")), QStringLiteral("سفارش جدید"));
        QCOMPARE(a.labelText(QStringLiteral("confirm-dialog-message")),
                 QStringLiteral("یک سفارش جدید در شعبه دوم ثبت شده است. مایلید به آن فروشگاه تغییر وضعیت دهید؟"));
        auto *confirm = a.find<QPushButton>(QStringLiteral("confirm-dialog-confirm"));
        QCOMPARE(confirm->text(), QStringLiteral("تغییر فروشگاه"));
        a.save(QStringLiteral("new_order_other_store_wide"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(a.stores().state().active->id, qint64(102));
        QTRY_VERIFY(std::any_of(events.begin(), events.end(), [](const QList<QVariant> &args) {
            return args.at(0).value<RealtimeUIEvent>().type == RealtimeUIEventType::openPendingOrders;
        }));
        QCOMPARE(a.location(), QStringLiteral("/orders"));
    }

    // Off the orders page (the history filter and results of its frame included, which have
    // no notice of their own) an order of the active store offers "مشاهده"; a user without
    // "orders" hears nothing.
    void newOrderAwayFromTheOrders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("support") << QStringLiteral("/support");
        QTest::newRow("history filter") << QStringLiteral("/orders/filter");
        QTest::newRow("history results") << QStringLiteral("/orders/result");
    }
    void newOrderAwayFromTheOrders()
    {
        QFETCH(QString, path);
        App a;
        a.sim.updateOwner({{"role", "employee"}, {"permissions", Json::array({"orders", "support"})}});
        a.savedToken(a.sim.signIn());
        a.start();
        QTRY_COMPARE(a.location(), QStringLiteral("/orders"));
        a.router().setPageBuilder(QStringLiteral("support"), [](const RouteContext &) { return new QWidget; });
        a.router().go(path);
        QCOMPARE(a.location(), path);
        QTRY_VERIFY(!a.find(QStringLiteral("orders-screen"))); // the page left behind is gone
        RealtimeUIEvents::emit({RealtimeUIEventType::newOrder, Json{{"id", 5}}});
        QTRY_VERIFY(a.find(QStringLiteral("confirm-dialog")));
        QCOMPARE(a.labelText(QStringLiteral("confirm-dialog-message")),
                 QStringLiteral("یک سفارش جدید در این فروشگاه ثبت شد."));
        QTest::mouseClick(a.find<QPushButton>(QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
        QTRY_COMPARE(a.location(), QStringLiteral("/orders"));

        // The same user without "orders".
        auto user = std::make_shared<User>(*a.session().user());
        user->permissions = {QStringLiteral("support")};
        a.app->holders().profile->setUser(user);
        a.router().go(QStringLiteral("/support"));
        QTRY_VERIFY(!a.find(QStringLiteral("orders-screen"))); // the page left behind is gone
        RealtimeUIEvents::emit({RealtimeUIEventType::newOrder, Json{{"id", 6}}});
        a.app->openNotification(QStringLiteral("orders"));
        QTest::qWait(50);
        QVERIFY(!a.topSurface());
        QCOMPARE(a.location(), QStringLiteral("/support"));
    }

    // A campaign tapped before sign-in opens once a user with "promotions" is loaded.
    void campaignTapWaitsForTheUser()
    {
        App a;
        a.start();
        QTRY_COMPARE(a.location(), QStringLiteral("/login"));
        QList<std::pair<qint64, qint64>> opened;
        a.app->setCampaignOpener([&opened](qint64 invitation, qint64 store, QWidget *) -> QCoro::Task<void> {
            opened.append({invitation, store});
            co_return;
        });
        a.app->openNotification(QStringLiteral(R"({"type":"timed_discount_campaign","invitation_id":"12","store_id":101})"));
        QTRY_VERIFY(a.app->pendingPayload());
        QVERIFY(opened.isEmpty());
        a.session().setHasToken(true);
        QTest::qWait(20);
        QVERIFY(opened.isEmpty());
        User owner;
        owner.id = 7;
        owner.role = QStringLiteral("owner");
        a.app->holders().profile->setUser(owner);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), (std::pair<qint64, qint64>(12, 101)));
        QVERIFY(!a.app->pendingPayload());

        // Tapped by a user without "promotions": dropped.
        User employee = owner;
        employee.role = QStringLiteral("employee");
        a.app->holders().profile->setUser(employee);
        a.app->openNotification(QStringLiteral(R"({"type":"timed_discount_campaign","invitation_id":3,"store_id":101})"));
        QTRY_VERIFY(!a.app->pendingPayload());
        QCOMPARE(opened.size(), 1);
    }

    // Pictures of the three screens, narrow and wide, for a person to look at.
    void screenshots_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QSize>("window");
        QTest::newRow("narrow") << "narrow" << QSize(420, 780);
        QTest::newRow("wide") << "wide" << QSize(1100, 720);
    }
    void screenshots()
    {
        QFETCH(QString, size);
        QFETCH(QSize, window);
        App a;
        owner_sim::ScriptedAnswer slow;
        slow.delayMs = 400;
        slow.body = R"({"status":1,"data":{"user":null,"app":{},"cache":{}}})";
        a.sim.pushAnswer("GET", kBootstrap, slow);
        a.start(window.width(), window.height());
        QTRY_VERIFY(a.find(QStringLiteral("splash-screen")));
        QCOMPARE(a.find<QLabel>(QStringLiteral("splash-logo"))->size(), QSize(64, 64));
        a.save(QStringLiteral("splash_%1").arg(size));
        QTRY_COMPARE(a.location(), QStringLiteral("/login"));
        typeText(a.find<QLineEdit>(QStringLiteral("login-phone")), QStringLiteral("0912123"));
        a.save(QStringLiteral("login_%1").arg(size));
        typeText(a.find<QLineEdit>(QStringLiteral("login-phone")), QStringLiteral("4567"));
        QTest::keyClick(a.find<QLineEdit>(QStringLiteral("login-phone")), Qt::Key_Return);
        QTRY_COMPARE(a.location(), QStringLiteral("/otp"));
        typeText(a.find<QLineEdit>(QStringLiteral("otp-code")), QStringLiteral("123"));
        a.save(QStringLiteral("otp_%1").arg(size));
        a.find<QLineEdit>(QStringLiteral("otp-code"))->clear();
        typeText(a.find<QLineEdit>(QStringLiteral("otp-code")), QStringLiteral("999999"));
        QTRY_VERIFY(!a.shownSnackBar().isEmpty());
        a.save(QStringLiteral("otp_error_%1").arg(size));
    }
};

QTEST_MAIN(TestSignInFlow)
#include "tst_sign_in_flow.moc"
