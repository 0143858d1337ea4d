#include "ui/theme/app_theme.h"

#include "ui/router/back_keys.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/focus_marks.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QResource>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <optional>

// The assets live in a static library, whose resource registration the linker would drop
// unless something names it.
static void initAssets()
{
    Q_INIT_RESOURCE(assets);
}

namespace velmora {

namespace {

constexpr QRgb kBlack87 = 0xDE000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The theme in use; none before applyAppTheme, which reads as the light one.
const AppTheme *g_theme = nullptr;

// What the toolkit had before the program's look replaced it.
struct PlainLook {
    QString style;
    QFont font;
};
std::optional<PlainLook> &plainLook()
{
    static std::optional<PlainLook> look;
    return look;
}

// A bundled font's bytes where the program image holds them: registered from there, the
// font is neither copied at start nor read again for every face made from it.
QByteArray fontData(const QString &path)
{
    const QResource resource(path);
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
}

void installTranslations(QApplication &app, const QLocale &locale)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase", "qt"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), dir)) {
            app.installTranslator(translator);
            // qt_fa pulls in qtbase_fa itself when present; one catalogue is enough.
            break;
        }
        delete translator;
    }
}

// What every screen may show: tooltips and the text fields' labels. The single controls'
// pieces are theirs (kit_styles.h), so this sheet, parsed at start and matched against every
// widget, stays short.
QString kitStyleSheet(const ThemeColors &c)
{
    QString s;
    s += QStringLiteral("QToolTip { color: %2; background: %1; border: none; border-radius: 6px; padding: 4px 8px;"
                        " font-size: 12px; }\n")
             .arg(cssColour(c.tooltip, 0.92), cssColour(c.onInverseSurface));
    // AppTextField
    s += QStringLiteral("QLabel[fieldLabel=\"true\"] { font-size: 14px; color: %1; }\n"
                        "QLabel[fieldHelp=\"true\"] { font-size: 12px; color: %2; }\n"
                        "QLabel[fieldHelp=\"true\"][hasError=\"true\"] { color: %3; }\n")
             .arg(cssColour(c.body), cssColour(c.description), cssColour(c.error));
    return s;
}

// The light scheme as given; the roles it leaves open take the toolkit's defaults for them.
ColorScheme lightScheme()
{
    ColorScheme s;
    s.dark = false;
    s.primary = s.primaryContainer = AppColors::brand;
    s.onPrimary = s.onPrimaryContainer = kWhite;
    s.secondary = s.secondaryContainer = 0xFF03DAC6;
    s.onSecondary = s.onSecondaryContainer = 0xFF000000;
    s.tertiary = s.secondary;
    s.onTertiary = s.onSecondary;
    s.error = s.errorContainer = 0xFFB00020;
    s.onError = s.onErrorContainer = kWhite;
    s.surface = s.surfaceVariant = 0xFFF5F5F5;
    s.onSurface = s.onSurfaceVariant = 0xFF000000;
    s.background = kWhite;
    s.onBackground = 0xFF000000;
    s.outline = 0xFFBDBDBD;
    s.outlineVariant = s.onBackground;
    s.shadow = 0xFF9E9E9E;
    s.scrim = 0xFF000000;
    s.inverseSurface = s.onSurface;
    s.onInverseSurface = s.surface;
    s.inversePrimary = s.onPrimary;
    return s;
}

ThemeColors lightColors()
{
    ThemeColors c{};
    c.page = kWhite;
    c.card = kWhite;
    c.surface = 0xFFF5F5F5;
    c.labelFill = 0xFFFAFAFA;
    c.mutedFill = 0xFFF1F1F1;
    c.placeholder = 0xFFE0E0E0;
    c.appBar = kWhite;
    c.onAppBar = kBlack87;
    c.inverseSurface = 0xFF212121;
    c.onInverseSurface = kWhite;
    c.tooltip = 0xFF616161;
    c.outline = 0xFFBDBDBD;
    c.divider = 0xFFBDBDBD;
    c.border = 0xFFE0E0E0;
    c.textPrimary = kBlack87;
    c.label = 0xFF212121;
    c.body = 0xFF424242;
    c.description = 0xFF757575;
    c.disabledText = 0x61000000; // black at 38 %
    c.icon = 0xFF616161;
    c.muted = 0xFF9E9E9E;
    c.onBrand = kWhite;
    c.error = 0xFFB00020;
    c.positive = 0xFF2E7D32;
    c.danger = 0xFFE25D32;
    c.badgeText = 0xFFC62828;
    c.night = 0xFF5C6BC0;
    c.notice = 0xFFFFF8E1;
    c.noticeBorder = 0xFFFFE082;
    c.noticeText = 0xFF7A4F01;
    c.noticeIcon = 0xFFE65100;
    c.overlay = 0xFF000000;
    c.scrim = 0x52000000; // black at 32 %
    c.dropShadow = 0xFF000000;
    c.softShadow = 0xFFEEEEEE;
    c.shadow = 0xFF9E9E9E;
    return c;
}

