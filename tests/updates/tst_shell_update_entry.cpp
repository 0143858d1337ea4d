// The main shell's update entry by objectName: which update it offers on each road, its
// three forms in every state, the actions and their failures. Pictures go to screens/.

#include "updater_test_support.h"
#include "support/event_waits.h"

#include "core/services/windows_update/update_manager.h"
#include "core/services/windows_update/update_service.h"
#include "features/updates/view/main_shell_update_entry.h"
#include "features/updates/view/texts.h"
#include "ui/kit_test_support.h"
#include "ui/widgets/my_snack_bar.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;
using namespace update_test;

namespace {

// The path comes from a compile definition, so the build must define VELMORA_SCREENS_DIR; grab()
// creates the directory when it is missing.
const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

// The three forms side by side, as the sidebar, the app bar and the drawer hold them.
struct Forms {
    // The window is the owner: the column is its child widget, so both go when a Forms goes. The
    // raw pointers stay valid when a Forms is returned or moved, because only the unique_ptr moves
    // and the window keeps its address.
    std::unique_ptr<QWidget> window;
    MainShellUpdateEntry *entry = nullptr;
    QWidget *column = nullptr;

    // Throws the old column away and asks the entry for new forms, so it serves both for the first
    // build and as the refresh after a changed signal. Any widget pointer taken from find() before
    // a call dangles after it, which is why the tests look widgets up again each time.
    void build()
    {
        delete column;
        column = new QWidget(window.get());
        column->setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(16);
        // The card takes the sidebar's width; the buttons keep their own.
        if (QWidget *card = entry->buildDesktopUpdateCard())
            layout->addWidget(card);
        // Centre alignment stops the layout from stretching a button to the column's width, so the
        // width checks of 180 and 220 measure the button itself.
        for (QWidget *form : {entry->buildUpdateButton(), entry->buildExtendedUpdateButton()})
            if (form)
                layout->addWidget(form, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        // The column is in no layout of the window, so it needs its geometry set by hand, and a
        // child added to a window already on screen stays hidden until it is shown.
        column->setGeometry(0, 0, 264, 320);
        column->show();
    }
    QWidget *find(const char *name) const { return column->findChild<QWidget *>(QString::fromLatin1(name)); }
    QString text(const char *name) const
    {
        auto *label = column->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    void grab(const QString &name) const
    {
        QDir().mkpath(screensDir);
        QApplication::processEvents();
        column->grab().save(screensDir + QStringLiteral("/updates_entry_") + name + QStringLiteral(".png"));
    }
};

// The tests fill Dependencies by position: updater, remembered update, installer manager, drawer
// closer. The entry has to exist before build(), which asks it for the forms.
Forms makeForms(MainShellUpdateEntry::Dependencies deps)
{
    Forms forms;
    forms.window = makeWindow(600, 400);
    forms.window->setLayoutDirection(Qt::RightToLeft);
    forms.entry = new MainShellUpdateEntry(std::move(deps), forms.window.get());
    forms.build();
    return forms;
}

// Gives the first non-empty label of the bar on show, or an empty string without a bar, so one
// comparison can check both a message and its absence.
QString snackText(QWidget *window)
{
    QWidget *bar = MySnackBar::current(window);
    if (!bar)
        return QString();
    for (QLabel *label : bar->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            return label->text();
    return QString();
}

} // namespace

class TestShellUpdateEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareKit(); }

    // All three blocks share one remembered installer update, so the differences in the offer come
    // from the updater alone.
    void whatIsOffered()
    {
        UpdateService remembered;
        remembered.remember(UpdateType::optional, QStringLiteral("https://127.0.0.1/setup.exe"));

        // No updater: the remembered update through the installer.
        {
            Forms f = makeForms({nullptr, &remembered, nullptr, {}});
            QVERIFY(f.entry->offer());
            QCOMPARE(f.entry->actionLabel(), update_texts::getNewVersion);
            QCOMPARE(f.text("desktop-update-subtitle"), update_texts::readyToDownload);
            QCOMPARE(f.text("drawer-update-text"), update_texts::getNewVersion);
            QVERIFY(f.find("update-download-icon"));
            QCOMPARE(f.find("drawer-update-button")->width(), 180);
            f.grab(QStringLiteral("installer_idle"));
        }
        // An updater the host configured, with nothing prepared: no entry at all.
        {
            UpdaterFixture u;
            u.publish({{"build", 42}});
            QCOMPARE(u.initialize(), std::nullopt);
            Forms f = makeForms({u.updater.get(), &remembered, nullptr, {}});
            // The remembered update is still there, yet a configured updater keeps it from being
            // offered, even with nothing prepared.
            QVERIFY(!f.entry->offer());
            QVERIFY(!f.find("desktop-update-card") && !f.find("update-icon-button") && !f.find("drawer-update-button"));
        }
        // An updater the host did not configure: the installer road again.
        {
            UpdaterFixture u;
            // The configuration is emptied before initialize(), so the updater starts up without
            // one.
            u.channel.configuration = QVariant();
            QCOMPARE(u.initialize(), std::nullopt);
            Forms f = makeForms({u.updater.get(), &remembered, nullptr, {}});
            QCOMPARE(f.entry->offer()->url, QStringLiteral("https://127.0.0.1/setup.exe"));
        }
    }

