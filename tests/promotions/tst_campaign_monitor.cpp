// The campaign notification monitor against the simulator, with its cursor in a real
// preference file: which notices become notifications, paging, the session rules, the
// single pass and the bound on a notification that never reports.

#include "campaign_test_support.h"
#include "support/event_waits.h"

#include "core/platform/preference_store.h"
#include "core/services/notification/freedesktop_notification_client.h"
#include "core/services/notification/native_notification_service.h"
#include "core/services/notification/notification_destination.h"
#include "features/promotions/bloc/campaign_cubit.h"
#include "features/promotions/bloc/campaign_notification_monitor.h"

#include <QDBusConnection>
#include <QDir>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace campaign_test;
using namespace std::chrono_literals;

namespace {

// Path of the notices list, through which the tests watch the monitor from outside. answerNext()
// queues an answer for it in the simulator, a pass run by refresh() fetches it, and requests()
// then shows how often the path was asked and with which `after_id`. What the pass made of the
// answer is read from the recorded notifications and from the cursor in the preference file.
const QString kNotices = QStringLiteral("/api/owner/v4/campaign-notifications");

// Builds one page of notices as the server would send it. `next` and `more` are given apart from
// the ids, so a test can send a page that does not add up, such as no notices with more to come.
// The body "notice 9" lets a shown notification be traced to its notice.
QByteArray noticesPage(const QList<qint64> &ids, qint64 next, bool more)
{
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back({{"id", id}, {"invitation_id", 1}, {"store_id", 101}, {"title", "دعوت"},
                        {"body", "notice " + std::to_string(id)}});
    return dumpJson(Json{{"status", 1}, {"notifications", list}, {"next_cursor", next}, {"has_more", more}});
}

// Adds a preference file, recorded notifications and the monitor to the campaign fixture. The
// order of the members counts: the folder exists before the store whose file lies in it, and the
// monitor, declared last, is destroyed first, while the objects it was given still live.
struct MonitorFixture : CampaignFixture {
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
    RecordingNotifications notifications;
    std::unique_ptr<CampaignNotificationMonitor> monitor;

    explicit MonitorFixture(CampaignNotificationMonitor::Options options = {})
    {
        options.period = 1h; // the test drives every pass
        monitor = std::make_unique<CampaignNotificationMonitor>(repository, session, stores, notifications, *prefs, options);
    }

    void signInOwner(qint64 id = 7) { session.setUser(user(id, QStringLiteral("owner"))); }
    [[nodiscard]] std::optional<qint64> cursor(const QString &key) const
    {
        // Opens a second store on the same file, so the value is what was written to disk and not
        // what the monitor's own store may hold in memory. An empty result means the key has not
        // been written.
        return PreferenceStore(prefs->filePath()).getInt(QStringLiteral("campaign_notice_cursor:") + key);
    }
    void waitIdle()
    {
        // refresh() joins a pass that is already running, as singlePass() shows, so after start()
        // this waits for the first pass and does not add a second one.
        QCoro::waitFor(monitor->refresh());
    }
};

} // namespace

class TestCampaignMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seedPassShowsEveryNotice()
    {
        MonitorFixture f;
        f.signInOwner();
        QSignalSpy updates(&f.monitor->updates(), &CampaignUpdates::invitationChanged);
        f.monitor->start();
        // The key is known right after start(), before the first pass has ended: the role and the
        // user id, which also end the name of the cursor's preference.
        QCOMPARE(f.monitor->sessionKey(), std::optional<QString>(QStringLiteral("owner:7")));
        f.waitIdle();
        QTRY_COMPARE(f.notifications.shown.size(), 5);
        QCOMPARE(updates.size(), 5);
        QCOMPARE(f.cursor(QStringLiteral("owner:7")), std::optional<qint64>(5));
        QVERIFY(f.monitor->unseenCount() >= 2);
        QVERIFY(f.monitor->attention());
        QCOMPARE(f.monitor->attention()->invitationId, 12);
        // The payload is read back by the tap handler as this invitation of this store.
        const Shown &first = f.notifications.shown[0];
        // The ids travel as text inside the payload. The comparison is exact, so the order of the
        // keys is fixed by it too.
        QCOMPARE(*first.payload, QStringLiteral(R"({"type":"timed_discount_campaign","notification_id":"1","invitation_id":"1","store_id":"101"})"));
        const NotificationDestination d = NotificationDestination::fromPayload(first.payload);
        QCOMPARE(d.invitationId, std::optional<qint64>(1));
        QCOMPARE(d.storeId, std::optional<qint64>(101));

        // A second pass shows nothing again; a new invitation with its notice shows one.
        f.waitIdle();
        QCOMPARE(f.notifications.shown.size(), 5);
        // The simulator adds a notice along with the invitation; it gets id 6, one past the stored
        // cursor of 5.
        f.sim.addCampaignInvitation(Json{{"title", "تازه"}});
        f.waitIdle();
        QCOMPARE(f.notifications.shown.size(), 6);
        QCOMPARE(f.cursor(QStringLiteral("owner:7")), std::optional<qint64>(6));
    }

    void cursorSkipsHandledNotices()
    {
        MonitorFixture f;
        f.prefs->setInt(QStringLiteral("campaign_notice_cursor:owner:7"), 7);
        // The answer repeats 5 and 7 although the request asks for what follows 7. The monitor has
        // to filter by itself, and the notice equal to the cursor counts as handled, so 9 alone is
        // shown.
        f.answerNext("GET", kNotices, 200, noticesPage({5, 7, 9}, 9, false));
        f.signInOwner();
        f.monitor->start();
        f.waitIdle();
        QCOMPARE(f.notifications.shown.size(), 1);
        QCOMPARE(f.notifications.shown[0].body, QStringLiteral("notice 9"));
        QCOMPARE(f.cursor(QStringLiteral("owner:7")), std::optional<qint64>(9));
        QCOMPARE(f.requests("GET", kNotices)[0].query, QStringLiteral("after_id=7"));
    }

    void atMostFourPagesAndNoBackwardCursor()
    {
        MonitorFixture f;
        // Five pages wait and each promises more, but the pass stops after the fourth. The fifth
        // answer is still queued then, which is why the queue is cleared before the second part.
        for (int page = 1; page <= 5; ++page)
            f.answerNext("GET", kNotices, 200, noticesPage({qint64(page)}, page, true));
        f.signInOwner();
        f.monitor->start();
        f.waitIdle();
        QCOMPARE(f.requests("GET", kNotices).size(), 4);
        QCOMPARE(f.notifications.shown.size(), 4);
        QCOMPARE(f.cursor(QStringLiteral("owner:7")), std::optional<qint64>(4));

        // A cursor that does not move ends the loop without writing.
        f.sim.clearAnswers();
        f.sim.clearRequestLog();
        f.answerNext("GET", kNotices, 200, noticesPage({}, 2, true));
        f.waitIdle();
        QCOMPARE(f.requests("GET", kNotices).size(), 1);
        QCOMPARE(f.cursor(QStringLiteral("owner:7")), std::optional<qint64>(4));
    }

    void failedCursorWriteShowsThePageAgain()
    {
        MonitorFixture f;
        // A folder where the file should be: every write fails.
        const QString blocked = f.dir.filePath(QStringLiteral("blocked.ini"));
        QVERIFY(QDir().mkpath(blocked));
        PreferenceStore broken(blocked);
        // A monitor of its own over the broken store. The one in the fixture is never started
        // here, so the counted requests belong to this one.
        CampaignNotificationMonitor monitor(f.repository, f.session, f.stores, f.notifications, broken,
                                            CampaignNotificationMonitor::Options{1h});
        // The page promises more, so a single request shows that the failed write, and not the end
        // of the list, stopped the loop.
        f.answerNext("GET", kNotices, 200, noticesPage({3}, 3, true));
        f.signInOwner();
        monitor.start();
        QCoro::waitFor(monitor.refresh());
        QCOMPARE(f.notifications.shown.size(), 1);
        QCOMPARE(f.requests("GET", kNotices).size(), 1); // the failed write stopped the loop
        // The next pass reads the same cursor and shows the page again.
        f.answerNext("GET", kNotices, 200, noticesPage({3}, 3, false));
        QCoro::waitFor(monitor.refresh());
        QCOMPARE(f.notifications.shown.size(), 2);
        // Still 0: the position that could not be saved is not kept in memory either.
        QCOMPARE(f.requests("GET", kNotices)[1].query, QStringLiteral("after_id=0"));
    }

    void withoutPromotionsNothingIsAsked()
    {
        MonitorFixture f;
        f.session.setUser(user(30, QStringLiteral("employee"), {QStringLiteral("orders")}));
        f.monitor->start();
        f.waitIdle();
        QVERIFY(!f.monitor->sessionKey());
        QVERIFY(f.sim.requestLog().isEmpty());
        QVERIFY(f.notifications.shown.isEmpty());
        QCOMPARE(f.monitor->unseenCount(), 0);
        // The permission granted: the same user is watched under its own cursor key.
        f.session.setUser(user(30, QStringLiteral("employee"), {QStringLiteral("promotions")}));
        // No second start() is needed: the monitor follows the change of the session's user by
        // itself.
        QCOMPARE(f.monitor->sessionKey(), std::optional<QString>(QStringLiteral("employee:30")));
    }

    // Another user signs in while a pass waits for its notices: the old pass shows
    // nothing more and a new pass runs under the new cursor key.
    void anotherUserMidPass()
    {
        MonitorFixture f;
        // The last argument delays the answer, so that the user can be switched while the pass is
        // waiting for it.
        f.answerNext("GET", kNotices, 200, noticesPage({41, 42}, 42, false), 400);
        f.signInOwner(7);
        f.monitor->start();
        const quint64 first = f.monitor->generation();
        // Waits until the request is out. Switching earlier would end the session before the pass
        // had anything to wait for.
        QTRY_VERIFY(!f.requests("GET", kNotices).isEmpty());
        f.session.setUser(user(8, QStringLiteral("owner")));
        QVERIFY(f.monitor->generation() > first);
        QCOMPARE(f.monitor->unseenCount(), 0);
        QVERIFY(!f.monitor->attention());
        QTRY_VERIFY_WITH_TIMEOUT(f.requests("GET", kNotices).size() >= 2, test_support::kEventWaitMs);
        f.waitIdle();
        // The prefix "notice 4" covers the delayed notices 41 and 42. The second user's notices
        // come from the simulator's own data and may be shown.
        for (const Shown &s : f.notifications.shown)
            QVERIFY2(!s.body.startsWith(QLatin1String("notice 4")), qPrintable(s.body));
        // A cursor of 42 written here would make the first user miss both notices at the next
        // sign-in.
        QVERIFY(!f.cursor(QStringLiteral("owner:7")));
        QCOMPARE(f.requests("GET", kNotices)[1].query, QStringLiteral("after_id=0"));
    }

    void singlePass()
    {
        MonitorFixture f;
        // The delayed answer keeps the pass from start() running while the three refresh() calls
        // below arrive. They must join it, so notices and attention are each asked once.
        f.answerNext("GET", kNotices, 200, noticesPage({}, 0, false), 300);
        f.signInOwner();
        f.monitor->start();
        fireAndForget(f.monitor->refresh(), QStringLiteral("test"));
        fireAndForget(f.monitor->refresh(), QStringLiteral("test"));
        f.waitIdle();
        QCOMPARE(f.requests("GET", kNotices).size(), 1);
        QCOMPARE(f.requests("GET", kInvitations + QStringLiteral("/attention")).size(), 1);
    }

    // A notification server that never reports: the pass ends after the bound.
    void notificationThatNeverReports()
    {
        CampaignNotificationMonitor::Options options;
        options.showTimeout = 200ms;
        MonitorFixture f(options);
        f.notifications.hold = std::make_shared<Completion>();
        f.signInOwner();
        f.monitor->start();
        QElapsedTimer took;
        took.start();
        f.waitIdle();
        QVERIFY(took.elapsed() < 2000);
        // Five notices are waiting, but the pass ends at the first one that does not report. The
        // cursor stays unwritten, so that notice is not counted as handled, unlike one that fails
        // with an error.
        QCOMPARE(f.notifications.shown.size(), 1);
        QVERIFY(!f.cursor(QStringLiteral("owner:7")));
        // Lets the held notification finish, so that nothing still waits on it when the fixture is
        // destroyed.
        f.notifications.hold->finish();
    }

    // With neither a notification server nor a tray every notice fails to show: each is
    // logged and counted as handled, so the cursor moves on, the next passes ask after it,
    // and the invitation list still reloads.
    void noticesThatCannotBeShownAreHandled()
    {
        MonitorFixture f;
        // Connecting to an address without a bus gives a disconnected connection under a name of
        // its own, so the result does not depend on whether the machine has a notification server.
        QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/velmora-bus"),
                                                             QStringLiteral("no notification bus"));
        QVERIFY(!none.isConnected());
        FreedesktopNotificationOptions clientOptions;
        clientOptions.connection = none; // and no tray
        FreedesktopNotificationClient client(clientOptions);
        NativeNotificationService notifications(
            client, {QStringLiteral("Velmora Owner"), QStringLiteral("app.velmora.owner"), QString(), QString()});
        QCoro::waitFor(notifications.init());
        CampaignNotificationMonitor monitor(f.repository, f.session, f.stores, notifications, *f.prefs,
                                            CampaignNotificationMonitor::Options{1h});
        CampaignCubit list(f.repository, f.stores, std::nullopt, &monitor.updates());
        QSignalSpy updates(&monitor.updates(), &CampaignUpdates::invitationChanged);
        // ignoreMessage() also demands: the test fails if one of these five warnings is not
        // logged. Each names its notice by number.
        for (int id = 1; id <= 5; ++id)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("campaign notice %1 could not be shown: .*no session bus")
                                                        .arg(id)));
        f.signInOwner();
        monitor.start();
        QCoro::waitFor(monitor.refresh());
        QCOMPARE(updates.size(), 5);
        QCOMPARE(f.cursor(QStringLiteral("owner:7")), std::optional<qint64>(5));
        QTRY_VERIFY(!list.state().list.isEmpty()); // nothing but the notices asked it to load

        f.sim.clearRequestLog();
        QCoro::waitFor(monitor.refresh());
        QCoro::waitFor(monitor.refresh());
        const auto asked = f.requests("GET", kNotices);
        QCOMPARE(asked.size(), 2);
        for (const auto &request : asked)
            QCOMPARE(request.query, QStringLiteral("after_id=5"));
        QCOMPARE(updates.size(), 5);
        list.close();
        monitor.stop();
        QDBusConnection::disconnectFromBus(QStringLiteral("no notification bus"));
    }

    void promptsAreClaimedOnce()
    {
        MonitorFixture f;
        f.signInOwner();
        f.monitor->start();
        f.waitIdle();
        // An attention is handed out once per key. The second call gets nothing although the
        // attention is still there; reopening raises its reopen count, and with the new key it can
        // be claimed again.
        const std::optional<CampaignAttention> a = f.monitor->claimPrompt();
        QVERIFY(a);
        QVERIFY(!f.monitor->claimPrompt());
        // Reopened by the platform: a new key, handed out again.
        f.sim.reopenCampaignInvitation(a->invitationId);
        f.waitIdle();
        const std::optional<CampaignAttention> again = f.monitor->claimPrompt();
        QVERIFY(again);
        QCOMPARE(again->reopenCount, a->reopenCount + 1);
        // Nothing to prompt: the attention clears.
        f.answerNext("GET", kInvitations + QStringLiteral("/attention"), 200, R"({"status":1,"attention":null})");
        f.waitIdle();
        QVERIFY(!f.monitor->attention());
        // Sign-out: no session key, nothing handed out, the badge at 0.
        f.session.setUser(nullptr);
        QVERIFY(!f.monitor->sessionKey());
        QCOMPARE(f.monitor->unseenCount(), 0);
        f.monitor->stop();
        QVERIFY(!f.monitor->isStarted());
    }

    void storeSwitchEmptiesTheBadge()
    {
        MonitorFixture f;
        f.signInOwner();
        f.monitor->start();
        f.waitIdle();
        QVERIFY(f.monitor->unseenCount() > 0);
        QList<int> seen;
        // Records the count at each change, because the 0 between the two stores lasts only until
        // the next pass and a single look afterwards could miss it.
        connect(f.monitor.get(), &CampaignNotificationMonitor::changed, this, [&] { seen << f.monitor->unseenCount(); });
        QVERIFY(f.switchTo(kOtherStore));
        QVERIFY(seen.contains(0));
        f.waitIdle();
        QTRY_COMPARE(f.monitor->unseenCount(), 1);
    }
};

// The notifications are recorded or sent to a client without a server, so no widgets are needed
// and a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestCampaignMonitor)
#include "tst_campaign_monitor.moc"
