// An employee's whole road in the whole program, against the simulator: the owner opens the
// team from the settings, adds an employee who may only answer comments and signs out; the
// employee signs in with its own number, lands on the comments and is sent back there from
// the pages it holds no key for.

#include "support/app_fixture.h"

#include "app/app_window.h"
#include "app/dependencies.h"
#include "app/my_app.h"
#include "core/di/service_registry.h"
#include "core/network/api_service.h"
#include "core/session/auth_session.h"
#include "core/session/token_storage.h"
#include "core/theme/theme_bloc.h"
#include "features/auth/bloc/auth_bloc.h"
#include "features/employees/view/employee_form_screen.h"
#include "features/employees/view/employees_screen.h"
#include "features/profile/bloc/profile_cubit.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <owner_sim/simulator.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace velmora;

namespace {

const QString kScreens = QStringLiteral(VELMORA_SCREENS_DIR);

void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

struct App {
    owner_sim::Simulator sim;
    QTemporaryDir dir;
    ServiceRegistry registry;
    std::unique_ptr<AppWindow> window;
    QPointer<MyApp> app;

    App()
    {
        if (sim.start(0) == 0)
            qFatal("the simulator could not start");
        test_support::useSimulatorConfig(sim, dir);
        DependencyOptions options = test_support::preferencesIn(dir);
        QCoro::waitFor(initDependencies(registry, options));
        // What start-up's signed-out hook does with the token.
        TokenStorage *tokens = &registry.get<TokenStorage>();
        registry.get<AuthSession>().onSignedOut = [tokens] { return tokens->deleteToken(); };
        ServiceRegistry *r = &registry;
        if (!registry.isRegistered<StoresRepository>())
            registry.registerLazySingleton<StoresRepository>(
                [r] { return std::make_unique<StoresRepositoryImpl>(r->get<ApiService>()); });
        if (!registry.isRegistered<ActiveStoreCubit>())
            registry.registerLazySingleton<ActiveStoreCubit>(
                [r] { return std::make_unique<ActiveStoreCubit>(r->get<StoresRepository>()); });
        QCoro::waitFor(registry.get<SecureStore>().write(QString::fromLatin1(TokenStorage::kTokenKey), sim.signIn()));
        registry.get<AuthSession>().setHasToken(true);
    }
    ~App()
    {
        window.reset();
        registry.reset();
    }

    void start(int width, int height)
    {
        window = std::make_unique<AppWindow>();
        window->resize(width, height);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Keys go to the focus the program gives only in the active window.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        MyApp::Holders holders;
        holders.theme = std::make_unique<ThemeBloc>();
        holders.auth = registry.create<AuthBloc>();
        holders.profile = registry.create<ProfileCubit>();
        holders.activeStore = &registry.get<ActiveStoreCubit>();
        app = new MyApp(std::move(holders), registry, MyAppOptions{});
        window->setRoot(app);
    }
    AppRouter &router() { return app->router(); }
    AuthSession &session() { return registry.get<AuthSession>(); }
    template <typename T = QWidget>
    T *find(const QString &name)
    {
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void grab(const QString &name)
    {
        QDir().mkpath(kScreens);
        QTest::qWait(400); // the page's fade
        window->grab().save(kScreens + QStringLiteral("/employees-app-") + name + QStringLiteral(".png"));
    }
};

} // namespace

class TestEmployeesApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void employeeWithOnlyComments()
    {
        App a;
        a.start(1300, 860);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), 10000);

        // The owner: settings, the team, a new employee who may only answer comments.
        a.router().go(QStringLiteral("/settings"));
        QTRY_VERIFY(a.find<QPushButton>(QStringLiteral("settings-employees")));
        QTest::mouseClick(a.find<QPushButton>(QStringLiteral("settings-employees")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/employees"));
        QTRY_VERIFY(a.find<QWidget>(QStringLiteral("employee-card-501")));
        QTest::mouseClick(a.find<QPushButton>(QStringLiteral("employees-add")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/employees/form"));
        QTRY_VERIFY(a.find<EmployeeFormScreen>(QStringLiteral("employee-form-screen")));
        // Typed as the owner does: the form opens in the name, Enter goes on to the number.
        QTRY_COMPARE(QApplication::focusWidget(), a.find<QLineEdit>(QStringLiteral("employee-name-input")));
        typeText(QApplication::focusWidget(), QStringLiteral("پگاه نوری"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), a.find<QLineEdit>(QStringLiteral("employee-phone-input")));
        typeText(QApplication::focusWidget(), QStringLiteral("۰۹۱۲۵۵۵۶۶۷۷"));
        QTest::mouseClick(a.find<QWidget>(QStringLiteral("employee-permission-orders")), Qt::LeftButton);
        QTest::mouseClick(a.find<QWidget>(QStringLiteral("employee-permission-comments")), Qt::LeftButton);
        a.grab(QStringLiteral("form"));
        QTest::mouseClick(a.find<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/employees"));
        auto *list = a.find<EmployeesScreen>(QStringLiteral("employees-screen"));
        QVERIFY(list);
        QTRY_COMPARE(list->employees().size(), 4);
        QCOMPARE(list->employees().last().permissions.values(), QStringList{QStringLiteral("comments")});
        a.grab(QStringLiteral("list"));

        // Signing out through the shell.
        QTest::mouseClick(a.find<QWidget>(QStringLiteral("desktop-logout"))->findChild<QToolButton *>(QStringLiteral("logout-icon-button")),
                          Qt::LeftButton);
        QTRY_VERIFY(a.find<QAbstractButton>(QStringLiteral("confirm-dialog-confirm")));
        QTest::mouseClick(a.find<QAbstractButton>(QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/login"), 10000);

        // The employee signs in with its own number and lands on the one page it may open.
        QLineEdit *login = nullptr;
        QTRY_VERIFY((login = a.find<QLineEdit>(QStringLiteral("login-phone"))));
        login->setFocus();
        typeText(login, QStringLiteral("09125556677"));
        QTest::keyClick(login, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/otp"), 5000);
        QLineEdit *code = nullptr;
        QTRY_VERIFY((code = a.find<QLineEdit>(QStringLiteral("otp-code"))));
        typeText(code, a.sim.otpCode(QStringLiteral("09125556677")));
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/comments"), 10000);
        QVERIFY(a.session().user());
        QCOMPARE(a.session().user()->role, QStringLiteral("employee"));
        QTRY_VERIFY(a.find<QWidget>(QStringLiteral("comments-screen")));
        a.grab(QStringLiteral("employee-comments"));

        // Every page guarded by another key sends it back; the team is the owner's.
        for (const QString &path : {QStringLiteral("/dashboard"), QStringLiteral("/settings"), QStringLiteral("/orders"),
                                    QStringLiteral("/employees")}) {
            a.router().go(path);
            QTRY_COMPARE(a.router().location(), QStringLiteral("/comments"));
        }
        // Support needs no key.
        a.router().go(QStringLiteral("/support"));
        QTRY_COMPARE(a.router().location(), QStringLiteral("/support"));
    }
};

QTEST_MAIN(TestEmployeesApp)
#include "tst_employees_app.moc"