    // The host recorded the prepared build as failed (its switch was refused): the next
    // start tells the owner and offers the installer instead, where there is one.
    void aBuildTheHostCouldNotInstallIsToldAndTheInstallerOffered_data()
    {
        QTest::addColumn<bool>("installer");
        QTest::newRow("with an installer") << true;
        QTest::newRow("without one") << false;
    }

    void aBuildTheHostCouldNotInstallIsToldAndTheInstallerOffered()
    {
        QFETCH(bool, installer);
        UpdaterFixture u;
        u.publish({{"build", 500}});
        // QFile does not create directories, so the root is made first. The file must be written
        // and closed before initialize(), and its number must equal the published build, 500 in
        // both places, for that build to count as failed.
        QDir().mkpath(u.root());
        QFile failed(u.path(QStringLiteral("failed-build.txt")));
        QVERIFY(failed.open(QIODevice::WriteOnly));
        failed.write("500\n");
        failed.close();
        QCOMPARE(u.initialize(), std::nullopt);
        UpdateManager::Settings settings;
        // The manager needs a key here: without one the entry would offer no installer and the
        // first row would fail.
        settings.publicKey = u.sim.updatePublicKey();
        UpdateManager manager(settings);
        UpdateService remembered;
        if (installer)
            remembered.remember(UpdateType::optional, u.sim.updateInstallerUrl().toString());
        Forms f = makeForms({u.updater.get(), &remembered, &manager, {}});
        QVERIFY(!f.entry->usesBackgroundUpdate());
        QTRY_COMPARE(snackText(f.window.get()),
                     installer ? update_texts::notInstalledWithInstaller : update_texts::notInstalled);
        QCOMPARE(bool(f.entry->offer()), installer);
        if (installer) {
            QCOMPARE(f.entry->offer()->url, u.sim.updateInstallerUrl().toString());
            QCOMPARE(f.entry->actionLabel(), update_texts::getNewVersion);
            QCOMPARE(f.text("desktop-update-subtitle"), update_texts::readyToDownload);
        }
        QDir().mkpath(screensDir);
        QTest::qWait(400); // the bar's entrance
        f.window->grab().save(screensDir + QStringLiteral("/updates_entry_not_installed_") + (installer ? "installer" : "alone")
                              + QStringLiteral(".png"));
        // Told once, not at every change.
        MySnackBar::hideCurrent(f.window.get());
        // The signal is sent by hand after the bar is hidden. An absence can't be polled for, so a
        // short wait gives a repeated message the time to appear before the check.
        Q_EMIT u.updater->changed();
        QTest::qWait(20);
        QCOMPARE(snackText(f.window.get()), QString());
    }

    // Without an update key no installer is ever trusted: the entry does not offer one to fail.
    void noInstallerOfferWithoutAnUpdateKey()
    {
        UpdateService remembered;
        remembered.remember(UpdateType::optional, QStringLiteral("https://127.0.0.1/setup.exe"));
        UpdateManager::Settings settings;
        UpdateManager keyless(settings);
        Forms f = makeForms({nullptr, &remembered, &keyless, {}});
        QVERIFY(!f.entry->offer());
        QVERIFY(!f.find("desktop-update-card") && !f.find("update-icon-button") && !f.find("drawer-update-button"));
        // A malformed key counts as no key at all, so a mistyped setting has the same effect as an
        // absent one.
        settings.publicKey = QStringLiteral("not a key");
        UpdateManager broken(settings);
        QVERIFY(!broken.hasUpdateKey());
    }

    void backgroundRestart()
    {
        UpdaterFixture u;
        u.publish({{"build", 500}});
        QCOMPARE(u.initialize(), std::nullopt);
        UpdateService remembered;
        Forms f = makeForms({u.updater.get(), &remembered, nullptr, {}});
        // Forms already built are replaced on each change, not updated in place. The lambda holds
        // f by reference, so f must stay where it is while the entry can still emit.
        connect(f.entry, &MainShellUpdateEntry::changed, this, [&f] { f.build(); });
        // On the background road the offer carries the manifest's address; nothing was remembered
        // here, so it can't come from the installer road.
        QCOMPARE(f.entry->offer()->url, u.updater->manifestUrl().toString());
        QCOMPARE(f.text("desktop-update-subtitle"), update_texts::readyToRun);
        QCOMPARE(f.find("drawer-update-button")->width(), 220);
        QCOMPARE(f.find("desktop-update-card")->toolTip(), update_texts::updateAndRestart);
        f.grab(QStringLiteral("background_idle"));

        // The gate holds the activation open, so the restarting state lasts long enough to be
        // checked. It has to be set before the click.
        u.channel.activateGate = std::make_shared<Completion>();
        QTest::mouseClick(qobject_cast<QPushButton *>(f.find("desktop-update-button")), Qt::LeftButton);
        QTRY_VERIFY(f.entry->isUpdating());
        QTRY_COMPARE(u.channel.activations().size(), 1);
        QCOMPARE(f.text("desktop-update-subtitle"), update_texts::restarting);
        QCOMPARE(f.text("drawer-update-text"), update_texts::restarting);
        QVERIFY(f.find("update-spinner"));
        QVERIFY(!f.find("desktop-update-card")->isEnabled());
        f.grab(QStringLiteral("background_restarting"));
        // A second tap while it runs does nothing.
        f.entry->handleUpdateTap(false);
        QTest::qWait(20);
        QCOMPARE(u.channel.activations().size(), 1);

        // The host refuses: back to idle with the message.
        u.channel.activateFails = true;
        u.channel.activateGate->finish();
        QTRY_VERIFY(!f.entry->isUpdating());
        QTRY_COMPARE(snackText(f.window.get()), update_texts::restartFailed);
        QCOMPARE(f.text("desktop-update-subtitle"), update_texts::readyToRun);
    }

