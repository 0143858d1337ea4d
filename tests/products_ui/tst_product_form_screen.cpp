/*
 * Drives the product form in a real shown window against the in-process simulator, and checks what
 * the owner sees, what the cubit holds and which requests leave. FormFixture builds the cubit
 * first, then the screen that takes it over, and answers the screen's picture and time pickers
 * from values a test sets beforehand. Clicks and keys go in through widgets found by object name;
 * results are read back from widgets, cubit state, the simulator's request log and pixels of
 * grabbed windows. Much of the form works asynchronously, so a test waits for a state with the
 * QTRY macros before it acts on it. The three rule tests call plain functions and need no window.
 */
#include "products_ui_support.h"
#include "support/event_waits.h"
#include "support/large_pictures.h"
#include "ui/kit_test_support.h"

#include "features/products/bloc/product_form_cubit.h"
#include "features/products/view/add_time_bottom_sheet.h"
#include "features/products/view/addon_bottom_sheet.h"
#include "features/products/view/product_form_screen.h"
#include "features/products/view/product_image_crop_screen.h"
#include "features/products/view/product_widget.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/crop_control.h"
#include "ui/widgets/my_snack_bar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

using namespace products_ui_test;

namespace {

// Gathers the non-empty labels of the current message bar into one string, joined with "|", and
// gives an empty string while no bar stands. Callers can therefore poll it until it fills. An
// exact comparison with one message holds only when a single label of the bar has text; where more
// may stand beside it, test with contains().
QString snackText(QWidget *window)
{
    QWidget *bar = MySnackBar::current(window);
    if (!bar)
        return {};
    QStringList texts;
    for (QLabel *l : bar->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts.join(QLatin1Char('|'));
}

// Returns the first visible button with exactly this text, so a hidden button of the same wording
// is passed over. A null root gives null, as does no match, and click() reads the widget's
// rectangle without a check: wait for the surface before passing the result on.
QPushButton *buttonWithText(QWidget *root, const QString &text)
{
    if (!root)
        return nullptr;
    for (QPushButton *b : root->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

// A picture whose left half is red and right half blue.
QString writeHalves(const QTemporaryDir &dir, const QString &name, int side, const char *format)
{
    // The file lands in the caller's temporary folder and goes with it. The format is compared
    // without regard to case, and whatever is not PNG is written as a JPEG.
    const QString path = dir.filePath(name);
    return qstricmp(format, "PNG") == 0 ? test_support::writeHalvesPng(path, side)
                                        : test_support::writeHalvesJpeg(path, side, 75);
}

// The window owns the screen through its layout, and the screen owns the cubit, so `screen` and
// `cubit` here are borrowed and valid only until the next open(). Members are destroyed in reverse
// order and before the base: the window goes first, then the folder of pictures, and only then the
// simulator and repository that the form uses.
struct FormFixture : ProductsFixture {
    QTemporaryDir files;
    std::unique_ptr<QWidget> window;
    ProductFormScreen *screen = nullptr;
    ProductFormCubit *cubit = nullptr;
    // Counts the calls of onClose since the last open(), so a test can tell a form that stayed
    // open (0) from one that closed once.
    int closes = 0;
    // The value the form closed with: empty when it was left without saving, the category's id as
    // a qint64 after a save.
    std::any closedWith;
    // The path the picture picker answers with. It is not used up by a pick, so it stays until a
    // test sets another; nullopt answers without a picture.
    std::optional<QString> nextPick;
    // Answers of the time picker, taken from the front one per pick. A nullopt entry is a
    // cancelled pick, and the shrinking list tells a test that its click reached the picker.
    QList<std::optional<QTime>> times;

    // A new product, or the seed's product `editId` as the repository lists it.
    explicit FormFixture(std::optional<qint64> editId = std::nullopt, QSize size = {1280, 900})
    {
        // The theme has to be applied and the animations turned off before the first window is
        // built, since tests read pixels and positions soon after a click. Only the first call in
        // the process does the work.
        prepare();
        // One pointer serves the whole process, so with two fixtures alive, as in
        // unsavedChangesGuard, the one built last supplies the pictures.
        NetworkImage::setNetwork(&network);
        open(editId ? std::optional<Product>(listed(*editId)) : std::nullopt, size);
    }

    // The form in a new window (the one before goes), against this fixture's simulator.
    void open(std::optional<Product> product, QSize size = {1280, 900})
    {
        // The old window takes its screen and cubit with it, which leaves both raw pointers
        // dangling until they are set below. The counters are cleared after it, so whatever the
        // old form reported while going is wiped too.
        window.reset();
        closes = 0;
        closedWith = std::any();
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto holder = std::make_unique<ProductFormCubit>(*repo);
        // The plain pointer has to be taken here, because the move into the screen further down
        // leaves `holder` empty.
        cubit = holder.get();
        // waitFor runs an event loop until init has ended, so the screen is built on a cubit that
        // already knows its product. That does not promise the drop-downs' lists: tests that need
        // them wait for categoriesLoading and unitsLoading to turn false.
        QCoro::waitFor(cubit->init(product));
        ProductFormScreen::Options options;
        // Cropped pictures are written next to the ones the tests pick, in the fixture's own
        // folder. Tests tell them apart by the "product-" prefix, and nothing is left behind once
        // the fixture is gone.
        options.cropFolder = files.path();
        options.pickImage = [this](QWidget *) { return pick(this); };
        options.pickTime = [this](QWidget *) { return pickTime(this); };
        options.onClose = [this](std::any value) {
            ++closes;
            closedWith = std::move(value);
        };
        screen = new ProductFormScreen(std::move(holder), std::move(product), std::move(options));
        layout->addWidget(screen);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        // Lets pending layout and show events run, so that a test can measure positions and click
        // widget centres as soon as open() returns.
        QCoreApplication::processEvents();
    }

    // Gives the product as the app itself would receive it, not as the simulator stores it. The
    // simulator's JSON is used only to learn the category; the repository then lists that category
    // and the entry with the id is picked out.
    [[nodiscard]] Product listed(qint64 id)
    {
        const Json p = simProduct(id);
        const auto result = QCoro::waitFor(repo->getProducts(std::nullopt, p["category"]["id"].get<qint64>()));
        // A failed request has no data and counts as an empty list, so it ends in the fatal
        // message below like a product that is not there. qFatal stops the process, hence no
        // return after it.
        for (const Product &product : result.data.value_or(QList<Product>{}))
            if (product.id == id)
                return product;
        qFatal("product not listed");
    }

    // The network belongs to this fixture while the pointer to it is global, so it must be cleared
    // before the base is destroyed. Otherwise a picture requested later would go through a dead
    // object.
    ~FormFixture() { NetworkImage::setNetwork(nullptr); }

    // Static, with the fixture as a parameter: a coroutine copies its parameters into its own
    // frame, while the captures of a lambda coroutine live in the lambda object and can be gone
    // when it resumes. The lambdas in open() are therefore plain functions that only hand on the
    // task.
    static QCoro::Task<std::optional<QString>> pick(FormFixture *f) { co_return f->nextPick; }
    static QCoro::Task<std::optional<QTime>> pickTime(FormFixture *f)
    {
        // An exhausted list answers like a cancelled pick, so one click too many does not fail on
        // takeFirst().
        co_return f->times.isEmpty() ? std::nullopt : f->times.takeFirst();
    }

    // Looks through the whole window, hidden widgets included, and gives null when the name is
    // unknown. A widget waiting for its deferred deletion is still found, which matters for names
    // whose widgets may be rebuilt, such as the day chips.
    template <typename W>
    W *find(const QString &name) const
    {
        return window->findChild<W *>(name);
    }
    // The last entry of the open surfaces is taken as the top one. Null means no sheet or dialog
    // is open, which is how tests wait for one to close.
    [[nodiscard]] ModalSurface *surface() const
    {
        const QList<ModalSurface *> open = ModalSurface::openSurfaces(window.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    // Takes the name of the surrounding box, such as "product-name-field-box", not that of the
    // line edit inside it. An empty string means the field shows no error.
    [[nodiscard]] QString fieldError(const QString &box) const { return find<AppTextField>(box)->errorText(); }
    void back() { click(find<QWidget>(QStringLiteral("product-form-back-button"))); }
    // A row of a drop-down, chosen with a click and the keys.
    [[nodiscard]] bool choose(const QString &combo, int index) const
    {
        return velmora::test::chooseInDropDown(find<QComboBox>(combo), index);
    }
};

} // namespace

// Each test that opens a form builds its own FormFixture, so no edit, pick or closing count passes
// from one test to another. A slot ending in _data supplies the rows for the test of the same
// name, which runs once per row.
class TstProductFormScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A chosen picture and the platform's are framed alike: inside the box's thin border, in
    // its rounded corners.
    void thePreviewFramesEitherPicture_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("a cropped picture just chosen") << true;
        QTest::newRow("the platform's picture") << false;
    }
    void thePreviewFramesEitherPicture()
    {
        QFETCH(bool, chosen);
        // The first row starts from a new product and brings its own picture; the second opens
        // product 1001, whose picture has to arrive over the simulator's network.
        FormFixture f(chosen ? std::nullopt : std::optional<qint64>(1001), QSize(1280, 900));
        if (chosen) {
            f.nextPick = writeHalves(f.files, QStringLiteral("picked.png"), 900, "PNG");
            click(f.find<QWidget>(QStringLiteral("product-image-pick-button")));
            QTRY_VERIFY(f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen")));
            auto *crop = f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen"));
            // The page opens before its picture is decoded, so confirming has to wait for the
            // image. The same goes for the next step: the path appears in the state only once the
            // cropped file is ready.
            QTRY_VERIFY(crop->control()->hasImage());
            click(crop->findChild<QWidget *>(QStringLiteral("crop-confirm-button")));
            QTRY_VERIFY_WITH_TIMEOUT(f.cubit->state().imagePath.has_value(), test_support::kEventWaitMs);
            QTRY_VERIFY(f.find<QWidget>(QStringLiteral("product-image-chosen"))->isVisible());
        } else {
            auto *server = f.find<NetworkImage>(QStringLiteral("product-image-server"));
            QTRY_COMPARE_WITH_TIMEOUT(server->phase(), NetworkImage::Phase::loaded, test_support::kEventWaitMs);
            QVERIFY(server->isVisible());
            // The picture fades in.
            QTest::qWait(400);
        }
        QWidget *preview = f.find<QWidget>(QStringLiteral("product-image-preview"));
        QCoreApplication::processEvents();
        grab(f.window.get(), chosen ? QStringLiteral("form-chosen-picture") : QStringLiteral("form-platform-picture"));
        const QImage shot = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The points checked below are fixed positions in a 220 × 220 picture. A grab has the
        // screen's real pixels, so at a scale of 2 it would measure 440 × 440, and the test stops
        // here instead of reading the wrong places.
        QCOMPARE(shot.size(), QSize(220, 220));
        // Colourful: a picture's; grey: the frame's or what stands behind the box.
        auto spread = [&shot](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue()));
        };
        // Each channel may be off by 12 on its own, so 230 matches anything from 218 to 242.
        auto near = [&shot](int x, int y, QRgb want) {
            const QColor c = shot.pixelColor(x, y);
            const QColor w = QColor::fromRgb(want);
            return qAbs(c.red() - w.red()) <= 12 && qAbs(c.green() - w.green()) <= 12 && qAbs(c.blue() - w.blue()) <= 12;
        };
        const QRgb border = QColor::fromRgba(AppColors::border).rgb();
        // The picture fills the box.
        QVERIFY2(spread(40, 110) > 24 && spread(180, 110) > 24, qPrintable(shot.pixelColor(40, 110).name()));
        // The border on all four sides, the picture within it.
        for (const QPoint at : {QPoint(110, 0), QPoint(110, 219), QPoint(0, 110), QPoint(219, 110)})
            QVERIFY2(near(at.x(), at.y(), border),
                     qPrintable(QStringLiteral("(%1,%2) %3").arg(at.x()).arg(at.y()).arg(shot.pixelColor(at).name())));
        // The corners stay rounded: nothing of the picture in them.
        for (const QPoint at : {QPoint(2, 2), QPoint(217, 2), QPoint(2, 217), QPoint(217, 217)})
            QVERIFY2(spread(at.x(), at.y()) <= 12,
                     qPrintable(QStringLiteral("(%1,%2) %3").arg(at.x()).arg(at.y()).arg(shot.pixelColor(at).name())));
    }

    // An empty error means the name is accepted. Length is counted without the blanks around the
    // name: one letter between two spaces is still one and refused, two letters with blanks on
    // both sides pass. A text of blanks alone counts as no name at all. The upper limit is
    // inclusive, 30 passing and 31 failing.
    void nameRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QString() << QStringLiteral("نام محصول الزامی است");
        QTest::newRow("spaces") << QStringLiteral("   ") << QStringLiteral("نام محصول الزامی است");
        QTest::newRow("one") << QStringLiteral(" ک ") << QStringLiteral("نام محصول باید حداقل ۲ حرف باشد");
        QTest::newRow("two with spaces") << QStringLiteral("  کب  ") << QString();
        QTest::newRow("30") << QString(30, QChar(u'ب')) << QString();
        QTest::newRow("31") << QString(31, QChar(u'ب')) << QStringLiteral("نام محصول باید حداکثر ۳۰ حرف باشد");
    }
    void nameRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(productNameError(text), error);
    }

