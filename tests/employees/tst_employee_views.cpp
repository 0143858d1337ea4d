// The employee list and form over the real route table, against the simulator (and a
// repository that throws, for what no server answer can cause). Pictures go to screens/.

#include "employees_test_support.h"
#include "support/event_waits.h"
#include "support/route_window.h"
#include "support/phone_paste_cases.h"
#include "support/wheel_pull.h"
#include "ui/kit_test_support.h"

#include "app/app_routes.h"
#include "core/di/service_registry.h"
#include "features/employees/view/employee_form_screen.h"
#include "features/employees/view/employees_screen.h"
#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/data/stores_repository_impl.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace employees_test;

namespace {

// The folder is fixed at build time by a macro and need not exist beforehand, because grabTo()
// creates it before each picture.
const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

// Stands in for the server where only a thrown error shows the fault.
class ThrowingRepository final : public EmployeeRepository {
public:
    // Looked at each time getEmployees() runs, so a test can let the first load throw, clear the
    // flag, and have the retry on the same page succeed.
    bool throwOnList = false;
    QList<Employee> list;
    // Counts attempts, not successes: save() raises it before throwing, so a test can tell a save
    // that reached the repository from one the form held back.
    int saves = 0;

    // Being a coroutine, it keeps a thrown error in the task, and the error comes out where the
    // caller awaits. The page therefore meets it at the same place as an error from a real
    // asynchronous load.
    QCoro::Task<ApiResult<QList<Employee>>> getEmployees() override
    {
        if (throwOnList)
            throw std::runtime_error("list exploded");
        co_return ApiResult<QList<Employee>>::success(list);
    }
    QCoro::Task<ApiResult<Employee>> save(EmployeeDraft) override
    {
        ++saves;
        throw std::runtime_error("save exploded");
        // Never reached, but the co_return is what makes this function a coroutine. Without it the
        // throw would leave the call itself instead of travelling through the task.
        co_return ApiResult<Employee>::failure(QString());
    }
    QCoro::Task<ApiResult<bool>> remove(qint64) override
    {
        // A logic_error where the other two methods throw runtime_error, so a page that caught
        // only runtime_error would not pass the deletion step of thrownErrors().
        throw std::logic_error("delete exploded");
        co_return ApiResult<bool>::failure(QString());
    }
};

// Types text as key presses, one character at a time (QTest::keyClicks knows only ASCII).
void typeText(QWidget *widget, const QString &text)
{
    // Each character travels as the event's text with an unknown key code, which is what a line
    // edit inserts from. The loop walks UTF-16 units, enough for the Persian and Arabic-Indic
    // digits used here; a character outside the basic plane would arrive as two halves.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Puts the employee pages in a shown window over the base fixture's session and api, with lookups
// that see what a user would see. The members build on one another in the order they are declared:
// the stores repository needs api, the cubit needs the stores, the router needs the registry and
// the cubit, and the window shows the router's view.
struct ViewFixture : EmployeesFixture {
    ServiceRegistry registry;
    StoresRepositoryImpl stores{*api};
    ActiveStoreCubit activeStore{stores};
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> window;

    // With no stand given, the pages work on the base fixture's own repository. A stand is only
    // borrowed, so the test must declare it before the fixture to have it outlive the pages. The
    // repository is registered before the router exists, so no page can be built without it.
    explicit ViewFixture(int width, int height = 860, EmployeeRepository *stand = nullptr)
    {
        EmployeeRepository *real = &repository;
        EmployeeRepository *used = stand ? stand : real;
        registerRepository(used);
        router = test_support::ownerRouter(session, registry, &activeStore);
        window = test_support::showInWindow(router->view(), {width, height});
        // Keys go to the focus the program gives only in the active window.
        window->activateWindow();
        // A window that does not become active only gives a warning and the test goes on. Checks
        // on QApplication::focusWidget(), as in newEmployeeForm(), then fail, and this warning
        // tells why.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not active");
    }
    // The window goes while the router, the registry and the base's session are still alive.
    // Spelling it out keeps that order even if the members are rearranged.
    ~ViewFixture() { window.reset(); }

    // The registry hands out the page's repository without owning it.
    struct Borrowed final : EmployeeRepository {
        explicit Borrowed(EmployeeRepository *to)
            : to(to)
        {
        }
        // The calls hand on the task they get without awaiting it, so results and thrown errors
        // reach the page exactly as the wrapped repository produced them.
        QCoro::Task<ApiResult<QList<Employee>>> getEmployees() override { return to->getEmployees(); }
        QCoro::Task<ApiResult<Employee>> save(EmployeeDraft d) override { return to->save(std::move(d)); }
        QCoro::Task<ApiResult<bool>> remove(qint64 id) override { return to->remove(id); }
        // Not owned. It points at the base fixture's repository or at a test's stand, and both
        // outlive the registry that holds this wrapper.
        EmployeeRepository *to;
    };
    void registerRepository(EmployeeRepository *used)
    {
        // The factory has to give away a unique_ptr, so it gives away a thin wrapper while the
        // repository itself stays with the fixture or the test. The pointer is captured by value
        // because the parameter is gone by the time the factory may run.
        registry.registerLazySingleton<EmployeeRepository>([used] { return std::make_unique<Borrowed>(used); });
    }

    // Goes to the list and waits until its load has ended, well or badly. A failed load still
    // returns the page, so failure tests go on to ask hasFailed(). Null means another page came up
    // or the load outlasted the wait.
    EmployeesScreen *open()
    {
        router->go(QStringLiteral("/employees"));
        auto *page = qobject_cast<EmployeesScreen *>(router->currentPage());
        if (page && !QTest::qWaitFor([page] { return !page->isLoading(); }, test_support::kEventWaitMs))
            return nullptr;
        return page;
    }
    [[nodiscard]] EmployeeFormScreen *form() const { return qobject_cast<EmployeeFormScreen *>(router->currentPage()); }
    // Gives the first object of that name that is visible, or null. Hidden widgets are passed over
    // because the list page can live on behind the form; so a null result also serves to check
    // that something is not on screen. Objects that are not widgets have no visibility and are
    // taken as they come.
    template <typename T>
    [[nodiscard]] T *find(const QString &name) const
    {
        for (T *w : window->findChildren<T *>(name))
            if (!qobject_cast<QWidget *>(w) || qobject_cast<QWidget *>(w)->isVisible())
                return w;
        return nullptr;
    }
    [[nodiscard]] QString label(const QString &name) const
    {
        auto *l = find<QLabel>(name);
        // The marker keeps a label that is missing or hidden apart from one that is shown with an
        // empty text.
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Empty when no bar is up, so tests can wait for a message by comparing texts and check for
    // silence with isEmpty().
    [[nodiscard]] QString snack() const
    {
        QWidget *bar = MySnackBar::current(window.get());
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("snack-bar-message")) : nullptr;
        return label ? label->text() : QString();
    }
    // Waits for the dialog, since it opens only after the triggering action has run. A failed
    // check here leaves only this helper: the failure is recorded, but the calling test carries on
    // with its next line.
    void confirmDialog()
    {
        QTRY_VERIFY(find<QWidget>(QStringLiteral("confirm-dialog")));
        QTest::mouseClick(find<QAbstractButton>(QStringLiteral("confirm-dialog-confirm")), Qt::LeftButton);
    }
    // The delete entry of a card's menu.
    void deleteFromMenu(qint64 id)
    {
        auto *menuButton = find<QToolButton>(QStringLiteral("employee-menu-%1").arg(id));
        QVERIFY(menuButton && menuButton->menu());
        QCOMPARE(menuButton->toolTip(), QStringLiteral("گزینه‌ها"));
        auto *action = menuButton->menu()->findChild<QAction *>(QStringLiteral("employee-delete-%1").arg(id));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("حذف"));
        // The action is triggered without opening the menu, so no popup stands in front of the
        // dialog that follows.
        action->trigger();
    }
    // Looked up afresh at each call, because opening the form again may bring other widgets. The
    // result is null while no form shows, which is why the tests check form() first.
    QLineEdit *nameInput() const { return find<QLineEdit>(QStringLiteral("employee-name-input")); }
    QLineEdit *phoneInput() const { return find<QLineEdit>(QStringLiteral("employee-phone-input")); }
    // An empty result means the field is there and has no error; the marker means there is no such
    // field. Comparing with an empty string thus proves both that the field shows and that it
    // passed.
    QString fieldError(const QString &field) const
    {
        auto *f = find<AppTextField>(field);
        return f ? f->errorText() : QStringLiteral("<none>");
    }
};

// Lets pending layout and painting settle before taking the picture. The picture is not compared
// with anything; the only check is that it could be written.
void grabTo(QWidget *w, const QString &name)
{
    QTest::qWait(200);
    QApplication::processEvents();
    QDir().mkpath(screensDir);
    const QString path = screensDir + u'/' + name + QStringLiteral(".png");
    QVERIFY2(w->grab().save(path), qPrintable(path));
}

// Wraps ready-made JSON objects, joined by commas if there are several, in the server's envelope.
// Empty input gives an empty array, which is the empty-team case.
QByteArray listJson(const QByteArray &items) { return R"({"status": 1, "data": [)" + items + "]}"; }

} // namespace

