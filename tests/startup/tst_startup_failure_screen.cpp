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

using namespace velmora;

namespace {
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
        QLabel *error = label(screen, "startupFailureError");
        QVERIFY(title && advice && error);
        QCOMPARE(title->text(), QStringLiteral("اجرای برنامه کامل نشد"));
        QCOMPARE(advice->text(), QStringLiteral("برنامه را ببندید و دوباره باز کنید. اگر مشکل ادامه داشت، "
                                                "تصویر این صفحه را برای پشتیبانی ارسال کنید."));
        QCOMPARE(title->font().pointSize(), 22);
        QVERIFY(title->font().bold());
        QVERIFY(advice->alignment().testFlag(Qt::AlignHCenter));

        // The error exactly as it renders itself, never interpreted as markup.
        QCOMPARE(error->text(), kError);
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QCOMPARE(error->font().pointSize(), 12);
        QCOMPARE(error->layoutDirection(), Qt::LeftToRight);
        QVERIFY(error->alignment().testFlag(Qt::AlignHCenter));
        QVERIFY(error->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        error->setSelection(0, 18);
        QCOMPARE(error->selectedText(), QStringLiteral("std::runtime_error"));

        QLabel *icon = label(screen, "startupFailureIcon");
        QVERIFY(icon);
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
        QVERIFY(qAbs(inWindow.center().x() - screen.width() / 2) <= 1);
        QVERIFY(qAbs(inWindow.center().y() - screen.height() / 2) <= 1);
    }

    void replacesTheWindowShowing()
    {
        QWidget mainWindow;
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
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
        const QString plainStyle = QApplication::style()->name();
        const QFont plainFont = QApplication::font();
        applyAppTheme(*qApp);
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
        QCOMPARE(picture.pixelColor(4, 4), window);

        const QString dir = QStringLiteral(VELMORA_SCREENS_DIR);
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(screen.grab().save(dir + QStringLiteral("/startup_failure_plain.png")));
    }
};

QTEST_MAIN(TestStartupFailureScreen)
#include "tst_startup_failure_screen.moc"
