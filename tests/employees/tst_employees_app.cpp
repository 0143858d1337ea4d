// An employee's whole road in the whole program, against the simulator: the owner opens the
// team from the settings, adds an employee who may only answer comments and signs out; the
// employee signs in with its own number, lands on the comments and is sent back there from
// the pages it holds no key for.

#include "support/whole_app.h"
#include "support/event_waits.h"

#include "core/session/auth_session.h"
#include "features/employees/view/employee_form_screen.h"
#include "features/employees/view/employees_screen.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace velmora;

namespace {

void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

struct App : test_support::WholeApp {
    void grab(const QString &name) { save(QStringLiteral("employees-app-") + name, 400); }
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
        a.start({1300, 860});
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), test_support::kEventWaitMs);

        // The owner: settings, the team, a new employee who may only answer comments.
        a.router().go(QStringLiteral("/settings"));
        QTRY_VERIFY(a.shown<QPushButton>(QStringLiteral("settings-employees")));
        QTest::mouseClick(a.shown<QPushButton>(QStringLiteral("settings-employees")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/employees"));
        QTRY_VERIFY(a.shown<QWidget>(QStringLiteral("employee-card-501")));
        QTest::mouseClick(a.shown<QPushButton>(QStringLiteral("employees-add")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/employees/form"));
        QTRY_VERIFY(a.shown<EmployeeFormScreen>(QStringLiteral("employee-form-screen")));
        // Typed as the owner does: the form opens in the name, Enter goes on to the number.
        QTRY_COMPARE(QApplication::focusWidget(), a.shown<QLineEdit>(QStringLiteral("employee-name-input")));
        typeText(QApplication::focusWidget(), QStringLiteral("پگاه نوری"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), a.shown<QLineEdit>(QStringLiteral("employee-phone-input")));
        typeText(QApplication::focusWidget(), QStringLiteral("۰۹۱۲۵۵۵۶۶۷۷"));
        QTest::mouseClick(a.shown<QWidget>(QStringLiteral("employee-permission-orders")), Qt::LeftButton);
        QTest::mouseClick(a.shown<QWidget>(QStringLiteral("employee-permission-comments")), Qt::LeftButton);
        a.grab(QStringLiteral("form"));
        QTest::mouseClick(a.shown<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        QTRY_COMPARE(a.router().location(), QStringLiteral("/employees"));
        auto *list = a.shown<EmployeesScreen>(QStringLiteral("employees-screen"));
        QVERIFY(list);
        QTRY_COMPARE(list->employees().size(), 4);
        QCOMPARE(list->employees().last().permissions.values(), QStringList{QStringLiteral("comments")});
        a.grab(QStringLiteral("list"));

        // Signing out through the shell.
        QTest::mouseClick(a.shown<QWidget>(QStringLiteral("desktop-logout"))->findChild<QToolButton *>(QStringLiteral("logout-icon-button")),
                          Qt::LeftButton);
        QTRY_VERIFY(a.shown<QAbstractButton>(QStringLiteral("confirm-dialog-confirm")));
        QTest::mouseClick(a.shown<QAbstractButton>(QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/login"), test_support::kEventWaitMs);

        // The employee signs in with its own number and lands on the one page it may open.
        QLineEdit *login = nullptr;
        QTRY_VERIFY((login = a.shown<QLineEdit>(QStringLiteral("login-phone"))));
        login->setFocus();
        typeText(login, QStringLiteral("09125556677"));
        QTest::keyClick(login, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/otp"), test_support::kEventWaitMs);
        QLineEdit *code = nullptr;
        QTRY_VERIFY((code = a.shown<QLineEdit>(QStringLiteral("otp-code"))));
        typeText(code, a.sim.otpCode(QStringLiteral("09125556677")));
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/comments"), test_support::kEventWaitMs);
        QVERIFY(a.session().user());
        QCOMPARE(a.session().user()->role, QStringLiteral("employee"));
        QTRY_VERIFY(a.shown<QWidget>(QStringLiteral("comments-screen")));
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
