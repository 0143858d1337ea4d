// Every file dialog of the program opens whole inside the window it was opened from, on a
// screen of 1600×900: the window maximised over the screen, and a smaller window in its
// middle. The real dialogs, on a private X server (else offscreen), where Qt shows its own
// file dialog; each dialog's picture, and the screen's, go to screens/.

#include "products/product_test_support.h"
#include "support/event_waits.h"

#include "core/async/fire_and_forget.h"
#include "features/printing/view/system_print_dialog.h"
#include "features/products/bloc/product_form_cubit.h"
#include "features/products/view/product_form_screen.h"
#include "features/settlements/view/settlement_statement.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cstdlib>

#include <functional>

using namespace velmora;

namespace {

const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where the display shows `window`: on X, the window the X server holds; elsewhere what Qt
// laid out, as nothing else shows it.
QRect shownByDisplay(QWidget *window)
{
    const QRect laidOut(window->mapToGlobal(QPoint(0, 0)), window->size());
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return laidOut;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return {};
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr);
    const QRect shown = origin ? QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height) : QRect();
    std::free(origin);
    std::free(geometry);
    return shown;
}

// The parts of `dialog` that stand outside `window` on the screen, or outside the dialog.
QStringList outside(QDialog *dialog, const QRect &window)
{
    QStringList out;
    // What Qt laid the dialog's parts out in is what the display shows of it.
    const QRect shown = shownByDisplay(dialog);
    if (shown != QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size()))
        out << QStringLiteral("dialog shown at %1, laid out at %2")
                   .arg(describe(shown), describe(QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size())));
    const QRect frame = dialog->frameGeometry();
    if (!window.contains(frame))
        out << QStringLiteral("dialog %1 past the window %2").arg(describe(frame), describe(window));
    const QRect inner(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(dialog))
            continue;
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!window.contains(at) || !inner.contains(at))
            out << QStringLiteral("button \"%1\" %2 at %3").arg(button->text(), button->objectName(), describe(at));
    }
    return out;
}

// Whether a window manager runs on the display (it names itself on the root window).
bool windowManaged()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    constexpr char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool managed = property && xcb_get_property_value_length(property) > 0;
    std::free(property);
    std::free(atom);
    return managed;
}

// Whether the window manager has framed `window`: its X window stands in the manager's frame.
bool framedByManager(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t *connection = x11->connection();
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(window->winId())), nullptr);
    const bool framed = tree && tree->parent != tree->root;
    std::free(tree);
    return framed;
}

// Makes `dialog` `height` tall (its frame aside) as the owner does by dragging its edge: on X
// asked of the window manager, whose answer then reaches the dialog.
void dragToHeight(QWidget *dialog, int height)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        dialog->resize(dialog->width(), height);
        return;
    }
    const uint32_t values[] = {uint32_t(height)};
    xcb_configure_window(x11->connection(), xcb_window_t(dialog->winId()), XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(x11->connection());
}

// A window manager frames, places and sizes a dialog after Qt shows or grows it, and the fitter
// answers each of those: a dialog is looked at once the manager has framed it, its window is
// exposed and the display has shown it as laid out for a while (longer than the fitter takes to
// ask again for a size the manager dropped). A dialog that never settles is looked at after the
// longest wait, which only a hang reaches, so that its modal loop ends and the verdict tells why.
class Settling {
public:
    bool settled(QWidget *dialog)
    {
        if (!_waited.isValid())
            _waited.start();
        if (!ready(dialog))
            _shownFor.invalidate();
        else if (!_shownFor.isValid())
            _shownFor.start();
        _gaveUp = !(_shownFor.isValid() && _shownFor.elapsed() >= 300) && _waited.elapsed() >= test_support::kEventWaitMs;
        return _gaveUp || (_shownFor.isValid() && _shownFor.elapsed() >= 300);
    }
    // Looked at only because the longest wait ran out.
    [[nodiscard]] bool gaveUp() const { return _gaveUp; }
    // What keeps it from settling, for a failure's message.
    [[nodiscard]] QString state(QWidget *dialog) const
    {
        return QStringLiteral("framed %1, exposed %2, shown at %3, laid out at %4, frame %5")
            .arg(!_managed || framedByManager(dialog))
            .arg(dialog->windowHandle() && dialog->windowHandle()->isExposed())
            .arg(describe(shownByDisplay(dialog)), describe(QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size())),
                 describe(dialog->frameGeometry()));
    }