    // Both limits are inclusive: 1000 and 10000000 pass, 999 and 10000001 do not. Only a truly
    // empty text is "required"; blanks alone are already an invalid price. Blanks and a plus sign
    // around a number are accepted, and so are Arabic-Indic digits, but a grouping comma is not.
    void priceRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QString() << QStringLiteral("قیمت الزامی است");
        QTest::newRow("spaces") << QStringLiteral("  ") << QStringLiteral("قیمت معتبر نیست");
        QTest::newRow("letter") << QStringLiteral("12a00") << QStringLiteral("قیمت معتبر نیست");
        QTest::newRow("grouped") << QStringLiteral("12,000") << QStringLiteral("قیمت معتبر نیست");
        QTest::newRow("999") << QStringLiteral("999") << QStringLiteral("قیمت باید بیشتر از ۱۰۰۰ تومان باشد");
        QTest::newRow("1000") << QStringLiteral("1000") << QString();
        QTest::newRow("Arabic-Indic") << QStringLiteral("٢٥٠٠٠") << QString();
        QTest::newRow("plus and blanks") << QStringLiteral(" +5000 ") << QString();
        QTest::newRow("10000000") << QStringLiteral("10000000") << QString();
        QTest::newRow("10000001") << QStringLiteral("10000001")
                                  << QStringLiteral("قیمت باید کمتر از ۱۰,۰۰۰,۰۰۰ تومان باشد");
    }
    void priceRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(productPriceError(text), error);
    }

    // The description is optional, so an empty one passes, but once there is text it needs 10 to
    // 120 characters. Unlike the name, blanks count: nine spaces are too short and ten are enough.
    void descriptionRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("9 spaces") << QString(9, QLatin1Char(' ')) << QStringLiteral("توضیحات محصول باید حداقل ۱۰ حرف باشد");
        QTest::newRow("10 spaces") << QString(10, QLatin1Char(' ')) << QString();
        QTest::newRow("120") << QString(120, QChar(u'د')) << QString();
        QTest::newRow("121") << QString(121, QChar(u'د')) << QStringLiteral("توضیحات محصول باید حداکثر ۱۲۰ حرف باشد");
    }
    void descriptionRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(productDescriptionError(text), error);
    }

    // Two columns from 950 px of the form's own width.
    // Persian in the description starts at the right edge, loaded or typed, and the caret
    // of an emptied field stands there too; at 1600 and at a narrow width.
    void descriptionStartsAtTheRight_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1600") << 1600;
        QTest::newRow("narrow") << 720;
    }
    void descriptionStartsAtTheRight()
    {
        QFETCH(int, width);
        FormFixture f(1002, QSize(width, 900));
        auto *description = f.find<QPlainTextEdit>(QStringLiteral("product-description-field"));
        QVERIFY(description);
        // The measurement below needs a text to measure, so the seed's description is confirmed
        // first.
        QCOMPARE(description->toPlainText(), QStringLiteral("دو سیخ کوبیده گوسفندی با برنج ایرانی و گوجه کبابی"));
        // Measures the first laid-out line in the viewport's own coordinates. Its right end must
        // come within 20 px of the viewport's edge, and its left end must stay more than 20 px in,
        // because a line filling the whole width would look the same under either alignment. A
        // failed check leaves only the lambda; the test goes on but is marked as failed.
        const auto startsRight = [description](const QString &what) {
            QApplication::processEvents();
            const int room = description->viewport()->width();
            const QTextLine line = description->document()->firstBlock().layout()->lineAt(0);
            const QRectF text = line.naturalTextRect();
            QVERIFY2(text.right() > room - 20 && text.left() > 20,
                     qPrintable(QStringLiteral("%1: %2..%3 of %4").arg(what).arg(text.left()).arg(text.right()).arg(room)));
        };
        startsRight(QStringLiteral("loaded"));
        grab(f.window.get(), QStringLiteral("form-description-loaded-%1").arg(width));
        description->setFocus();
        description->selectAll();
        QTest::keyClick(description, Qt::Key_Delete);
        QApplication::processEvents();
        // With no letters left, nothing in the text itself gives a direction, so this case is
        // checked apart. The caret has to stand in the last quarter: beyond 300 in a viewport 400
        // wide.
        const QRect caret = description->cursorRect();
        QVERIFY2(caret.x() > description->viewport()->width() * 3 / 4,
                 qPrintable(QStringLiteral("empty: caret at %1 of %2").arg(caret.x()).arg(description->viewport()->width())));
        // QTest::keyClicks passes each character through Latin-1, which Persian letters do not
        // survive. They are sent one at a time as the event's text, with no key code.
        for (QChar c : QStringLiteral("سس جدا"))
            QTest::sendKeyEvent(QTest::Click, description, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(description->toPlainText(), QStringLiteral("سس جدا"));
        startsRight(QStringLiteral("typed"));
        grab(f.window.get(), QStringLiteral("form-description-typed-%1").arg(width));
    }

    // The dialog that deletes the product's picture confirms with a "حذف" filled in red, its
    // text white; confirmed, the picture is gone.
    void deleteImageDialogConfirmsInRed()
    {
        FormFixture f(1002, QSize(1600, 900));
        auto *remove = f.find<QWidget>(QStringLiteral("product-image-delete-button"));
        QVERIFY(remove && remove->isVisible());
        click(remove);
        QTRY_VERIFY(f.surface());
        auto *confirm = f.surface()->findChild<QPushButton *>(QStringLiteral("confirm-dialog-confirm"));
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), QStringLiteral("حذف"));
        QCOMPARE(f.surface()->findChild<QLabel *>(QStringLiteral("confirm-dialog-title"))->text(), QStringLiteral("حذف تصویر محصول"));
        grab(f.window.get(), QStringLiteral("delete-image-dialog"));
        const QImage drawn = velmora::test::grabbedPart(confirm);
        // The 4 px taken off each side keep the button's edge and rounded corners out of the
        // colour count.
        const QColor fill = velmora::test::commonColour(drawn, drawn.rect().adjusted(4, 4, -4, -4));
        QVERIFY2(fill.red() > 200 && fill.green() < 110 && fill.blue() < 110, qPrintable(fill.name()));
        const QRect inner = drawn.rect().adjusted(4, 4, -4, -4);
        // The part of the area that inkPixels does not count against white is taken as the white
        // pixels. With an area of 1800 and 1700 counted, 100 remain, well over the 20 asked for.
        const int white = inner.width() * inner.height() - velmora::test::inkPixels(drawn, inner, QColor(Qt::white), 60);
        QVERIFY2(white >= 20, qPrintable(QString::number(white))); // the white text
        click(confirm);
        QTRY_VERIFY(!f.find<QWidget>(QStringLiteral("product-image-delete-button"))->isVisible());
    }

    void columnsByFormWidth()
    {
        FormFixture f;
        auto *scroll = f.screen->findChild<QScrollArea *>();
        // What the window needs beyond the scroll area's viewport. Adding it to a wanted viewport
        // width gives the window width: if a 1280 window had a viewport of 1240, chrome would be
        // 40 and 940 would need a window of 980.
        const int chrome = f.window->width() - scroll->viewport()->width();
        f.window->resize(940 + chrome, 900);
        // The viewport's width is confirmed before the layout is judged, since the limit applies
        // to the form's width and not the window's. 940 still gives one column and 950 exactly
        // gives two.
        QTRY_COMPARE(scroll->viewport()->width(), 940);
        QVERIFY(!f.screen->isTwoColumns());
        QVERIFY(f.find<QWidget>(QStringLiteral("product-form-mobile-column")));
        f.window->resize(950 + chrome, 900);
        QTRY_COMPARE(scroll->viewport()->width(), 950);
        QVERIFY(f.screen->isTwoColumns());
        QVERIFY(f.find<QWidget>(QStringLiteral("product-form-desktop-columns")));
        // The image section stands to the left of the main information.
        const QWidget *image = f.find<QWidget>(QStringLiteral("product-image-section"));
        const QWidget *main = f.find<QWidget>(QStringLiteral("product-main-info-section"));
        // The two sections may sit in different parents, so their positions are compared only
        // after mapping both to the window.
        QVERIFY(image->mapTo(f.window.get(), QPoint()).x() < main->mapTo(f.window.get(), QPoint()).x());
        f.window->resize(1280, 900);
        grab(f.window.get(), QStringLiteral("form-two-columns"));
    }

    // The day chips wrap into rows that stand apart, inside their box and above the hours.
    void dayChipRowsStandApart_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1400") << 1400;
        QTest::newRow("1320") << 1320;
        QTest::newRow("1000") << 1000;
        QTest::newRow("760") << 760;
    }
    void dayChipRowsStandApart()
    {
        QFETCH(int, width);
        FormFixture f(std::nullopt, QSize(width, 760));
        QApplication::processEvents();
        auto *days = f.find<QWidget>(QStringLiteral("product-days"));
        QVERIFY(days);
        if (width == 1400 || width == 760)
            grab(f.window.get(), QStringLiteral("form-days-%1").arg(width));
        QList<QRect> chips;
        for (int day = 0; day < 7; ++day) {
            auto *chip = f.find<QPushButton>(QStringLiteral("product-day-%1").arg(day));
            QVERIFY2(chip && chip->isVisible(), qPrintable(QString::number(day)));
            // A fixed height shows a row that was squeezed to fit: such chips might not overlap
            // and would still be cut.
            QCOMPARE(chip->height(), 34);
            // geometry() is given in the parent's coordinates, so this comparison relies on the
            // chips being direct children of the days box. For the checks against each other and
            // the hours, the chips are then mapped to the window.
            QVERIFY2(days->rect().contains(chip->geometry()), qPrintable(QString::number(day)));
            chips << QRect(chip->mapTo(f.window.get(), QPoint()), chip->size());
        }
        // Chips of one row share their top, so the number of different tops is the number of rows.
        // The inner loop starts at i + 1 and so compares each pair once, 21 pairs for seven chips.
        QSet<int> rows;
        for (int i = 0; i < chips.size(); ++i) {
            rows.insert(chips[i].top());
            for (int j = i + 1; j < chips.size(); ++j)
                QVERIFY2(!chips[i].intersects(chips[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
        const QWidget *hours = f.find<QWidget>(QStringLiteral("product-times-count"));
        const int hoursTop = hours->mapTo(f.window.get(), QPoint()).y();
        for (const QRect &chip : std::as_const(chips))
            QVERIFY(chip.bottom() < hoursTop);
        // With a single row the checks above would say nothing about rows standing apart, so this
        // width has to produce at least two.
        if (width == 1400)
            QVERIFY(rows.size() > 1); // the case that overlapped
    }

    // Saving an untouched new product shows the name, price, category and unit texts at
    // once and sends nothing.
    void untouchedSaveShowsEveryError()
    {
        FormFixture f(std::nullopt, QSize(720, 1100));
        f.sim.clearRequestLog();
        click(f.find<QWidget>(QStringLiteral("save-product-button")));
        // The errors are read straight after the click, with no waiting: they must come from the
        // form's own check and not from an answer of the platform.
        QCOMPARE(f.fieldError(QStringLiteral("product-name-field-box")), QStringLiteral("نام محصول الزامی است"));
        QCOMPARE(f.fieldError(QStringLiteral("product-price-field-box")), QStringLiteral("قیمت الزامی است"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("product-category-field-error"))->text(),
                 QStringLiteral("دسته‌بندی را انتخاب کنید"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("product-unit-field-error"))->text(), QStringLiteral("واحد را انتخاب کنید"));
        // No description is a valid one, so its error stays hidden while the four required fields
        // show theirs.
        QVERIFY(!f.find<QLabel>(QStringLiteral("product-description-error"))->isVisible());
        // A request sent by mistake would go out only once the event loop runs. The pause gives it
        // time to reach the log before the log is found empty.
        QTest::qWait(30);
        QVERIFY(f.calls("POST", QStringLiteral("products")).isEmpty());
        QVERIFY(!f.screen->isTwoColumns());
        grab(f.window.get(), QStringLiteral("form-one-column-errors"));
    }

    // Fields side by side stay level whatever messages stand under them: the name and the
    // price after an untouched save and a name typed, the category and the unit after a
    // category is chosen; the two columns of the wide form and the one column alike.
    void sideBySideFieldsStayLevel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("two columns") << QSize(1600, 900);
        QTest::newRow("one column") << QSize(900, 700);
    }
    void sideBySideFieldsStayLevel()
    {
        QFETCH(QSize, size);
        FormFixture f(std::nullopt, size);
        // The drop-downs need their rows before choose() can pick one further down.
        QTRY_VERIFY(!f.cubit->state().categoriesLoading && !f.cubit->state().unitsLoading);
        click(f.find<QWidget>(QStringLiteral("save-product-button")));
        // Measures in the window's coordinates, because each field sits in its own box and its own
        // y would not show a shift between neighbours.
        const auto top = [&f](const QString &name) { return f.find<QWidget>(name)->mapTo(f.window.get(), QPoint()).y(); };
        auto *name = f.find<QLineEdit>(QStringLiteral("product-name-field"));
        auto *price = f.find<QLineEdit>(QStringLiteral("product-price-field"));
        // Side by side: the section's content is wide enough.
        QVERIFY(name->mapTo(f.window.get(), QPoint()).x() != price->mapTo(f.window.get(), QPoint()).x());
        QCOMPARE(top(QStringLiteral("product-name-field")), top(QStringLiteral("product-price-field")));
        QTest::mouseClick(name, Qt::LeftButton);
        for (QChar c : QStringLiteral("پیتزا"))
            QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QApplication::processEvents();
        // Typing clears the name's error and leaves the price's, so one field has a message under
        // it and its neighbour has none. This is where fields centred in a row would drift apart;
        // the comparison retries because the layout follows a little later.
        QCOMPARE(f.fieldError(QStringLiteral("product-name-field-box")), QString());
        QVERIFY(!f.fieldError(QStringLiteral("product-price-field-box")).isEmpty());
        QTRY_COMPARE(top(QStringLiteral("product-name-field")), top(QStringLiteral("product-price-field")));
        // The row's tag becomes part of the file name, with dashes for its blanks: "two columns"
        // ends in "two-columns".
        grab(f.window.get(), QStringLiteral("form-fields-level-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

        QVERIFY(f.choose(QStringLiteral("product-category-field"), 0));
        QApplication::processEvents();
        QVERIFY(!f.find<QLabel>(QStringLiteral("product-category-field-error"))->isVisible());
        QVERIFY(f.find<QLabel>(QStringLiteral("product-unit-field-error"))->isVisible());
        QTRY_COMPARE(top(QStringLiteral("product-category-field")), top(QStringLiteral("product-unit-field")));
    }

    // Filling the fields at start is no change; a click into a field is one.
    void unsavedChangesGuard()
    {
        FormFixture f(1001);
        QVERIFY(!f.screen->isDirty());
        // An unchanged form closes without asking, and with an empty value, so the page behind it
        // can tell that nothing was saved.
        f.back();
        QTRY_COMPARE(f.closes, 1);
        QVERIFY(!f.closedWith.has_value());

        FormFixture g(1001);
        click(g.find<QWidget>(QStringLiteral("product-name-field")));
        QVERIFY(g.screen->isDirty());
        g.back();
        QTRY_VERIFY(g.surface());
        click(buttonWithText(g.surface(), QStringLiteral("ادامه ویرایش")));
        QTRY_COMPARE(g.surface(), nullptr);
        // A close that came late would still be missed right after the dialog has gone, so the
        // loop runs a little before the count is checked.
        QTest::qWait(20);
        QCOMPARE(g.closes, 0);
        // Escape has to take the same way as the back button and ask again, since staying in the
        // form did not make its changes saved.
        QTest::keyClick(g.screen, Qt::Key_Escape);
        QTRY_VERIFY(g.surface());
        click(buttonWithText(g.surface(), QStringLiteral("خروج بدون ذخیره")));
        QTRY_COMPARE(g.closes, 1);
        QVERIFY(g.calls("POST", QStringLiteral("products/1001")).isEmpty());
    }

    // Tapping the only selected day keeps it but counts as a change.
    void onlyDayStaysButMarksDirty()
    {
        FormFixture f(1001);
        click(f.find<QWidget>(QStringLiteral("product-day-5"))); // every day -> six
        QTRY_COMPARE(f.cubit->state().days.size(), 6);
        // A chip replaced by the form may only be marked for deletion and would still be found by
        // name. Sending the deferred deletions now makes the count mean what it says: one chip for
        // the day, not an old one beside a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.window->findChildren<QAbstractButton *>(QStringLiteral("product-day-5")).size(), 1);
        QVERIFY(!f.find<QAbstractButton>(QStringLiteral("product-day-5"))->isChecked());
        QVERIFY(f.find<QAbstractButton>(QStringLiteral("product-day-6"))->isChecked());
        QVERIFY(f.screen->isDirty());
        FormFixture g;
        // The days are changed through the cubit, past the screen, to reach one selected day
        // without a click. This leaves the form unchanged in the sense of isDirty(), so the later
        // click alone accounts for the change.
        for (qint64 day : {0, 1, 2, 3, 4, 5})
            g.cubit->toggleDay(day);
        QCOMPARE(g.cubit->state().days, QList<qint64>{6});
        QVERIFY(!g.screen->isDirty());
        click(g.window->findChildren<QWidget *>(QStringLiteral("product-day-6")).last());
        QCOMPARE(g.cubit->state().days, QList<qint64>{6});
        QVERIFY(g.screen->isDirty());
    }

    // Down to "شنبه" alone by clicks on the chips; a click on it then is refused by the
    // holder, and the chip shows that: still selected, drawn as before, the page changed.
    void theLastDayChipStaysSelected()
    {
        FormFixture g;
        // Looks the chip up anew on each call, after old chips have been deleted, and skips hidden
        // ones. A pointer kept from before a change of days could belong to a chip that has been
        // replaced.
        const auto chip = [&g](qint64 day) -> QAbstractButton * {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QAbstractButton *shown = nullptr;
            for (QAbstractButton *b : g.window->findChildren<QAbstractButton *>(QStringLiteral("product-day-%1").arg(day)))
                if (b->isVisible())
                    shown = b;
            return shown;
        };
        for (qint64 day : {0, 1, 2, 3, 4, 5}) {
            QVERIFY(chip(day));
            click(chip(day));
            QVERIFY(!chip(day)->isChecked());
        }
        QCOMPARE(g.cubit->state().days, QList<qint64>{6});
        QAbstractButton *saturday = chip(6);
        QVERIFY(saturday->isChecked());
        const QPoint inside(6, saturday->height() / 2);
        const QRgb selected = saturday->grab().toImage().pixel(inside);
        // The selected colour must differ from an unselected chip's at the same point. Without
        // that, finding the colour unchanged after the click would prove nothing.
        QVERIFY(selected != chip(5)->grab().toImage().pixel(inside));
        // A checkable button flips itself on a click by default, while the cubit refuses to drop
        // the last day and its days stay the same. The chip therefore has to be set back even
        // though the state brings no new value to show.
        click(saturday);
        QCoreApplication::processEvents();
        QCOMPARE(g.cubit->state().days, QList<qint64>{6});
        QVERIFY(g.screen->isDirty());
        // The same object must still be there: the refused click may neither replace the chip nor
        // leave a second one in its place.
        QCOMPARE(chip(6), saturday);
        QVERIFY(saturday->isChecked());
        QCOMPARE(saturday->grab().toImage().pixel(inside), selected);
        for (qint64 day : {0, 1, 2, 3, 4, 5})
            QVERIFY(!chip(day)->isChecked());
        grab(g.window.get(), QStringLiteral("form-only-saturday"));
    }

    void saveReturnsTheCategory()
    {
        FormFixture f(1001);
        auto *price = f.find<QLineEdit>(QStringLiteral("product-price-field"));
        // The old price is selected so that the typed digits replace it instead of being added to
        // it.
        price->selectAll();
        price->setFocus();
        QTest::keyClicks(price, QStringLiteral("400000"));
        QCOMPARE(f.fieldError(QStringLiteral("product-price-field-box")), QString());
        // The platform's own answer, late enough to see the page while it saves.
        Json saved = f.simProduct(1001);
        saved["price"] = 400000;
        f.answerNextV4("POST", QStringLiteral("products/1001"), 200, dumpJson(Json{{"status", 1}, {"product", saved}}), 300);
        f.sim.clearRequestLog();
        click(f.find<QWidget>(QStringLiteral("save-product-button")));
        // The scripted answer takes 300 ms, which leaves time to see the page while it saves.
        // Save, cancel and delete are locked in that time, but back stays usable.
        QTRY_VERIFY(f.cubit->state().isSubmitting);
        QVERIFY(!f.find<QWidget>(QStringLiteral("save-product-button"))->isEnabled());
        QVERIFY(!f.find<QWidget>(QStringLiteral("product-form-cancel-button"))->isEnabled());
        QVERIFY(!f.find<QWidget>(QStringLiteral("delete-product-button"))->isEnabled());
        QVERIFY(f.find<QWidget>(QStringLiteral("product-form-back-button"))->isEnabled());
        QTRY_COMPARE(f.closes, 1);
        // any_cast asks for the exact type: a category handed over as an int would throw here
        // instead of being converted.
        QCOMPARE(std::any_cast<qint64>(f.closedWith), qint64(1));
    }

    // Scrolling the form with the pointer passing over a closed drop-down scrolls the page: the
    // category and the unit keep their values, in the form and in what is saved. A choice made on
    // a drop-down counts, and the wheel after it changes nothing either.
    void wheelOverADropDownScrollsTheForm()
    {
        // The window is only 520 high so that the form is taller than its page and there is
        // something to scroll.
        FormFixture f(1003, QSize(1280, 520));
        QTRY_VERIFY(!f.cubit->state().categoriesLoading && !f.cubit->state().unitsLoading);
        auto *category = f.find<QComboBox>(QStringLiteral("product-category-field"));
        auto *unit = f.find<QComboBox>(QStringLiteral("product-unit-field"));
        QAbstractScrollArea *page = nullptr;
        // Climbs from the drop-down to the nearest scroll area around it. The walk starts at the
        // parent, and the first match ends it, so an outer scroll area is not taken by mistake.
        for (QWidget *w = category->parentWidget(); w && !page; w = w->parentWidget())
            page = qobject_cast<QAbstractScrollArea *>(w);
        QVERIFY(page);
        QScrollBar *bar = page->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        if (auto *area = qobject_cast<QScrollArea *>(page))
            area->ensureWidgetVisible(category, 0, 200);
        QTRY_VERIFY(category->isVisible());
        const QString categoryShown = category->currentText();
        const QString unitShown = unit->currentText();
        QCOMPARE(f.cubit->state().selectedCategory->id, qint64(5));

        int before = bar->value();
        // A positive count scrolls down and a negative one up, as the bar's value shows. The wheel
        // goes both ways because a drop-down on its first or last row could keep its value in one
        // direction anyway.
        velmora::test::wheelOver(category, 2);
        QVERIFY(bar->value() > before);
        QCOMPARE(category->currentText(), categoryShown);
        velmora::test::wheelOver(unit, 1);
        before = bar->value();
        velmora::test::wheelOver(unit, -2);
        QVERIFY(bar->value() < before);
        QCOMPARE(unit->currentText(), unitShown);
        QCOMPARE(f.cubit->state().selectedCategory->id, qint64(5));
        // Focus alone would already be a trace of the wheel: a focused drop-down reacts to the
        // keys that follow, and the form must not count as changed after mere scrolling.
        QVERIFY(!category->hasFocus() && !unit->hasFocus());
        QVERIFY(!f.screen->isDirty());

        QVERIFY(unit->count() > 1);
        // The next row, wrapping to the first after the last: with three units and row 2 chosen,
        // (2 + 1) % 3 gives 0. The check for more than one unit above ensures the row really
        // differs.
        const int otherUnit = (unit->currentIndex() + 1) % unit->count();
        QVERIFY(f.choose(QStringLiteral("product-unit-field"), otherUnit));
        const QString unitChosen = unit->currentText();
        QVERIFY(f.screen->isDirty());
        if (auto *area = qobject_cast<QScrollArea *>(page))
            area->ensureWidgetVisible(unit, 0, 200);
        velmora::test::wheelOver(unit, 2);
        QCOMPARE(unit->currentText(), unitChosen);
        QCOMPARE(category->currentText(), categoryShown);

        f.sim.clearRequestLog();
        click(f.find<QWidget>(QStringLiteral("save-product-button")));
        QTRY_COMPARE_WITH_TIMEOUT(f.closes, 1, test_support::kEventWaitMs);
        const auto requests = f.calls("POST", QStringLiteral("products/1003"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(formValue(requests.first(), QStringLiteral("category_id")), QStringLiteral("5"));
        // The row's data holds the unit's id, which is what must be sent, not the row number.
        // Comparing it with the request shows that the wheel after the choice did not change the
        // value on its way to the platform.
        QCOMPARE(formValue(requests.first(), QStringLiteral("unit_id")), QString::number(unit->itemData(otherUnit).toLongLong()));
    }

    // A refused save's message stands above the action bar, inside the window, not over
    // the buttons the owner needs next.
    void refusedSaveMessageLeavesTheActionsFree_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1320") << 1320;
        QTest::newRow("760") << 760;
    }
    void refusedSaveMessageLeavesTheActionsFree()
    {
        QFETCH(int, width);
        FormFixture f(1001, QSize(width, 760));
        f.answerNextV4("POST", QStringLiteral("products/1001"), 500, dumpJson(Json{{"message", "ذخیره انجام نشد"}}));
        click(f.find<QWidget>(QStringLiteral("save-product-button")));
        QTRY_VERIFY(!snackText(f.window.get()).isEmpty());
        grab(f.window.get(), QStringLiteral("form-refused-save-%1").arg(width));
        QWidget *bar = MySnackBar::current(f.window.get());
        auto *actions = f.find<QWidget>(QStringLiteral("product-form-actions"));
        // Both rectangles are brought into the window's coordinates, since the bar and the buttons
        // may have different parents. The bar must also lie wholly inside the window: one pushed
        // out at the bottom would not overlap the buttons either.
        const QRect barRect(bar->mapTo(f.window.get(), QPoint()), bar->size());
        const QRect actionsRect(actions->mapTo(f.window.get(), QPoint()), actions->size());
        QVERIFY(f.window->rect().contains(barRect));
        QVERIFY2(!barRect.intersects(actionsRect), qPrintable(QStringLiteral("bar %1..%2, actions from %3")
                                                                .arg(barRect.top()).arg(barRect.bottom()).arg(actionsRect.top())));
    }

    // With 10:00 to 12:00 in the form: touching ranges pass, overlapping and reversed ones
    // are refused with their texts.
    void timeSheet_data()
    {
        // An empty message marks a range that is accepted. Ends are exclusive, so 12:00 to 14:00
        // may follow 10:00 to 12:00, while 11:00 to 13:00 shares an hour with it. An end equal to
        // the start is refused like an earlier one, which also rules out ranges over midnight. The
        // row of 11:30 to 11:00 breaks both rules and gets the text about the order, so that check
        // comes first.
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("touches after") << QTime(12, 0) << QTime(14, 0) << QString();
        QTest::newRow("touches before") << QTime(8, 0) << QTime(10, 0) << QString();
        QTest::newRow("equal") << QTime(9, 0) << QTime(9, 0) << QStringLiteral("ساعت پایان باید بعد از شروع باشد");
        QTest::newRow("over midnight") << QTime(22, 0) << QTime(2, 0) << QStringLiteral("ساعت پایان باید بعد از شروع باشد");
        QTest::newRow("reversed and overlapping")
            << QTime(11, 30) << QTime(11, 0) << QStringLiteral("ساعت پایان باید بعد از شروع باشد");
        QTest::newRow("inside") << QTime(11, 0) << QTime(13, 0) << QStringLiteral("این بازه زمانی با بازه دیگری تداخل دارد");
        QTest::newRow("around") << QTime(8, 0) << QTime(16, 0) << QStringLiteral("این بازه زمانی با بازه دیگری تداخل دارد");
    }
    void timeSheet()
    {
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        QFETCH(QString, message);
        FormFixture f;
        // Times are minutes since midnight: 600 is 10:00 and 720 is 12:00.
        f.cubit->addTime(makeActivityTime(600, 720));
        click(f.find<QWidget>(QStringLiteral("add-time-range-button")));
        QTRY_VERIFY(f.surface());
        auto *sheet = f.surface()->findChild<AddTimeBottomSheet *>();
        QVERIFY(!sheet->confirmButton()->isEnabled());
        // The first click takes the start and the second gets the cancelled pick. The list's size
        // tells when each answer has been taken, so the next click does not come too early.
        f.times = {start, std::nullopt};
        click(sheet->findChild<QWidget *>(QStringLiteral("time-range-start")));
        QTRY_VERIFY(f.times.size() == 1);
        QVERIFY(!sheet->confirmButton()->isEnabled());
        // A cancelled pick keeps the earlier choice.
        click(sheet->findChild<QWidget *>(QStringLiteral("time-range-start")));
        QTRY_VERIFY(f.times.isEmpty());
        f.times = {end};
        click(sheet->findChild<QWidget *>(QStringLiteral("time-range-end")));
        // The button comes alive only with both times present. As the second pick of the start was
        // cancelled, this also proves that the first one was kept.
        QTRY_VERIFY(sheet->confirmButton()->isEnabled());
        if (QTest::currentDataTag() == QByteArray("touches after"))
            grab(f.window.get(), QStringLiteral("time-sheet"));
        // Kept for the refused rows: a range that is turned down must leave the form's state of
        // change as it was.
        const bool dirtyBefore = f.screen->isDirty();
        click(sheet->confirmButton());
        if (message.isEmpty()) {
            QTRY_COMPARE(f.surface(), nullptr);
            QCOMPARE(f.cubit->state().times.size(), 2);
            // The ranges are kept in the order of their start, not of their adding: 8:00 to 10:00
            // is added second and has to stand first.
            QVERIFY(f.cubit->state().times.first()->start < f.cubit->state().times.last()->start);
            QTRY_VERIFY(f.screen->isDirty());
        } else {
            // The message is looked for in the sheet's own panel, because a refused range leaves
            // the sheet open over the form.
            QTRY_COMPARE(snackText(f.surface()->panel()).contains(message), true);
            QVERIFY(f.surface());
            QCOMPARE(f.cubit->state().times.size(), 1);
            QCOMPARE(f.screen->isDirty(), dirtyBefore);
        }
    }

    void addOnSheet()
    {
        FormFixture f;
        click(f.find<QWidget>(QStringLiteral("add-addon-button")));
        QTRY_VERIFY(f.surface());
        auto *sheet = f.surface()->findChild<AddonBottomSheet *>();
        QVERIFY(sheet->addButton()->isEnabled());
        // The button starts enabled and the fields show no complaint until it is first pressed.
        // From then on it is locked while either field has an error, and correcting one field does
        // not release it.
        click(sheet->addButton());
        QCOMPARE(sheet->nameField()->errorText(), QStringLiteral("نام نمی‌تواند خالی باشد"));
        QCOMPARE(sheet->priceField()->errorText(), QStringLiteral("قیمت معتبر نیست"));
        QVERIFY(!sheet->addButton()->isEnabled());
        grab(f.window.get(), QStringLiteral("addon-sheet"));
        // Typing the price while the name is empty keeps the name error; Persian digits turn
        // Latin.
        auto *price = sheet->priceField()->lineEdit();
        price->setFocus();
        for (QChar c : QStringLiteral("۱۲۰۰۰"))
            QTest::sendKeyEvent(QTest::Click, price, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(price->text(), QStringLiteral("12000"));
        QCOMPARE(sheet->priceField()->errorText(), QString());
        QCOMPARE(sheet->nameField()->errorText(), QStringLiteral("نام نمی‌تواند خالی باشد"));
        QVERIFY(!sheet->addButton()->isEnabled());
        auto *name = sheet->nameField()->lineEdit();
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral(" sauce "));
        QVERIFY(sheet->addButton()->isEnabled());
        click(sheet->addButton());
        QTRY_COMPARE(f.surface(), nullptr);
        QCOMPARE(f.cubit->state().addOns.size(), 1);
        const AddOnEntity added = f.cubit->state().addOns.first();
        // The blanks typed around the name are cut off. The price arrives as a number, and the
        // limit of 1 and the active state are set without being asked for in this test.
        QCOMPARE(added.name, QStringLiteral("sauce"));
        QCOMPARE(added.price, qint64(12000));
        QCOMPARE(added.max, qint64(1));
        QVERIFY(added.isActive);
        QTRY_VERIFY(f.screen->isDirty());
        // An add-on's price in its own form, Persian digits without grouping, while the
        // product's card writes its amounts grouped in Latin digits.
        QTRY_COMPARE(f.find<QLabel>(QStringLiteral("form-addon-price-%1").arg(added.id))->text(),
                     QStringLiteral("۱۲۰۰۰ تومان"));
        QCOMPARE(productPriceText(12000), QStringLiteral("12,000 تومان"));
        grab(f.window.get(), QStringLiteral("form-addon-row"));
    }

    // A file no decoder reads shows the failure text in the picture's place, readable on
    // its dark ground; confirming fails the same way and back leaves without a picture.
    void unreadablePictureInTheCropScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no decoder") << QStringLiteral("notes.heic");
        QTest::newRow("text named .jpg") << QStringLiteral("notes.jpg");
    }
    void unreadablePictureInTheCropScreen()
    {
        QFETCH(QString, name);
        FormFixture f;
        const QString path = f.files.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both rows write the same plain text, so only the file's name differs. The ending .jpg
        // must not be enough to pass for a picture.
        file.write("not a picture at all");
        file.close();
        f.nextPick = path;
        click(f.find<QWidget>(QStringLiteral("product-image-pick-button")));
        QTRY_VERIFY(f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen")));
        auto *crop = f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen"));
        auto *failed = crop->findChild<QLabel *>(QStringLiteral("crop-load-failed"));
        QTRY_VERIFY(failed->isVisible());
        QCOMPARE(failed->text(), QStringLiteral("برش تصویر انجام نشد؛ دوباره تلاش کنید"));
        grab(f.window.get(), QStringLiteral("crop-unreadable"));
        // The text's own strokes stand out from the ground it is drawn on.
        const QImage drawn = f.window->grab(QRect(failed->mapTo(f.window.get(), QPoint()), failed->size())).toImage();
        // The point near the label's corner is taken as the ground's grey value. A pixel counts as
        // a stroke when it is more than 120 levels away: on a ground of 20, grey 141 counts and
        // 140 does not.
        const int ground = qGray(drawn.pixel(2, 2));
        int strokes = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                strokes += qAbs(qGray(drawn.pixel(x, y)) - ground) > 120 ? 1 : 0;
        QVERIFY2(strokes > 200, qPrintable(QString::number(strokes)));
        click(crop->findChild<QWidget *>(QStringLiteral("crop-confirm-button")));
        QTRY_COMPARE(snackText(f.window.get()), QStringLiteral("برش تصویر انجام نشد؛ دوباره تلاش کنید"));
        // The failed attempt has to end before back is pressed, so that the page is left from rest
        // and not in the middle of saving.
        QTRY_VERIFY(!crop->isSaving());
        click(crop->findChild<QWidget *>(QStringLiteral("crop-back-button")));
        // The page may be deleted or just hidden when it closes, and both count as gone.
        QTRY_VERIFY(!f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen"))
                    || !f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen"))->isVisible());
        QCOMPARE(f.cubit->state().imagePath, std::nullopt);
        QCOMPARE(QDir(f.files.path()).entryList(QStringList{QStringLiteral("product-*.jpg")}).size(), 0);
    }

    // After a failed confirm, back closes the crop page alone and returns nothing, whatever
    // has the focus: the form under it asks nothing and keeps the owner's edits. The failure's
    // message stands above the page's buttons.
    void backFromTheCropScreenAfterAFailedConfirm_data()
    {
        QTest::addColumn<bool>("focusOnTheForm");
        QTest::newRow("the focus where the failure left it") << false;
        QTest::newRow("the focus on the form under the page") << true;
    }
    void backFromTheCropScreenAfterAFailedConfirm()
    {
        QFETCH(bool, focusOnTheForm);
        FormFixture f(1001);
        // Without an active window Qt reports no focus widget, and the Escape key below is sent to
        // exactly that widget.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto *name = f.find<QLineEdit>(QStringLiteral("product-name-field"));
        click(name);
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, QStringLiteral("X"));
        const QString edited = name->text();
        QVERIFY(f.screen->isDirty());
        const QString path = f.files.filePath(QStringLiteral("broken.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
        file.close();
        f.nextPick = path;
        click(f.find<QWidget>(QStringLiteral("product-image-pick-button")));
        QTRY_VERIFY(f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen")));
        // Closing the page may delete it while the test still holds it. QPointer then turns null,
        // which the wait for its disappearance checks before asking whether it is visible.
        QPointer<ProductImageCropScreen> crop = f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen"));
        QTRY_VERIFY(crop->findChild<QLabel *>(QStringLiteral("crop-load-failed"))->isVisible());
        auto *confirm = crop->findChild<QWidget *>(QStringLiteral("crop-confirm-button"));
        click(confirm);
        QTRY_COMPARE(snackText(f.window.get()), QStringLiteral("برش تصویر انجام نشد؛ دوباره تلاش کنید"));
        QTRY_VERIFY(!crop->isSaving());
        QWidget *bar = MySnackBar::current(f.window.get());
        for (const char *button : {"crop-confirm-button", "crop-rotate-left", "crop-rotate-right"}) {
            auto *b = crop->findChild<QWidget *>(QString::fromLatin1(button));
            QVERIFY2(!QRect(bar->mapTo(f.window.get(), QPoint()), bar->size())
                          .intersects(QRect(b->mapTo(f.window.get(), QPoint()), b->size())),
                     button);
        }
        grab(f.window.get(), QStringLiteral("crop-failed-message"));
        // The harder case: the key now starts at the form under the page, where Escape on an
        // edited form would open the question about leaving. It must close the crop page instead.
        if (focusOnTheForm)
            f.screen->setFocus(Qt::OtherFocusReason);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_VERIFY(!crop || !crop->isVisible());
        QCOMPARE(f.surface(), nullptr);
        // Nothing more comes of the key (20 ms is many turns of an idle loop).
        QTest::qWait(20);
        QCOMPARE(f.surface(), nullptr);
        // Back must have closed one layer only. The form is still open, the typed letter is still
        // in the name, and neither the state nor the folder has gained a picture.
        QCOMPARE(f.closes, 0);
        QVERIFY(f.find<QWidget>(QStringLiteral("product-image-pick-button"))->isVisible());
        QCOMPARE(name->text(), edited);
        QVERIFY(f.screen->isDirty());
        QCOMPARE(f.cubit->state().imagePath, std::nullopt);
        QCOMPARE(QDir(f.files.path()).entryList(QStringList{QStringLiteral("product-*.jpg")}).size(), 0);
    }

    // A picture far over Qt's 128 MB image limit as a whole bitmap is shown and cut:
    // decoded at the size the screen needs.
    void largePictureInTheCropScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QStringLiteral("large.png") << QByteArray("PNG");
        QTest::newRow("jpeg") << QStringLiteral("large.jpg") << QByteArray("JPEG");
    }
    void largePictureInTheCropScreen()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        FormFixture f;
        // At four bytes a pixel, 8000 × 8000 makes 256,000,000 bytes.
        f.nextPick = writeHalves(f.files, name, 8000, format.constData());
        // Reads the size through a reader instead of loading the picture, which at this size the
        // default image limit would refuse.
        QCOMPARE(QImageReader(*f.nextPick).size(), QSize(8000, 8000));
        click(f.find<QWidget>(QStringLiteral("product-image-pick-button")));
        QTRY_VERIFY(f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen")));
        auto *crop = f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen"));
        // Each of the two decodes makes the whole 256 MB bitmap; a busy machine takes its time.
        QTRY_VERIFY_WITH_TIMEOUT(crop->control()->hasImage(), 60000);
        QVERIFY(!crop->findChild<QWidget *>(QStringLiteral("crop-load-failed"))->isVisible());
        // The first frame leaves 5 % free on each side, 400 of 8000, so the square is 7200 wide.
        // It is counted in pixels of the file, not of the smaller preview on the screen.
        QCOMPARE(crop->control()->sourceFrame(), QRect(400, 400, 7200, 7200));
        grab(f.window.get(), QStringLiteral("crop-large-") + QString::fromLatin1(format).toLower());
        click(crop->findChild<QWidget *>(QStringLiteral("crop-confirm-button")));
        QTRY_VERIFY_WITH_TIMEOUT(f.cubit->state().imagePath.has_value(), 60000);
        const QImage out(*f.cubit->state().imagePath);
        // The 7200 square is scaled down to 1200. A point in the left half must be red and one in
        // the right half blue, which shows that the whole width was cut and not a single part of
        // it.
        QCOMPARE(out.size(), QSize(1200, 1200));
        QVERIFY(qRed(out.pixel(300, 600)) > 180 && qBlue(out.pixel(900, 600)) > 180);
    }

    // As a new owner would: a photo through the picker, turned, confirmed, saved; the
    // platform receives a 1200² JPEG, the reopened form shows the pending notice, and once
    // the picture is approved the product's card shows it.
    void newProductWithPhoto()
    {
        FormFixture f(std::nullopt, QSize(1280, 900));
        f.nextPick = writeHalves(f.files, QStringLiteral("picked.png"), 1600, "PNG");
        click(f.find<QWidget>(QStringLiteral("product-image-pick-button")));
        QTRY_VERIFY(f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen")));
        auto *crop = f.find<ProductImageCropScreen>(QStringLiteral("product-image-crop-screen"));
        QTRY_VERIFY(crop->control()->hasImage());
        // 5 % of 1600 is 80 on each side, which leaves 1440.
        QCOMPARE(crop->control()->sourceFrame(), QRect(80, 80, 1440, 1440));
        click(crop->findChild<QWidget *>(QStringLiteral("crop-rotate-left")));
        // Turns are counted clockwise from 0 to 3, so one turn to the left from 0 gives 3.
        QCOMPARE(crop->control()->quarterTurns(), 3);
        grab(f.window.get(), QStringLiteral("crop-screen"));
        click(crop->findChild<QWidget *>(QStringLiteral("crop-confirm-button")));
        QTRY_VERIFY_WITH_TIMEOUT(f.cubit->state().imagePath.has_value(), test_support::kEventWaitMs);
        const QString written = *f.cubit->state().imagePath;
        QVERIFY(QFileInfo(written).fileName().startsWith(QStringLiteral("product-")));
        QImage out(written);
        QCOMPARE(out.size(), QSize(1200, 1200));
        // Turned left: the red half is now at the bottom.
        QVERIFY(qRed(out.pixel(600, 1100)) > 180 && qBlue(out.pixel(600, 100)) > 180);
        QVERIFY(f.screen->isDirty());
        // A picture just chosen can be dropped again but not deleted, since the platform does not
        // have it yet.
        QVERIFY(f.find<QWidget>(QStringLiteral("product-image-cancel-button"))->isVisible());
        QVERIFY(!f.find<QWidget>(QStringLiteral("product-image-delete-button"))->isVisible());

        QTest::keyClicks(f.find<QLineEdit>(QStringLiteral("product-name-field")), QStringLiteral("Falafel wrap"));
        QTest::keyClicks(f.find<QLineEdit>(QStringLiteral("product-price-field")), QStringLiteral("185000"));
        QTRY_VERIFY(!f.cubit->state().categoriesLoading && !f.cubit->state().unitsLoading);
        QVERIFY(f.choose(QStringLiteral("product-category-field"), 2));
        QVERIFY(f.choose(QStringLiteral("product-unit-field"), 0));
        // Noted before the save, to be compared with the value the form closes with.
        const qint64 category = f.cubit->state().selectedCategory->id;
        f.sim.clearRequestLog();
        click(f.find<QWidget>(QStringLiteral("save-product-button")));
        QTRY_COMPARE_WITH_TIMEOUT(f.closes, 1, test_support::kEventWaitMs);
        QCOMPARE(std::any_cast<qint64>(f.closedWith), category);
        const auto request = f.calls("POST", QStringLiteral("products")).first();
        QCOMPARE(request.form.last().name, QStringLiteral("image"));
        QCOMPARE(request.form.last().contentType, QByteArray("image/jpeg"));
        // The bytes that were sent are decoded as JPEG, so the type is proven by the content and
        // not just by the part's declared name.
        const QImage sent = QImage::fromData(request.form.last().data, "JPEG");
        QCOMPARE(sent.size(), QSize(1200, 1200));

        // Reopened, the form says the picture waits for approval.
        const Json state = f.sim.state();
        // The platform gives the id, so the new product has to be found by its name. 0 stands for
        // not found and is caught below.
        qint64 id = 0;
        for (const Json &p : state["products"])
            if (p.value("name", std::string()) == "Falafel wrap")
                id = p["id"].get<qint64>();
        QVERIFY(id > 0);
        const Product saved = f.listed(id);
        QVERIFY(saved.isImagePending);
        QVERIFY(saved.image.isEmpty());
        // Opens a second form on the same simulator. From here on `screen` and `cubit` belong to
        // the new window, and the closing count starts again at 0.
        f.open(saved);
        QVERIFY(f.find<QWidget>(QStringLiteral("product-image-pending-notice"))->isVisible());
        QVERIFY(f.find<QWidget>(QStringLiteral("product-image-delete-button"))->isVisible());
        QVERIFY(f.find<QWidget>(QStringLiteral("product-image-empty"))->isVisible());
        grab(f.window.get(), QStringLiteral("form-pending-notice"));

        // Approved, the product's card shows the picture.
        QVERIFY(f.sim.decideProductImage(id, true));
        // Product is a plain copy made before the approval, so it has to be listed again to carry
        // the picture's address.
        const Product approved = f.listed(id);
        QVERIFY(!approved.image.isEmpty() && !approved.isImagePending);
        // The host owns the layout and the card. Declared after the fixture, it is destroyed
        // first, while the network its picture uses is still there.
        QWidget host;
        host.resize(1000, 100);
        auto *layout = new QVBoxLayout(&host);
        auto *card = new ProductWidget(true, {});
        layout->addWidget(card);
        card->setProduct(approved, false, false);
        host.show();
        auto *thumb = card->findChild<NetworkImage *>();
        // The picture comes over the network, so the placeholder can be expected to be hidden only
        // once the loaded phase is reached.
        QTRY_COMPARE_WITH_TIMEOUT(thumb->phase(), NetworkImage::Phase::loaded, test_support::kEventWaitMs);
        QVERIFY(!card->findChild<QWidget *>(QStringLiteral("product-placeholder-logo"))->isVisible());
    }

};

// Supplies the main function with a QApplication and runs the test slots. The .moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TstProductFormScreen)
#include "tst_product_form_screen.moc"
