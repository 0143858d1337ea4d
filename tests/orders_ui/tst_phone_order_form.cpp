/*
 * Drives the three-step phone-order form with clicks and key events and checks what it shows, what
 * it draws and what it sends. The steps are customer (0), address (1) and order (2); a lookup
 * leads from the first to the second, and a create request ends the last. Most tests use
 * FormFixture, which puts the form alone in a window behind a repository whose answers can be held
 * back; two use FormOnTheOrdersPage, where the form opens from the orders page and returns to it.
 * Widgets are found by object name, so those names are part of what the tests rely on. Changes
 * that depend on an answer are waited for with QTRY macros, while plain comparisons mark changes
 * that must have happened by the time the call returns.
 */
#include "orders_ui_support.h"
#include "support/phone_paste_cases.h"
#include "ui/kit_test_support.h"

#include "features/orders/view/orders_screen.h"
#include "features/orders/view/orders_tabs.h"
#include "features/orders/view/orders_view_texts.h"
#include "features/phone_orders/data/phone_order_repository_impl.h"
#include "features/phone_orders/view/phone_order_form_screen.h"
#include "features/phone_orders/view/phone_order_texts.h"
#include "core/utils/number_words.h"
#include "core/di/service_registry.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/theme/app_colors.h"

#include <QAbstractAnimation>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QUrlQuery>
#include <QWheelEvent>

using namespace orders_ui_test;
namespace P = velmora::phone_order_texts;

namespace {

// The real phone-order repository with a gate: an operation's answer can be held.
class GatedPhoneRepository final : public PhoneOrderRepository {
public:
    // One value per repository operation, so that each can be held and counted apart from the
    // others; remove stands for deleteAddress.
    enum class Op { find, add, remove, create };
    explicit GatedPhoneRepository(PhoneOrderRepository &real)
        : _real(real)
    {
    }
    // Must be called before the action that starts the operation, as the tests do: hold, press,
    // wait for isWaiting, then release.
    void hold(Op op) { _gates.hold(op); }
    void release(Op op) { _gates.release(op); }
    [[nodiscard]] bool isWaiting(Op op) const { return _gates.isWaiting(op); }
    [[nodiscard]] int calls(Op op) const { return _gates.calls(op); }

    QCoro::Task<ApiResult<PhoneOrderCustomer>> findCustomer(QString phone, qint64 storeId) override
    {
        // The real call is the argument, so it is made before the gate is entered. The gate
        // therefore delays the answer and not the request, which is what lets a test change the
        // form while an answer is on its way. The other three operations work the same way.
        return _gates.pass(Op::find, _real.findCustomer(phone, storeId));
    }
    QCoro::Task<ApiResult<PhoneOrderAddress>> addAddress(QString body, std::optional<QString> name, QString phone,
                                                         qint64 storeId) override
    {
        return _gates.pass(Op::add, _real.addAddress(body, name, phone, storeId));
    }
    QCoro::Task<EmptyResult> deleteAddress(qint64 addressId, QString phone, qint64 storeId) override
    {
        return _gates.pass(Op::remove, _real.deleteAddress(addressId, phone, storeId));
    }
    QCoro::Task<ApiResult<qint64>> create(PhoneOrderDraft draft) override
    {
        return _gates.pass(Op::create, _real.create(draft));
    }

private:
    // Held by reference and not owned: the real repository has to outlive this one, which
    // FormFixture ensures by declaring it first.
    PhoneOrderRepository &_real;
    test_support::OperationGates<Op> _gates;
};

// Types as the keyboard does, any script: one key event per character.
void typeInto(QWidget *w, const QString &text)
{
    // The key code is 0 and the character travels as the event's text, which is what Qt's text
    // fields insert; that is why Persian letters work without a keyboard layout. sendEvent
    // delivers at once, so the field already holds the text when this returns. Validators and
    // input filters still apply, so a refused character simply doesn't appear.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The orders page of the whole program's registry, from whose phone-order button the form opens.
struct FormOnTheOrdersPage {
    // The order of the members matters, because they are destroyed in reverse: first the window,
    // then the registry's contents through resetRegistry, and last the fixture whose api the
    // registered repository was built on.
    UiFixture u;
    struct ResetRegistry {
        // Empties the global registry even when a failed check leaves the test early, so the next
        // test doesn't find a repository built on an api that is gone.
        ~ResetRegistry() { sl.reset(); }
    } resetRegistry;
    std::unique_ptr<QWidget> window;
    OrdersScreen *page = nullptr;

    FormOnTheOrdersPage()
    {
        u.loadStores();
        // Registered before the page is built, so that the repository is there by the time the
        // phone-order button is pressed.
        sl.registerInstance<PhoneOrderRepository>(std::make_shared<PhoneOrderRepositoryImpl>(*u.api));
        window = makeWindow(1000, 900);
        page = new OrdersScreen(*u.cubit, u.stores);
        place(window.get(), page);
    }
    // The form the button opens once today's orders are listed; null when they never are.
    PhoneOrderFormScreen *openForm()
    {
        // qWaitFor keeps the event loop running, which the load needs in order to finish, and
        // gives up with false after its default timeout. Callers check the returned pointer before
        // they use it.
        if (!QTest::qWaitFor([this] { return !u.cubit->state().pendingOrders->isEmpty(); }))
            return nullptr;
        click(find<QToolButton>(page, QStringLiteral("phone-order-button")));
        return page->phoneOrderPage();
    }
};

// The form alone in a window, for tests that don't need the orders page. The members build on one
// another from top to bottom: the real repository on the base's api, the gate on the real
// repository, the form on the gate. Every value the form's finished signal carries is kept in
// results, true for a created order and false for leaving without one.
struct FormFixture : OrdersSim {
    PhoneOrderRepositoryImpl real{*api};
    GatedPhoneRepository repo{real};
    std::unique_ptr<QWidget> window = makeWindow(800, 900);
    PhoneOrderFormScreen *form = nullptr;
    QList<bool> results;

    FormFixture()
    {
        form = new PhoneOrderFormScreen(kOwnStore, repo);
        QObject::connect(form, &PhoneOrderFormScreen::finished, form, [this](bool created) { results << created; });
        place(window.get(), form);
    }
    [[nodiscard]] QLineEdit *edit(const char *field) const
    {
        // The argument is the object name of the AppTextField, not of the line edit inside it. The
        // step the field belongs to should be the current one when the result is to be clicked.
        return find<AppTextField>(form, QString::fromLatin1(field))->lineEdit();
    }
    [[nodiscard]] QString error(const char *field) const { return find<AppTextField>(form, QString::fromLatin1(field))->errorText(); }
    // As the owner does: a click puts the focus in the field, the keys go where the focus is.
    void type(const char *field, const QString &text)
    {
        // The text is added to what the field already holds, so tests that want a fresh value
        // clear the field first. The focus check catches a field that is covered or disabled,
        // where the keys would otherwise end up elsewhere.
        QTest::mouseClick(edit(field), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), edit(field));
        typeInto(QApplication::focusWidget(), text);
    }
    void next() { click(find<QPushButton>(form, QStringLiteral("phone-order-continue"))); }
    // Expects the form on its first step with an empty number field. The lookup answers later,
    // hence the wait for step 1; callers can use the customer and the address step as soon as this
    // returns.
    void findCustomer(const QString &phone)
    {
        type("phone-order-phone", phone);
        next();
        QTRY_COMPARE(form->step(), 1);
    }
};

} // namespace