private:
    bool ready(QWidget *dialog) const
    {
        return (!_managed || framedByManager(dialog)) && dialog->windowHandle() && dialog->windowHandle()->isExposed()
            && shownByDisplay(dialog) == QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    }

    const bool _managed = windowManaged();
    QElapsedTimer _shownFor;
    QElapsedTimer _waited;
    bool _gaveUp = false;
};

void savePictures(QWidget *dialog, const QString &picture)
{
    QDir().mkpath(screensDir);
    dialog->grab().save(screensDir + u'/' + picture + QStringLiteral("-dialog.png"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(screensDir + u'/' + picture + QStringLiteral("-screen.png"));
}

// Waits for the file dialog that `open` shows, looks at it once it has listed its folder and
// closes it; its picture and the screen's go to screens/<picture>-*.png.
QStringList lookAtFileDialog(const std::function<void()> &open, const QRect &window, const QString &picture)
{
    QStringList found{QStringLiteral("<no file dialog>")};
    QTimer poll;
    poll.setInterval(20);
    Settling settling;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        QApplication::processEvents();
        if (!settling.settled(dialog))
            return;
        found = outside(dialog, window);
        if (settling.gaveUp())
            found << QStringLiteral("never settled: ") + settling.state(dialog);
        savePictures(dialog, picture);
        poll.stop();
        dialog->reject();
    });
    poll.start();
    open();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!poll.isActive(), 2 * test_support::kEventWaitMs); }();
    return found;
}

// A dialog that stays open, looked at once the display shows it as laid out.
QStringList lookAtDialog(QDialog *dialog, const QRect &window, const QString &picture)
{
    Settling settling;
    [&] { QTRY_VERIFY_WITH_TIMEOUT(settling.settled(dialog), 2 * test_support::kEventWaitMs); }();
    savePictures(dialog, picture);
    QStringList found = outside(dialog, window);
    if (settling.gaveUp())
        found << QStringLiteral("never settled: ") + settling.state(dialog);
    return found;
}

} // namespace

class TestFileDialogsInWindow : public QObject {
    Q_OBJECT

    QTemporaryDir _crops;

    static void sizes()
    {
        QTest::addColumn<QRect>("geometry"); // the window's, its frame aside
        QTest::newRow("1600x900") << QRect(0, 0, 1600, 900);
        QTest::newRow("900x700") << QRect(350, 100, 900, 700);
        // Hardly taller than a file dialog: whole inside only when the window manager's frame
        // around the dialog is counted.
        QTest::newRow("900x440") << QRect(350, 200, 900, 440);
    }

