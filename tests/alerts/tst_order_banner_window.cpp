// The host's order-banner window on the offscreen platform: how it shows, what a click,
// the close control, a dismissal and a long wait send, a replaced banner, no screen, and
// clicks that arrive while the program still answers a warning. Writes screens/order_banner.png.

#include "core/services/order_banner/windows_order_banner.h"
#include "host/order_banner_host.h"
#include "host/order_banner_window.h"
#include "ui/theme/app_theme.h"

#include "alerts_test_support.h"
#include "support/manual_timer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

using namespace alerts_test;
using namespace std::chrono_literals;

namespace {

const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);

struct Host {
    QStringList calls; // "<method> <orderId>" of every call the host made
    std::shared_ptr<Completion> warningGate; // the program's answer to "warning" waits for it
    // The wait for the warning, which the test fires by hand (unless its options bring a timer).
    std::shared_ptr<ManualTimer::Record> wait = std::make_shared<ManualTimer::Record>();
    std::unique_ptr<OrderBannerHost> host;

    explicit Host(OrderBannerHostOptions options = quick())
        : host(std::make_unique<OrderBannerHost>(withManualWait(std::move(options), wait)))
    {
        host->setMethodCallHandler([this](QString method, QVariant arguments) {
            calls << method + QLatin1Char(' ') + arguments.toMap().value(QStringLiteral("orderId")).toString();
            if (method == QLatin1String("warning") && warningGate)
                return waitFor(warningGate);
            return done();
        });
    }
    static OrderBannerHostOptions quick()
    {
        OrderBannerHostOptions o;
        o.warningAfter = 80ms;
        return o;
    }
    // Options whose wait is a real QTimer.
    static OrderBannerHostOptions onTheRealTimer()
    {
        OrderBannerHostOptions o = quick();
        o.warningTimer = [] { return std::unique_ptr<DebounceTimer>(std::make_unique<QtDebounceTimer>()); };
        return o;
    }
    static OrderBannerHostOptions withManualWait(OrderBannerHostOptions o, std::shared_ptr<ManualTimer::Record> wait)
    {
        if (!o.warningTimer)
            o.warningTimer = [wait] { return std::unique_ptr<DebounceTimer>(std::make_unique<ManualTimer>(wait)); };
        return o;
    }
    std::optional<QString> show(const QString &id, const QString &title = QStringLiteral("ولمورا"),
                                const QString &store = QStringLiteral("رستوران نارنج"))
    {
        const OrderBannerChannel::TextMap arguments{{QStringLiteral("orderId"), id},
                                                    {QStringLiteral("title"), title},
                                                    {QStringLiteral("storeName"), store},
                                                    {QStringLiteral("body"), QStringLiteral("یک سفارش جدید دارید؛ برای مشاهده کلیک کنید")}};
        return errorOf(host->invokeMethod(QStringLiteral("show"), arguments));
    }
    OrderBannerWindow &window() const { return host->window(); }
    template <typename T = QWidget>
    T *part(const QString &name) const
    {
        return window().findChild<T *>(name);
    }
    QString text(const QString &name) const
    {
        auto *label = part<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
};

} // namespace

class TstOrderBannerWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyAppTheme(*qApp); }
    void cleanup() { WindowsOrderBanner::attachChannel(nullptr); }

    // Made once, hidden until an order comes; then on top, without taking the focus, in the
    // bottom corner at the start of the right-to-left screen, the texts as plain text.
    void showsTheOrder()
    {
        Host h;
        QVERIFY(!h.window().isVisible());
        QSignalSpy shown(h.host.get(), &OrderBannerHost::bannerShown);
        QVERIFY(!h.show(QStringLiteral("12:online:345")));
        QVERIFY(h.window().isVisible());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("12:online:345"));
        QCOMPARE(h.window().objectName(), QStringLiteral("order-banner"));
        const Qt::WindowFlags flags = h.window().windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(h.window().windowType(), Qt::Tool);
        QVERIFY(h.window().testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(h.window().layoutDirection(), Qt::RightToLeft);
        QVERIFY(!h.window().isActiveWindow());
        QCOMPARE(h.text(QStringLiteral("order-banner-title")), QStringLiteral("ولمورا"));
        QCOMPARE(h.text(QStringLiteral("order-banner-store")), QStringLiteral("رستوران نارنج"));
        QCOMPARE(h.text(QStringLiteral("order-banner-body")), QStringLiteral("یک سفارش جدید دارید؛ برای مشاهده کلیک کنید"));
        for (const char *name : {"order-banner-title", "order-banner-store", "order-banner-body"})
            QCOMPARE(h.part<QLabel>(QString::fromLatin1(name))->textFormat(), Qt::PlainText);

        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = h.window().geometry();
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1 outside the work area").arg(frame.width())));
        QVERIFY(frame.left() - area.left() < 40);
        QVERIFY(area.bottom() - frame.bottom() < 40);

        QDir().mkpath(kScreens);
        QVERIFY(h.window().grab().save(kScreens + QStringLiteral("/order_banner.png")));
        QVERIFY(h.calls.isEmpty());
    }

    // A store name or title that looks like markup is shown as it is.
    void textsAreNotMarkup()
    {
        Host h;
        QVERIFY(!h.show(QStringLiteral("1"), QStringLiteral("<b>ولمورا</b>"), QStringLiteral("<img src=x>")));
        QCOMPARE(h.text(QStringLiteral("order-banner-store")), QStringLiteral("<img src=x>"));
        QVERIFY(!h.show(QStringLiteral("2"), QStringLiteral("ولمورا"), QString()));
        QVERIFY(!h.part(QStringLiteral("order-banner-store"))->isVisibleTo(&h.window()));
    }

    // A click on the banner (anywhere but the close control) is "clicked"; the close
    // control is "dismissed"; each hides the banner and sends once.
    void clickAndClose()
    {
        Host h;
        QVERIFY(!h.show(QStringLiteral("A")));
        QTest::mouseClick(h.part(QStringLiteral("order-banner-body")), Qt::LeftButton);
        QTRY_COMPARE(h.calls, QStringList{"clicked A"});
        QVERIFY(!h.window().isVisible());

        QVERIFY(!h.show(QStringLiteral("B")));
        QTest::mouseClick(h.part<QToolButton>(QStringLiteral("order-banner-close")), Qt::LeftButton);
        QTRY_COMPARE(h.calls, (QStringList{"clicked A", "dismissed B"}));
        QVERIFY(!h.window().isVisible());
        // No warning for a banner that is gone: its wait ended with it.
        QVERIFY(!fire(h.wait));
        QCOMPARE(h.calls.size(), 2);
    }

    // The program's dismiss closes the banner and the host answers "dismissed"; with no
    // banner there is nothing to answer.
    void dismissFromTheProgram()
    {
        Host h;
        QVERIFY(!errorOf(h.host->invokeMethod(QStringLiteral("dismiss"), {})));
        QVERIFY(h.calls.isEmpty());
        QVERIFY(!h.show(QStringLiteral("A")));
        QVERIFY(!errorOf(h.host->invokeMethod(QStringLiteral("dismiss"), {})));
        QTRY_COMPARE(h.calls, QStringList{"dismissed A"});
        QVERIFY(!h.window().isVisible());
        QVERIFY(errorOf(h.host->invokeMethod(QStringLiteral("blink"), {})));
    }

    // An unclicked banner sends "warning" once after the wait; a replaced one starts the
    // wait again for the new order and sends nothing for the old.
    void warningOnceAfterWaiting()
    {
        Host h;
        QVERIFY(!h.show(QStringLiteral("A")));
        QCOMPARE(h.wait->restarts, 1);
        QCOMPARE(h.wait->interval, 80ms);
        QVERIFY(h.calls.isEmpty());
        QVERIFY(fire(h.wait));
        QTRY_COMPARE(h.calls, QStringList{"warning A"});
        QVERIFY(!fire(h.wait)); // once
        QVERIFY(h.window().isVisible());

        QVERIFY(!h.show(QStringLiteral("B")));
        QCOMPARE(h.text(QStringLiteral("order-banner-title")), QStringLiteral("ولمورا"));
        QCOMPARE(h.host->shownOrderId(), QStringLiteral("B"));
        QCOMPARE(h.wait->restarts, 2);
        QVERIFY(fire(h.wait));
        QTRY_COMPARE(h.calls, (QStringList{"warning A", "warning B"}));
    }

    // The banner waits 20 s by default, and on the real timer the warning comes by itself.
    void theWaitAndItsTimer()
    {
        {
            Host h(OrderBannerHostOptions{});
            QVERIFY(!h.show(QStringLiteral("A")));
            QCOMPARE(h.wait->interval, 20000ms);
        }
        Host h(Host::onTheRealTimer());
        QVERIFY(!h.show(QStringLiteral("A")));
        QTRY_COMPARE(h.calls, QStringList{"warning A"});
        QCOMPARE(h.wait->restarts, 0);
    }

    // The program answers a warning only when the sound ends; clicks reach it meanwhile.
    void clicksArriveWhileAWarningIsAnswered()
    {
        Host h;
        h.warningGate = std::make_shared<Completion>();
        QVERIFY(!h.show(QStringLiteral("A")));
        QVERIFY(fire(h.wait));
        QTRY_COMPARE(h.calls, QStringList{"warning A"});
        QTest::mouseClick(h.part(QStringLiteral("order-banner-title")), Qt::LeftButton);
        QTRY_COMPARE(h.calls, (QStringList{"warning A", "clicked A"}));
        h.warningGate->finish();
    }

    void showFailsWithoutAScreen()
    {
        OrderBannerHostOptions options = Host::quick();
        options.screen = [] { return static_cast<QScreen *>(nullptr); };
        Host h(options);
        const std::optional<QString> error = h.show(QStringLiteral("A"));
        QVERIFY(error && error->contains(QStringLiteral("screen")));
        QVERIFY(!h.window().isVisible());
        QVERIFY(!h.host->shownOrderId());
        QVERIFY(!fire(h.wait)); // no wait started for a banner never shown
        QVERIFY(h.calls.isEmpty());
    }

    void theSettingPicksTheHost_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("window");
        QTest::newRow("window") << "window" << true;
        QTest::newRow("none") << "none" << false;
        QTest::newRow("NONE") << " NONE " << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("unknown") << "toast" << true;
    }
    void theSettingPicksTheHost()
    {
        QFETCH(QString, setting);
        QFETCH(bool, window);
        QCOMPARE(makeOrderBannerHost(setting) != nullptr, window);
    }

    // The program's side over the real window: show, click, and the click handler gets
    // the order's data.
    void programAndWindowTogether()
    {
        Host h;
        h.host->setMethodCallHandler({});
        WindowsOrderBanner::attachChannel(h.host.get());
        std::optional<Json> clicked;
        WindowsOrderBanner::setOnClick([&clicked](Json data) {
            clicked = data;
            return done();
        });
        OrderBannerRequest request{QStringLiteral("12:online:345"), QStringLiteral("ولمورا"), QStringLiteral("نارنج"),
                                   QStringLiteral("بدنه"), Json{{"id", 345}, {"store_id", 12}}};
        QVERIFY(!errorOf(WindowsOrderBanner::show(request)));
        QVERIFY(h.window().isVisible());
        QCOMPARE(h.text(QStringLiteral("order-banner-store")), QStringLiteral("نارنج"));
        QTest::mouseClick(h.part(QStringLiteral("order-banner-body")), Qt::LeftButton);
        QTRY_VERIFY(clicked);
        QVERIFY(*clicked == (Json{{"id", 345}, {"store_id", 12}}));
        QVERIFY(!WindowsOrderBanner::currentOrderId());
        WindowsOrderBanner::setOnClick({});
    }
};

QTEST_MAIN(TstOrderBannerWindow)
#include "tst_order_banner_window.moc"
