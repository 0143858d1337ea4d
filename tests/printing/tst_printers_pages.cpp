// The printers pages as the program builds them: the registry's printers holder through
// the route table, the system's printers from the private print server (cups-run.sh),
// the switch, the cards two to a row, deleting, the form's checks, and pictures under
// screens/.

#include "support/app_fixture.h"
#include "support/event_waits.h"
#include "support/route_window.h"

#include "app/app_routes.h"
#include "app/dependencies.h"
#include "core/di/service_registry.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/session/user.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/data/printer_storage.h"
#include "features/printing/domain/printer_repository.h"
#include "features/printing/view/printer_add_screen.h"
#include "features/printing/view/printer_section.h"
#include "features/printing/view/printers_screen.h"
#include "features/printing/data/printer_service.h"
#include "features/printing/view/order_print_actions.h"
#include "features/printing/data/receipt_builder.h"
#include "features/printing/domain/printer_interface.h"
#include "core/async/fire_and_forget.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/kit_test_support.h"
#include "cups_pdf_files.h"
#include "wait_or_throw.h"

#include <owner_sim/simulator.h>

#include <QAbstractButton>
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QPrintDialog>

#include "print_dialog_wait.h"
#include <QProcess>
#include <QPrinter>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmora;

namespace {

// Fixed at build time by a macro. grab() and the print dialog test each create the folder before
// they save, so it need not exist beforehand.
const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

// Searches the whole tree under root for an object with both this name and this type, so a widget
// of another class under the same name counts as not found. A null root gives null instead of a
// crash, so a page that did not open can be passed straight in.
template <typename T>
T *find(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// Empty both when no message bar is up and when the bar has no label of that name, so a comparison
// with QString() reads as "nothing is told".
QString snackText(QWidget *context)
{
    QWidget *bar = MySnackBar::current(context);
    auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and these depend on it, since one
// registry, router, window and simulator serve the whole run. The first test needs a holder that
// has listed nothing; form_checksAndTrimmedTitle stores the Kitchen printer, and
// twoCards_sideBySide_andTheSwitch adds Counter and turns automatic printing on. The tests after
// them pick printers by index and expect exactly these two. A test that adds or removes a printer
// or queue, or resizes the window, has to put that back before it ends.
class TestPrintersPages : public QObject {
    Q_OBJECT

    owner_sim::Simulator _sim;
    // Holds the preferences of this run. It is deleted with the test object, after the router and
    // window declared below it.
    QTemporaryDir _dir;
    ServiceRegistry &_registry = sl; // the order views' printing reads the program's registry
    // Not owned: it points at the registry's session, which the router also takes by reference.
    AuthSession *_session = nullptr;
    std::unique_ptr<AppRouter> _router;
    std::unique_ptr<QWidget> _window;
    // Set one second back because a file's time can be coarser than the clock. A receipt written
    // in the same second as the start would otherwise look older than the run and be left behind.
    const QDateTime _started = QDateTime::currentDateTime().addSecs(-1);

    // Looks the holder up on each call. initTestCase checks that the registry returns the same
    // object every time, so what the tests read here is the state the pages show.
    PrintersCubit &cubit() { return _registry.get<PrintersCubit>(); }

    // Pending events are handled first, so layouts and repaints still queued are in the picture. A
    // failed save marks the running test as failed but returns only from this helper; the calling
    // test goes on.
    void grab(const QString &name)
    {
        QApplication::processEvents();
        QDir().mkpath(screensDir);
        const QString path = screensDir + u'/' + name + QStringLiteral(".png");
        QVERIFY2(_window->grab().save(path), qPrintable(path));
    }

    // Asked for again after each navigation or resize rather than kept, because a pointer taken
    // earlier may belong to a page that is no longer shown.
    QWidget *page() const { return _router->currentPage(); }

private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        // Dialogs then stand in their final place at once, so a click sent right after one is
        // found does not meet a moving target.
        ModalSurface::setAnimationsEnabled(false);
        QVERIFY(_sim.start(0) != 0);
        test_support::useSimulatorConfig(_sim, _dir);
        // A printer list saved by an earlier run without its backup copy: start-up makes it.
        {
            // The inner block ends this store before start-up reads the preferences in the same
            // folder. The value has to be there first, because the backup is made during start-up.
            PreferenceStore prefs(_dir.filePath(QStringLiteral("prefs.ini")));
            prefs.setString(QStringLiteral("printers"), QStringLiteral("[]"));
        }
        printing_test::waitOrThrow(initDependencies(_registry, test_support::preferencesIn(_dir)));
        // Only the "printers" key was written above, so "[]" under the backup key can only have
        // come from start-up.
        QCOMPARE(_registry.get<PreferenceStore>().getString(QStringLiteral("printers_backup")), QStringLiteral("[]"));
        // Two lookups must give one object. If each gave a new one, the tests would change one
        // holder while the pages listened to another.
        QCOMPARE(&_registry.get<PrintersCubit>(), &_registry.get<PrintersCubit>());
        // Signed in, so that the printing reports reach the simulator's log instead of
        // ending the session with a 401.
        auto &secure = dynamic_cast<MemorySecureStore &>(_registry.get<SecureStore>());
        // The cast to a reference throws std::bad_cast if the registry holds any other kind of
        // secure store, so the token is never written to one that is not in memory.
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = _sim.signIn();
        _session = &_registry.get<AuthSession>();
        _session->setHasToken(true);
        auto user = std::make_shared<User>();
        user->role = QStringLiteral("owner");
        _session->setUser(user);
        // Built only after the session has its token and user, so the first route is already
        // decided for a signed-in owner.
        _router = std::make_unique<AppRouter>(*_session, appRoutes(_registry, AppRouteHolders{}), AppRouterOptions{{}, false});
        // 1000 pixels is wide enough for two cards in a row. The card test narrows the window to
        // 700 and 380 and then returns to this size.
        _window = test_support::showInWindow(_router->view(), QSize(1000, 760));
        // The pages are Persian, so the start edge is the right one; the ink check on the cards
        // relies on this.
        _window->setLayoutDirection(Qt::RightToLeft);
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void cleanupTestCase()
    {
        _window.reset();
        _router.reset();
        // The receipts this run sent to the Kitchen queue (direct prints carry the bridge's
        // default title).
        QTest::qWait(1000);
        // The folder where cups-pdf leaves its output, taken from the environment of the run.
        // Several tests poll it to see that a job really went through the print server.
        const QDir out(qEnvironmentVariable("VELMORA_TEST_CUPS_PDF_OUT"));
        // Both conditions are needed: the name pattern keeps other documents, and the time keeps
        // receipts that were there before this run.
        for (const QFileInfo &f : out.entryInfoList({QStringLiteral("receipt*-job_*.pdf")}, QDir::Files))
            if (f.lastModified() >= _started)
                QFile::remove(f.filePath());
    }

    // The add page shows the holder's list of system printers as it changes: opened before
    // the first listing ends, and opened while a queue was installed after the last one.
    void addPage_followsTheSystemPrinters()
    {
        // Stops the test outside the private print server. The lpadmin calls below install and
        // delete queues, and would otherwise act on the printers of the machine itself.
        QCOMPARE(qEnvironmentVariable("VELMORA_TEST_CUPS"), QStringLiteral("1"));
        // True only while this is the first test to open a printers page, since opening one starts
        // the listing.
        QVERIFY(cubit().state().installedPrinters.isEmpty()); // nothing listed yet in this run
        _router->go(QStringLiteral("/printers/add"));
        auto *form = qobject_cast<PrinterAddScreen *>(page());
        QVERIFY(form);
        auto *printers = find<QComboBox>(form, QStringLiteral("printer-connection-dropdown"));
        auto *note = find<QLabel>(form, QStringLiteral("printer-none-note"));
        QVERIFY(printers && note);
        // No events have run since the page opened, so the listing cannot have arrived yet. This
        // is the moment when the drop-down is empty and the note stands in for it.
        QCOMPARE(printers->count(), 0);
        QVERIFY(note->isVisibleTo(form));
        // The wait runs the event loop, which lets the listing finish and the open form take up
        // its result without being reopened.
        QVERIFY(QTest::qWaitFor([printers] { return printers->count() == 2; }, test_support::kEventWaitMs));
        QVERIFY(printers->findText(QStringLiteral("Kitchen")) >= 0);
        QVERIFY(printers->findText(QStringLiteral("Closed")) >= 0);
        // The arrival of the list must not choose a printer for the owner: -1 means that nothing
        // is selected.
        QCOMPARE(printers->currentIndex(), -1);
        QVERIFY(!note->isVisibleTo(form));

        // A queue installed while the printers page is open is a choice on the add page.
        const auto lpadmin = [](const QStringList &arguments) {
            // True only if the tool started, ended within 20 seconds without crashing and returned
            // 0. The wait blocks without running the test's event loop, so the holder cannot
            // change until lpadmin is done.
            QProcess p;
            p.start(QStringLiteral("lpadmin"), arguments);
            return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        _router->go(QStringLiteral("/printers"));
        // The holder has two queues before Bar is installed, so Bar in the drop-down later proves
        // that a newer listing reached it.
        QVERIFY(QTest::qWaitFor([this] { return cubit().state().installedPrinters.size() == 2; }, test_support::kEventWaitMs));
        // The -E must come after -p: there it enables the queue and lets it accept jobs, while
        // before -p the same flag asks for an encrypted connection.
        QVERIFY(lpadmin({QStringLiteral("-p"), QStringLiteral("Bar"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                         QStringLiteral("-m"), QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"), QStringLiteral("-E")}));
        QTest::mouseClick(find<QPushButton>(page(), QStringLiteral("printers-add-fab")), Qt::LeftButton);
        // The click opened a new form, so both the form and its drop-down are looked up afresh.
        form = qobject_cast<PrinterAddScreen *>(page());
        QVERIFY(form);
        printers = find<QComboBox>(form, QStringLiteral("printer-connection-dropdown"));
        QVERIFY(QTest::qWaitFor([printers] { return printers->findText(QStringLiteral("Bar")) >= 0; }, test_support::kEventWaitMs));
        // Kitchen, Closed and the new Bar: the newer listing replaces the old one and does not add
        // to it, which would give five.
        QCOMPARE(printers->count(), 3);
        grab(QStringLiteral("printers-form-new-queue"));

        QVERIFY(_router->pop());

        // A configured printer whose queue was installed since the last listing opens for
        // editing with its queue chosen once the listing holds it.
        QVERIFY(printing_test::waitOrThrow(
            cubit().addPrinter(QStringLiteral("Terrace"), PrintProfile{}, QStringLiteral("تراس"), false)));
        // A copy, because the id is still needed for the edit button and for the removal that
        // takes the entry out of the holder's list. It is the last entry, as it was added just
        // now.
        const PrinterModel terrace = cubit().state().printers.last();
        // The printer was stored under this connection name before the queue exists, so the form
        // has to match the name when a later listing brings the queue.
        QVERIFY(lpadmin({QStringLiteral("-p"), QStringLiteral("Terrace"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                         QStringLiteral("-m"), QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"), QStringLiteral("-E")}));
        _router->go(QStringLiteral("/printers"));
        QTest::mouseClick(find<QToolButton>(page(), QStringLiteral("printer-edit-") + terrace.id), Qt::LeftButton);
        form = qobject_cast<PrinterAddScreen *>(page());
        QVERIFY(form);
        printers = find<QComboBox>(form, QStringLiteral("printer-connection-dropdown"));
        // Waits for the text and not only for the entry: the stored connection must become the
        // selected one without a click.
        QVERIFY(QTest::qWaitFor([printers] { return printers->currentText() == QLatin1String("Terrace"); }, test_support::kEventWaitMs));
        QVERIFY(_router->pop());

        // Removed again, they leave the lists as the later tests expect.
        QVERIFY(printing_test::waitOrThrow(cubit().removePrinter(terrace.id)));
        // The queues leave the server and not just the program's list, so the listing started by
        // the page below can no longer return them.
        QVERIFY(lpadmin({QStringLiteral("-x"), QStringLiteral("Bar")}));
        QVERIFY(lpadmin({QStringLiteral("-x"), QStringLiteral("Terrace")}));
        _router->go(QStringLiteral("/printers"));
        // form_checksAndTrimmedTitle counts exactly two choices as soon as its form opens, so the
        // shorter list must have reached the holder by now.
        QVERIFY(QTest::qWaitFor([this] { return cubit().state().installedPrinters.size() == 2; }, test_support::kEventWaitMs));
    }

    void emptyPage_switchDisabled()
    {
        _router->go(QStringLiteral("/printers"));
        auto *screen = qobject_cast<PrintersScreen *>(page());
        QVERIFY(screen);
        // The page lists the system's printers each time it is built.
        QVERIFY(QTest::qWaitFor([this] { return !cubit().state().installedPrinters.isEmpty(); }, test_support::kEventWaitMs));
        auto *toggle = find<QAbstractButton>(screen, QStringLiteral("printers-auto-print-switch"));
        QVERIFY(toggle);
        // System queues are listed at this point, yet the switch stays off: it depends on the
        // printers configured in the program, not on what the server offers.
        QVERIFY(!toggle->isEnabled());
        auto *row = find<PrinterSwitchRow>(screen, QStringLiteral("printers-auto-print"));
        QCOMPARE(row->subtitleLabel()->text(), QStringLiteral("ابتدا یک چاپگر اضافه کنید"));
        QVERIFY(find<QWidget>(screen, QStringLiteral("printers-empty")));
        // The header count uses Latin digits, unlike the chips on the cards, which show the
        // Persian ones.
        QCOMPARE(find<QLabel>(screen, QStringLiteral("printers-count"))->text(), QStringLiteral("0 چاپگر"));
        grab(QStringLiteral("printers-empty"));
    }

    void form_checksAndTrimmedTitle()
    {
        _router->go(QStringLiteral("/printers"));
        QTest::mouseClick(find<QPushButton>(page(), QStringLiteral("printers-add-fab")), Qt::LeftButton);
        QCOMPARE(_router->location(), QStringLiteral("/printers/add"));
        auto *form = qobject_cast<PrinterAddScreen *>(page());
        QVERIFY(form);
        auto *printers = find<QComboBox>(form, QStringLiteral("printer-connection-dropdown"));
        // No wait is needed here, unlike in the first test: the holder already has the listing,
        // and the form fills its drop-down from it when built.
        QCOMPARE(printers->count(), 2);
        QCOMPARE(printers->currentIndex(), -1);
        QVERIFY(!find<QLabel>(form, QStringLiteral("printer-none-note"))->isVisibleTo(form));
        QCOMPARE(find<QComboBox>(form, QStringLiteral("printer-copies-dropdown"))->count(), 3);
        auto *save = find<QPushButton>(form, QStringLiteral("printer-save-button"));
        auto *test = find<QPushButton>(form, QStringLiteral("printer-test-button"));
        // A test page needs a printer, so with none chosen the click ends in a message and sends
        // no job.
        QTest::mouseClick(test, Qt::LeftButton);
        QCOMPARE(snackText(form), QStringLiteral("چاپگر را انتخاب کنید"));
        auto *title = find<AppTextField>(form, QStringLiteral("printer-title-field"));
        // A title of spaces counts as empty. A printer is chosen before saving, so the refusal is
        // not about a missing connection.
        title->setText(QStringLiteral("   "));
        QVERIFY(velmora::test::chooseInDropDown(printers, printers->findText(QStringLiteral("Kitchen"))));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(snackText(form), QStringLiteral("مقادیر را درست وارد کنید"));
        // A refused save must leave the list untouched; the message alone would not show that.
        QVERIFY(cubit().state().printers.isEmpty());
        title->setText(QStringLiteral("  آشپزخانه  "));
        auto *copies = find<QComboBox>(form, QStringLiteral("printer-copies-dropdown"));
        // The choice is by row, counted from 0, so row 1 is two copies, as the stored profile
        // confirms below.
        QVERIFY(velmora::test::chooseInDropDown(copies, 1));
        auto *paper = find<QComboBox>(form, QStringLiteral("printer-paper-dropdown"));
        // Found by its data and not by its row or label, so the order and wording of the paper
        // sizes may change.
        QVERIFY(velmora::test::chooseInDropDown(paper, paper->findData(int(PaperSize::mm58))));
        grab(QStringLiteral("printers-form"));
        QTest::mouseClick(save, Qt::LeftButton);
        // Saving finishes later than the click. The return to the list is the sign that it is
        // done, and only then is the stored value read.
        QVERIFY(QTest::qWaitFor([this] { return _router->location() == QLatin1String("/printers"); }, test_support::kEventWaitMs));
        // Read from the repository and not from the holder, to show that the printer was stored
        // and is not only on screen.
        const QList<PrinterModel> stored = _registry.get<PrinterRepository>().getAll();
        QCOMPARE(stored.size(), 1);
        // The two spaces typed on each side are gone: the title is trimmed before it is stored.
        QCOMPARE(stored[0].title, QStringLiteral("آشپزخانه"));
        QCOMPARE(stored[0].connectionName, QStringLiteral("Kitchen"));
        QCOMPARE(stored[0].profile.copies, 2);
        QCOMPARE(stored[0].profile.paperSize, PaperSize::mm58);
    }

    // The form's messages stand above its bottom bar, never over its two buttons.
    void form_messageStandsAboveTheButtons()
    {
        _router->go(QStringLiteral("/printers"));
        QTest::mouseClick(find<QPushButton>(page(), QStringLiteral("printers-add-fab")), Qt::LeftButton);
        auto *form = qobject_cast<PrinterAddScreen *>(page());
        QVERIFY(form);
        auto *test = find<QPushButton>(form, QStringLiteral("printer-test-button"));
        auto *save = find<QPushButton>(form, QStringLiteral("printer-save-button"));
        QTest::mouseClick(test, Qt::LeftButton);
        QCOMPARE(snackText(form), QStringLiteral("چاپگر را انتخاب کنید"));
        QWidget *bar = MySnackBar::current(form);
        // The new bar gets its final size and place while events are handled; measured earlier,
        // its rectangle could be a provisional one.
        QApplication::processEvents();
        // The bar and the buttons have different parents, so all rectangles are mapped to the
        // window before they are compared.
        const QRect barAt(bar->mapTo(_window.get(), QPoint()), bar->size());
        for (QPushButton *button : {test, save}) {
            const QRect at(button->mapTo(_window.get(), QPoint()), button->size());
            QVERIFY2(!barAt.intersects(at), qPrintable(button->objectName()));
            // Stricter than not overlapping, which a bar beside the buttons would also pass.
            // QRect::bottom() is the last row inside the rectangle: a bar at y 600 with height 40
            // ends at 639, so a button starting at 640 passes.
            QVERIFY(barAt.bottom() < at.top());
        }
        grab(QStringLiteral("printers-form-message"));
        MySnackBar::hideCurrent(form);
        _router->go(QStringLiteral("/printers"));
    }

    // A test page is told like an order print: a queue that refuses jobs is named in the
    // failure text; one that takes the page says nothing.
    void form_testPrintFailureIsTold()
    {
        _router->go(QStringLiteral("/printers/add"));
        auto *form = qobject_cast<PrinterAddScreen *>(page());
        QVERIFY(form);
        // The spaces are deliberate: the failure text at the end names the title without them.
        // This form is never saved, so the stored list keeps its single printer.
        find<AppTextField>(form, QStringLiteral("printer-title-field"))->setText(QStringLiteral(" پیشخوان "));
        auto *printers = find<QComboBox>(form, QStringLiteral("printer-connection-dropdown"));
        auto *test = find<QPushButton>(form, QStringLiteral("printer-test-button"));
        MySnackBar::hideCurrent(form); // the form check's message before
        // The earlier message has to be gone first, or the check for silence after the successful
        // page would read the old text.
        QTRY_COMPARE(snackText(form), QString());

        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        // Typing on the closed drop-down selects by its keyboard search, the way an owner would
        // without opening the list.
        QTest::keyClicks(printers, QStringLiteral("Kitchen"));
        QCOMPARE(printers->currentText(), QStringLiteral("Kitchen"));
        QTest::mouseClick(test, Qt::LeftButton);
        const QDir out(qEnvironmentVariable("VELMORA_TEST_CUPS_PDF_OUT"));
        // A file counts only when it is new and not empty, because it can appear in the folder
        // before its content is written. The pattern leaves the job's title open, and the long
        // limit allows for the print server's own pace.
        QVERIFY(QTest::qWaitFor([&] {
            for (const QFileInfo &f : out.entryInfoList({QStringLiteral("*-job_*.pdf")}, QDir::Files))
                if (f.lastModified() >= started && f.size() > 0)
                    return true;
            return false;
        }, 60000));
        // The output file is there, so the job was taken; a successful test page must leave the
        // owner without any message.
        QCOMPARE(snackText(form), QString());

        QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search, not "KitchenClosed"
        QTest::keyClicks(printers, QStringLiteral("Closed"));
        QCOMPARE(printers->currentText(), QStringLiteral("Closed"));
        QTest::mouseClick(test, Qt::LeftButton);
        // The text names the title typed in the form, not the queue "Closed", so the owner sees
        // the name they gave.
        QTRY_COMPARE_WITH_TIMEOUT(snackText(form), QStringLiteral("چاپ فاکتور روی «پیشخوان» انجام نشد"), test_support::kEventWaitMs);
        grab(QStringLiteral("printers-form-test-failed"));
    }

    void twoCards_sideBySide_andTheSwitch()
    {
        // The second printer uses a default profile, which gives the 80 mm paper and single copy
        // expected on its card. Its connection matches no queue, which the edit and order printing
        // tests rely on.
        QVERIFY(printing_test::waitOrThrow(cubit().addPrinter(QStringLiteral("Counter"), PrintProfile{}, QStringLiteral("صندوق"), true)));
        _router->go(QStringLiteral("/printers"));
        auto *screen = page();
        QApplication::processEvents();
        const QList<PrinterModel> printers = cubit().state().printers;
        QCOMPARE(printers.size(), 2);
        auto *first = find<QWidget>(screen, QStringLiteral("printer-card-") + printers[0].id);
        auto *second = find<QWidget>(screen, QStringLiteral("printer-card-") + printers[1].id);
        QVERIFY(first && second);
        // One card, one set of digits: the copies in the Persian digits of the paper chip.
        const auto texts = [](QWidget *card) {
            QStringList all;
            for (const QLabel *label : card->findChildren<QLabel *>())
                all << label->text();
            return all;
        };
        // The expected chips follow each printer's connection and not its position: Kitchen was
        // saved with 58 mm and two copies, the other keeps the defaults.
        for (int i = 0; i < 2; ++i) {
            const bool kitchen = printers[i].connectionName == QLatin1String("Kitchen");
            const QStringList chips = texts(i == 0 ? first : second);
            QVERIFY2(chips.contains(kitchen ? QStringLiteral("کاغذ ۵۸ میلی‌متر") : QStringLiteral("کاغذ ۸۰ میلی‌متر")), qPrintable(chips.join(QStringLiteral(" | "))));
            QVERIFY2(chips.contains(kitchen ? QStringLiteral("۲ نسخه") : QStringLiteral("۱ نسخه")), qPrintable(chips.join(QStringLiteral(" | "))));
        }
        QCOMPARE(first->mapTo(screen, QPoint()).y(), second->mapTo(screen, QPoint()).y());
        // One pixel is allowed because an odd width cannot be halved: 901 pixels become 450 and
        // 451.
        QVERIFY(qAbs(first->width() - second->width()) <= 1);
        QCOMPARE(find<QLabel>(screen, QStringLiteral("printers-count"))->text(), QStringLiteral("2 چاپگر"));
        auto *toggle = find<QAbstractButton>(screen, QStringLiteral("printers-auto-print-switch"));
        QVERIFY(toggle->isEnabled());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return cubit().state().autoPrint; }, test_support::kEventWaitMs));
        // The holder's state changed on screen; this checks that the setting was stored as well.
        QVERIFY(_registry.get<PrinterRepository>().getAutoPrint());
        grab(QStringLiteral("printers-two-cards"));
        // A card's column stands at its start edge, the right: its Latin system name too, as its
        // Persian title and chips do.
        for (QWidget *card : {first, second})
            for (const char *name : {"printer-section-title", "printer-section-subtitle"}) {
                auto *label = find<QLabel>(card, QString::fromLatin1(name));
                const QImage drawn = velmora::test::grabbedPart(label);
                // The most frequent colour in the label's picture is taken as its background, so
                // the ink is found without knowing the theme's colours.
                const QColor ground = velmora::test::commonColour(drawn, drawn.rect());
                const auto [from, to] = velmora::test::inkColumns(drawn, ground);
                // The ink must begin past the first third and end within the last few pixels. In a
                // label 300 wide, text drawn over columns 240 to 297 passes, while the same text
                // at the left, over 2 to 60, fails both parts.
                QVERIFY2(from > label->width() / 3 && to > label->width() - 6,
                         qPrintable(QStringLiteral("%1 \"%2\": ink %3..%4 of %5")
                                        .arg(QLatin1String(name), label->text())
                                        .arg(from)
                                        .arg(to)
                                        .arg(label->width())));
            }
        // Narrower than the two-card width: one card to a row.
        _window->resize(700, 760);
        // The resize only takes effect in the layout once events are handled; the positions read
        // before that would still be those of two columns.
        QApplication::processEvents();
        screen = page();
        first = find<QWidget>(screen, QStringLiteral("printer-card-") + printers[0].id);
        second = find<QWidget>(screen, QStringLiteral("printer-card-") + printers[1].id);
        QVERIFY(first->mapTo(screen, QPoint()).y() < second->mapTo(screen, QPoint()).y());
        // Narrower still, a card's chips wrap inside it instead of running past its edge.
        _window->resize(380, 760);
        QApplication::processEvents();
        screen = page();
        first = find<QWidget>(screen, QStringLiteral("printer-card-") + printers[0].id);
        grab(QStringLiteral("printers-card-380"));
        const QList<QLabel *> chips = first->findChildren<QLabel *>(QStringLiteral("printer-chip"));
        // Three chips are expected, so the loop below cannot pass by finding none.
        QCOMPARE(chips.size(), 3);
        QSet<int> rows;
        for (QLabel *chip : chips) {
            const QRect r(chip->mapTo(first, QPoint()), chip->size());
            QVERIFY2(first->rect().contains(r), qPrintable(chip->text()));
            // The chip lying inside the card is not enough, as its text could still be cut off;
            // the text's full width has to fit within the chip.
            QVERIFY(chip->fontMetrics().horizontalAdvance(chip->text()) <= chip->contentsRect().width());
            // A set of top edges, so chips in one row count once. More than one value after the
            // loop means that they wrapped.
            rows.insert(r.top());
            for (QLabel *other : chips)
                if (other != chip)
                    QVERIFY(!r.intersects(QRect(other->mapTo(first, QPoint()), other->size())));
        }
        QVERIFY(rows.size() > 1);
        // The tests that follow use the same window and expect its first size.
        _window->resize(1000, 760);
        QApplication::processEvents();
    }

    void edit_missingSystemPrinterOpensWithNone()
    {
        _router->go(QStringLiteral("/printers"));
        // Index 1 is Counter, as Kitchen was stored first.
        const PrinterModel counter = cubit().state().printers[1];
        QCOMPARE(counter.connectionName, QStringLiteral("Counter")); // not a queue of this server
        QTest::mouseClick(find<QToolButton>(page(), QStringLiteral("printer-edit-") + counter.id), Qt::LeftButton);
        auto *form = qobject_cast<PrinterAddScreen *>(page());
        QVERIFY(form);
        QCOMPARE(find<QLabel>(form, QStringLiteral("printer-form-title"))->text(), QStringLiteral("ویرایش چاپگر"));
        QCOMPARE(find<AppTextField>(form, QStringLiteral("printer-title-field"))->text(), QStringLiteral("صندوق"));
        // The stored connection is not among the listed queues, so nothing is selected; the form
        // does not fall back to another queue.
        QCOMPARE(find<QComboBox>(form, QStringLiteral("printer-connection-dropdown"))->currentIndex(), -1);
        // With the title still filled in, the save is refused for lack of a queue, so the stored
        // printer stays as it was.
        QTest::mouseClick(find<QPushButton>(form, QStringLiteral("printer-save-button")), Qt::LeftButton);
        QCOMPARE(snackText(form), QStringLiteral("مقادیر را درست وارد کنید"));
        QVERIFY(_router->pop());
    }

    // The system print dialog of the PDF button: cancelled, the call completes normally;
    // printed, the document's own bytes become a job of the chosen queue.
    void printDialog_cancelAndPrint()
    {
        PrinterInterface &bridge = _registry.get<PrinterInterface>();
        // The bytes are made once and handed to both rounds; an empty order is enough, since only
        // the way to the printer matters here.
        const QByteArray pdf = _registry.get<ReceiptBuilder>().render(OrderSummary{}, PaperSize::mm80, PrintTemplate::full).pdf;
        // A file's name, as the program's own "receipt.pdf".
        const QString title = QStringLiteral("velmora-dialog-") + QString::number(QDateTime::currentMSecsSinceEpoch())
            + QStringLiteral(".pdf");
        // Cancelled first, then printed, under the same title. A single file at the end therefore
        // also shows that the cancelled round sent no job.
        for (const bool print : {false, true}) {
            // Shared with the coroutine, so the flag still exists if a failed check leaves this
            // test while the dialog is open.
            auto done = std::make_shared<bool>(false);
            fireAndForget(
                [](PrinterInterface *b, QByteArray bytes, QString name, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
                    // Everything arrives as a parameter, because parameters are copied into the
                    // coroutine's frame. Captures would live in the temporary lambda, which is
                    // gone at the end of the statement while the coroutine still waits for the
                    // dialog.
                    co_await b->printPdf(bytes, name);
                    *flag = true;
                }(&bridge, pdf, title, done),
                QStringLiteral("test.print-dialog"));
            QPrintDialog *dialog = nullptr;
            // The dialog opens from the event loop some time after the call, so the lambda stores
            // the pointer and ends the wait once it is not null.
            QVERIFY(QTest::qWaitFor([&dialog] { return (dialog = printing_test::shownPrintDialog()) != nullptr; }, test_support::kEventWaitMs));
            QCOMPARE(dialog->windowTitle(), title);
            if (print) {
                // The dialog already offers Kitchen, so accepting it without a choice sends the
                // job there.
                QCOMPARE(dialog->printer()->printerName(), QStringLiteral("Kitchen"));
                dialog->accept();
            } else {
                dialog->reject();
            }
            // Reached after either button: cancelling must end the awaited call normally, since an
            // exception would skip the line that sets the flag.
            QVERIFY(QTest::qWaitFor([done] { return *done; }, test_support::kEventWaitMs));
        }
        // The one printed job lands in cups-pdf's folder under the document's name, and
        // nothing else.
        const QDir out(qEnvironmentVariable("VELMORA_TEST_CUPS_PDF_OUT"));
        QStringList files;
        QVERIFY(QTest::qWaitFor([&] {
            // The job number is not known beforehand, so it is left as a wildcard; the time in the
            // title keeps files of other runs out of the match.
            files = out.entryList({printing_test::cupsPdfFile(title, QStringLiteral("*"))}, QDir::Files);
            return !files.isEmpty() && QFileInfo(out.filePath(files.first())).size() > 0;
        }, 60000));
        QCOMPARE(files.size(), 1);
        QTest::qWait(500);
        for (const QString &f : files)
            QFile::remove(out.filePath(f));
    }

    // The system print dialog opens whole with the program's font and direction, and printing
    // to a file proposes the document's name in Documents (else the home folder), never the
    // working directory; the file printed goes there.
    void printDialog_fitsAndPrintsToDocuments_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::newRow("Documents exists") << true;
        QTest::newRow("no Documents") << false;
    }
    void printDialog_fitsAndPrintsToDocuments()
    {
        QFETCH(bool, documents);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The next statement deletes this folder with everything in it, so it must lie below the
        // home folder; the added slash also rules out the home folder itself.
        QVERIFY(folder.startsWith(QDir::homePath() + QLatin1Char('/')));
        QDir(folder).removeRecursively();
        if (documents)
            QVERIFY(QDir().mkpath(folder));
        // With a home of /home/u, the first row expects /home/u/Documents/receipt.pdf and the
        // second /home/u/receipt.pdf.
        const QString expected = (documents ? folder : QDir::homePath()) + QStringLiteral("/receipt.pdf");
        // Removed beforehand, so that the bytes compared at the end can only come from this print.
        QFile::remove(expected);
        QTemporaryDir work; // the working directory, as a version folder would be
        const QString previous = QDir::currentPath();
        // An empty folder of its own becomes the working directory, so a file written there by
        // mistake is easy to see.
        QVERIFY(QDir::setCurrent(work.path()));

        PrinterInterface &bridge = _registry.get<PrinterInterface>();
        const QByteArray pdf = _registry.get<ReceiptBuilder>().render(OrderSummary{}, PaperSize::mm80, PrintTemplate::full).pdf;
        auto done = std::make_shared<bool>(false);
        fireAndForget(
            [](PrinterInterface *b, QByteArray bytes, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
                co_await b->printPdf(bytes); // the receipt's own document name
                *flag = true;
            }(&bridge, pdf, done),
            QStringLiteral("test.print-dialog-file"));
        QPrintDialog *dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&dialog] { return (dialog = printing_test::shownPrintDialog()) != nullptr; }, test_support::kEventWaitMs));
        QApplication::processEvents();
        // A dialog smaller than its size hint would squeeze or cut its contents under the
        // program's font.
        QVERIFY2(dialog->width() >= dialog->sizeHint().width() && dialog->height() >= dialog->sizeHint().height(),
                 qPrintable(QStringLiteral("%1x%2 < %3x%4")
                                .arg(dialog->width())
                                .arg(dialog->height())
                                .arg(dialog->sizeHint().width())
                                .arg(dialog->sizeHint().height())));
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            // Hidden buttons are left out because their positions say nothing about what the owner
            // sees.
            if (!button->isVisibleTo(dialog))
                continue;
            const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
            QVERIFY2(dialog->rect().contains(at), qPrintable(button->text() + QStringLiteral(" stands outside")));
        }
        QDir().mkpath(screensDir);
        QVERIFY(dialog->grab().save(screensDir + QStringLiteral("/print-dialog.png")));

        // This object name and "printers" below belong to Qt's own print dialog and not to the
        // program, so each lookup is checked before it is used.
        auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(file);
        QCOMPARE(file->text(), expected);
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        QVERIFY(printers);
        printers->setCurrentIndex(printers->count() - 1); // "Print to File (PDF)"
        QVERIFY(file->isEnabled());
        // Compared a second time because choosing the file entry could make the dialog replace the
        // proposed name.
        QCOMPARE(file->text(), expected);
        dialog->accept();
        QVERIFY(QTest::qWaitFor([done] { return *done; }, test_support::kEventWaitMs));
        // Restored before the temporary folder is removed at the end of the test, so the process
        // does not stay in a deleted directory.
        QVERIFY(QDir::setCurrent(previous));
        QFile written(expected);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Byte for byte the document handed in: printing to a file passes it on and does not draw
        // it again.
        QCOMPARE(written.readAll(), pdf);
        QVERIFY(QDir(work.path()).isEmpty());
        written.remove();
    }

    // The order views' printing: a printer that failed is named to the owner, the others
    // print; after a confirmation it prints by itself only while the switch is on.
    void orderPrint_failedPrinterNamed()
    {
        // The result below rests on this pair: one printer that can print and one that cannot.
        QCOMPARE(cubit().state().printers.size(), 2); // Kitchen, and Counter which is no queue here
        QVERIFY(cubit().state().autoPrint);
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        OrderSummary order;
        order.id = QStringLiteral("777");
        order.storeName = QStringLiteral("رستوران نمونه");
        PrinterService &service = _registry.get<PrinterService>();
        // Waits for the whole report, so the outcome of both printers is known before the message
        // is read.
        const PrintReport report = printing_test::waitOrThrow(printOrderFromView(service, _window.get(), order));
        QCOMPARE(report.failedTitles(), QStringList{QStringLiteral("صندوق")});
        QCOMPARE(snackText(_window.get()), QStringLiteral("چاپ فاکتور روی «صندوق» انجام نشد"));
        // The order views' way in, as the registry gives it.
        OrderPrinting &views = _registry.get<OrderPrinting>();
        QVERIFY(views.autoPrint());
        // True means that printing was begun, not that it has finished; its receipt is waited for
        // further down.
        QVERIFY(printAfterConfirm(service, cubit(), _window.get(), order));
        // Without Counter, Kitchen is still configured, so the refusal below is due to the switch
        // and not to a lack of printers.
        QVERIFY(printing_test::waitOrThrow(cubit().removePrinter(cubit().state().printers[1].id)));
        printing_test::waitOrThrow(cubit().toggleAutoPrint(false));
        QVERIFY(!views.autoPrint());
        QVERIFY(!printAfterConfirm(service, cubit(), _window.get(), order));
        // Both orders' receipts reached the Kitchen queue.
        const QDir out(qEnvironmentVariable("VELMORA_TEST_CUPS_PDF_OUT"));
        QStringList mine;
        QVERIFY(QTest::qWaitFor([&] {
            // Emptied at each poll; otherwise one finished file would be counted again every time
            // and soon pass for two.
            mine.clear();
            for (const QFileInfo &f : out.entryInfoList({QStringLiteral("receipt*-job_*.pdf")}, QDir::Files))
                if (f.lastModified() >= started && f.size() > 0)
                    mine.append(f.filePath());
            return mine.size() >= 2;
        }, 60000));
        // Back to the two printers the next test deletes from.
        QVERIFY(printing_test::waitOrThrow(cubit().addPrinter(QStringLiteral("Counter"), PrintProfile{}, QStringLiteral("صندوق"), true)));
    }

    void delete_cancelKeeps_confirmRemoves_backGoesToOrders()
    {
        _router->go(QStringLiteral("/printers"));
        // A copy, as the id is used once more after the printer has left the list.
        const PrinterModel first = cubit().state().printers[0];
        QTest::mouseClick(find<QToolButton>(page(), QStringLiteral("printer-delete-") + first.id), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return _window->findChild<QWidget *>(QStringLiteral("confirm-dialog")); }, test_support::kEventWaitMs));
        auto *message = _window->findChild<QLabel *>(QStringLiteral("confirm-dialog-message"));
        QCOMPARE(message->text(), QStringLiteral("آیا از حذف «آشپزخانه» مطمئن هستید؟"));
        QTest::mouseClick(_window->findChild<QPushButton *>(QStringLiteral("confirm-dialog-cancel")), Qt::LeftButton);
        // Leaves time for a deletion started by mistake to show, since it would not be finished
        // right after the click.
        QTest::qWait(50);
        QCOMPARE(cubit().state().printers.size(), 2);
        QTest::mouseClick(find<QToolButton>(page(), QStringLiteral("printer-delete-") + first.id), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return _window->findChild<QPushButton *>(QStringLiteral("confirm-dialog-confirm")); }, test_support::kEventWaitMs));
        QTest::mouseClick(_window->findChild<QPushButton *>(QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return cubit().state().printers.size() == 1; }, test_support::kEventWaitMs));
        // The open page has to drop the card by itself when the holder changes; nothing reopens it
        // here.
        QVERIFY(!find<QWidget>(page(), QStringLiteral("printer-card-") + first.id));
        QTest::mouseClick(find<QToolButton>(page(), QStringLiteral("printers-back")), Qt::LeftButton);
        // Back leads to the orders although this page was opened directly, with no orders page
        // visited before it in the test.
        QCOMPARE(_router->location(), QStringLiteral("/orders"));
    }
};

// The macro creates a QApplication, which the widgets need. The moc file is included below because
// a Q_OBJECT class defined in a .cpp file gets its meta-object code, with the list of test slots,
// from there.
QTEST_MAIN(TestPrintersPages)
#include "tst_printers_pages.moc"
