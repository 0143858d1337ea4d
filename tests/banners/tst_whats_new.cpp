/*
 * Checks that the release notes come up once per release, for the listed builds only, and that a
 * failing secure store neither shows them nor stops what follows. Some tests call
 * WhatsNewService::claim directly; others run showWhatsNewIfNeeded on a window through runStep,
 * poll for the dialog and wait for the done flag. What has been seen is remembered in the store
 * alone, so a second claim or step on the same store plays the program's next start.
 */
#include "../schedule/owner_sim_client.h"
#include "support/event_waits.h"

#include "core/async/fire_and_forget.h"
#include "core/services/logging/console_logger.h"
#include "core/services/logging/logger_service.h"
#include "core/services/logging/remote_logger.h"
#include "core/services/windows_update/version_service.h"
#include "core/utils/error_info.h"
#include "features/whats_new/data/secure_whats_new_storage.h"
#include "features/whats_new/data/whats_new_service.h"
#include "features/whats_new/domain/whats_new_texts.h"
#include "features/whats_new/view/whats_new_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace velmora;

namespace {

const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);
// Taken from the storage class, so the tests look at the very entry it writes.
const QString kKey = QString::fromLatin1(SecureWhatsNewStorage::kKey);
// Written out instead of read from ownerAppRelease(), so that a changed id fails a test. A new id
// makes the notes due again wherever the old one is stored.
const QString kReleaseId = QStringLiteral("owner_app_v4_1_2026_10");

// The encrypted store of a machine whose secret service does not answer properly.
class FailingSecureStore final : public SecureStore {
public:
    // While true, a claim fails at its first step. Set to false, the read says nothing is stored
    // and the failure moves on to the write.
    bool failReads = true;
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // comes out where the caller awaits it.
        if (failReads)
            throw AppError(QStringLiteral("secure store read failed: The name org.freedesktop.secrets was not provided"));
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString, QString) override
    {
        throw AppError(QStringLiteral("secure store write failed: locked"));
        // Never reached, but needed: without it the function would be no coroutine and would throw
        // at the call itself.
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// Never throws, so that waitFor returns.
QCoro::Task<std::optional<bool>> claimSafely(WhatsNewService *service, int build, bool force)
{
    // Gives three outcomes: true for due, false for not due, and nullopt when the claim threw. A
    // test can thus tell a failure from a plain no.
    try {
        co_return co_await service->claim(build, force);
    } catch (...) {
        co_return std::nullopt;
    }
}

// The value of shown counts only once done is true.
struct StepOutcome {
    bool done = false;
    bool shown = false;
};

// Takes pointers, which the coroutine copies into its frame; the window, version, store and logger
// must outlive the step. The logger may be null.
QCoro::Task<void> runStep(QWidget *context, const VersionService *version, SecureStore *store, LoggerService *logger,
                          std::shared_ptr<StepOutcome> out)
{
    out->shown = co_await showWhatsNewIfNeeded(context, *version, *store, logger);
    // Not reached if the call above throws. The exception then goes to the handler given to
    // fireAndForget and done stays false.
    out->done = true;
}

std::unique_ptr<QWidget> window()
{
    auto w = std::make_unique<QWidget>();
    w->resize(1000, 760);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    return w;
}

// Null while no surface is open, so it serves both for waiting and for checking that nothing came
// up.
ModalSurface *topSurface(QWidget *w)
{
    const auto open = ModalSurface::openSurfaces(w);
    return open.isEmpty() ? nullptr : open.last();
}

} // namespace

