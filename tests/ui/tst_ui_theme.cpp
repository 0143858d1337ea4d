/*
 * Checks the look of the widget kit by comparing theme values, application-wide settings and
 * rendered pixels with expected colours. The kit is prepared once, and the theme, palette and
 * style sheet it puts in place are shared application state that the tests read. Colour helpers
 * compute luminance, lightness and contrast independently of the theme code, so its tone and
 * contrast results are measured from outside. Pixel tests lay widgets out in a window, let pending
 * events run and then sample grabbed images. The one test that switches the theme puts the light
 * one back on its way out, because other tests expect it.
 */
#include "kit_test_support.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/color_scheme.h"
#include "ui/widgets/labels.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <cmath>

using namespace velmora;

namespace {
// What the window shows of `w`: a control alone has no background under it.
QImage shown(QWidget *w)
{
    // geometry() is relative to the parent, while grab() takes window coordinates, so this works
    // for direct children of the window, which is what adding a widget to the window's own layout
    // makes it.
    return w->window()->grab(w->geometry()).toImage();
}

// Compares channel by channel, so with the default tolerance 250 matches 255 but 248 does not;
// alpha is ignored.
bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Relative luminance and CIELAB lightness of an sRGB colour, worked out here on their own.
double luminance(QRgb c)
{
    // Undoes the sRGB transfer curve: a straight line for the darkest values, a power curve above.
    // The weights below apply only to linear light.
    const auto lin = [](int v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1. Alpha is not read; a
    // translucent colour counts as if it were opaque.
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double lightness(QRgb c)
{
    // The scale runs from 0 for black to 100 for white (116 * 1 - 16). The two branches meet at
    // lightness 8, so there is no jump at the threshold.
    const double y = luminance(c);
    return y > 216.0 / 24389.0 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27.0;
}

// The order of the arguments does not matter. Equal colours give 1, and black against white gives
// 1.05 / 0.05 = 21, the largest value.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Hue is an angle, so the shorter way round counts: 350 and 10 differ by 340 one way and 20 the
// other, and the result is 20.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// Puts the light theme back, whatever a test left in use.
struct LightAgain {
    // A failing QVERIFY or QCOMPARE returns from the test at once; a destructor still runs then,
    // where a plain call at the end of the test would be skipped.
    ~LightAgain() { useTheme(lightTheme()); }
};

// initStyleOption is protected in QLineEdit; the using declaration makes it public so that a test
// can fill a style option just as the widget does.
struct ExposedLineEdit final : QLineEdit {
    using QLineEdit::initStyleOption;
};
} // namespace

class TestUiTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::prepareKit(); }