    void installerProgressAndFailure()
    {
        owner_sim::Simulator sim;
        QVERIFY(sim.start(0) != 0);
        // The size of 1000 bytes makes the progress easy to work out: the stall after 426 bytes is
        // 42.6 percent, which the card rounds to 43.
        sim.publishUpdate({{"build", 500}, {"installer", std::string(1000, '#')}});
        sim.setUpdateFault({{"mode", "stall"}, {"bytes", 426}});
        UpdateManager::Settings settings;
        settings.publicKey = sim.updatePublicKey();
        settings.client.caFile = sim.updateCaFile();
        // The idle limit must outlast the checks and the picture taken during the stall, including
        // their 200 ms wait, yet end the download soon enough for the failure check.
        settings.client.idleTimeout = std::chrono::milliseconds(1500);
        // Reports a successful launch without starting a process, so the test never runs the
        // downloaded bytes.
        settings.start = [](const QString &, const QStringList &) { return true; };
        UpdateManager manager(settings);
        UpdateService remembered;
        remembered.remember(UpdateType::optional, sim.updateInstallerUrl().toString());
        int drawerCloses = 0;
        bool drawerStaysShown = true;
        // The count rises at the call itself. The inner coroutine takes the answer as a parameter,
        // which lives in its own frame, and captures nothing that could be gone when it resumes.
        auto closeDrawer = [&drawerCloses, &drawerStaysShown]() -> QCoro::Task<bool> {
            ++drawerCloses;
            return [](bool shown) -> QCoro::Task<bool> { co_return shown; }(drawerStaysShown);
        };
        Forms f = makeForms({nullptr, &remembered, &manager, closeDrawer});
        connect(f.entry, &MainShellUpdateEntry::changed, this, [&f] { f.build(); });

        // The drawer's button closes the drawer first; a shell gone meanwhile stops it.
        drawerStaysShown = false;
        QTest::mouseClick(qobject_cast<QPushButton *>(f.find("drawer-update-button")), Qt::LeftButton);
        QTRY_COMPARE(drawerCloses, 1);
        QVERIFY(!f.entry->isUpdating());

        drawerStaysShown = true;
        QTest::mouseClick(qobject_cast<QPushButton *>(f.find("drawer-update-button")), Qt::LeftButton);
        QTRY_COMPARE(f.text("desktop-update-subtitle"), update_texts::downloadingPrefix + QStringLiteral("43٪"));
        QVERIFY(f.find("update-progress-ring"));
        QVERIFY(f.find("drawer-update-progress"));
        QVERIFY(!f.find("update-icon-button")->isEnabled());
        QTest::qWait(200);
        f.grab(QStringLiteral("installer_downloading"));

        // The stall ends after the idle limit: the failure message, and idle again.
        QTRY_VERIFY_WITH_TIMEOUT(!f.entry->isUpdating(), test_support::kEventWaitMs);
        QTRY_COMPARE(snackText(f.window.get()), update_texts::failed);
        QCOMPARE(f.text("desktop-update-subtitle"), update_texts::readyToDownload);
        f.grab(QStringLiteral("installer_failed"));

        // A whole, signed installer: downloading, then installing, then idle.
        sim.setUpdateFault({{"mode", "none"}});
        // The states pass too quickly to poll for, so each change is recorded. Qt calls slots in
        // the order they were connected, so the rebuild connected earlier has run by the time this
        // one reads the new subtitle.
        QList<QString> subtitles;
        connect(f.entry, &MainShellUpdateEntry::changed, this, [&] { subtitles << f.text("desktop-update-subtitle"); });
        f.entry->handleUpdateTap(false);
        // The entry is also idle before the update begins; without the check for a recorded
        // subtitle this wait could succeed at once.
        QTRY_VERIFY(!subtitles.isEmpty() && !f.entry->isUpdating());
        QVERIFY(subtitles.contains(update_texts::installingNewVersion));
        QVERIFY(subtitles.contains(update_texts::downloadingPrefix + QStringLiteral("100٪")));
    }
};

QTEST_MAIN(TestShellUpdateEntry)
#include "tst_shell_update_entry.moc"
