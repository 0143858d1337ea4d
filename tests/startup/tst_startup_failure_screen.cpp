/*
 * Checks the window a user gets when start-up fails: its fixed Persian texts, the error shown as
 * plain text, its layout, and its independence from the application theme. The tests find the
 * window's parts by object name, so renaming those objects breaks them. Tests that measure
 * geometry or pixels first show the window and wait until it is exposed. Three of them also save a
 * picture into the directory given by VELMORA_SCREENS_DIR. Application-wide style, font and
 * palette are shared between the tests, which Qt Test runs in declaration order.
 */
#include "app/startup_failure_app.h"
#include "app/startup_failure_texts.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

using namespace velmora;

namespace {
// Holds a line break, markup, an ampersand and Persian letters, so a screen that parsed it as rich
// text would give back a different string.
const QString kError = QStringLiteral(
    "std::runtime_error: preference store cannot be opened: /home/owner/.local/share/Velmora/Owner/preferences.ini\n"
    "<b>not bold</b> & خطای داخلی");

QLabel *label(QWidget &root, const char *name)
{
    return root.findChild<QLabel *>(QString::fromLatin1(name));
}
} // namespace

class TestStartupFailureScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The program runs with the bundled font; use it here too so the picture is faithful.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(VELMORA_FONTS_DIR "/Vazirmatn-Regular.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(VELMORA_FONTS_DIR "/Vazirmatn-Bold.ttf"));
        // addApplicationFont returns -1 when the file cannot be loaded; the default font then
        // stays and the tests still run.
        if (id >= 0)
            QApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(id).value(0), 11));
    }

    void showsTheFixedTextsAndTheError()
    {
        StartupFailureApp screen(kError);
        QCOMPARE(screen.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(screen.errorText(), kError);

        QLabel *title = label(screen, "startupFailureTitle");
        QLabel *advice = label(screen, "startupFailureAdvice");
        auto *error = screen.findChild<QTextEdit *>(QStringLiteral("startupFailureError"));
        QVERIFY(title && advice && error);
        QCOMPARE(title->text(), QStringLiteral("اجرای برنامه کامل نشد"));
        QCOMPARE(advice->text(), QStringLiteral("برنامه را ببندید و دوباره باز کنید. اگر مشکل ادامه داشت، "
                                                "تصویر این صفحه را برای پشتیبانی ارسال کنید."));
        QCOMPARE(title->font().pointSize(), 22);
        QVERIFY(title->font().bold());
        QVERIFY(advice->alignment().testFlag(Qt::AlignHCenter));

        // The error exactly as it renders itself, never interpreted as markup.
        QCOMPARE(error->toPlainText(), kError);
        QVERIFY(!error->acceptRichText());
        QCOMPARE(error->font().pointSize(), 12);
        // The window runs right to left, but the error is mostly Latin text and keeps its own
        // direction.
        QCOMPARE(error->layoutDirection(), Qt::LeftToRight);
        QVERIFY(error->document()->defaultTextOption().alignment().testFlag(Qt::AlignHCenter));
        QVERIFY(error->isReadOnly());
        QVERIFY(error->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QTextCursor selection(error->document());
        // A new cursor stands at 0, and KeepAnchor leaves the anchor there, so moving to 18
        // selects characters 0 to 17, the length of std::runtime_error.
        selection.setPosition(18, QTextCursor::KeepAnchor);
        error->setTextCursor(selection);
        QCOMPARE(error->textCursor().selectedText(), QStringLiteral("std::runtime_error"));

        QLabel *icon = label(screen, "startupFailureIcon");
        QVERIFY(icon);
        // The size is taken in device-independent units: on a display with ratio 2 the pixmap has
        // 112 pixels a side and still compares as 56.
        QCOMPARE(icon->pixmap().deviceIndependentSize(), QSizeF(56, 56));
        QVERIFY(!icon->pixmap().toImage().isNull());

        QVERIFY(screen.findChildren<QAbstractButton *>().isEmpty());
    }

    void bodyIsCentredAndAtMost520Wide_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("bodyWidth");
        QTest::newRow("wide window") << 900 << 520;
        QTest::newRow("narrow window") << 400 << 400;
    }
    void bodyIsCentredAndAtMost520Wide()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, bodyWidth);
        StartupFailureApp screen(QStringLiteral("boom"));
        screen.resize(windowWidth, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *body = screen.findChild<QWidget *>(QStringLiteral("startupFailureBody"));
        QVERIFY(body);
        QCOMPARE(body->layout()->contentsMargins(), QMargins(24, 24, 24, 24));
        QTRY_COMPARE(body->width(), bodyWidth);
        const QRect inWindow(body->mapTo(&screen, QPoint(0, 0)), body->size());
        // One pixel of slack is for integer centres: a body 520 wide at x 190 ends at 709, its
        // centre is 449, and half of 900 is 450.
        QVERIFY(qAbs(inWindow.center().x() - screen.width() / 2) <= 1);
        QVERIFY(qAbs(inWindow.center().y() - screen.height() / 2) <= 1);
    }

    // An error with a word longer than the body is wide (a path, a token) wraps inside that
    // word: every line stands within the body, none is cut at its edges.
    void aLongWordWrapsWithinTheBody()
    {
        // 17 characters of path and 24 times 16 more make 401 without a space, too long for one
        // line, so wrapping between words cannot be enough.
        const QString word = QStringLiteral("/var/lib/velmora/") + QString(QStringLiteral("0123456789abcdef")).repeated(24);
        const QString text = QStringLiteral("std::runtime_error: cannot open ") + word;
        StartupFailureApp screen(text);
        screen.resize(720, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *body = screen.findChild<QWidget *>(QStringLiteral("startupFailureBody"));
        auto *error = screen.findChild<QWidget *>(QStringLiteral("startupFailureError"));
        QVERIFY(body && error);
        QTRY_COMPARE(body->width(), StartupFailureApp::kBodyMaxWidth);
        QCoreApplication::processEvents();
        const QString dir = QStringLiteral(VELMORA_SCREENS_DIR);
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(screen.grab().save(dir + QStringLiteral("/startup_failure_long_word.png")));
        const QRect place(error->mapTo(&screen, QPoint(0, 0)), error->size());
        const QRect inside(body->mapTo(&screen, QPoint(0, 0)), body->size());
        // Text clipped inside the widget would still pass this check of rectangles, which is why
        // the drawn pixels are measured below.
        QVERIFY(inside.contains(place));
        QVERIFY(QRect(QPoint(0, 0), screen.size()).contains(place));
        // The ink of the text as the window draws it.
        const QImage image = screen.grab(place).toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb ground = image.pixel(0, 0);
        // The bounds start inverted, so the first ink pixel sets all four, and right stays -1 when
        // none is found.
        int left = image.width();
        int right = -1;
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // The three channel differences add up to a value from 0 to 765. Below 150 a pixel
                // counts as ground, which skips faint antialiasing: 40 per channel gives 120 and
                // is passed over, black on white gives 765.
                if (qAbs(qRed(c) - qRed(ground)) + qAbs(qGreen(c) - qGreen(ground)) + qAbs(qBlue(c) - qBlue(ground)) < 150)
                    continue;
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        QVERIFY(right >= 0);
        // Nothing cut at either side.
        QVERIFY2(left >= 1 && right <= image.width() - 2,
                 qPrintable(QStringLiteral("ink from %1 to %2 in %3").arg(left).arg(right).arg(image.width())));
        // As many lines as the text needs at this width, all of them shown.
        QFont font = error->font();
        const QFontMetrics metrics(font);
        // The text's width on a single line divided by the widget's width, rounded up, is the
        // least number of lines: 2000 px in 472 px is 4.24, so 5.
        const int lines = int(std::ceil(metrics.horizontalAdvance(text) / double(place.width())));
        QVERIFY(lines >= 4);
        // One line spacing is left off because the ink of the first and last lines does not fill
        // their full height; 5 lines of 20 px need at least 80 px.
        QVERIFY2(bottom - top + 1 >= (lines - 1) * metrics.lineSpacing(),
                 qPrintable(QStringLiteral("%1 px of ink for %2 lines").arg(bottom - top + 1).arg(lines)));
        QVERIFY(bottom < image.height() - 1);
    }

    void replacesTheWindowShowing()
    {
        QWidget mainWindow;
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        // The QPointer turns null when the screen is destroyed, which the end of this test relies
        // on. mainWindow is a stack object, so the call must hide it and not delete it.
        QPointer<StartupFailureApp> screen = showStartupFailure(kError);
        QVERIFY(screen);
        QVERIFY(screen->isVisible());
        QVERIFY(!mainWindow.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(screen));

        // A picture a person can look at.
        const QString dir = QStringLiteral(VELMORA_SCREENS_DIR);
        QVERIFY(QDir().mkpath(dir));
        const QString file = dir + QStringLiteral("/startup_failure.png");
        QVERIFY(screen->grab().save(file));
        QVERIFY(QFileInfo(file).size() > 0);

        screen->close();
        QTRY_VERIFY(screen.isNull());
    }

    // Start-up failed after the program's look was put in place: the screen does without
    // it, on the toolkit's own style, palette and font, and no style sheet.
    void standsOnTheToolkitsOwnLook()
    {
        // The name is kept, not the style pointer, because setting another application style
        // deletes the old object.
        const QString plainStyle = QApplication::style()->name();
        const QFont plainFont = QApplication::font();
        applyAppTheme(*qApp);
        // These checks prove that the theme really took hold; otherwise the later comparisons
        // would pass without the screen undoing anything.
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(QApplication::font() != plainFont);

        StartupFailureApp screen(kError);
        screen.resize(720, 520);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QVERIFY(qApp->styleSheet().isEmpty());
        QCOMPARE(QApplication::style()->name(), plainStyle);
        QCOMPARE(QApplication::font(), plainFont);
        const QColor window = QApplication::style()->standardPalette().color(QPalette::Window);
        QCOMPARE(QApplication::palette().color(QPalette::Window), window);
        QVERIFY(window != QColor::fromRgba(lightTheme().colors.page));
        QCOMPARE(screen.palette().color(QPalette::Window), window);
        QCOMPARE(label(screen, "startupFailureAdvice")->font().family(), plainFont.family());
        // What shows around the texts is the toolkit's window colour, not the theme's white.
        const QImage picture = screen.grab().toImage();
        // The body is at most 520 wide in a window of 720, so the point 4,4 lies outside it, on
        // bare window.
        QCOMPARE(picture.pixelColor(4, 4), window);

        const QString dir = QStringLiteral(VELMORA_SCREENS_DIR);
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(screen.grab().save(dir + QStringLiteral("/startup_failure_plain.png")));
    }
};

QTEST_MAIN(TestStartupFailureScreen)
#include "tst_startup_failure_screen.moc"