// The colours of the light theme carried over: surfaces and texts from the scheme's
// neutrals, the meaning colours kept in their hue at a tone that reads on a dark page.
ThemeColors darkColors(const ColorScheme &s)
{
    const TonalPalette neutral = ColorScheme::neutralOf(AppColors::brand);
    const TonalPalette neutralVariant = ColorScheme::neutralVariantOf(AppColors::brand);
    const auto toneOf = [](QRgb colour, double tone) { return TonalPalette::of(colour).tone(tone); };
    const auto withAlpha = [](QRgb colour, double opacity) { return AppColors::withOpacity(colour, opacity).rgba(); };
    const ThemeColors light = lightColors();
    ThemeColors c{};
    // Black at 87 % as it shows over white; kept opaque so nothing behind a page shows through.
    c.page = 0xFF212121;
    c.card = neutral.tone(17);
    c.surface = neutral.tone(22);
    c.labelFill = neutral.tone(20);
    c.mutedFill = neutral.tone(24);
    c.placeholder = neutral.tone(30);
    c.appBar = c.page;
    c.onAppBar = kWhite;
    c.inverseSurface = s.inverseSurface;
    c.onInverseSurface = s.onInverseSurface;
    c.tooltip = neutral.tone(80);
    c.outline = s.outline;
    c.divider = s.outlineVariant;
    c.border = s.outlineVariant;
    c.textPrimary = s.onSurface;
    c.label = s.onSurface;
    c.body = s.onSurfaceVariant;
    c.description = neutralVariant.tone(70);
    c.disabledText = withAlpha(s.onSurface, 0.38);
    c.icon = s.onSurfaceVariant;
    c.muted = neutralVariant.tone(60);
    c.onBrand = kWhite;
    c.error = s.error;
    c.positive = toneOf(light.positive, 80);
    c.danger = toneOf(light.danger, 70);
    c.badgeText = toneOf(light.badgeText, 80);
    c.night = toneOf(light.night, 75);
    c.notice = toneOf(light.noticeBorder, 20);
    c.noticeBorder = toneOf(light.noticeBorder, 40);
    c.noticeText = toneOf(light.noticeBorder, 90);
    c.noticeIcon = toneOf(light.noticeIcon, 80);
    c.overlay = kWhite;
    c.scrim = light.scrim;
    c.dropShadow = 0xFF000000;
    c.softShadow = withAlpha(0xFF000000, 0.4);
    c.shadow = s.shadow;
    return c;
}

QPalette paletteOf(const ThemeColors &c)
{
    QPalette p;
    const auto colour = [](QRgb rgba) { return QColor::fromRgba(rgba); };
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = g == QPalette::Disabled;
        const QColor fg = colour(disabled ? c.disabledText : c.textPrimary);
        p.setColor(g, QPalette::Window, colour(c.page));
        p.setColor(g, QPalette::WindowText, fg);
        p.setColor(g, QPalette::Base, colour(c.card));
        p.setColor(g, QPalette::AlternateBase, colour(c.surface));
        p.setColor(g, QPalette::Text, fg);
        p.setColor(g, QPalette::Button, colour(c.card));
        p.setColor(g, QPalette::ButtonText, fg);
        p.setColor(g, QPalette::BrightText, colour(kWhite));
        p.setColor(g, QPalette::Highlight, colour(disabled ? c.outline : AppColors::brand));
        p.setColor(g, QPalette::HighlightedText, colour(c.onBrand));
        p.setColor(g, QPalette::PlaceholderText, colour(c.description));
        p.setColor(g, QPalette::ToolTipBase, colour(c.tooltip));
        p.setColor(g, QPalette::ToolTipText, colour(c.onInverseSurface));
        p.setColor(g, QPalette::Link, colour(AppColors::brand));
        p.setColor(g, QPalette::LinkVisited, colour(AppColors::brand));
        p.setColor(g, QPalette::Light, colour(c.card));
        p.setColor(g, QPalette::Midlight, colour(c.surface));
        p.setColor(g, QPalette::Mid, colour(c.outline));
        p.setColor(g, QPalette::Dark, colour(c.shadow));
        p.setColor(g, QPalette::Shadow, colour(c.shadow));
    }
    return p;
}