class TestWhatsNew : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void carriesTheRelease()
    {
        const WhatsNewRelease &r = ownerAppRelease();
        QCOMPARE(r.id, kReleaseId);
        // A set and not a range: 40 lies between listed builds and still gets no notes.
        QCOMPARE(r.builds, (QSet<int>{38, 41, 42}));
        // A failed compare leaves the test here, so the index 3 below is read only when there are
        // four items.
        QCOMPARE(r.items.size(), 4);
        QCOMPARE(r.items[3].title, QStringLiteral("بازگردانی محصولات حذف شده"));
    }

    // Due for a listed build, once per release; remembered in the encrypted store.
    void claimsOncePerRelease_data()
    {
        QTest::addColumn<QString>("stored"); // "" = nothing
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("due");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("build 41, first time") << QString() << 41 << true << kReleaseId;
        QTest::newRow("build 38, first time") << QString() << 38 << true << kReleaseId;
        QTest::newRow("build 40") << QString() << 40 << false << QString();
        QTest::newRow("build 43") << QString() << 43 << false << QString();
        // Zero stands for a build text that could not be read as a number, and no notes belong to
        // it.
        QTest::newRow("build 0 (not a number)") << QString() << 0 << false << QString();
        QTest::newRow("build 42 after 38 showed them") << kReleaseId << 42 << false << kReleaseId;
        // Only the id of this release counts as seen: another id in the store leaves the notes due
        // and is overwritten.
        QTest::newRow("an older release seen") << QStringLiteral("owner_app_v4_0") << 41 << true << kReleaseId;
    }
    void claimsOncePerRelease()
    {
        QFETCH(QString, stored);
        QFETCH(int, build);
        QFETCH(bool, due);
        QFETCH(QString, storedAfter);
        MemorySecureStore store;
        // An empty column leaves the entry out altogether, as on a first start, instead of storing
        // an empty text.
        if (!stored.isEmpty())
            store.values[kKey] = stored;
        SecureWhatsNewStorage storage(store);
        WhatsNewService service(storage);
        // A claim that threw gives nullopt, which does not equal false, so a failure cannot pass
        // for "not due".
        QCOMPARE(QCoro::waitFor(claimSafely(&service, build, false)), std::optional<bool>(due));
        // Asks count first, because looking up a missing key with [] would add it to the store
        // under test.
        QCOMPARE(store.values.count(kKey) ? store.values[kKey] : QString(), storedAfter);
        // The next start: not again.
        QCOMPARE(QCoro::waitFor(claimSafely(&service, build, false)), std::optional<bool>(false));
    }

    void forcedNotesTouchNothing()
    {
        FailingSecureStore store;
        SecureWhatsNewStorage storage(store);
        WhatsNewService service(storage);
        // Build 7 is not listed and the store throws on reading, yet the answer is true: force
        // goes past both the list and the store.
        QCOMPARE(QCoro::waitFor(claimSafely(&service, 7, true)), std::optional<bool>(true));
        // Without force the failure reaches the caller.
        QCOMPARE(QCoro::waitFor(claimSafely(&service, 41, false)), std::nullopt);
    }

    // The shell's step: the dialog once for a new release, remembered for the next start.
    void showsTheNotesOnce()
    {
        auto w = window();
        MemorySecureStore store;
        VersionService version(QStringLiteral("4.1.0"), QStringLiteral("41"));
        auto first = std::make_shared<StepOutcome>();
        fireAndForget(runStep(w.get(), &version, &store, nullptr, first), QStringLiteral("test.whats-new"));
        QTRY_VERIFY_WITH_TIMEOUT(topSurface(w.get()), test_support::kEventWaitMs);
        QCOMPARE(store.values[kKey], kReleaseId); // claimed before it shows
        // A click beside the dialog does not close it, so the notes go away through the button.
        QVERIFY(!topSurface(w.get())->options().barrierDismissible);
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("whats-new-title"))->text(), ownerAppRelease().title);
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("whats-new-item-3")));
        auto *ok = w->findChild<QPushButton *>(QStringLiteral("whats-new-ok"));
        QCOMPARE(ok->text(), whats_new_texts::kGotIt);
        // Lets layout and painting finish before the window is grabbed.
        QApplication::processEvents();
        QDir().mkpath(kScreens);
        w->grab().save(kScreens + QStringLiteral("/whats-new-dialog.png"));
        QVERIFY(!first->done); // waits for the dialog
        ok->click();
        QTRY_VERIFY(first->done);
        QVERIFY(first->shown);

        // The next start (a new step, the same store).
        auto second = std::make_shared<StepOutcome>();
        fireAndForget(runStep(w.get(), &version, &store, nullptr, second), QStringLiteral("test.whats-new"));
        // Ends with nobody clicking, since there is no dialog to wait for.
        QTRY_VERIFY(second->done);
        QVERIFY(!second->shown);
        QVERIFY(!topSurface(w.get()));
    }

    // The program as the project builds it (its version service as the registry makes it, the
    // build it was stamped with) is one of the builds the notes belong to: they show, once.
    void theBuildTheProjectMakesShowsItsNotes()
    {
        auto w = window();
        MemorySecureStore store;
        // Built without arguments, it reports the build stamped into the program instead of a
        // made-up one.
        const VersionService version;
        const int build = QCoro::waitFor(version.getBuildNumber());
        // Fails when the project's build number is raised without adding it to the release's
        // builds; the message names the build.
        QVERIFY2(ownerAppRelease().builds.contains(build), qPrintable(QString::number(build)));
        auto first = std::make_shared<StepOutcome>();
        fireAndForget(runStep(w.get(), &version, &store, nullptr, first), QStringLiteral("test.whats-new"));
        // Waits for the button itself and not just the surface, so the click below has something
        // to act on.
        QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QPushButton *>(QStringLiteral("whats-new-ok")), test_support::kEventWaitMs);
        w->findChild<QPushButton *>(QStringLiteral("whats-new-ok"))->click();
        QTRY_VERIFY(first->done);
        QVERIFY(first->shown);
        auto second = std::make_shared<StepOutcome>();
        fireAndForget(runStep(w.get(), &version, &store, nullptr, second), QStringLiteral("test.whats-new"));
        QTRY_VERIFY(second->done);
        QVERIFY(!second->shown);
    }

    void aBuildTextThatIsNotANumberShowsNothing()
    {
        auto w = window();
        MemorySecureStore store;
        // Begins with the listed number 41, so reading only the leading digits would wrongly show
        // the notes.
        VersionService version(QStringLiteral("4.1.0"), QStringLiteral("41-beta"));
        auto out = std::make_shared<StepOutcome>();
        fireAndForget(runStep(w.get(), &version, &store, nullptr, out), QStringLiteral("test.whats-new"));
        QTRY_VERIFY(out->done);
        QVERIFY(!out->shown);
        // Nothing is remembered either, so a later start with a proper build number can still show
        // them.
        QVERIFY(store.values.empty());
    }

    // A failing encrypted store means "not due": logged, reported, and the step ends
    // normally so that the banner and the campaign prompt still come.
    void aFailingStoreDoesNotEndTheSequence()
    {
        auto w = window();
        sim_client::SimClient sim;
        ConsoleLogger console(false);
        // Sends its reports through the simulator's client, so the simulator must be declared
        // earlier and live longer.
        RemoteLogger remote(*sim.api);
        LoggerService logger(console, remote);
        FailingSecureStore store;
        // A listed build, because an unlisted one is not due whatever the store does.
        VersionService version(QStringLiteral("4.1.0"), QStringLiteral("41"));
        auto out = std::make_shared<StepOutcome>();
        bool failedTask = false;
        // The handler runs if an exception leaves the step, so failedTask tells a step that ended
        // normally from one that broke off.
        fireAndForget(runStep(w.get(), &version, &store, &logger, out), QStringLiteral("test.whats-new"),
                      [&failedTask](const QString &, const ErrorInfo &) { failedTask = true; });
        QTRY_VERIFY(out->done);
        QVERIFY(!out->shown);
        QVERIFY(!failedTask);
        QVERIFY(!topSurface(w.get()));
        // Polled, since the report travels apart from the step. The exact count of 1 also makes
        // the index 0 below valid.
        QTRY_COMPARE_WITH_TIMEOUT(sim.requests("POST", QStringLiteral("log")).size(), 1, test_support::kEventWaitMs);
        const velmora::Json report = sim_client::SimClient::bodyOf(sim.requests("POST", QStringLiteral("log"))[0]);
        QVERIFY(report["level"] == "warning");
        // Searches the whole report as text, so the test does not depend on which field carries
        // the code.
        QVERIFY(report.dump().find("whats_new.claim-failed") != std::string::npos);

        // Read works, write fails: still nothing shown, still no failure.
        store.failReads = false;
        auto again = std::make_shared<StepOutcome>();
        // No logger this time: the step has to get over the failure without one.
        fireAndForget(runStep(w.get(), &version, &store, nullptr, again), QStringLiteral("test.whats-new"),
                      [&failedTask](const QString &, const ErrorInfo &) { failedTask = true; });
        QTRY_VERIFY(again->done);
        QVERIFY(!again->shown);
        QVERIFY(!failedTask);
    }
};

// Creates the QApplication that the windows and the theme need, then runs the slots. The moc
// include below belongs to the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestWhatsNew)
#include "tst_whats_new.moc"
