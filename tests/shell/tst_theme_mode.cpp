// The root application follows the theme holder's mode: a switch to dark reaches the shell
// and the page on screen, and a switch back restores the light look. Against the
// simulator, signed in; writes pictures of both looks to screens/ in the build folder.

#include "support/whole_app.h"
#include "support/event_waits.h"
#include "core/session/auth_session.h"
#include "core/theme/theme_bloc.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// On the program's own registry: some pages take their holders from it.
struct App : test_support::WholeApp {
    explicit App(bool signedIn = true)
        : WholeApp({.signedIn = signedIn, .socket = signedIn, .programRegistry = true})
    {
    }

    void start(MyAppOptions options = {}) { WholeApp::start({1300, 780}, options); }

    ThemeBloc &theme() { return *app->holders().theme; }

    // The colour the window shows at a point of `w`.
    QColor shownAt(QWidget *w, QPoint at)
    {
        const QImage image = window->grab().toImage();
        const QPoint p = w->mapTo(window.get(), at) * image.devicePixelRatio();
        return image.pixelColor(p);
    }
};

bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The mean lightness (0..255) of what the window shows of `w`.
int meanLightness(QWidget *w)
{
    const QImage image = w->window()->grab(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size())).toImage();
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++count)
            sum += image.pixelColor(x, y).lightness();
    return count ? int(sum / count) : 0;
}

QString describe(QColor shown, QRgb expected)
{
    return QStringLiteral("shown %1, expected %2").arg(shown.name(), QColor(expected).name());
}

} // namespace