    void yekanIsTheBundledVazirmatn()
    {
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Vazirmatn")));
        // QFontInfo reports the font actually found, not the one asked for, so this and the next
        // check show which family the name resolves to.
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Vazirmatn"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Yekan"))).family(), QStringLiteral("Vazirmatn"));
        // Medium and bold come from their own files, not from synthesis.
        QVERIFY(QFontDatabase::styles(QStringLiteral("Vazirmatn")).size() >= 3);
    }

    void rightToLeftPersianFusion()
    {
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(QLocale().language(), QLocale::Persian);
        QCOMPARE(QLocale().territory(), QLocale::Iran);
        QLabel label;
        QCOMPARE(label.layoutDirection(), Qt::RightToLeft);
    }

    void qtTextsArePersian()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("انصراف"));
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("تأیید"));

        QLineEdit edit;
        // The caller owns this menu, which is also a child of the edit. Being declared after the
        // edit, it is deleted first and the edit does not delete it again.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        // Looks for the words inside the joined texts because an action's text can also hold a
        // mnemonic or a shortcut.
        QVERIFY2(texts.join(u' ').contains(QStringLiteral("انتخاب همه")), qPrintable(texts.join(u'|')));
    }

    void paletteIsTheLightTheme()
    {
        const QPalette p = QApplication::palette();
        QCOMPARE(p.color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(p.color(QPalette::Highlight), QColor::fromRgba(AppColors::brand));
        QCOMPARE(p.color(QPalette::Text), QColor::fromRgba(AppColors::textPrimary));
    }

    // The style pieces really draw: a primary button is the brand at 10 % over white, a
    // box is white inside a grey border.
    void stylePiecesPaint()
    {
        auto window = test::makeWindow(400, 300);
        auto *column = new QVBoxLayout(window.get());
        auto *primary = new QPushButton(QStringLiteral("تلاش مجدد"));
        AppButtonStyles::apply(primary, AppButtonStyles::primary);
        primary->setFixedSize(200, 55);
        // A blank text leaves no glyphs that could fall on the sampled pixel.
        auto *filled = new QPushButton(QStringLiteral(" "));
        AppButtonStyles::apply(filled, AppButtonStyles::filled);
        filled->setFixedSize(200, 40);
        auto *box = new QFrame;
        AppDecorations::apply(box, AppDecorations::box);
        box->setFixedSize(200, 60);
        column->addWidget(primary);
        column->addWidget(filled);
        column->addWidget(box);
        // The layout must have placed the widgets before their geometry is used to cut them out of
        // the window.
        QApplication::processEvents();

        const QImage image = shown(primary);
        // x = 8 at half height lies clear of the corners and the centred text. Brand (253, 94, 99)
        // at 10 % over white gives 0.9 * 255 + 0.1 * 94 = 239 for green, and likewise 255 for red
        // and 239 for blue.
        QVERIFY(near(image.pixelColor(8, image.height() / 2), QColor(255, 239, 239)));
        const QImage filledImage = shown(filled);
        QVERIFY(near(filledImage.pixelColor(8, filledImage.height() / 2), QColor::fromRgba(AppColors::brand)));
        const QImage boxImage = shown(box);
        QVERIFY(near(boxImage.pixelColor(100, 30), Qt::white));
        // Row 0 is the top border itself, sampled halfway along, away from the corners.
        QVERIFY(near(boxImage.pixelColor(100, 0), QColor::fromRgba(AppColors::outline), 30));
    }

    void textStylesSetSizeAndWeight()
    {
        QLabel title(QStringLiteral("عنوان"));
        AppTextStyles::apply(&title, AppTextStyles::title);
        // The label is never shown, and style sheet fonts reach a widget when it is polished, so
        // this has to come before the font is read.
        title.ensurePolished();
        QCOMPARE(title.font().pixelSize(), 16);
        QVERIFY(title.font().weight() >= QFont::DemiBold);
        QLabel description(QStringLiteral("توضیح"));
        AppTextStyles::apply(&description, AppTextStyles::description);
        description.ensurePolished();
        QCOMPARE(description.font().pixelSize(), 12);
        QCOMPARE(description.palette().color(QPalette::WindowText), QColor::fromRgba(AppColors::description));
    }

    // The light theme as given: brand on white, and the scheme's named pairs.
    void lightThemeIsTheGivenOne()
    {
        const AppTheme &t = lightTheme();
        QVERIFY(!t.dark);
        QCOMPARE(t.fontFamily, QStringLiteral("Yekan"));
        // Colours are written as alpha, red, green, blue: 0xDE is 222 of 255, black at 87 %.
        QCOMPARE(t.primaryColour, 0xDE000000u);
        const ColorScheme &s = t.scheme;
        QCOMPARE(s.primary, 0xFFFD5E63u);
        QCOMPARE(s.onPrimary, 0xFFFFFFFFu);
        QCOMPARE(s.secondary, 0xFF03DAC6u);
        QCOMPARE(s.onSecondary, 0xFF000000u);
        QCOMPARE(s.error, 0xFFB00020u);
        QCOMPARE(s.onError, 0xFFFFFFFFu);
        QCOMPARE(s.surface, 0xFFF5F5F5u);
        QCOMPARE(s.onSurface, 0xFF000000u);
        QCOMPARE(s.background, 0xFFFFFFFFu);
        QCOMPARE(s.onBackground, 0xFF000000u);
        QCOMPARE(s.outline, 0xFFBDBDBDu);
        QCOMPARE(s.shadow, 0xFF9E9E9Eu);
        QCOMPARE(t.colors.page, 0xFFFFFFFFu);
        QCOMPARE(t.colors.divider, 0xFFBDBDBDu);
        QCOMPARE(t.colors.appBar, 0xFFFFFFFFu);
        QCOMPARE(t.colors.onAppBar, 0xDE000000u);
        QCOMPARE(t.palette.color(QPalette::Window), QColor(Qt::white));
    }

    // A colour's palette gives the colour back at its own tone; the ends are black and white.
    void tonalPaletteKeepsHueAndChroma_data()
    {
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("brand") << QRgb(0xFFFD5E63);
        QTest::newRow("green") << QRgb(0xFF2E7D32);
        QTest::newRow("indigo") << QRgb(0xFF5C6BC0);
        QTest::newRow("amber") << QRgb(0xFFFFE082);
        QTest::newRow("grey") << QRgb(0xFF757575);
    }
    void tonalPaletteKeepsHueAndChroma()
    {
        QFETCH(QRgb, colour);
        const TonalPalette palette = TonalPalette::of(colour);
        // The tone asked for is the colour's own lightness as measured here, so the round trip
        // also shows that the palette's tone scale is the same as lightness().
        QVERIFY2(near(QColor(palette.tone(lightness(colour))), QColor(colour), 2),
                 qPrintable(QColor(palette.tone(lightness(colour))).name()));
        QCOMPARE(palette.tone(0), 0xFF000000u);
        QCOMPARE(palette.tone(100), 0xFFFFFFFFu);
        for (double tone : {10.0, 30.0, 50.0, 80.0, 95.0}) {
            const QRgb c = palette.tone(tone);
            // Where sRGB cannot carry the chroma, it gives way; the tone never does.
            QVERIFY2(std::abs(lightness(c) - tone) < 1.0, qPrintable(QStringLiteral("%1 at %2").arg(QColor(c).name()).arg(tone)));
            // Hue is compared only where it means something: the grey has almost no chroma, and
            // close to black or white too little is left to measure it well.
            if (palette.chroma() > 20 && tone >= 30 && tone <= 80)
                QVERIFY(hueDistance(TonalPalette::of(c).hue(), palette.hue()) < 4);
        }
    }

    void darkThemeGrowsFromTheBrand()
    {
        const AppTheme &t = darkTheme();
        QVERIFY(t.dark);
        QCOMPARE(t.fontFamily, QStringLiteral("Yekan"));
        QCOMPARE(t.primaryColour, 0xDE000000u);
        // Black at 87 %, as it shows over white; the app bars the same with white on them.
        QCOMPARE(t.colors.page, 0xFF212121u);
        // Black with alpha 222 over white leaves 255 - 222 = 33 in each channel, which is 0x21.
        QCOMPARE(t.colors.appBar, 0xFF212121u);
        QCOMPARE(t.colors.onAppBar, 0xFFFFFFFFu);
        QCOMPARE(t.palette.color(QPalette::Window), QColor(0x21, 0x21, 0x21));

        const ColorScheme &s = t.scheme;
        QVERIFY(s.dark);
        const double brandHue = TonalPalette::of(AppColors::brand).hue();
        QVERIFY(hueDistance(TonalPalette::of(s.primary).hue(), brandHue) < 4);
        // Tones are lightness values, so the scheme's choices can be read back directly: 80 for
        // primary, 20 for the text on it and 30 for its container.
        QVERIFY(std::abs(lightness(s.primary) - 80) < 1);
        QVERIFY(std::abs(lightness(s.onPrimary) - 20) < 1);
        QVERIFY(std::abs(lightness(s.primaryContainer) - 30) < 1);
        QVERIFY(lightness(s.surface) < 12);
        QVERIFY(lightness(s.onSurface) > 88);
        QVERIFY(lightness(s.outline) > lightness(s.outlineVariant));
        QVERIFY(contrast(s.error, s.surface) > 4.5);
        // The light form of the same seed puts the tones the other way round.
        const ColorScheme light = ColorScheme::fromSeed(AppColors::brand, false);
        QVERIFY(std::abs(lightness(light.primary) - 40) < 1);
        QVERIFY(lightness(light.surface) > 97);

        // Every text and icon of the dark theme reads on its page and on its cards.
        const ThemeColors &c = t.colors;
        for (QRgb text : {c.textPrimary, c.label, c.body, c.description, c.icon, c.positive, c.danger, c.error,
                          c.badgeText, c.onAppBar}) {
            // The page, #212121, has a luminance of about 0.015, so a text needs a lightness of
            // roughly 56 or more to reach 4.5 on it. Cards are lighter and ask for a little more.
            QVERIFY2(contrast(text, c.page) >= 4.5, qPrintable(QColor(text).name()));
            QVERIFY2(contrast(text, c.card) >= 4.5, qPrintable(QColor(text).name()));
        }
        QVERIFY(contrast(c.noticeText, c.notice) >= 4.5);
        QVERIFY(contrast(c.onInverseSurface, c.inverseSurface) >= 4.5);
        // Cards stand just above the page, as surfaces do in the dark.
        QVERIFY(lightness(c.card) > lightness(c.page));
        QVERIFY(lightness(c.card) < 25);
    }

    // Switching the theme repaints the kit's pieces, re-runs what follows the theme, and
    // reads the roles in their new colours; switching back restores the light look.
    void switchingTheThemeRestylesWhatFollowsIt()
    {
        // Declared first, so it is destroyed last, after the window and its widgets are gone.
        LightAgain restore;
        auto window = test::makeWindow(400, 260);
        auto *column = new QVBoxLayout(window.get());
        auto *box = new QFrame;
        AppDecorations::apply(box, AppDecorations::box);
        box->setFixedSize(200, 60);
        auto *strip = new QLabel;
        strip->setFixedSize(200, 30);
        // The colour is read inside the lambda, so a later run picks up the theme then in use; a
        // value captured beforehand would stay light.
        setThemedStyleSheet(strip, [] { return QStringLiteral("background: %1;").arg(QColor::fromRgba(AppColors::danger).name()); });
        QLabel *glyph = iconLabel(QStringLiteral("close"), AppColors::textPrimary, 24);
        column->addWidget(box);
        column->addWidget(strip);
        column->addWidget(glyph);
        int runs = 0;
        onThemeChange(window.get(), [&runs] { ++runs; });
        // Registering already runs the callback once, so the counts below are one higher than the
        // number of switches.
        QCOMPARE(runs, 1);
        QApplication::processEvents();
        QVERIFY(near(shown(box).pixelColor(100, 30), Qt::white));
        QVERIFY(near(shown(strip).pixelColor(100, 15), QColor(0xE2, 0x5D, 0x32)));
        const QImage lightGlyph = glyph->pixmap().toImage();

        useTheme(darkTheme());
        QCOMPARE(runs, 2);
        // Compares addresses: the theme in use is the very object darkTheme() returns, not an
        // equal copy.
        QCOMPARE(&currentTheme(), &darkTheme());
        const QPalette p = QApplication::palette();
        QCOMPARE(p.color(QPalette::Window), QColor::fromRgba(darkTheme().colors.page));
        QCOMPARE(p.color(QPalette::Text), QColor::fromRgba(darkTheme().colors.textPrimary));
        QCOMPARE(p.color(QPalette::Base), QColor::fromRgba(darkTheme().colors.card));
        QCOMPARE(p.color(QPalette::Highlight), QColor::fromRgba(AppColors::brand));
        QCOMPARE(QRgb(AppColors::page), darkTheme().colors.page);
        QCOMPARE(qApp->styleSheet(), darkTheme().styleSheet);
        QApplication::processEvents();
        // The tolerance is tight because the dark page and card are close in shade, and a loose
        // match could take one for the other.
        QVERIFY(near(shown(box).pixelColor(100, 30), QColor::fromRgba(darkTheme().colors.card), 2));
        QVERIFY(near(shown(strip).pixelColor(100, 15), QColor::fromRgba(darkTheme().colors.danger), 2));
        QVERIFY(glyph->pixmap().toImage() != lightGlyph);
        // The theme in use already: nothing happens.
        useTheme(darkTheme());
        QCOMPARE(runs, 2);

        useTheme(lightTheme());
        QCOMPARE(runs, 3);
        QApplication::processEvents();
        QVERIFY(near(shown(box).pixelColor(100, 30), Qt::white));
        // Compared exactly, pixel for pixel, with the image kept from before the first switch.
        QCOMPARE(glyph->pixmap().toImage(), lightGlyph);
    }

    // The text field: 10 px of inner spacing at the sides, 20 above and below, inside its border.
    void textFieldInnerSpacing()
    {
        ExposedLineEdit edit;
        AppDecorations::apply(&edit, AppDecorations::input);
        // The height comes from the size hint, so the field is as tall as its padding and text ask
        // for.
        edit.resize(240, edit.sizeHint().height());
        edit.ensurePolished();
        QStyleOptionFrame option;
        edit.initStyleOption(&option);
        const QRect inner = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
        QCOMPARE(inner.left(), 1 + 10);
        // QRect::right() is the last column inside the rectangle, hence the - 1: in a width of 240
        // the contents end at 228, and 239 - 228 = 11, the border plus the padding.
        QCOMPARE(edit.width() - 1 - inner.right(), 1 + 10);
        QCOMPARE(inner.top(), 1 + 20);
        QCOMPARE(edit.height() - 1 - inner.bottom(), 1 + 20);
        // The padding must not be won by squeezing the text: a full line still has to fit.
        QVERIFY(inner.height() >= edit.fontMetrics().height());
    }
};

QTEST_MAIN(TestUiTheme)
#include "tst_ui_theme.moc"