QString styleSheetOf(const ThemeColors &c)
{
    return AppButtonStyles::styleSheet(c) + AppDecorations::styleSheet(c) + AppTextStyles::styleSheet(c)
        + kitStyleSheet(c);
}

} // namespace

QString registerAppFonts()
{
    static QString family;
    if (!family.isEmpty())
        return family;
    initAssets();
    for (const char *file : {"Vazirmatn-Regular.ttf", "Vazirmatn-Medium.ttf", "Vazirmatn-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFontFromData(
            fontData(QStringLiteral(":/assets/fonts/vazirmatn/%1").arg(QLatin1String(file))));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty())
            family = families.first();
    }
    if (family.isEmpty())
        family = QStringLiteral("Vazirmatn");
    QFont::insertSubstitution(QString::fromLatin1(appFontFamily), family);
    return family;
}

const AppTheme &lightTheme()
{
    static const AppTheme theme = [] {
        AppTheme t;
        t.dark = false;
        t.fontFamily = QString::fromLatin1(appFontFamily);
        t.scheme = lightScheme();
        t.primaryColour = kBlack87;
        t.colors = lightColors();
        t.palette = paletteOf(t.colors);
        t.styleSheet = styleSheetOf(t.colors);
        return t;
    }();
    return theme;
}

const AppTheme &darkTheme()
{
    static const AppTheme theme = [] {
        AppTheme t;
        t.dark = true;
        t.fontFamily = QString::fromLatin1(appFontFamily);
        t.scheme = ColorScheme::fromSeed(AppColors::brand, true);
        t.primaryColour = kBlack87;
        t.colors = darkColors(t.scheme);
        t.palette = paletteOf(t.colors);
        t.styleSheet = styleSheetOf(t.colors);
        return t;
    }();
    return theme;
}

const AppTheme &currentTheme()
{
    return g_theme ? *g_theme : lightTheme();
}

const ThemeColors &themeColors()
{
    return currentTheme().colors;
}

ThemeNotifier &ThemeNotifier::instance()
{
    static ThemeNotifier notifier;
    return notifier;
}

void useTheme(const AppTheme &theme)
{
    if (g_theme == &theme)
        return;
    g_theme = &theme;
    QApplication::setPalette(theme.palette);
    // Setting the sheet again polishes every widget afresh, with the new palette.
    qApp->setStyleSheet(theme.styleSheet);
    Q_EMIT ThemeNotifier::instance().changed();
}

void onThemeChange(QObject *context, std::function<void()> apply)
{
    apply();
    QObject::connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, context, std::move(apply));
}

void setThemedStyleSheet(QWidget *widget, std::function<QString()> sheet)
{
    onThemeChange(widget, [widget, sheet = std::move(sheet)] { widget->setStyleSheet(sheet()); });
}

void setPageBackground(QWidget *page)
{
    page->setAttribute(Qt::WA_StyledBackground, true);
    const QString name = page->objectName();
    setThemedStyleSheet(page, [name] {
        return QStringLiteral("QWidget#%1 { background: %2; }").arg(name, argbHex(QColor::fromRgba(AppColors::page)));
    });
}

void applyAppTheme(QApplication &app)
{
    // The toolkit's own look, for a screen that must do without the program's.
    if (!plainLook())
        plainLook() = PlainLook{app.style() ? app.style()->name() : QString(), QApplication::font()};
    const QString family = registerAppFonts();
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // The registered face itself, not "Yekan": a family the database lacks sends the first
    // text of the program through fontconfig's whole fallback sort, and a second family in
    // the list would sort the fallbacks again before any text needs one. "Yekan" still
    // resolves to the same face through its substitution.
    QFont font(family);
    font.setPixelSize(14);
    font.setHintingPreference(QFont::PreferNoHinting);
    app.setFont(font);

    app.setLayoutDirection(Qt::RightToLeft);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    QLocale::setDefault(persian);
    installTranslations(app, persian);

    installBackKeys(app);
    installFocusMarks(app);

    g_theme = nullptr;
    useTheme(lightTheme());
}

void usePlainLook(QApplication &app)
{
    app.setStyleSheet(QString());
    if (const std::optional<PlainLook> &plain = plainLook()) {
        if (QStyle *style = QStyleFactory::create(plain->style))
            app.setStyle(style);
        QApplication::setFont(plain->font);
    }
    // An empty palette resolves to the style's own.
    QApplication::setPalette(QPalette());
    g_theme = nullptr;
}

} // namespace velmora