// Every test builds its own fixture, so no customer, address or order carries over from one to the
// next. Functions ending in _data supply the rows for the test of the same name, which then runs
// once per row.
class TestPhoneOrderForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pastedPhone_data() { addPhonePasteRows(); }
    void pastedPhone()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        FormFixture f;
        QLineEdit *phone = f.edit("phone-order-phone");
        QTest::mouseClick(phone, Qt::LeftButton);
        // Part of the number is typed before the paste, so the rows can cover a paste into an
        // empty field as well as one that meets digits already there.
        typeInto(phone, typed);
        velmora::test::pasteInto(phone, pasted);
        QCOMPARE(phone->text(), shown);
    }

    // Qt Test runs this once before the first test, wherever it stands in the class. The theme
    // comes first because several tests compare drawn pixels with AppColors.
    void initTestCase()
    {
        applyAppTheme(*qApp);
        // A process-wide switch that holds for the whole run. It concerns the modal surfaces only:
        // the form's own step animations still run, and one test measures them.
        ModalSurface::setAnimationsEnabled(false);
    }

    void theMobileNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("valid");
        // Persian digits are held as Latin ones, so the same eleven-digit rule serves both
        // scripts.
        QTest::newRow("Persian digits") << text("۰۹۱۲۳۴۵۶۷۸۹") << "09123456789" << true;
        QTest::newRow("ten digits") << "0912345678" << "0912345678" << false;
        // Eleven digits, so the length is right and only the prefix makes it invalid.
        QTest::newRow("starts 08") << "08123456789" << "08123456789" << false;
        // The letter is dropped as it is typed, which leaves four digits; the number is then
        // invalid for being too short, not for the letter.
        QTest::newRow("a letter is not taken") << "0912a" << "0912" << false;
        // The trailing 0 is the twelfth digit and is ignored. The first eleven stay as they were,
        // so the number remains valid.
        QTest::newRow("no twelfth digit") << "091234567890" << "09123456789" << true;
    }
    void theMobileNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, held);
        QFETCH(bool, valid);
        FormFixture f;
        // The page opens with the focus in the number's field: the owner types at once.
        QCOMPARE(QApplication::focusWidget(), f.edit("phone-order-phone"));
        typeInto(QApplication::focusWidget(), typed);
        QCOMPARE(f.edit("phone-order-phone")->text(), held);
        // Checked before the button is pressed: the error follows the typing and doesn't wait for
        // an attempt to go on.
        QCOMPARE(f.error("phone-order-phone"), valid ? QString() : P::kPhoneInvalid);
        f.next();
        if (!valid) {
            // Nothing should happen here, so there is no change to wait for. The short pause lets
            // the event loop run, so that a lookup started late would still be counted.
            QTest::qWait(30);
            QCOMPARE(f.repo.calls(GatedPhoneRepository::Op::find), 0);
            return;
        }
        QTRY_COMPARE(f.form->step(), 1);
        // The query sent to the server is read back, not just the field, so the row typed in
        // Persian digits also proves that Latin digits go out.
        QCOMPARE(QUrlQuery(f.requests("GET", QStringLiteral("stores/101/phone-orders/customer")).first().query)
                     .queryItemValue(QStringLiteral("phone")),
                 QStringLiteral("09123456789"));
    }

    // The main button's arrow points where the reading goes: left in a right-to-left form,
    // as the sign-in page's does; its head is the side with more of the drawing.
    void theForwardArrowPointsAlongTheReading()
    {
        FormFixture f;
        auto *main = find<QPushButton>(f.form, QStringLiteral("phone-order-continue"));
        QCOMPARE(main->layoutDirection(), Qt::RightToLeft);
        // A device pixel ratio of 1.0 keeps the picture at 16 by 16 on any screen, and ARGB32
        // gives the plain alpha that qAlpha reads.
        const QImage image = main->icon().pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        int left = 0;
        int right = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Opacity is added up for the outer thirds only: with a width of 16, 16 / 3 is 5,
                // so columns 0 to 4 count as left and 11 to 15 as right. The shaft in the middle
                // says nothing about the direction and is left out.
                const int a = qAlpha(image.pixel(x, y));
                if (x < image.width() / 3)
                    left += a;
                else if (x >= image.width() - image.width() / 3)
                    right += a;
            }
        // The head's side needs over a fifth more ink, so that smoothing at the edges can't decide
        // it: with 1000 on the right, the left must exceed 1200.
        QVERIFY2(left > right * 1.2, qPrintable(QStringLiteral("left %1, right %2").arg(left).arg(right)));
        save(f.window.get(), QStringLiteral("phone-order-step-customer-arrow"));
    }

    // The whole way: a known customer with two addresses, a new address, a deletion,
    // the order with an amount in words, and the order created with nulls for the blanks.
    void aPhoneOrderFromStartToEnd()
    {
        FormFixture f;
        // A name typed before the lookup gives way to the found customer's name, which the check
        // after the lookup shows.
        f.type("phone-order-name", QStringLiteral("x"));
        save(f.window.get(), QStringLiteral("phone-order-step-customer"));
        f.findCustomer(QStringLiteral("09123456789"));
        QCOMPARE(f.edit("phone-order-name")->text(), text("رضا کریمی"));
        QCOMPARE(f.form->customer()->addresses.size(), 2);
        // With two addresses the form chooses none, so pressing on must stay on step 1 with a
        // message. The customer used in the other tests arrives with address 7003 already chosen
        // and passes straight to step 2.
        QVERIFY(!f.form->selectedAddressId());
        f.next();
        QCOMPARE(snackText(f.form), P::kChooseAddress);
        QCOMPARE(f.form->step(), 1);
        QCOMPARE(labelText(f.form, QStringLiteral("phone-order-count")), QStringLiteral("4"));

        // A new address becomes the chosen one.
        click(find<QPushButton>(f.form, QStringLiteral("phone-order-add-address")));
        QTRY_VERIFY(topSurface(f.window.get()));
        // Submitted empty first: the dialog stays open with its error, and the same dialog is then
        // filled in and submitted again.
        click(find<QPushButton>(topSurface(f.window.get()), QStringLiteral("add-address-submit")));
        QCOMPARE(labelText(topSurface(f.window.get()), QStringLiteral("add-address-error")), P::kAddressEmpty);
        // The spaces at both ends are there to be trimmed; the stored body is compared without
        // them below.
        find<QPlainTextEdit>(topSurface(f.window.get()), QStringLiteral("add-address-field"))->setPlainText(text("  تهران، میدان ونک  "));
        click(find<QPushButton>(topSurface(f.window.get()), QStringLiteral("add-address-submit")));
        QTRY_COMPARE(f.form->customer()->addresses.size(), 3);
        // A new address is appended, so its id is read from the end of the list rather than
        // assumed.
        const qint64 added = f.form->customer()->addresses.last().id;
        QCOMPARE(f.form->selectedAddressId(), std::optional<qint64>(added));
        QCOMPARE(f.form->customer()->addresses.last().body, text("تهران، میدان ونک"));
        save(f.window.get(), QStringLiteral("phone-order-step-address"));

        // Deleting another address keeps the choice; deleting the chosen one clears it.
        auto remove = [&f](qint64 id) {
            // Every address tile has a delete button of the same name, so the tile is found by its
            // id first and the button is looked up inside it.
            auto *tile = find<QPushButton>(f.form, QStringLiteral("phone-order-address-%1").arg(id));
            click(find<QToolButton>(tile, QStringLiteral("phone-order-delete-address")));
            // Deletion asks first, and only the confirm button in that dialog starts the request.
            // The lambda returns before the answer, so each caller waits for the list to shrink.
            QTRY_VERIFY(topSurface(f.window.get()));
            click(find<QPushButton>(topSurface(f.window.get()), QStringLiteral("confirm-dialog-confirm")));
        };
        // The added address is the chosen one at this point, so removing 7001 must leave the
        // choice alone, while the second removal takes away the chosen one itself.
        remove(7001);
        QTRY_COMPARE(f.form->customer()->addresses.size(), 2);
        QCOMPARE(f.form->selectedAddressId(), std::optional<qint64>(added));
        QCOMPARE(snackText(f.form), P::kAddressDeleted);
        remove(added);
        QTRY_COMPARE(f.form->customer()->addresses.size(), 1);
        QVERIFY(!f.form->selectedAddressId());
        click(find<QPushButton>(f.form, QStringLiteral("phone-order-address-7002")));
        f.next();
        QCOMPARE(f.form->step(), 2);

        // The order: an amount and minutes in range, the amount in words.
        QCOMPARE(f.edit("phone-order-minutes")->text(), QStringLiteral("20"));
        f.type("phone-order-price", text("۱۲۵۰۰۰"));
        QCOMPARE(f.edit("phone-order-price")->text(), QStringLiteral("125000"));
        QCOMPARE(labelText(f.form, QStringLiteral("phone-order-price-words")), *persianNumberWords(125000) + P::kTomanSuffix);
        f.edit("phone-order-minutes")->clear();
        // The field takes three digits, so the last 0 of 2410 is dropped and 241 is left. That is
        // one above the largest value accepted, 240, which the same test sends successfully
        // further down.
        f.type("phone-order-minutes", QStringLiteral("2410"));
        QCOMPARE(f.edit("phone-order-minutes")->text(), QStringLiteral("241"));
        f.next();
        QCOMPARE(f.error("phone-order-minutes"), P::kMinutesInvalid);
        // Refused by the form itself: the count shows that nothing reached the repository.
        QCOMPARE(f.repo.calls(GatedPhoneRepository::Op::create), 0);
        save(f.window.get(), QStringLiteral("phone-order-step-order"));

        // Back keeps what was entered.
        f.form->back();
        QCOMPARE(f.form->step(), 1);
        QCOMPARE(f.form->selectedAddressId(), std::optional<qint64>(7002));
        f.next();
        QCOMPARE(f.edit("phone-order-price")->text(), QStringLiteral("125000"));
        f.edit("phone-order-minutes")->clear();
        f.type("phone-order-minutes", QStringLiteral("240"));
        // Blanks only, which must count as no receipt number: the request below carries null for
        // order_number and not three spaces.
        f.type("phone-order-receipt", QStringLiteral("   "));
        f.next();
        // The whole list is compared, so a second finished signal that had arrived by then, or a
        // false one, would fail as well.
        QTRY_COMPARE(f.results, QList<bool>{true});
        const auto created = f.requests("POST", QStringLiteral("stores/101/phone-orders"));
        QCOMPARE(created.size(), 1);
        // The JSON body is what the server receives, so the field names and types are checked
        // here: the price as the number 125000, the minutes as 240, and null for the note that was
        // never touched.
        const Json body = Json::parse(created.first().body.toStdString());
        QCOMPARE(body["price"].get<qint64>(), 125000);
        QCOMPARE(body["delivery_time"].get<int>(), 240);
        QCOMPARE(body["address_id"].get<qint64>(), 7002);
        QVERIFY(body["order_number"].is_null());
        QVERIFY(body["description"].is_null());
    }

    // Every field draws the icon of what it asks for at its start edge (a Latin-digit field's
    // start is its left), the multi-line ones beside their first line: the ink in the icon's
    // place of an emptied field, where nothing else is drawn.
    void everyFieldDrawsItsIcon()
    {
        FormFixture f;
        f.window->resize(1600, 900);
        // What the drawing check needs to know about a field: the inner edit widget, the side its
        // icon stands on, and whether the icon sits beside the first line or in a one-line field.
        struct Field {
            QWidget *edit;
            bool atLeft;
            bool multiLine;
        };
        QList<std::pair<QString, Field>> fields;
        const auto single = [&](const char *name, bool atLeft) {
            QLineEdit *edit = f.edit(name);
            fields.append({QString::fromLatin1(name), Field{edit, atLeft, false}});
        };
        const auto look = [](const QString &name, const Field &field) {
            // Text and placeholder are both removed, so any ink left in the icon's place can only
            // come from the icon. The two edit classes share no base with these calls, hence the
            // two casts.
            if (auto *line = qobject_cast<QLineEdit *>(field.edit)) {
                line->clear();
                line->setPlaceholderText(QString());
            } else if (auto *text = qobject_cast<QPlainTextEdit *>(field.edit)) {
                text->clear();
                text->setPlaceholderText(QString());
            }
            QWidget *edit = field.edit;
            // No caret in the icon's place: a focused field draws one at its start.
            edit->clearFocus();
            QApplication::processEvents();
            const QImage image = velmora::test::grabbedPart(edit);
            // The area looked at keeps clear of the border. In a one-line field 48 high it covers
            // 36 rows from row 6; in a note 100 high it is min(92, 36) = 36 rows from row 4, next
            // to the first line. Sideways it is 30 columns wide, starting 5 from the left edge or
            // ending 5 before the right one.
            const int height = field.multiLine ? std::min(edit->height() - 8, 36) : edit->height() - 12;
            const int top = field.multiLine ? 4 : 6;
            const QRect place = field.atLeft ? QRect(5, top, 30, height) : QRect(edit->width() - 35, top, 30, height);
            const QColor ground = velmora::test::commonColour(image, QRect(0, 0, edit->width(), edit->height()));
            const int ink = velmora::test::inkPixels(image, place, ground, 120);
            // At least 20 pixels must differ from the field's ground, enough to tell a drawn icon
            // from a few stray edge pixels.
            QVERIFY2(ink >= 20, qPrintable(QStringLiteral("%1: %2 pixels of ink").arg(name).arg(ink)));
        };
        single("phone-order-phone", true);
        single("phone-order-name", false);
        save(f.window.get(), QStringLiteral("phone-order-icons-customer"));
        // Runs before the customer is looked up, because the check empties the fields; the lookup
        // then types into an empty number field.
        for (const auto &[name, field] : fields)
            look(name, field);
        f.findCustomer(QStringLiteral("09124445566"));
        click(find<QPushButton>(f.form, QStringLiteral("phone-order-add-address")));
        QTRY_VERIFY(topSurface(f.window.get()));
        save(f.window.get(), QStringLiteral("phone-order-icons-address"));
        look(QStringLiteral("add-address-field"),
             Field{find<QPlainTextEdit>(topSurface(f.window.get()), QStringLiteral("add-address-field")), false, true});
        click(find<QPushButton>(topSurface(f.window.get()), QStringLiteral("add-address-cancel")));
        QTRY_VERIFY(!topSurface(f.window.get()));
        f.next();
        QCOMPARE(f.form->step(), 2);
        // The first step's fields are no longer shown, so the list starts again with those of the
        // order step.
        fields.clear();
        single("phone-order-price", true);
        single("phone-order-minutes", true);
        single("phone-order-receipt", true);
        fields.append({QStringLiteral("phone-order-note"), Field{find<QPlainTextEdit>(f.form, QStringLiteral("phone-order-note")), false, true}});
        // The step's fade ends first.
        save(f.window.get(), QStringLiteral("phone-order-icons-order"));
        for (const auto &[name, field] : fields)
            look(name, field);
    }

    // The note and the address of the dialog are fields like the others: the same grey ground
    // in the same rounded border; the dialog's add button carries the add-location icon.
    void theMultiLineFieldsLookLikeTheOthers()
    {
        FormFixture f;
        // The ground is taken from the picture of the whole field, so it is the colour really
        // drawn, whatever style or palette produced it.
        const auto ground = [](QWidget *edit) {
            const QImage image = velmora::test::grabbedPart(edit);
            return velmora::test::commonColour(image, QRect(0, 0, edit->width(), edit->height()));
        };
        // One pixel in from the top left: inside a square field this would show the field's own
        // ground or border, but with a rounded corner it lies outside the curve.
        const auto corner = [](QWidget *edit) { return velmora::test::grabbedPart(edit).pixelColor(1, 1); };
        f.findCustomer(QStringLiteral("09124445566"));
        click(find<QPushButton>(f.form, QStringLiteral("phone-order-add-address")));
        QTRY_VERIFY(topSurface(f.window.get()));
        ModalSurface *dialog = topSurface(f.window.get());
        auto *submit = find<QPushButton>(dialog, QStringLiteral("add-address-submit"));
        QVERIFY(submit && !submit->icon().isNull());
        QVERIFY(submit->iconSize().width() >= 16);
        save(f.window.get(), QStringLiteral("phone-order-address-dialog"));
        auto *address = find<QPlainTextEdit>(dialog, QStringLiteral("add-address-field"));
        address->clearFocus();
        QApplication::processEvents();
        // Both colours are taken while the dialog is open, since the address field goes away with
        // it; they are compared once the order step's fields can be measured too.
        const QColor addressGround = ground(address);
        const QColor addressCorner = corner(address);
        click(find<QPushButton>(dialog, QStringLiteral("add-address-cancel")));
        QTRY_VERIFY(!topSurface(f.window.get()));
        f.next();
        QCOMPARE(f.form->step(), 2);
        save(f.window.get(), QStringLiteral("phone-order-order-step"));
        QWidget *price = f.edit("phone-order-price");
        auto *note = find<QPlainTextEdit>(f.form, QStringLiteral("phone-order-note"));
        price->clearFocus();
        note->clearFocus();
        QApplication::processEvents();
        const QColor fieldGround = ground(price);
        // Colours are compared through rgb(), which leaves out alpha and the way a QColor stores
        // its value; two equal colours could otherwise compare as different.
        QCOMPARE(fieldGround.rgb(), QColor::fromRgba(AppColors::surface).rgb());
        QCOMPARE(ground(note).rgb(), fieldGround.rgb());
        QCOMPARE(addressGround.rgb(), fieldGround.rgb());
        // Rounded: the corner shows what is behind the field, as the one-line field's does.
        const QColor lineCorner = corner(price);
        QVERIFY2(lineCorner.rgb() != fieldGround.rgb(), qPrintable(lineCorner.name()));
        QCOMPARE(corner(note).rgb(), lineCorner.rgb());
        // Compared with the field's ground only, not with the corners on the order step, because
        // the address field stands on the dialog and has a different background behind it.
        QVERIFY2(addressCorner.rgb() != fieldGround.rgb(), qPrintable(addressCorner.name()));
        // Two lines of text at least.
        QVERIFY(note->viewport()->height() >= 2 * note->fontMetrics().lineSpacing());
    }

    // Escape goes back a step as often as the title bar's arrow does, wherever the focus was
    // left, and on the first step leaves the page: the form as the orders page opens it.
    void escapeKeepsGoingBack()
    {
        FormOnTheOrdersPage f;
        auto &window = f.window;
        OrdersScreen *page = f.page;
        PhoneOrderFormScreen *form = f.openForm();
        QVERIFY(form && form->isVisible());
        typeInto(QApplication::focusWidget(), QStringLiteral("09124445566"));
        click(find<QPushButton>(form, QStringLiteral("phone-order-continue")));
        QTRY_COMPARE(form->step(), 1);
        click(find<QPushButton>(form, QStringLiteral("phone-order-continue")));
        QCOMPARE(form->step(), 2);
        auto *note = find<QPlainTextEdit>(form, QStringLiteral("phone-order-note"));
        // The click goes to the viewport because that is the child of a QPlainTextEdit that
        // receives the mouse; the focus then belongs to the edit itself, as the next check says.
        QTest::mouseClick(note->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), note);
        // The key goes where the window system sends it: to the focus, else to the window.
        const auto escape = [&window] {
            // The target is worked out anew for each press, since going back hides the step that
            // held the focus.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
            QTest::keyClick(target, Qt::Key_Escape);
        };
        escape();
        QCOMPARE(form->step(), 1);
        QVERIFY(form->selectedAddressId().has_value());
        // The page keeps the keys.
        QWidget *focus = QApplication::focusWidget();
        // The note that had the focus is hidden now. If the focus had left the form, the next
        // Escape would go elsewhere and the way back would stop here, so it must be on the form or
        // something inside it.
        QVERIFY2(focus && (focus == form || form->isAncestorOf(focus)), focus ? qPrintable(focus->objectName()) : "none");
        escape();
        QCOMPARE(form->step(), 0);
        QCOMPARE(find<AppTextField>(form, QStringLiteral("phone-order-phone"))->text(), QStringLiteral("09124445566"));
        // On the first step Escape closes the form instead of going back, so the page's pointer to
        // it becomes null.
        escape();
        QTRY_VERIFY(!page->phoneOrderPage());
    }

    // Each step opens at its top: the order step scrolled down with the wheel, Escape brings
    // back the address step and then the customer step, each with its step markers whole in
    // sight.
    void aStepGoneBackToOpensAtItsTop_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("900x700") << QSize(900, 700);
        QTest::newRow("1600x900") << QSize(1600, 900);
        QTest::newRow("900x520") << QSize(900, 520);
    }
    void aStepGoneBackToOpensAtItsTop()
    {
        QFETCH(QSize, size);
        FormFixture f;
        f.window->resize(size);
        f.findCustomer(QStringLiteral("09124445566"));
        f.next();
        QCOMPARE(f.form->step(), 2);
        auto *scroll = find<QScrollArea>(f.form, QStringLiteral("phone-order-scroll"));
        QVERIFY(scroll);
        // The test means nothing unless the order step is taller than the view, so every size in
        // the table has to leave something to scroll.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QWidget *viewport = scroll->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            // An angle delta of -120 is one notch of an ordinary wheel, downwards. Twelve notches
            // are meant to reach the end, and the check after the loop makes sure they did.
            QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &down);
        }
        QCOMPARE(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // One Escape per pass, from the order step to the address step and then to the customer
        // step; the number is the step expected after that press.
        for (int step : {1, 0}) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : f.window.get(), Qt::Key_Escape);
            QCOMPARE(f.form->step(), step);
            QApplication::processEvents();
            save(f.window.get(), QStringLiteral("phone-order-back-to-%1-%2").arg(step).arg(tag));
            const QRect inSight = viewport->rect();
            for (int marker = 0; marker < 3; ++marker) {
                auto *circle = find<QWidget>(f.form, QStringLiteral("phone-order-step-%1").arg(marker));
                QVERIFY(circle);
                // The marker's place is measured in the viewport's own coordinates. A step still
                // scrolled down by 50 would give its markers a top 50 smaller, negative for those
                // near the top, and the viewport's rectangle would no longer contain them whole.
                const QRect r(circle->mapTo(viewport, QPoint()), circle->size());
                QVERIFY2(inSight.contains(r), qPrintable(QStringLiteral("step %1: marker %2 at %3,%4 %5x%6, view %7x%8")
                                                              .arg(step).arg(marker).arg(r.x()).arg(r.y()).arg(r.width())
                                                              .arg(r.height()).arg(inSight.width()).arg(inSight.height())));
            }
        }
    }

    // A window too short for the order step scrolls it with the slim scroll bar of the lists.
    void aShortWindowScrollsWithTheSlimBar()
    {
        FormFixture f;
        f.window->resize(800, 700);
        f.findCustomer(QStringLiteral("09124445566"));
        f.next();
        QCOMPARE(f.form->step(), 2);
        auto *scroll = find<QScrollArea>(f.form, QStringLiteral("phone-order-scroll"));
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        // The bar's range is known only after the layout has run, so both its being visible and
        // its having something to scroll are waited for.
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        save(f.window.get(), QStringLiteral("phone-order-short-window"));
        QVERIFY2(bar->width() <= 8, qPrintable(QString::number(bar->width())));
        // No step buttons: the handle's grey shows at the bar's ends only when it lies there.
        const QImage image = velmora::test::grabbedPart(bar);
        // The page's own colour is taken from the viewport's corner. The form has not been
        // scrolled, so the handle lies at the top of the bar and its lower end must show this
        // colour.
        const QColor page = velmora::test::grabbedPart(scroll->viewport()).pixelColor(2, 2);
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 2).rgb(), page.rgb());
    }

    // Persian in the multi-line fields starts at the right edge, and so does the caret of an
    // empty one: the address typed into its dialog and the note.
    void persianStartsAtTheRight()
    {
        FormFixture f;
        f.findCustomer(QStringLiteral("09124445566"));
        click(find<QPushButton>(f.form, QStringLiteral("phone-order-add-address")));
        QTRY_VERIFY(topSurface(f.window.get()));
        auto *address = find<QPlainTextEdit>(topSurface(f.window.get()), QStringLiteral("add-address-field"));
        // Opening the dialog puts the focus in the address field, so the owner can type without
        // clicking.
        QTRY_COMPARE(QApplication::focusWidget(), address);
        const auto startsRight = [](QPlainTextEdit *edit, const QString &what) {
            QApplication::processEvents();
            const int width = edit->viewport()->width();
            // cursorRect is in viewport coordinates, like the width it is compared with: in a view
            // 400 wide the caret must stand beyond 300.
            const QRect caret = edit->cursorRect();
            QVERIFY2(caret.x() > width * 3 / 4, qPrintable(QStringLiteral("%1: caret at %2 of %3").arg(what).arg(caret.x()).arg(width)));
            if (edit->toPlainText().isEmpty())
                return;
            // The laid-out line tells where the text really lies. In a view 400 wide it must end
            // beyond 370 and begin beyond 133, so short text that is aligned to the left, or a
            // line that runs the full width, fails.
            const QTextLine line = edit->document()->firstBlock().layout()->lineAt(0);
            QVERIFY2(line.naturalTextRect().right() > width - 30 && line.naturalTextRect().left() > width / 3,
                     qPrintable(QStringLiteral("%1: first line %2..%3 of %4")
                                    .arg(what)
                                    .arg(line.naturalTextRect().left())
                                    .arg(line.naturalTextRect().right())
                                    .arg(width)));
        };
        startsRight(address, QStringLiteral("empty address"));
        typeInto(address, text("تهران، ونک"));
        startsRight(address, QStringLiteral("typed address"));
        save(f.window.get(), QStringLiteral("phone-order-address-typed"));
        click(find<QPushButton>(topSurface(f.window.get()), QStringLiteral("add-address-cancel")));
        QTRY_VERIFY(!topSurface(f.window.get()));
        f.next();
        auto *note = find<QPlainTextEdit>(f.form, QStringLiteral("phone-order-note"));
        QTest::mouseClick(note->viewport(), Qt::LeftButton);
        startsRight(note, QStringLiteral("empty note"));
        typeInto(note, text("بدون پیاز"));
        startsRight(note, QStringLiteral("typed note"));
    }

    // An amount beyond what a whole number holds is refused, never wrapped round.
    void anAmountTooLargeIsRefused()
    {
        FormFixture f;
        f.findCustomer(QStringLiteral("09124445566"));
        QCOMPARE(f.form->selectedAddressId(), std::optional<qint64>(7003));
        f.next();
        // Twenty nines are more than a signed 64-bit number can hold, whose largest value has
        // nineteen digits. The words stay hidden and the step refuses to go on.
        f.type("phone-order-price", QStringLiteral("99999999999999999999"));
        QVERIFY(!find<QLabel>(f.form, QStringLiteral("phone-order-price-words"))->isVisible());
        f.next();
        QCOMPARE(f.error("phone-order-price"), P::kPriceInvalid);
        f.edit("phone-order-price")->clear();
        // Sixteen digits would fit in 64 bits, yet no words are shown for this amount either: the
        // limit for the words is lower than the limit of the type.
        f.type("phone-order-price", QStringLiteral("1234567890123456"));
        QVERIFY(!find<QLabel>(f.form, QStringLiteral("phone-order-price-words"))->isVisible());
        f.edit("phone-order-price")->clear();
        // Zero is a number but not an amount: it gets the same error as one that is too large.
        f.type("phone-order-price", QStringLiteral("0"));
        f.next();
        QCOMPARE(f.error("phone-order-price"), P::kPriceInvalid);
        QCOMPARE(f.repo.calls(GatedPhoneRepository::Op::create), 0);
    }

    // Enter while a lookup runs starts no second one, and an answer for a number edited
    // meanwhile is dropped: it is another customer's.
    void aLookupForAnEditedNumberIsDropped()
    {
        FormFixture f;
        // Held before the number is entered, so the answer can't arrive before the second Enter
        // and the edit.
        f.repo.hold(GatedPhoneRepository::Op::find);
        f.type("phone-order-phone", QStringLiteral("09123456789"));
        QTest::keyClick(f.edit("phone-order-phone"), Qt::Key_Return);
        QTRY_VERIFY(f.repo.isWaiting(GatedPhoneRepository::Op::find));
        QVERIFY(f.form->isBusy());
        QTest::keyClick(f.edit("phone-order-phone"), Qt::Key_Return);
        QCOMPARE(f.repo.calls(GatedPhoneRepository::Op::find), 1);
        // Back while busy does nothing.
        f.form->back();
        // Leaving would have added false to results, so an empty list shows that back() was
        // ignored during the lookup.
        QVERIFY(f.results.isEmpty());
        // Turns 09123456789 into 09123456788, another valid number, so it is the mismatch with the
        // number looked up that has the answer dropped, and not an invalid field.
        QTest::keyClick(f.edit("phone-order-phone"), Qt::Key_Backspace);
        typeInto(f.edit("phone-order-phone"), QStringLiteral("8"));
        f.repo.release(GatedPhoneRepository::Op::find);
        QTRY_VERIFY(!f.form->isBusy());
        QCOMPARE(f.form->step(), 0);
        QVERIFY(!f.form->customer());
        f.form->back();
        // Once the lookup is over the same call works again: on the first step it leaves the form,
        // which reports false.
        QCOMPARE(f.results, QList<bool>{false});
    }

    // Moving on a step cross-fades the content over 220 ms and moves the markers' fills over
    // 180 ms: both animations exist with their durations, start from the old look and end on
    // the new one (each waited for by its own finished signal).
    void theStepsCrossFadeAndTheMarkersMove()
    {
        FormFixture f;
        f.findCustomer(QStringLiteral("09124445566"));
        QCOMPARE(f.form->selectedAddressId(), std::optional<qint64>(7003));
        auto *marker = find(f.form, QStringLiteral("phone-order-step-2"));
        QVERIFY(marker);
        // Inside the circle, beside its icon.
        const auto fill = [marker] { return QColor(marker->grab().toImage().pixel(5, marker->height() / 2)); };
        // The state is looked at before the spy is set up: an animation that has already ended
        // won't send finished again, and waiting for it would only time out. One that doesn't
        // exist is passed over.
        auto settle = [&f](const char *name) {
            auto *animation = find<QAbstractAnimation>(f.form, QString::fromLatin1(name));
            if (animation && animation->state() == QAbstractAnimation::Running) {
                QSignalSpy done(animation, &QAbstractAnimation::finished);
                QVERIFY(done.wait(5000));
            }
        };
        // The lookup has just moved the form to the address step and may have left both animations
        // running. They have to end before the next step, so that the ones measured below belong
        // to that step.
        settle("phone-order-step-fade");
        settle("phone-order-steps-animation");
        QCOMPARE(fill().rgb(), QColor::fromRgba(0xFFF5F5F5).rgb());

        f.next(); // synchronous: no frame of either animation has run yet
        QCOMPARE(f.form->step(), 2);
        auto *fade = find<QAbstractAnimation>(f.form, QStringLiteral("phone-order-step-fade"));
        auto *markers = find<QAbstractAnimation>(f.form, QStringLiteral("phone-order-steps-animation"));
        QVERIFY(fade);
        QVERIFY(markers);
        QCOMPARE(fade->duration(), 220);
        QCOMPARE(markers->duration(), 180);
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        QCOMPARE(markers->state(), QAbstractAnimation::Running);
        // The marker still has its old colour although its animation is running: the change starts
        // from the old look and doesn't jump to the new one.
        QCOMPARE(fill().rgb(), QColor::fromRgba(0xFFF5F5F5).rgb());
        auto *order = find(f.form, QStringLiteral("phone-order-price"))->parentWidget();
        // Climbs from the price field to the widget that sits directly in the QStackedWidget,
        // which is the whole page of the order step and the one that carries the fade's effect.
        while (order && order->parentWidget() && !order->parentWidget()->inherits("QStackedWidget"))
            order = order->parentWidget();
        QVERIFY(order && order->isVisible());
        QVERIFY(order->graphicsEffect());
        // During the fade the old step stays as a separate widget of this name over the form's
        // change; it has to be gone once the fade is over.
        QVERIFY(find(f.form, QStringLiteral("phone-order-step-leaving")));
        QSignalSpy markersDone(markers, &QAbstractAnimation::finished);
        QSignalSpy fadeDone(fade, &QAbstractAnimation::finished);
        // The fade may end while the markers are waited for, or the other way round, so each count
        // is read first; waiting for a signal that has already come would time out. The spies were
        // set up before the event loop ran again, so neither signal can be missed.
        QVERIFY(markersDone.count() == 1 || markersDone.wait(5000));
        QCOMPARE(fill().rgb(), QColor::fromRgba(AppColors::brand).rgb());
        QVERIFY(fadeDone.count() == 1 || fadeDone.wait(5000));
        // The effect is taken off at the end of the fade, so the settled step is drawn directly
        // again.
        QCOMPARE(order->graphicsEffect(), nullptr);
        QTRY_VERIFY(!find(f.form, QStringLiteral("phone-order-step-leaving")));
        save(f.window.get(), QStringLiteral("phone-order-step-order-settled"));
    }

    // While a request runs the main button takes no press but keeps its brand colour, with a
    // white ring beside a white "لطفاً صبر کنید".
    void theBusyButtonShowsAWhiteRing()
    {
        FormFixture f;
        auto *main = find<QPushButton>(f.form, QStringLiteral("phone-order-continue"));
        const QImage idle = main->grab().toImage();
        // Near the top edge and in the middle of the width, where the button's text doesn't reach;
        // the same point is read again while the button is busy.
        const QRgb brandAt = idle.pixel(main->width() / 2, 4);
        QCOMPARE(QColor(brandAt).rgb(), QColor::fromRgba(AppColors::brand).rgb());
        f.repo.hold(GatedPhoneRepository::Op::find);
        f.type("phone-order-phone", QStringLiteral("09123456789"));
        f.next();
        QTRY_VERIFY(f.repo.isWaiting(GatedPhoneRepository::Op::find));
        // Disabled for real, so it takes no press; the pixel checks below are what show that it
        // doesn't look disabled.
        QVERIFY(!main->isEnabled());
        auto *ring = main->findChild<CircularProgress *>();
        QVERIFY(ring);
        QVERIFY(ring->isVisible());
        QCOMPARE(ring->colour(), QColor(Qt::white));
        QLabel *wait = nullptr;
        for (QLabel *l : main->findChildren<QLabel *>())
            if (l->isVisible() && l->text() == P::kWait)
                wait = l;
        QVERIFY(wait);
        // The ring stands beside the text, both inside the button.
        const QRect ringAt(ring->mapTo(main, QPoint()), ring->size());
        const QRect textAt(wait->mapTo(main, QPoint()), wait->size());
        QVERIFY(main->rect().contains(ringAt) && main->rect().contains(textAt));
        QVERIFY(!ringAt.intersects(textAt));
        // Drawn: the brand fill as before, not a pale one, and white strokes on it.
        const QImage busy = main->grab().toImage();
        QCOMPARE(QColor(busy.pixel(main->width() / 2, 4)).rgb(), QColor::fromRgba(AppColors::brand).rgb());
        // Counts nearly white pixels over the whole button: the ring and the text could be visible
        // widgets of the right colour and still be painted over, and this notices it.
        int white = 0;
        for (int y = 0; y < busy.height(); ++y)
            for (int x = 0; x < busy.width(); ++x)
                white += qGray(busy.pixel(x, y)) > 235 ? 1 : 0;
        QVERIFY2(white > 40, qPrintable(QString::number(white)));
        save(main, QStringLiteral("phone-order-busy-button"));
        f.repo.release(GatedPhoneRepository::Op::find);
        // Once released, the button is the same widget with its ring hidden and the next step's
        // text, so the pointers taken at the start can still be used.
        QTRY_COMPARE(f.form->step(), 1);
        QVERIFY(main->isEnabled());
        QVERIFY(!ring->isVisible());
        QCOMPARE(main->text(), P::kConfirmAddress);
    }

    // A message stands above the main button, never over it.
    void aMessageStandsAboveTheMainButton()
    {
        FormFixture f;
        f.findCustomer(QStringLiteral("09123456789"));
        QVERIFY(!f.form->selectedAddressId());
        f.next();
        QCOMPARE(snackText(f.form), P::kChooseAddress);
        QWidget *bar = MySnackBar::current(f.form);
        auto *main = find<QPushButton>(f.form, QStringLiteral("phone-order-continue"));
        // The message and the button have different parents, so both are measured in the window's
        // coordinates.
        const QRect barAt(bar->mapTo(f.window.get(), QPoint()), bar->size());
        const QRect mainAt(main->mapTo(f.window.get(), QPoint()), main->size());
        QVERIFY2(!barAt.intersects(mainAt), qPrintable(QStringLiteral("bar %1,%2 %3x%4, button at %5")
                                                           .arg(barAt.x()).arg(barAt.y()).arg(barAt.width()).arg(barAt.height())
                                                           .arg(mainAt.y())));
        // Not overlapping would also be true of a message below the button, so its place above is
        // checked separately. QRect's bottom is the last row inside: a bar at 700 with height 48
        // ends at 747 and may touch a button that starts at 748.
        QVERIFY(barAt.bottom() < mainAt.top());
        save(f.window.get(), QStringLiteral("phone-order-message-above-button"));
    }

    // From the orders page: a created phone order shows the notice and the accepted tab.
    void aPhoneOrderEndsOnTheAcceptedTab()
    {
        FormOnTheOrdersPage f;
        auto &u = f.u;
        auto &window = f.window;
        OrdersScreen *page = f.page;
        PhoneOrderFormScreen *form = f.openForm();
        QVERIFY(form && form->isVisible());
        // Left without an order: nothing changes.
        form->back();
        // Leaving from the first step closes the form without an order, and the orders page must
        // still be on its first tab.
        QTRY_VERIFY(!page->phoneOrderPage());
        QCOMPARE(page->currentTab(), 0);

        click(find<QToolButton>(page, QStringLiteral("phone-order-button")));
        // The form opened earlier is gone, so the pointer is fetched again from the page after the
        // second click.
        form = page->phoneOrderPage();
        // Opened from the orders page, the number's field has the focus as the page shows.
        QCOMPARE(QApplication::focusWidget(), find<AppTextField>(form, QStringLiteral("phone-order-phone"))->lineEdit());
        typeInto(QApplication::focusWidget(), QStringLiteral("09124445566"));
        click(find<QPushButton>(form, QStringLiteral("phone-order-continue")));
        QTRY_COMPARE(form->step(), 1);
        click(find<QPushButton>(form, QStringLiteral("phone-order-continue")));
        typeInto(find<AppTextField>(form, QStringLiteral("phone-order-price"))->lineEdit(), QStringLiteral("320000"));
        // Counted just before the order is sent, because the page may have loaded the accepted
        // orders already; the check below then expects exactly one more request.
        const int accepted = u.count("GET", QStringLiteral("orders/today/accepted"));
        click(find<QPushButton>(form, QStringLiteral("phone-order-continue")));
        QTRY_VERIFY(!page->phoneOrderPage());
        QCOMPARE(page->currentTab(), 1);
        QCOMPARE(snackText(page), orders_view_texts::kPhoneOrderCreated);
        QTRY_COMPARE(u.count("GET", QStringLiteral("orders/today/accepted")), accepted + 1);
        // The order has to come back in the accepted list with its phone source and the price
        // typed in, so this waits for the reloaded list and not only for the request.
        QTRY_VERIFY(std::any_of(u.cubit->state().acceptedOrders->begin(), u.cubit->state().acceptedOrders->end(),
                                [](const OrderSummary &o) { return o.source == QLatin1String("phone") && o.totalPrice == 320000; }));
        save(window.get(), QStringLiteral("phone-order-created"));
    }
};

// Creates the QApplication that the widgets and initTestCase need, then runs the private slots as
// tests.
QTEST_MAIN(TestPhoneOrderForm)
#include "tst_phone_order_form.moc"
