// The update dialogs by objectName, with the real background updater against the
// simulator for the ready-to-restart dialog; pictures of every state go to screens/.

#include "updater_test_support.h"

#include "core/async/completion.h"
#include "features/updates/view/texts.h"
#include "features/updates/view/update_dialog.h"
#include "features/updates/view/windows_update_ready_dialog.h"
#include "ui/kit_test_support.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// Declared before any use: a use before the declaration instantiates the undeclared type.
Q_DECLARE_METATYPE(velmora::UpdateType)

using namespace velmora;
using namespace velmora::test;
using namespace update_test;
using Stage = WindowsBackgroundUpdateStage;

namespace {

const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

// Takes the whole window, so the picture shows the dialog in its place over it; pending events run
// first so that layout and painting are up to date.
void grab(QWidget *window, const QString &name)
{
    QDir().mkpath(screensDir);
    QApplication::processEvents();
    window->grab().save(screensDir + QStringLiteral("/updates_") + name + QStringLiteral(".png"));
}

// Lets a test play the update: it reports progress through report and ends the work through done.
// The reporter is empty until the dialog starts its update, so it also serves as the sign that the
// update has begun.
struct Gate {
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
    UpdateDialog::Reporter report;
};

// Both parameters are taken by value, because a coroutine copies them into its frame; a reference
// could dangle once the caller returns while the wait goes on. The reporter is stored before the
// wait, so the test can use it while the update is held open.
QCoro::Task<void> gatedUpdate(std::shared_ptr<Gate> gate, UpdateDialog::Reporter report)
{
    gate->report = std::move(report);
    co_await Completion::wait(gate->done);
}

// Visibility is judged relative to the root, so it does not depend on the window being on screen.
// A missing widget counts as not visible, so a negative check also passes when the name is wrong.
bool visibleIn(QWidget *root, const char *name)
{
    auto *w = root->findChild<QWidget *>(QString::fromLatin1(name));
    return w && w->isVisibleTo(root);
}

QString textOf(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestUpdateDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareKit(); }

    void installerDialogButtonsByType_data()
    {
        // QtTest can hold the type in a data column only because of the metatype declaration at
        // the top.
        QTest::addColumn<UpdateType>("type");
        QTest::addColumn<bool>("later");
        QTest::newRow("forced") << UpdateType::force << false;
        QTest::newRow("optional") << UpdateType::optional << true;
    }