    static void showWindow(QWidget &window, const QRect &geometry)
    {
        window.setLayoutDirection(Qt::RightToLeft);
        window.setGeometry(geometry);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    static QString picture(const char *name)
    {
        return QString::fromLatin1(name) + u'-' + QString::fromLatin1(QTest::currentDataTag());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1600, 900));
        applyAppTheme(*qApp);
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // Some files to list, with their sizes and dates.
        for (const auto kind : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation}) {
            const QString folder = QStandardPaths::writableLocation(kind);
            QVERIFY(QDir().mkpath(folder));
            QFile file(QDir(folder).filePath(QStringLiteral("photo-and-statement-of-the-day-11.png")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(2048, 'x'));
        }
    }

    void productPicture_data() { sizes(); }
    void productPicture()
    {
        QFETCH(QRect, geometry);
        products_test::ProductsFixture fixture;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto cubit = std::make_unique<ProductFormCubit>(*fixture.repo);
        QCoro::waitFor(cubit->init(std::nullopt));
        ProductFormScreen::Options options; // the program's own picker
        options.cropFolder = _crops.path();
        layout->addWidget(new ProductFormScreen(std::move(cubit), std::nullopt, std::move(options)));
        showWindow(window, geometry);
        auto *pick = window.findChild<QPushButton *>(QStringLiteral("product-image-pick-button"));
        QVERIFY(pick);
        const QStringList cut = lookAtFileDialog([&] { QTest::mouseClick(pick, Qt::LeftButton); }, window.frameGeometry(),
                                                 picture("file-dialog-in-window-product"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    void settlementStatement_data() { sizes(); }
    void settlementStatement()
    {
        QFETCH(QRect, geometry);
        QWidget window;
        showWindow(window, geometry);
        const SettlementStatementActions actions = defaultStatementActions();
        const QStringList cut = lookAtFileDialog(
            [&] { (void)actions.chooseSavePath(&window, QStringLiteral("statement-12.pdf")); }, window.frameGeometry(),
            picture("file-dialog-in-window-statement"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

private:
    // The system print dialog over `window`, printing to a PDF file; null when it did not open.
    static QDialog *openPrintDialog(QWidget &window)
    {
        const auto printDialog = [](QString name) -> QCoro::Task<void> { (void)co_await showSystemPrintDialog(std::move(name)); };
        fireAndForget(printDialog(QStringLiteral("receipt-12")), QStringLiteral("test print"));
        QDialog *print = nullptr;
        const auto found = [&] {
            print = qApp->findChild<QDialog *>(QStringLiteral("system-print-dialog"));
            if (!print)
                print = window.findChild<QDialog *>(QStringLiteral("system-print-dialog"));
            return print && print->isVisible();
        };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(found(), test_support::kEventWaitMs); }();
        if (!print)
            return nullptr;
        auto *printers = print->findChild<QComboBox *>(QStringLiteral("printers"));
        [&] { QVERIFY(printers && printers->count() > 0); }();
        // The last entry prints to a PDF file.
        if (printers)
            printers->setCurrentIndex(printers->count() - 1);
        Settling settling;
        [&] { QTRY_VERIFY_WITH_TIMEOUT(settling.settled(print), 2 * test_support::kEventWaitMs); }();
        [&] { QVERIFY2(!settling.gaveUp(), qPrintable(settling.state(print))); }();
        return print;
    }

    // Its "..." button, which asks for the file with a file dialog of Qt's own.
    static QAbstractButton *browseButton(QDialog *print)
    {
        auto *browse = print->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
        [&] {
            QVERIFY(browse);
            QTRY_VERIFY(browse->isEnabled() && browse->isVisible());
        }();
        return browse;
    }

    // Its "تنظیمات >>", which opens the options below and grows the dialog.
    static QAbstractButton *optionsButton(QDialog *print)
    {
        for (auto *box : print->findChildren<QDialogButtonBox *>())
            for (QAbstractButton *button : box->buttons())
                if (box->buttonRole(button) == QDialogButtonBox::ResetRole)
                    return button;
        return nullptr;
    }

private Q_SLOTS:
    // The print dialog's printing to a file asks for the file with a dialog of its own.
    void printToFile_data() { sizes(); }
    void printToFile()
    {
        QFETCH(QRect, geometry);
        QWidget window;
        showWindow(window, geometry);
        QDialog *print = openPrintDialog(window);
        QVERIFY(print);
        QAbstractButton *browse = browseButton(print);
        QVERIFY(browse);
        const QStringList cut = lookAtFileDialog([&] { QTest::mouseClick(browse, Qt::LeftButton); }, window.frameGeometry(),
                                                 picture("file-dialog-in-window-print"));
        print->reject();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The print dialog grows downwards as its options open: it stays inside its window, and so
    // does the file dialog asked for from it.
    void printOptions_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("900x700") << QRect(350, 100, 900, 700);
        QTest::newRow("900x600") << QRect(350, 150, 900, 600);
    }
    void printOptions()
    {
        QFETCH(QRect, geometry);
        QWidget window;
        showWindow(window, geometry);
        QDialog *print = openPrintDialog(window);
        QVERIFY(print);
        QAbstractButton *options = optionsButton(print);
        QVERIFY(options);
        QStringList cut = lookAtDialog(print, window.frameGeometry(), picture("print-dialog-in-window"));
        const int closedHeight = print->height();
        QTest::mouseClick(options, Qt::LeftButton);
        QTRY_VERIFY(print->height() > closedHeight);
        cut << lookAtDialog(print, window.frameGeometry(), picture("print-dialog-in-window-options"));
        QAbstractButton *browse = browseButton(print);
        QVERIFY(browse);
        cut << lookAtFileDialog([&] { QTest::mouseClick(browse, Qt::LeftButton); }, window.frameGeometry(),
                                picture("file-dialog-in-window-print-options"));
        print->reject();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // Maximised, the print dialog's options opened, the dialog made as tall as the screen lets
    // it (taller than the window will be) and its file dialog cancelled; then the window made
    // smaller: the print dialog left open is made smaller and stands inside the window as it is
    // now, and so does the file dialog asked for again, from it or from a new print dialog.
    void printFileAfterTheWindowShrank_data()
    {
        QTest::addColumn<bool>("samePrintDialog");
        QTest::addColumn<QRect>("geometry"); // the window's once no longer maximised
        QTest::newRow("the same print dialog, 900x700") << true << QRect(350, 100, 900, 700);
        QTest::newRow("the same print dialog, 900x600") << true << QRect(350, 150, 900, 600);
        QTest::newRow("a new print dialog, 900x700") << false << QRect(350, 100, 900, 700);
    }
    void printFileAfterTheWindowShrank()
    {
        QFETCH(bool, samePrintDialog);
        QFETCH(QRect, geometry);
        QWidget window;
        showWindow(window, geometry);
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized() && window.frameGeometry().height() > geometry.height() + 100);
        QDialog *print = openPrintDialog(window);
        QVERIFY(print);
        QAbstractButton *options = optionsButton(print);
        QVERIFY(options);
        const int closedHeight = print->height();
        QTest::mouseClick(options, Qt::LeftButton);
        QTRY_VERIFY(print->height() > closedHeight);
        const int frameHeight = print->frameGeometry().height() - print->height();
        const int tall = QGuiApplication::primaryScreen()->availableGeometry().height() - frameHeight;
        dragToHeight(print, tall);
        QTRY_VERIFY2(print->height() == tall, qPrintable(QStringLiteral("%1 tall, %2 asked").arg(print->height()).arg(tall)));
        QVERIFY2(print->frameGeometry().height() > geometry.height(), "the window would still hold the print dialog");
        QAbstractButton *browse = browseButton(print);
        QVERIFY(browse);
        QStringList cut = lookAtFileDialog([&] { QTest::mouseClick(browse, Qt::LeftButton); }, window.frameGeometry(),
                                           picture("file-dialog-in-window-print-maximised"));
        if (!samePrintDialog) {
            print->reject();
            QTRY_VERIFY(!print->isVisible());
        }
        window.showNormal();
        window.setGeometry(geometry);
        QTRY_VERIFY(!window.isMaximized() && window.frameGeometry().height() < geometry.height() + 100);
        if (samePrintDialog) {
            cut << lookAtDialog(print, window.frameGeometry(), picture("print-dialog-in-window-shrunk"));
            qInfo("print dialog %s in the window %s", qPrintable(describe(print->frameGeometry())),
                  qPrintable(describe(window.frameGeometry())));
        } else {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            print = openPrintDialog(window);
            QVERIFY(print);
            options = optionsButton(print);
            QVERIFY(options);
            const int height = print->height();
            QTest::mouseClick(options, Qt::LeftButton);
            QTRY_VERIFY(print->height() > height);
            browse = browseButton(print);
            QVERIFY(browse);
        }
        cut << lookAtFileDialog([&] { QTest::mouseClick(browse, Qt::LeftButton); }, window.frameGeometry(),
                                picture("file-dialog-in-window-print-shrunk"));
        print->reject();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestFileDialogsInWindow)
#include "tst_file_dialogs_in_window.moc"
