// The printers pages with the program's preference store on a disk that fills
// up and is freed again (small-disk-run.sh), beside the private print server
// (cups-run.sh) whose "Kitchen" queue the form offers. A change refused for
// want of space is told as failed, the switch shows what is stored, and the
// refused change is never written later; once there is room, the next change is
// saved and told as saved, and a restart finds what the page said.

#include "support/app_fixture.h"
#include "support/category_log.h"
#include "support/route_window.h"
#include "support/small_disk.h"

#include "app/app_routes.h"
#include "app/dependencies.h"
#include "core/di/service_registry.h"
#include "core/json/json.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "features/printing/bloc/printers_cubit.h"
#include "features/printing/data/printer_records.h"
#include "features/printing/data/printer_repository_impl.h"
#include "features/printing/data/printer_storage.h"
#include "features/printing/domain/printer_repository.h"
#include "features/printing/view/printer_add_screen.h"
#include "features/printing/view/printers_screen.h"
#include "printing_test_support.h"
#include "ui/kit_test_support.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"
#include "wait_or_throw.h"

#include <owner_sim/simulator.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace velmora;

namespace {

template <typename T> T *find(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

QString snackText(QWidget *context)
{
    QWidget *bar = MySnackBar::current(context);
    auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
    return label ? label->text() : QString();
}

// What a restart of the program finds in the file.
struct Restarted {
    PreferenceStore store;
    PrinterStoragePrefs storage{store};
    PrinterRepositoryImpl repository{storage};
    explicit Restarted(const QString &path)
        : store(path)
    {
    }
};

} // namespace

class TestPrintersFullDisk : public QObject {
    Q_OBJECT

    owner_sim::Simulator _sim;
    QTemporaryDir _dir;
    std::unique_ptr<test::SmallDisk> _disk;
    QString _preferences;
    ServiceRegistry _registry;
    std::unique_ptr<AppRouter> _router;
    std::unique_ptr<QWidget> _window;

    PrintersCubit &cubit() { return _registry.get<PrintersCubit>(); }
    PrinterRepository &repository() { return _registry.get<PrinterRepository>(); }
    QWidget *page() const { return _router->currentPage(); }
    QAbstractButton *autoPrintSwitch() const
    {
        return find<QAbstractButton>(page(), QStringLiteral("printers-auto-print-switch"));
    }

    // Opens the add form with a title and the Kitchen queue chosen; its save
    // button.
    QPushButton *formFilledIn(const QString &title)
    {
        QTest::mouseClick(find<QPushButton>(page(), QStringLiteral("printers-add-fab")), Qt::LeftButton);
        auto *form = qobject_cast<PrinterAddScreen *>(page());
        if (!form)
            return nullptr;
        auto *printers = find<QComboBox>(form, QStringLiteral("printer-connection-dropdown"));
        if (!QTest::qWaitFor([printers] { return printers->findText(QStringLiteral("Kitchen")) >= 0; }, 30000))
            return nullptr;
        if (!velmora::test::chooseInDropDown(printers, printers->findText(QStringLiteral("Kitchen"))))
            return nullptr;
        find<AppTextField>(form, QStringLiteral("printer-title-field"))->setText(title);
        return find<QPushButton>(form, QStringLiteral("printer-save-button"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        VELMORA_REQUIRE_SMALL_DISK();
        VELMORA_REQUIRE_PRIVATE_CUPS();
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
        QVERIFY(_sim.start(0) != 0);
        test_support::useSimulatorConfig(_sim, _dir);
        _disk = std::make_unique<test::SmallDisk>();
        QVERIFY(_disk->isValid());
        _preferences = _disk->filePath(QStringLiteral("preferences.ini"));
        {
            PreferenceStore prefs(_preferences);
            PrinterStoragePrefs storage(prefs);
            Json list = Json::array();
            list.push_back(PrinterModel{QStringLiteral("1700000000000"), QStringLiteral("صندوق"),
                                        QStringLiteral("Kitchen"), PrintProfile{}, false}
                               .toJson());
            printing_test::waitOrThrow(storage.savePrinters(QString::fromUtf8(dumpJson(list))));
            printing_test::waitOrThrow(storage.saveSettings(QStringLiteral("{\"autoPrint\":true}")));
        }
        DependencyOptions options;
        const QString path = _preferences;
        options.preferences = [path] { return std::make_shared<PreferenceStore>(path); };
        printing_test::waitOrThrow(initDependencies(_registry, std::move(options)));
        // Signed in, so that the printing reports reach the simulator's log.
        auto &secure = dynamic_cast<MemorySecureStore &>(_registry.get<SecureStore>());
        secure.values[QString::fromLatin1(TokenStorage::kTokenKey)] = _sim.signIn();
        auto &session = _registry.get<AuthSession>();
        session.setHasToken(true);
        _router = test_support::ownerRouter(session, _registry, nullptr);
        _window = test_support::showInWindow(_router->view(), QSize(1000, 760));
        _window->setLayoutDirection(Qt::RightToLeft);
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void cleanupTestCase()
    {
        _window.reset();
        _router.reset();
        if (_disk)
            _disk->free();
    }

    void refusedChangesShowWhatIsStored_thenSavesWork()
    {
        _router->go(QStringLiteral("/printers"));
        QVERIFY(qobject_cast<PrintersScreen *>(page()));
        QVERIFY(autoPrintSwitch() && autoPrintSwitch()->isChecked());

        QVERIFY(_disk->fill());
        // The switch turned off on a full disk: not taken, and it shows the stored
        // "on".
        {
            velmora::test::CategoryLog log("default");
            QTest::mouseClick(autoPrintSwitch(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(
                !log.holding(QStringLiteral("Saving the automatic-printing switch failed")).isEmpty(), 30000);
        }
        QVERIFY(autoPrintSwitch()->isChecked());
        QVERIFY(cubit().state().autoPrint);
        QVERIFY(repository().getAutoPrint());

        // A new printer: told as not saved, nothing stored.
        QPushButton *save = formFilledIn(QStringLiteral("آشپزخانه"));
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(page()), QStringLiteral("ذخیره تنظیمات چاپگر انجام نشد"), 30000);
        QCOMPARE(repository().getAll().size(), 1);
        QCOMPARE(Restarted(_preferences).repository.getAll().size(), 1);

        // Room again: the same save goes through and the page says so by going
        // back.
        _disk->free();
        QTRY_VERIFY_WITH_TIMEOUT(find<QPushButton>(page(), QStringLiteral("printer-save-button"))->isEnabled(), 30000);
        QTest::mouseClick(find<QPushButton>(page(), QStringLiteral("printer-save-button")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(_router->location(), QStringLiteral("/printers"), 30000);
        QCOMPARE(cubit().state().printers.size(), 2);
        QVERIFY(autoPrintSwitch()->isChecked());
        {
            // The restart finds both printers and the switch as the page last showed
            // it: on.
            Restarted restarted(_preferences);
            QCOMPARE(restarted.repository.getAll().size(), 2);
            QVERIFY(restarted.repository.getAutoPrint());
        }

        // With room, turning it off is taken, shown and kept.
        QTest::mouseClick(autoPrintSwitch(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!cubit().state().autoPrint, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!autoPrintSwitch()->isChecked(), 30000);
        QVERIFY(!Restarted(_preferences).repository.getAutoPrint());
    }
};

QTEST_MAIN(TestPrintersFullDisk)
#include "tst_printers_full_disk.moc"
