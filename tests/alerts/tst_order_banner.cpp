// The program's side of the order banner against a stand-in host (the host's window has
// its own test), the interaction controller, and bringing the main window to the front.

#include "core/services/order_banner/windows_order_banner.h"
#include "core/services/order_banner/windows_order_interaction_controller.h"
#include "core/services/window/window_activation_service.h"
#include "ui/window/qt_window_control.h"

#include "alerts_test_support.h"

#include <QApplication>
#include <QWidget>

using namespace alerts_test;

namespace {

// Drives the banner's program side, the click and warning controller and the window activation
// steps, mostly against fakes, and compares ordered logs of what happened. In the banner tests a
// step string becomes either a program call or a simulated host call; the fake host and the
// registered handlers write to one list, so the order across both sides is checked too. The banner
// side is static state, so a banner test builds a fixture that attaches its own host and detaches
// it at the end. The later tests call the controller and the activation service directly and make
// single steps fail.
QVariantMap order(const QString &id)
{
    return {{QStringLiteral("orderId"), id}};
}

struct Banner {
    // Declared before host, which is constructed from it: members are initialised in declaration
    // order.
    QStringList log;
    FakeHost host{log};
    std::shared_ptr<Completion> clickGate; // the click handler waits for it when set

    Banner()
    {
        WindowsOrderBanner::attachChannel(&host);
        WindowsOrderBanner::setOnClick([this](Json data) {
            log << QStringLiteral("click:") + jsonText(data["id"]);
            return clickGate ? waitFor(clickGate) : done();
        });
        WindowsOrderBanner::setOnWarning([this](QString id) {
            log << QStringLiteral("warning:") + id;
            return done();
        });
        WindowsOrderBanner::setOnDismiss([this](QString id) {
            log << QStringLiteral("dismissed:") + id;
            return done();
        });
    }
    // The static side was given the address of host, a member that dies with this object, so the
    // channel is cleared first.
    ~Banner() { WindowsOrderBanner::attachChannel(nullptr); }

    // "show A", "fail-show A", "dismiss", "<host call> A", "<host call> !" (arguments that are no map).
    void run(const QString &step)
    {
        const QStringList parts = step.split(QLatin1Char(' '));
        const QString what = parts.first();
        // value(1) gives an empty string for a step of one word such as "dismiss", where at(1)
        // would be out of range.
        const QString id = parts.value(1);
        if (what == QLatin1String("show") || what == QLatin1String("fail-show")) {
            host.failShow = what == QLatin1String("fail-show");
            // The click handler logs the id found in this event data, so "click:B" shows that the
            // data kept for B came back, not just that the host named B.
            OrderBannerRequest request{id, QStringLiteral("ولمورا"), QStringLiteral("نارنج"), QStringLiteral("بدنه"),
                                       Json{{"id", id.toStdString()}}};
            if (errorOf(WindowsOrderBanner::show(request)))
                log << QStringLiteral("show failed");
            // Reset at once, so that a failing show affects its own step only.
            host.failShow = false;
            return;
        }
        if (what == QLatin1String("dismiss")) {
            QVERIFY(!errorOf(WindowsOrderBanner::dismiss()));
            return;
        }
        // "!" sends the bare text A instead of a map. A is also the order shown in those rows, so
        // taking the text for an id would change the log.
        const QVariant arguments = id == QLatin1String("!") ? QVariant(QStringLiteral("A")) : QVariant(order(id));
        // The answer is waited for before the next step runs, so the log lines of two steps cannot
        // mix.
        if (errorOf(Completion::wait(host.call(what, arguments))))
            log << QStringLiteral("error answer:") + what;
    }
};

} // namespace

class TstOrderBanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contract_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("log");
        // Showing B makes B current, so "clicked A" matches nothing. The first "clicked B" uses
        // the order up and the second finds none, which leaves one "click:B".
        QTest::newRow("a click on a replaced banner does nothing")
            << QStringList{"show A", "show B", "clicked A", "clicked B", "clicked B"}
            << QStringList{"host:show A", "host:show B", "click:B"};
        QTest::newRow("warning only for the order shown")
            << QStringList{"show A", "warning B", "warning A", "show B", "warning A"}
            << QStringList{"host:show A", "warning:A", "host:show B"};
        // The second dismiss is silent because the click has already ended A: no "host:dismiss" is
        // logged.
        QTest::newRow("dismiss with no banner current sends nothing")
            << QStringList{"dismiss", "show A", "clicked A", "dismiss"} << QStringList{"host:show A", "click:A"};
        // A stays current after the dismiss, so its warning still passes. Only "dismissed A"
        // clears it, and the click and dismiss after that leave no line.
        QTest::newRow("dismiss keeps the order until the host says dismissed")
            << QStringList{"show A", "dismiss", "warning A", "dismissed A", "clicked A", "dismiss"}
            << QStringList{"host:show A", "host:dismiss", "warning:A", "dismissed:A"};
        // The dismiss handler hears B although A is current; what depends on the match is whether
        // the current order is cleared.
        QTest::newRow("dismissed for another order leaves the current one")
            << QStringList{"show A", "dismissed B", "warning A", "clicked A"}
            << QStringList{"host:show A", "dismissed:B", "warning:A", "click:A"};
        QTest::newRow("a failed show is rolled back")
            << QStringList{"fail-show A", "clicked A", "warning A", "dismiss"} << QStringList{"host:show A", "show failed"};
        // The rollback ends with no current order, not with A again: the three steps after the
        // failure log nothing.
        QTest::newRow("a failed show of B keeps nothing of A")
            << QStringList{"show A", "fail-show B", "clicked A", "warning A", "dismiss"}
            << QStringList{"host:show A", "host:show B", "show failed"};
        QTest::newRow("arguments that are no map: an error answer, nothing changes")
            << QStringList{"show A", "clicked !", "warning !", "dismissed !", "clicked A"}
            << QStringList{"host:show A", "error answer:clicked", "error answer:warning", "error answer:dismissed", "click:A"};
        // Bad arguments bring no error answer here, unlike the row above, because the method is
        // not one the program handles.
        QTest::newRow("another method is answered empty")
            << QStringList{"show A", "resize !", "clicked A"} << QStringList{"host:show A", "click:A"};
    }
    void contract()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, log);
        Banner b;
        for (const QString &step : steps)
            b.run(step);
        QCOMPARE(b.log, log);
    }

    // The show call carries the four texts; the click gets the order's data back.
    void showCarriesTheTexts()
    {
        Banner b;
        b.run(QStringLiteral("show 12:online:345"));
        QCOMPARE(b.host.calls.size(), 1);
        const OrderBannerChannel::TextMap expected{{QStringLiteral("orderId"), QStringLiteral("12:online:345")},
                                                   {QStringLiteral("title"), QStringLiteral("ولمورا")},
                                                   {QStringLiteral("storeName"), QStringLiteral("نارنج")},
                                                   {QStringLiteral("body"), QStringLiteral("بدنه")}};
        // The whole map is compared, so an extra key, such as the event data, would fail as well.
        QCOMPARE(b.host.calls.first().second, expected);
        QCOMPARE(WindowsOrderBanner::currentOrderId(), QStringLiteral("12:online:345"));
        QVERIFY(WindowsOrderBanner::hasEventData(QStringLiteral("12:online:345")));
    }

    // The host hears the end of a click only when the click's handling has ended.
    void theAnswerWaitsForTheHandling()
    {
        Banner b;
        b.run(QStringLiteral("show A"));
        b.clickGate = std::make_shared<Completion>();
        // Called directly and not through run(), which would block until the gate is finished.
        const std::shared_ptr<Completion> answer = b.host.call(QStringLiteral("clicked"), order(QStringLiteral("A")));
        // Lets the event loop run, so an answer given too early would have arrived before the
        // check.
        QTest::qWait(30);
        QVERIFY(!answer->isDone());
        b.clickGate->finish();
        QTRY_VERIFY(answer->isDone());
    }

    // No host handler: every show fails, and nothing is kept.
    void withoutAHostEveryShowFails()
    {
        Banner b;
        WindowsOrderBanner::attachChannel(nullptr);
        OrderBannerRequest request{QStringLiteral("A"), {}, {}, {}, Json::object()};
        const std::optional<QString> error = errorOf(WindowsOrderBanner::show(request));
        // The channel's name in the text ties the error to this channel.
        QVERIFY(error && error->contains(QStringLiteral("owner/windows_order_banner")));
        QVERIFY(!WindowsOrderBanner::currentOrderId());
        QVERIFY(!WindowsOrderBanner::hasEventData(QStringLiteral("A")));
    }

    // A click silences the warning before the window comes to the front, and opens the
    // order only then; a window that cannot be shown is still restored and focused.
    void clickOrder_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("all steps work") << QString() << QStringList{"stop-warning", "show", "restore", "focus", "open:5"};
        QTest::newRow("show fails")
            << "show" << QStringList{"stop-warning", "show", "Window show failed", "restore", "focus", "open:5"};
        // The report stands right after the failing step and before "focus": the steps run in
        // sequence, and a failure does not skip the rest.
        QTest::newRow("restore fails")
            << "restore" << QStringList{"stop-warning", "show", "restore", "Window restore failed", "focus", "open:5"};
        // The failed stop adds no line of its own, and the click still goes through all the window
        // steps and opens the order.
        QTest::newRow("stopping the warning fails")
            << "stop" << QStringList{"stop-warning", "show", "restore", "focus", "open:5"};
    }
    void clickOrder()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, log);
        QStringList got;
        FakeAudio audio(got);
        audio.failStop = failing == QLatin1String("stop");
        auto step = [&got, failing](QString name) {
            // The name is copied because the outer call has returned by the time the step runs;
            // got is shared by reference so that all steps write to one list.
            return [&got, failing, name] {
                // Logged before the outcome is chosen, so a failing step still shows that it was
                // tried.
                got << name;
                return failing == name ? failWith(QStringLiteral("no window")) : done();
            };
        };
        WindowActivationSteps steps;
        steps.show = step(QStringLiteral("show"));
        steps.restore = step(QStringLiteral("restore"));
        steps.focus = step(QStringLiteral("focus"));
        steps.reportError = [&got](const QString &name, const ErrorInfo &) { got << QStringLiteral("Window %1 failed").arg(name); };
        WindowActivationService activation(steps);
        WindowsOrderInteractionController controller(audio, activation);
        const WindowsOrderInteractionController::OpenOrder open = [&got](Json data) {
            got << QStringLiteral("open:") + jsonText(data["id"]);
            return done();
        };
        // The click ends without an error in every row, also where a step failed.
        QVERIFY(!errorOf(controller.handleClick(Json{{"id", 5}}, open)));
        QCOMPARE(got, log);
    }

    void warningAndDismissal()
    {
        QStringList got;
        FakeAudio audio(got);
        WindowActivationService activation(WindowActivationSteps{});
        WindowsOrderInteractionController controller(audio, activation);
        // Must be set before the warning starts, as the fake's warning then lasts until this gate
        // is finished.
        audio.warningGate = std::make_shared<Completion>();
        // Started without waiting, so that the dismissal below can run while the warning is still
        // open.
        const std::shared_ptr<Completion> warning = startTask(controller.handleWarning(QStringLiteral("A")));
        QTest::qWait(20);
        QVERIFY(!warning->isDone()); // the warning call lasts as long as the repetition
        QVERIFY(!errorOf(controller.handleDismiss(QStringLiteral("A"))));
        // Finishing the gate with an exception makes the open warning fail inside the controller.
        audio.warningGate->finish(std::make_exception_ptr(AppError(QStringLiteral("device lost"))));
        QTRY_VERIFY(warning->isDone());
        QVERIFY(!errorOf(Completion::wait(warning))); // a failing repetition is logged, never thrown
        QCOMPARE(got, (QStringList{"warning", "stop-warning"}));
    }

    // The real window control: a minimised window ends restored (still maximised when it
    // was) and a hidden one shown.
    void activationOfTheMainWindow()
    {
        QWidget window;
        window.resize(400, 300);
        QtWindowControl control(&window);
        QStringList failures;
        WindowActivationSteps steps = WindowActivationService::windowControlSteps([&control] { return &control; });
        steps.reportError = [&failures](const QString &name, const ErrorInfo &) { failures << name; };
        WindowActivationService activation(steps);

        QVERIFY(!errorOf(activation.activate()));
        QVERIFY(window.isVisible());
        // Both flags together describe a minimised window that was maximised. Restoring must clear
        // the minimised flag alone, or the maximised check below fails.
        window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
        QVERIFY(!errorOf(activation.activate()));
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isMaximized());
        QVERIFY(failures.isEmpty());

        // Without a control every step is reported and none stops the others.
        WindowActivationSteps none = WindowActivationService::windowControlSteps([] { return nullptr; });
        none.reportError = [&failures](const QString &name, const ErrorInfo &) { failures << name; };
        // The activation itself ends without an error although all three steps fail; the failures
        // show only through reportError.
        QVERIFY(!errorOf(WindowActivationService(none).activate()));
        // The list was checked to be empty above, so these three names come from this activation
        // alone.
        QCOMPARE(failures, (QStringList{"show", "restore", "focus"}));
    }
};

// The widget test needs a QApplication, which this macro creates when widgets are in use; a
// guiless main could not build a QWidget.
QTEST_MAIN(TstOrderBanner)
#include "tst_order_banner.moc"