class TestThemeMode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        applyAppTheme(*qApp);
        ModalSurface::setAnimationsEnabled(false);
    }

    void cleanup() { useTheme(lightTheme()); }

    void darkModeReachesTheShownShellAndPage()
    {
        App a;
        a.start();
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), test_support::kEventWaitMs);
        a.router().go(QStringLiteral("/settings"));
        QTRY_VERIFY(a.find(QStringLiteral("settings-store")) && a.find(QStringLiteral("settings-store"))->isVisible());
        QCOMPARE(&currentTheme(), &lightTheme());

        // Points that show only a background: inside the side bar below its last line, and
        // inside a settings card above its texts.
        const auto sidebarPoint = [&a] {
            QWidget *sidebar = a.find(QStringLiteral("desktop-navigation"));
            return std::pair{sidebar, QPoint(sidebar->width() / 2, sidebar->height() - 3)};
        };
        const auto cardPoint = [&a] {
            QWidget *card = a.find(QStringLiteral("settings-store"));
            return std::pair{card, QPoint(card->width() / 2, 4)};
        };
        const auto colourAt = [&a](const std::pair<QWidget *, QPoint> &where) { return a.shownAt(where.first, where.second); };
        // Once the page has faded in.
        QTRY_VERIFY2(near(colourAt(cardPoint()), Qt::white), qPrintable(describe(colourAt(cardPoint()), 0xFFFFFFFF)));
        QVERIFY(near(colourAt(sidebarPoint()), Qt::white));
        a.save(QStringLiteral("theme_light_settings"));

        a.theme().add(SetTheme{ThemeMode::dark});
        QCOMPARE(&currentTheme(), &darkTheme());
        const ThemeColors &dark = darkTheme().colors;
        const QPalette palette = QApplication::palette();
        QCOMPARE(palette.color(QPalette::Window), QColor::fromRgba(dark.page));
        QCOMPARE(palette.color(QPalette::WindowText), QColor::fromRgba(dark.textPrimary));
        QCOMPARE(palette.color(QPalette::Base), QColor::fromRgba(dark.card));
        QCOMPARE(palette.color(QPalette::Highlight), QColor::fromRgba(AppColors::brand));
        // The old look fades away over 200 ms, then leaves.
        QVERIFY(a.find<QLabel>(QStringLiteral("theme-change-cover")));
        QTRY_VERIFY_WITH_TIMEOUT(!a.find<QLabel>(QStringLiteral("theme-change-cover")), test_support::kEventWaitMs);

        const QColor sidebar = colourAt(sidebarPoint());
        QVERIFY2(near(sidebar, QColor::fromRgba(dark.card)), qPrintable(describe(sidebar, dark.card)));
        const QColor card = colourAt(cardPoint());
        QVERIFY2(near(card, QColor::fromRgba(dark.card)), qPrintable(describe(card, dark.card)));
        auto *title = a.find<QLabel>(QStringLiteral("settings-store-title"));
        QVERIFY(title);
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor::fromRgba(dark.label));
        a.save(QStringLiteral("theme_dark_settings"));

        // The shell and the page were not rebuilt from scratch: the same page is showing.
        QCOMPARE(a.router().location(), QStringLiteral("/settings"));

        a.theme().add(ToggleTheme{});
        QCOMPARE(&currentTheme(), &lightTheme());
        QTRY_VERIFY_WITH_TIMEOUT(!a.find<QLabel>(QStringLiteral("theme-change-cover")), test_support::kEventWaitMs);
        QVERIFY(near(colourAt(sidebarPoint()), Qt::white));
        QVERIFY(near(colourAt(cardPoint()), Qt::white));
        // The cards were made again, in the light colours.
        title = a.find<QLabel>(QStringLiteral("settings-store-title"));
        QTRY_COMPARE(title->palette().color(QPalette::WindowText), QColor::fromRgba(lightTheme().colors.label));
        a.save(QStringLiteral("theme_light_again_settings"));
    }

    // Each page, opened while the dark theme is in use, is dark too.
    void pagesOpenedInTheDarkAreDark_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("part"); // what is looked at: the map's tiles are light in any theme
        QTest::newRow("sign-in") << "/login" << "login-screen" << "login-screen";
        QTest::newRow("settings") << "/settings" << "settings-screen" << "settings-screen";
        QTest::newRow("store settings") << "/settings/settings-store" << "store-settings-screen" << "store-settings-screen";
        QTest::newRow("schedule") << "/settings/settings-store-schedule" << "store-schedule-screen" << "store-schedule-screen";
        QTest::newRow("coverage") << "/settings/settings-delivery-coverage" << "delivery-coverage-screen" << "coverage-panel";
    }
    void pagesOpenedInTheDarkAreDark()
    {
        QFETCH(QString, location);
        QFETCH(QString, page);
        QFETCH(QString, part);
        const bool signIn = location != QLatin1String("/login");
        App a(signIn);
        MyAppOptions options;
        options.themeAnimation = 0ms;
        a.start(options);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), signIn ? QStringLiteral("/orders") : QStringLiteral("/login"), test_support::kEventWaitMs);
        a.theme().add(SetTheme{ThemeMode::dark});
        if (signIn)
            a.router().go(location);
        QTRY_VERIFY(a.find(page) && a.find(page)->isVisible());
        // Faded in: the section's fade drops its effect when it ends.
        const auto fading = [&a, &part] {
            for (QWidget *w = a.find(part); w; w = w->parentWidget())
                if (w->graphicsEffect())
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(a.find(part) && !fading(), test_support::kEventWaitMs);
        a.save(QStringLiteral("theme_dark_") + page);
        QVERIFY(a.find(part));
        const int lightness = meanLightness(a.find(part));
        QVERIFY2(lightness < 70, qPrintable(QStringLiteral("mean lightness %1").arg(lightness)));
    }

    void withoutAnimationTheSwitchIsImmediate()
    {
        App a;
        MyAppOptions options;
        options.themeAnimation = 0ms;
        a.start(options);
        QTRY_COMPARE_WITH_TIMEOUT(a.router().location(), QStringLiteral("/orders"), test_support::kEventWaitMs);
        a.theme().add(ToggleTheme{});
        QCOMPARE(&currentTheme(), &darkTheme());
        QVERIFY(!a.find<QLabel>(QStringLiteral("theme-change-cover")));
        QWidget *sidebar = a.find(QStringLiteral("desktop-navigation"));
        QTRY_VERIFY(near(a.shownAt(sidebar, QPoint(sidebar->width() / 2, sidebar->height() - 3)),
                         QColor::fromRgba(darkTheme().colors.card)));
        a.save(QStringLiteral("theme_dark_orders"));
    }
};

QTEST_MAIN(TestThemeMode)
#include "tst_theme_mode.moc"