    void installerDialogButtonsByType()
    {
        QFETCH(UpdateType, type);
        QFETCH(bool, later);
        auto window = makeWindow(900, 600);
        bool postponed = false;
        // The update callback is left empty, so this test only looks at the update button and
        // never presses it.
        auto *dialog = new UpdateDialog(type, {}, [&postponed] { postponed = true; });
        QVERIFY(UpdateDialog::show(window.get(), dialog));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(visibleIn(dialog, "update-dialog-later"), later);
        QVERIFY(visibleIn(dialog, "update-dialog-update"));
        QVERIFY(!visibleIn(dialog, "update-dialog-progress"));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("update-dialog-update"))->size(), QSize(120, 55));
        grab(window.get(), type == UpdateType::force ? QStringLiteral("installer_forced") : QStringLiteral("installer_optional"));
        // Only the optional row has a visible later button to press. The click is delivered before
        // mouseClick returns, so the flag can be checked straight away.
        if (later) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("update-dialog-later")), Qt::LeftButton);
            QVERIFY(postponed);
        }
    }

    void installerDialogFollowsItsUpdate()
    {
        auto window = makeWindow(900, 600);
        auto gate = std::make_shared<Gate>();
        auto *dialog = new UpdateDialog(UpdateType::force, [gate](UpdateDialog::Reporter r) { return gatedUpdate(gate, std::move(r)); });
        // QPointer becomes null if the surface is deleted, so the check after Escape can tell a
        // surface that has gone from one still open.
        QPointer<ModalSurface> surface = UpdateDialog::show(window.get(), dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("update-dialog-update")), Qt::LeftButton);
        QTRY_VERIFY(gate->report);
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("update-dialog-update"))->isEnabled());
        // Before the first report the dialog shows its own preparing text at 0%.
        QCOMPARE(textOf(dialog, "update-dialog-message"), update_texts::preparing + QStringLiteral(" 0%"));
        // A report without a fraction leaves the bar at 0.
        gate->report(update_texts::downloading, std::nullopt);
        QCOMPARE(textOf(dialog, "update-dialog-message"), update_texts::downloading + QStringLiteral(" 0%"));
        // The text cuts the fraction off: 0.426 gives 42%, where the shell's card rounds the same
        // share to 43. The bar counts in thousandths and so holds 426.
        gate->report(update_texts::downloading, 0.426);
        QCOMPARE(textOf(dialog, "update-dialog-message"), update_texts::downloading + QStringLiteral(" 42%"));
        QCOMPARE(dialog->findChild<QProgressBar *>(QStringLiteral("update-dialog-progress"))->value(), 426);
        grab(window.get(), QStringLiteral("installer_downloading"));
        // The back action does nothing while the update runs.
        QTest::keyClick(dialog->findChild<QPushButton *>(QStringLiteral("update-dialog-update")), Qt::Key_Escape);
        QVERIFY(surface && !surface->isClosing());

        // Ending the gate with an exception makes the awaited update fail. The dialog shows its
        // general failure text, not the exception's own, and enables the button again for another
        // try.
        gate->done->finish(std::make_exception_ptr(AppError(QStringLiteral("download failed"))));
        QTRY_VERIFY(!dialog->isUpdating());
        QCOMPARE(textOf(dialog, "update-dialog-message"), update_texts::failed);
        QVERIFY(!visibleIn(dialog, "update-dialog-progress"));
        QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("update-dialog-update"))->isEnabled());
        grab(window.get(), QStringLiteral("installer_failed"));
    }

    // The ready dialog in each state of a real updater.
    void readyDialogStates_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("required");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("bar");
        QTest::newRow("downloading") << "stall" << 500 << update_texts::preparingVersion << false << false << true;
        QTest::newRow("ready") << "ready" << 500 << update_texts::versionReady << false << true << false;
        QTest::newRow("prepared older than required") << "ready" << 600 << update_texts::notPublished << true << false << false;
        QTest::newRow("at rest without a version") << "idle" << 500 << update_texts::notPublished << true << false << false;
        QTest::newRow("failed check") << "error" << 500 << update_texts::downloadFailed << true << false << false;
    }

    void readyDialogStates()
    {
        QFETCH(QString, situation);
        QFETCH(int, required);
        QFETCH(QString, text);
        QFETCH(bool, retry);
        QFETCH(bool, restart);
        QFETCH(bool, bar);
        UpdaterFixture f;
        // Each situation changes one thing: idle publishes build 42 in place of 500, error signs
        // with the other signer, and stall adds a fault after 200 bytes. All of it must be in
        // place before initialize().
        f.publish({{"build", situation == QLatin1String("idle") ? 42 : 500},
                   {"signer", situation == QLatin1String("error") ? "other" : "current"}});
        if (situation == QLatin1String("stall"))
            f.fault("stall", 200);
        WindowsBackgroundUpdater::Settings s = UpdaterFixture::settings();
        // The long idle limit keeps the stalled download from failing while its row is being
        // checked.
        s.client.idleTimeout = std::chrono::milliseconds(30'000);
        f.make(s);
        // Started without waiting for its end, because the stall row has to be examined while the
        // download is still under way.
        fireAndForget(f.updater->initialize(f.running), QStringLiteral("test.initialize"));
        // The stall row is ready once some bytes have arrived; the others are ready when the next
        // check is scheduled. Showing the dialog only after that lets its first text be compared
        // without polling.
        if (situation == QLatin1String("stall"))
            QTRY_VERIFY(f.updater->progress() > 0);
        else
            QTRY_VERIFY(f.updater->nextCheckIn().has_value());

        // Declared after the fixture, so it is destroyed first; the dialog inside it holds a
        // reference to the fixture's updater.
        auto window = makeWindow(900, 600);
        auto *dialog = new WindowsUpdateReadyDialog(*f.updater, required);
        QVERIFY(WindowsUpdateReadyDialog::show(window.get(), dialog));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(textOf(dialog, "windows-update-ready-text"), text);
        QCOMPARE(visibleIn(dialog, "windows-update-ready-retry"), retry);
        QCOMPARE(visibleIn(dialog, "windows-update-ready-restart"), restart);
        QCOMPARE(visibleIn(dialog, "windows-update-ready-progress"), bar);
        grab(window.get(), QStringLiteral("ready_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        // Stops the updater while the fixture is still alive, which matters for the stall row,
        // whose download has not ended.
        f.updater->dispose();
    }

    // Makes two attempts on one dialog, the first refused and the second accepted, to show how
    // long the failure text lasts.
    void aFailedRestartIsShownUntilTheNextAttempt()
    {
        UpdaterFixture f;
        f.publish({{"build", 500}});
        f.channel.activateFails = true;
        QCOMPARE(f.initialize(), std::nullopt);
        auto window = makeWindow(900, 600);
        auto *dialog = new WindowsUpdateReadyDialog(*f.updater, 500);
        QVERIFY(WindowsUpdateReadyDialog::show(window.get(), dialog));
        QTRY_VERIFY(dialog->isVisible());
        // One pointer serves for the whole test, since this dialog changes its button in place,
        // unlike the shell's forms, which are rebuilt.
        auto *restart = dialog->findChild<QPushButton *>(QStringLiteral("windows-update-ready-restart"));
        QTest::mouseClick(restart, Qt::LeftButton);
        QTRY_COMPARE(textOf(dialog, "windows-update-ready-text"), update_texts::restartFailed);
        QVERIFY(restart->isEnabled());
        QCOMPARE(restart->text(), update_texts::updateAndRestart);
        grab(window.get(), QStringLiteral("ready_restart_failed"));
        // A later check does not take the failure text away.
        f.check();
        QCOMPARE(textOf(dialog, "windows-update-ready-text"), update_texts::restartFailed);

        // While the restart runs the button is disabled and says so.
        f.channel.activateFails = false;
        QTest::mouseClick(restart, Qt::LeftButton);
        // The refused attempt was recorded too, so the second click brings the count to 2. By then
        // the ready text has taken the place of the failure.
        QTRY_COMPARE(f.channel.activations().size(), 2);
        QCOMPARE(restart->text(), update_texts::restarting);
        QVERIFY(!restart->isEnabled());
        QCOMPARE(textOf(dialog, "windows-update-ready-text"), update_texts::versionReady);
        grab(window.get(), QStringLiteral("ready_restarting"));
    }
};

QTEST_MAIN(TestUpdateDialogs)
#include "tst_update_dialogs.moc"