// Drives the list and the form as a user would and checks three things: what shows, what the page
// objects report, and which requests went out. Each test builds its own ViewFixture, so it starts
// again from the three seed employees whatever an earlier test added or deleted. Answers queued
// with answerNext() go in before the action that asks for them. Checks that something was not sent
// either count requests against an earlier count or wait a little first, so a late request would
// be caught.
class TestEmployeeViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        // With no animation running, a dialog can be clicked as soon as it is found, and pictures
        // do not catch it halfway.
        ModalSurface::setAnimationsEnabled(false);
    }

    // The seed team: two cards a row when wide, one when narrow; the overview counts the
    // active ones; a key no page knows shows no chip.
    void listWideAndNarrow()
    {
        ViewFixture f(1280);
        EmployeesScreen *page = f.open();
        QVERIFY(page);
        QCOMPARE(page->employees().size(), 3);
        QCOMPARE(f.label(QStringLiteral("employees-active-count")), QStringLiteral("2"));
        QCOMPARE(f.label(QStringLiteral("employees-active-of")), QStringLiteral("فعال از 3"));
        QCOMPARE(f.label(QStringLiteral("employees-count")), QStringLiteral("3 نفر"));
        // The number of columns follows the width the page is given, which may settle only after
        // the first layout, so it is waited for. The positions compared below rely on it.
        QTRY_COMPARE(page->cardsPerRow(), 2);
        QWidget *first = f.find<QWidget>(QStringLiteral("employee-card-501"));
        QWidget *second = f.find<QWidget>(QStringLiteral("employee-card-502"));
        QVERIFY(first && second);
        QCOMPARE(first->y(), second->y());
        // An odd width cannot be split evenly in two, so one pixel of difference is allowed.
        QVERIFY(qAbs(first->width() - second->width()) <= 1);
        // 503 holds "comments" and "reports": one chip.
        QWidget *card503 = f.find<QWidget>(QStringLiteral("employee-card-503"));
        QStringList chips;
        for (QLabel *chip : card503->findChildren<QLabel *>(QStringLiteral("employee-permission-chip")))
            chips << chip->text();
        QCOMPARE(chips, QStringList{QStringLiteral("نظرات")});
        QCOMPARE(f.find<QWidget>(QStringLiteral("employee-card-502"))->findChild<QLabel *>(QStringLiteral("employee-status-text"))->text(),
                 QStringLiteral("غیرفعال"));
        // A number sent as a JSON number shows with the 0 it lost.
        QCOMPARE(first->findChild<QLabel *>(QStringLiteral("employee-phone"))->text(), QStringLiteral("09121110001"));
        grabTo(f.window.get(), QStringLiteral("employees-wide"));

        // The same page is narrowed rather than opened anew, so this also covers cards being laid
        // out again after a resize.
        f.window->resize(700, 860);
        QTRY_COMPARE(page->cardsPerRow(), 1);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("employee-card-502"))->y() > f.find<QWidget>(QStringLiteral("employee-card-501"))->y());
        grabTo(f.window.get(), QStringLiteral("employees-narrow"));
    }

    void overviewCounts_data()
    {
        // The items column holds what goes inside the data array. The last column says whether the
        // empty placeholder is expected instead of cards.
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("of");
        QTest::addColumn<bool>("empty");
        QTest::newRow("one inactive") << QByteArray(R"({"id": 1, "name": "پری", "status": false})") << "0" << "فعال از 1" << false;
        // With nobody on the team the total is left out of the text altogether, rather than shown
        // as a zero.
        QTest::newRow("none") << QByteArray() << "0" << "فعال" << true;
    }
    void overviewCounts()
    {
        QFETCH(QByteArray, items);
        QFETCH(bool, empty);
        ViewFixture f(1000);
        f.answerNext("GET", kEmployeesPath, 200, listJson(items));
        QVERIFY(f.open());
        // QTEST compares with the named column of the current row, so these two columns need no
        // QFETCH of their own.
        QTEST(f.label(QStringLiteral("employees-active-count")), "active");
        QTEST(f.label(QStringLiteral("employees-active-of")), "of");
        QCOMPARE(bool(f.find<QWidget>(QStringLiteral("employees-empty"))), empty);
        if (empty)
            grabTo(f.window.get(), QStringLiteral("employees-empty"));
        else
            QCOMPARE(f.find<QWidget>(QStringLiteral("employee-card-1"))->findChild<QLabel *>(QStringLiteral("employee-no-permission"))->text(),
                     QStringLiteral("بدون دسترسی"));
    }

    // A long name is cut on one line; the badge and the menu keep their room.
    void longNameIsCut()
    {
        ViewFixture f(480);
        // Twelve times nine characters, the space included, makes 108, far more than a card in a
        // window 480 wide can show on one line.
        const QByteArray name = QString(QStringLiteral("محمدحسین ")).repeated(12).toUtf8();
        f.answerNext("GET", kEmployeesPath, 200, listJson(R"({"id": 8, "name": ")" + name + R"(", "status": true})"));
        QVERIFY(f.open());
        QWidget *card = f.find<QWidget>(QStringLiteral("employee-card-8"));
        // The label's own text ends in the ellipsis, so the cut is made in the text and not just
        // in the painting. It depends on the final width, hence the wait.
        QTRY_VERIFY(card->findChild<QLabel *>(QStringLiteral("employee-name"))->text().endsWith(QChar(0x2026)));
        const QWidget *badge = card->findChild<QWidget *>(QStringLiteral("employee-status"));
        QVERIFY(badge->isVisible());
        // The badge's rectangle is moved into the card's coordinates and must lie wholly inside.
        // Being visible alone would not show that a long name had pushed it over the edge.
        QVERIFY(card->rect().contains(QRect(badge->mapTo(card, QPoint(0, 0)), badge->size())));
        grabTo(f.window.get(), QStringLiteral("employees-long-name"));
    }

    // A failed load shows the retry placeholder with the server's message; its button loads again.
    void failedListRetries()
    {
        ViewFixture f(1000);
        // The prepared answer serves one request only. The retry below therefore gets the
        // simulator's own list of three.
        f.answerNext("GET", kEmployeesPath, 500, R"({"message": "سرور مشغول است"})");
        EmployeesScreen *page = f.open();
        QVERIFY(page);
        QVERIFY(page->hasFailed());
        QCOMPARE(f.label(QStringLiteral("my-retry-message")), QStringLiteral("سرور مشغول است"));
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("my-retry-button")), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading() && !page->hasFailed());
        QCOMPARE(page->employees().size(), 3);
    }

    // Pulling the list down past its top loads it again.
    void pullingTheListDownLoadsItAgain()
    {
        ViewFixture f(1000);
        f.router->go(QStringLiteral("/employees"));
        auto *page = qobject_cast<EmployeesScreen *>(f.router->currentPage());
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading());
        // Opening the page has already sent a request, so the pull is measured against this count
        // and not against a fixed number.
        const int asked = f.requests("GET", kEmployeesPath).size();
        test_support::pullDown(f.find<QAbstractScrollArea>(QStringLiteral("employees-list")));
        QTRY_COMPARE(f.requests("GET", kEmployeesPath).size(), asked + 1);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->employees().size(), 3);
    }

    // A reload overtakes a slow older load: the list is the newer one's, and stays so when
    // the older answer arrives.
    void reloadOvertakesOlderLoad()
    {
        ViewFixture f(1000);
        // The first load is held back for 600 ms, which leaves room for the reload to start and
        // finish before it. open() is not used here because it would wait for that slow load to
        // end.
        f.answerNext("GET", kEmployeesPath, 200, listJson(R"({"id": 1, "name": "قدیمی", "status": true})"), 600);
        f.router->go(QStringLiteral("/employees"));
        auto *page = qobject_cast<EmployeesScreen *>(f.router->currentPage());
        QVERIFY(page && page->isLoading());
        // The refresh button is off while a load runs, so the overtaking reload has to come from
        // the F5 key.
        QVERIFY(!f.find<QToolButton>(QStringLiteral("employees-refresh"))->isEnabled());
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->employees().size(), 3);
        QTRY_COMPARE(f.requests("GET", kEmployeesPath).size(), 2);
        // Longer than the 600 ms delay, so the old answer has had time to arrive. Without the wait
        // the checks below would pass before the stale list could do any harm.
        QTest::qWait(800);
        QCOMPARE(page->employees().size(), 3);
        QVERIFY(!f.find<QWidget>(QStringLiteral("employee-card-1")));
    }

    // A new employee: the form starts with the orders alone and the account on; the phone
    // field takes Latin digits only and a 0 first; nothing goes out until the fields pass.
    void newEmployeeForm()
    {
        ViewFixture f(1280);
        QVERIFY(f.open());
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employees-add")), Qt::LeftButton);
        QTRY_COMPARE(f.router->location(), QStringLiteral("/employees/form"));
        EmployeeFormScreen *form = f.form();
        QVERIFY(form);
        QCOMPARE(f.label(QStringLiteral("employee-form-title")), QStringLiteral("افزودن کارمند"));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("employee-form-save"))->text(), QStringLiteral("افزودن کارمند"));
        QCOMPARE(form->permissions().values(), QStringList{QStringLiteral("orders")});
        QVERIFY(f.find<QCheckBox>(QStringLiteral("employee-permission-check-orders"))->isChecked());
        QVERIFY(!f.find<QCheckBox>(QStringLiteral("employee-permission-check-comments"))->isChecked());
        QVERIFY(form->isActive());
        QCOMPARE(f.label(QStringLiteral("employee-account-title")), QStringLiteral("حساب فعال است"));
        QTRY_VERIFY(form->isTwoColumns());
        grabTo(f.window.get(), QStringLiteral("employee-form-wide"));

        // The form opens with the focus in the name; Enter goes on to the number.
        QCOMPARE(QApplication::focusWidget(), f.nameInput());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QLineEdit *phone = f.phoneInput();
        QCOMPARE(QApplication::focusWidget(), phone);
        // The first digit must be 0, so a 9 in the empty field is refused and the field stays
        // empty.
        typeText(QApplication::focusWidget(), QStringLiteral("9"));
        QCOMPARE(phone->text(), QString());
        typeText(QApplication::focusWidget(), QStringLiteral("۰۹۱۲x٣۴۵۶۷۸۹۰"));
        // Persian and Arabic-Indic digits become Latin, the letter and the twelfth digit are refused.
        QCOMPARE(phone->text(), QStringLiteral("09123456789"));

        // Nothing chosen: refused before anything goes out.
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("employee-permission-orders")), Qt::LeftButton);
        QVERIFY(form->permissions().isEmpty());
        QVERIFY(!f.find<QCheckBox>(QStringLiteral("employee-permission-check-orders"))->isChecked());
        // The name has content once trimmed and the phone holds eleven digits, so the missing
        // permission is the only thing that can stop this save.
        f.nameInput()->setText(QStringLiteral("  لیلا صدری "));
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("حداقل یک سطح دسترسی انتخاب کنید."));
        QCOMPARE(f.requests("POST", kEmployeesPath).size(), 0);

        // Blank name and a ten-digit number: both messages, nothing sent.
        f.find<QCheckBox>(QStringLiteral("employee-permission-check-comments"))->click();
        // One key is chosen by its checkbox and one by its tile, so both ways are covered.
        // Comments comes before settings, and the request body further down must keep that order.
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("employee-permission-settings")), Qt::LeftButton);
        f.nameInput()->setText(QStringLiteral("   "));
        // Ten digits, one short of the eleven in 09123456789. The prefix is right, so only the
        // length is wrong.
        phone->setText(QStringLiteral("0912345678"));
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        QCOMPARE(f.fieldError(QStringLiteral("employee-name-field")), QStringLiteral("نام کارمند را وارد کنید."));
        QCOMPARE(f.fieldError(QStringLiteral("employee-phone-field")), QStringLiteral("شماره موبایل معتبر وارد کنید."));
        QCOMPARE(f.requests("POST", kEmployeesPath).size(), 0);
        f.window->resize(700, 860);
        QTRY_VERIFY(!form->isTwoColumns());
        grabTo(f.window.get(), QStringLiteral("employee-form-narrow"));

        // The account off, a trimmed name, and the keys in the order they were chosen.
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("employee-account")), Qt::LeftButton);
        QVERIFY(!form->isActive());
        QCOMPARE(f.label(QStringLiteral("employee-account-title")), QStringLiteral("حساب غیرفعال است"));
        f.nameInput()->setText(QStringLiteral("  لیلا صدری "));
        phone->setText(QStringLiteral("09123456789"));
        // The refusal's message may still be up. It is cleared so that the empty check at the end
        // shows that the successful save raised none of its own.
        MySnackBar::hideCurrent(f.window.get());
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        QTRY_COMPARE(f.router->location(), QStringLiteral("/employees"));
        const auto posts = f.requests("POST", kEmployeesPath);
        QCOMPARE(posts.size(), 1);
        // The whole body is compared, so the order of the fields counts too. The key orders is
        // absent because its tile was switched off earlier.
        QCOMPARE(posts[0].body,
                 QByteArray(R"({"name":"لیلا صدری","phone":"09123456789","status":false,"permissions":["comments","settings"]})"));
        auto *page = qobject_cast<EmployeesScreen *>(f.router->currentPage());
        QVERIFY(page);
        // The list reloads when the page shows again: the old list may still stand for a turn.
        QTRY_COMPARE(page->employees().size(), 4);
        QVERIFY(!page->isLoading());
        QCOMPARE(f.label(QStringLiteral("employees-count")), QStringLiteral("4 نفر"));
        QVERIFY(f.snack().isEmpty());
    }

    // Editing keeps a key the pages do not know; an employee holding only such a key shows
    // no chip and saves with no tile chosen.
    void pastedPhone_data() { addPhonePasteRows(); }
    // Each row types a beginning, pastes into the field and compares the text that results; the
    // rows themselves are shared through addPhonePasteRows().
    void pastedPhone()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        ViewFixture f(1280);
        QVERIFY(f.open());
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employees-add")), Qt::LeftButton);
        QTRY_VERIFY(f.form());
        QLineEdit *phone = f.phoneInput();
        // The form opens with the focus in the name, so the field is clicked first. The next line
        // checks that the typing really landed in the phone field.
        QTest::mouseClick(phone, Qt::LeftButton);
        QCOMPARE(velmora::test::typeIntoFocus(typed), phone);
        velmora::test::pasteInto(phone, pasted);
        QCOMPARE(phone->text(), shown);
    }

    void editKeepsUnknownKeys()
    {
        ViewFixture f(1280);
        f.answerNext("GET", kEmployeesPath, 200,
                     listJson(R"({"id": 503, "name": "امید فراهانی", "phone": "09121110003", "status": true, "permissions": ["reports"]})"));
        QVERIFY(f.open());
        QCOMPARE(f.label(QStringLiteral("employee-no-permission")), QStringLiteral("بدون دسترسی"));
        // The click goes to a chosen point of the card; without one QTest would click the centre.
        // A click on the card opens the employee for editing, as the menu's edit entry does.
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("employee-card-503")), Qt::LeftButton, Qt::NoModifier, QPoint(200, 90));
        QTRY_COMPARE(f.router->location(), QStringLiteral("/employees/form"));
        EmployeeFormScreen *form = f.form();
        QVERIFY(form);
        QCOMPARE(f.label(QStringLiteral("employee-form-title")), QStringLiteral("ویرایش کارمند"));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("employee-form-save"))->text(), QStringLiteral("ذخیره تغییرات"));
        QCOMPARE(f.nameInput()->text(), QStringLiteral("امید فراهانی"));
        // Goes through every checkbox in the window, so a key without a tile cannot have ticked
        // some other one.
        for (QCheckBox *check : f.window->findChildren<QCheckBox *>())
            QVERIFY2(!check->isChecked(), qPrintable(check->objectName()));
        // No tile is ticked, yet the save is not refused as it is for a new employee with nothing
        // chosen: the key reports is still held, and it must come back in the body below.
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        QTRY_COMPARE(f.router->location(), QStringLiteral("/employees"));
        const auto puts = f.requests("PUT", employeePath(503));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts[0].body, QByteArray(R"({"name":"امید فراهانی","phone":"09121110003","status":true,"permissions":["reports"]})"));
    }

    // The seed's 501 comes with its phone as a JSON number (9121110001): the form shows it
    // as a paste would give it and saves it without a correction; a digit typed after the
    // whole number is refused, one typed after the last digit was taken out is not.
    void numberSentAsANumberIsSaved()
    {
        ViewFixture f(1000);
        QVERIFY(f.open());
        auto *menuButton = f.find<QToolButton>(QStringLiteral("employee-menu-501"));
        QVERIFY(menuButton);
        menuButton->menu()->findChild<QAction *>(QStringLiteral("employee-edit-501"))->trigger();
        QTRY_VERIFY(f.form());
        QLineEdit *phone = f.phoneInput();
        QCOMPARE(phone->text(), QStringLiteral("09121110001"));
        grabTo(f.window.get(), QStringLiteral("employee-form-number-sent-as-number"));
        phone->setFocus();
        // Puts the cursor at the end with nothing selected. With a selection the typed digit would
        // replace text instead of being refused.
        phone->end(false);
        typeText(phone, QStringLiteral("5"));
        QCOMPARE(phone->text(), QStringLiteral("09121110001"));
        // Eleven digits become ten, 0912111000, so there is room again. The Persian one typed next
        // turns into a Latin 1 and restores 09121110001.
        QTest::keyClick(phone, Qt::Key_Backspace);
        typeText(phone, QStringLiteral("۱"));
        QCOMPARE(phone->text(), QStringLiteral("09121110001"));
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        QCOMPARE(f.fieldError(QStringLiteral("employee-phone-field")), QString());
        QTRY_COMPARE(f.router->location(), QStringLiteral("/employees"));
        const auto puts = f.requests("PUT", employeePath(501));
        QCOMPARE(puts.size(), 1);
        QVERIFY2(puts[0].body.contains(R"("phone":"09121110001")"), puts[0].body.constData());
    }

    // A number stored as "+98..." shows unchanged and must be corrected before saving;
    // leaving the form without a save does not reload the list.
    void storedNumberAndLeaving()
    {
        ViewFixture f(1000);
        f.answerNext("GET", kEmployeesPath, 200,
                     listJson(R"({"id": 77, "name": "کیان", "phone": "+989121234500", "status": true, "permissions": ["orders"]})"));
        EmployeesScreen *page = f.open();
        QVERIFY(page);
        // Taken after the first load, so any reload caused by leaving the form would show as a
        // higher count.
        const int loads = f.requests("GET", kEmployeesPath).size();
        auto *menuButton = f.find<QToolButton>(QStringLiteral("employee-menu-77"));
        menuButton->menu()->findChild<QAction *>(QStringLiteral("employee-edit-77"))->trigger();
        QTRY_VERIFY(f.form());
        QCOMPARE(f.phoneInput()->text(), QStringLiteral("+989121234500"));
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        QCOMPARE(f.fieldError(QStringLiteral("employee-phone-field")), QStringLiteral("شماره موبایل معتبر وارد کنید."));
        QCOMPARE(f.requests("PUT", employeePath(77)).size(), 0);
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("employee-form-back")), Qt::LeftButton);
        QTRY_COMPARE(f.router->location(), QStringLiteral("/employees"));
        // The very same page object comes back: the list was kept behind the form, not built
        // again.
        QCOMPARE(f.router->currentPage(), page);
        // Gives an unwanted reload time to go out before the requests are counted.
        QTest::qWait(100);
        QCOMPARE(f.requests("GET", kEmployeesPath).size(), loads);
    }

    // The form opened on its own leaves for the list, by the back action or after a save.
    void formOnItsOwn()
    {
        ViewFixture f(1000);
        f.router->go(QStringLiteral("/employees/form"));
        QVERIFY(f.form());
        // Escape acts as the back action. No list lies behind this form, so the way out has to
        // lead to the list's route.
        QTest::keyClick(f.form(), Qt::Key_Escape);
        QTRY_COMPARE(f.router->location(), QStringLiteral("/employees"));
        f.router->go(QStringLiteral("/employees/form"));
        QVERIFY(f.form());
        // A name and a number are enough here, because a new form starts with the orders key
        // already chosen.
        f.nameInput()->setText(QStringLiteral("بردیا"));
        f.phoneInput()->setText(QStringLiteral("09120001122"));
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        QTRY_COMPARE(f.router->location(), QStringLiteral("/employees"));
        auto *page = qobject_cast<EmployeesScreen *>(f.router->currentPage());
        QTRY_VERIFY(page && !page->isLoading());
        // The three seed employees and the one just saved.
        QCOMPARE(page->employees().size(), 4);
    }

    // A second save while one runs is ignored; a refusal keeps the form with its values.
    void refusedSaveKeepsTheForm()
    {
        ViewFixture f(1280);
        QVERIFY(f.open());
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employees-add")), Qt::LeftButton);
        QTRY_VERIFY(f.form());
        EmployeeFormScreen *form = f.form();
        f.nameInput()->setText(QStringLiteral("نیما"));
        f.phoneInput()->setText(QStringLiteral("09121110002"));
        // The 300 ms delay keeps the first save running while the button is examined and the
        // second save is tried.
        f.answerNext("POST", kEmployeesPath, 422, R"({"message": "این شماره موبایل قبلا ثبت شده است.", "errors": {"phone": ["این شماره موبایل قبلا ثبت شده است."]}})", 300);
        auto *save = f.find<QPushButton>(QStringLiteral("employee-form-save"));
        QTest::mouseClick(save, Qt::LeftButton);
        // Checked straight after the click without waiting: the flag must be set before the
        // request is answered, or a quick second click would send another one.
        QVERIFY(form->isSaving());
        QVERIFY(!save->isEnabled());
        QVERIFY(save->text().isEmpty());
        // Calls save() directly, since the disabled button can no longer start one. It must finish
        // without sending anything, and the single POST counted below proves it.
        QCoro::waitFor(form->save());
        QTRY_VERIFY(!form->isSaving());
        QCOMPARE(f.requests("POST", kEmployeesPath).size(), 1);
        QTRY_COMPARE(f.snack(), QStringLiteral("این شماره موبایل قبلا ثبت شده است."));
        QCOMPARE(f.router->location(), QStringLiteral("/employees/form"));
        QCOMPARE(f.nameInput()->text(), QStringLiteral("نیما"));
        // The button was blank while saving, so its text has to come back along with its enabled
        // state.
        QCOMPARE(save->text(), QStringLiteral("افزودن کارمند"));
        QVERIFY(save->isEnabled());
    }

    // Deleting asks first; a success says so and reloads, a 204 included; a refusal shows
    // the server's message and keeps the list.
    void deleting_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("left");
        // Status 0 stands for no prepared answer: the simulator deletes the employee itself, and
        // the reload brings two.
        QTest::newRow("200") << 0 << QByteArray() << "کارمند حذف شد" << 2;
        // A prepared answer replaces the simulator's own handling, so nothing is really removed
        // and the reload still brings three. The row shows that a success without a body is taken
        // as a success.
        QTest::newRow("204") << 204 << QByteArray() << "کارمند حذف شد" << 3;
        QTest::newRow("refused") << 403 << QByteArray(R"({"message": "این کارمند قابل حذف نیست"})") << "این کارمند قابل حذف نیست" << 3;
    }
    void deleting()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, left);
        QFETCH(QString, message);
        ViewFixture f(1280);
        EmployeesScreen *page = f.open();
        QVERIFY(page);
        if (status)
            f.answerNext("DELETE", employeePath(502), status, body);
        const int loads = f.requests("GET", kEmployeesPath).size();
        f.deleteFromMenu(502);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("confirm-dialog")));
        QCOMPARE(f.label(QStringLiteral("confirm-dialog-title")), QStringLiteral("حذف کارمند"));
        QCOMPARE(f.label(QStringLiteral("confirm-dialog-message")),
                 QStringLiteral("آیا نرگس یزدانی حذف شود؟ دسترسی او فوراً قطع خواهد شد."));
        if (status == 0)
            grabTo(f.window.get(), QStringLiteral("employees-delete-confirm"));
        f.confirmDialog();
        QTRY_COMPARE(f.snack(), message);
        QTRY_VERIFY(!page->isLoading());
        // Only the refusal leaves the list alone; both successes ask for it exactly once more.
        const bool reloaded = status != 403;
        QTRY_COMPARE(f.requests("GET", kEmployeesPath).size(), loads + (reloaded ? 1 : 0));
        // The request is counted when it is sent, so the answer has to be awaited before the
        // employees are counted.
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(int(page->employees().size()), left);
        QCOMPARE(f.requests("DELETE", employeePath(502)).size(), 1);
    }
    void cancelledDeleteSendsNothing()
    {
        ViewFixture f(1000);
        QVERIFY(f.open());
        f.deleteFromMenu(501);
        QTRY_VERIFY(f.find<QWidget>(QStringLiteral("confirm-dialog")));
        QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("confirm-dialog-cancel")), Qt::LeftButton);
        QTRY_VERIFY(!f.find<QWidget>(QStringLiteral("confirm-dialog")));
        // Gives a deletion sent by mistake time to show up before the requests are counted.
        QTest::qWait(50);
        QCOMPARE(f.requests("DELETE", employeePath(501)).size(), 0);
    }

    // Errors that are not results: the list shows the placeholder's own texts, the form
    // clears its saving flag and says the save failed, a deletion says it failed.
    void thrownErrors()
    {
        // Declared before the fixture so that it is destroyed after it; the fixture's registry
        // holds only a borrowed pointer to it.
        ThrowingRepository stand;
        stand.throwOnList = true;
        ViewFixture f(1000, 860, &stand);
        EmployeesScreen *page = f.open();
        QVERIFY(page);
        QVERIFY(page->hasFailed());
        // A thrown error carries no server message, so the page reports none and the placeholder
        // falls back on its own two texts.
        QVERIFY(!page->failureMessage());
        QCOMPARE(f.label(QStringLiteral("my-retry-title")), QStringLiteral("خطا در دریافت اطلاعات"));
        QCOMPARE(f.label(QStringLiteral("my-retry-message")), QStringLiteral("خطایی رخ داده است لطفا دوباره تلاش کنید!"));
        grabTo(f.window.get(), QStringLiteral("employees-failed"));

        // Filled in so that the form's checks pass: a name, an eleven-digit number and a known
        // key. Otherwise the save would be stopped in the form and never reach the stand.
        Employee e;
        e.id = 5;
        e.name = QStringLiteral("رها");
        e.phone = QStringLiteral("09125550000");
        e.isActive = true;
        e.permissions.insert(QStringLiteral("orders"));
        // Both are set before the retry, which calls the same stand again and now gets this one
        // employee.
        stand.throwOnList = false;
        stand.list = {e};
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("my-retry-button")), Qt::LeftButton);
        QTRY_VERIFY(!page->isLoading() && !page->hasFailed());

        f.deleteFromMenu(5);
        f.confirmDialog();
        QTRY_COMPARE(f.snack(), QStringLiteral("حذف کارمند ناموفق بود"));
        // The deletion threw, so the employee must still be listed.
        QCOMPARE(page->employees().size(), 1);

        QTest::mouseClick(f.find<QWidget>(QStringLiteral("employee-card-5")), Qt::LeftButton, Qt::NoModifier, QPoint(200, 90));
        QTRY_VERIFY(f.form());
        EmployeeFormScreen *form = f.form();
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), QStringLiteral("ذخیره اطلاعات ناموفق بود"));
        // One attempt reached the repository, so the message comes from the thrown error and not
        // from the form's own checks.
        QCOMPARE(stand.saves, 1);
        QVERIFY(!form->isSaving());
        QVERIFY(f.find<QPushButton>(QStringLiteral("employee-form-save"))->isEnabled());
        QCOMPARE(f.router->location(), QStringLiteral("/employees/form"));
        // The flag is clear: another save goes out.
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("employee-form-save")), Qt::LeftButton);
        // The count rises before the throw, so reaching two proves that the second click got
        // through although this save fails as well.
        QTRY_COMPARE(stand.saves, 2);
    }
};

// Widgets need a QApplication, which this macro creates before the test class runs; initTestCase()
// already uses it through qApp.
QTEST_MAIN(TestEmployeeViews)
#include "tst_employee_views.moc"
