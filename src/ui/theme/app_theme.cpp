#include "ui/theme/app_theme.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

// The assets live in a static library, whose resource registration the linker would drop
// unless something names it.
static void initAssets()
{
    Q_INIT_RESOURCE(assets);
}

namespace velmora {

namespace {

QString css(QRgb c, double opacity = -1)
{
    const double a = opacity < 0 ? qAlpha(c) / 255.0 : opacity;
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(a, 0, 'f', 3);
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

// The kit's own controls; their shapes live here so that no screen copies them.
QString kitStyleSheet()
{
    const QString brand = css(AppColors::brand);
    QString s;
    s += QStringLiteral("QToolTip { color: white; background: %1; border: none; border-radius: 6px; padding: 4px 8px;"
                        " font-size: 12px; }\n")
             .arg(css(0xFF616161, 0.92));
    // MyButton
    s += QStringLiteral("QPushButton[myButton=\"true\"] { background: transparent; border: none; border-radius: 10px;"
                        " padding: 16px 24px; font-size: 13px; font-weight: 500; color: %1; }\n"
                        "QPushButton[myButton=\"true\"]:hover { background: %2; }\n"
                        "QPushButton[myButton=\"true\"]:pressed { background: %3; }\n"
                        "QPushButton[myButton=\"true\"]:disabled { color: %4; }\n"
                        "QPushButton[myButton=\"true\"][loading=\"true\"] { color: transparent; }\n")
             .arg(css(AppColors::label), css(0xFF000000, 0.04), css(0xFF000000, 0.08), css(AppColors::disabledText));
    // AppTabSwitcher, both looks
    s += QStringLiteral("QFrame[tabSwitcher=\"regular\"] { background: white; border: 1px solid %1; border-radius: 18px; }\n"
                        "QFrame[tabSwitcher=\"compact\"] { background: %2; border: none; border-radius: 14px; }\n")
             .arg(css(AppColors::outline, 0.5), css(0xFF000000, 0.87 * 0.035));
    s += QStringLiteral("QPushButton[tabSwitcherTab=\"regular\"], QPushButton[tabSwitcherTab=\"compact\"] {"
                        " background: transparent; border: none; padding: 0 12px; font-size: 13px; font-weight: 500;"
                        " color: %1; }\n"
                        "QPushButton[tabSwitcherTab=\"regular\"] { border-radius: 14px; }\n"
                        "QPushButton[tabSwitcherTab=\"compact\"] { border-radius: 10px; }\n"
                        "QPushButton[tabSwitcherTab=\"regular\"]:checked { background: %2; color: white; font-weight: 600; }\n"
                        "QPushButton[tabSwitcherTab=\"compact\"]:checked { background: %3; color: %2; font-weight: 600; }\n")
             .arg(css(0xFF000000, 0.60), brand, css(AppColors::brand, 0.12));
    // LableWidget
    s += QStringLiteral("QWidget[lableChip=\"true\"] { background: %1; border-radius: 15px; }\n").arg(css(AppColors::surface));
    // MySnackBar
    s += QStringLiteral("QLabel[snackBarText=\"true\"] { color: white; font-size: 12px; }\n"
                        "QPushButton#snack-bar-action { color: white; }\n");
    // AppTextField
    s += QStringLiteral("QLabel[fieldLabel=\"true\"] { font-size: 14px; color: %1; }\n"
                        "QLabel[fieldHelp=\"true\"] { font-size: 12px; color: %2; }\n"
                        "QLabel[fieldHelp=\"true\"][hasError=\"true\"] { color: %3; }\n")
             .arg(css(AppColors::body), css(AppColors::description), css(AppColors::error));
    // PersianDatePickerButton
    s += QStringLiteral("QPushButton[datePicker=\"prominent\"] { background: white; color: %1; border: 1px solid %2;"
                        " border-radius: 14px; padding: 0 12px; text-align: right; }\n"
                        "QPushButton[datePicker=\"prominent\"]:hover { background: %3; }\n"
                        "QPushButton[datePicker=\"plain\"] { font-size: 12px; font-weight: 400; }\n"
                        "QToolButton[dateClear=\"true\"] { background: transparent; border: none; border-radius: 13px; }\n"
                        "QToolButton[dateClear=\"true\"]:hover { background: %4; }\n")
             .arg(css(AppColors::body), css(0xFFEEEEEE), css(0xFFFAFAFA), css(0xFF000000, 0.08));
    s += QStringLiteral("QLabel#date-picker-badge { background: %1; border-radius: 10px; }\n"
                        "QLabel#date-picker-caption { font-size: 11px; color: %2; }\n"
                        "QPushButton[datePicker=\"prominent\"] QLabel#date-picker-text { font-size: 12px; font-weight: 500;"
                        " color: %3; }\n"
                        "QPushButton[datePicker=\"plain\"] QLabel#date-picker-text { font-size: 12px; color: %4; }\n")
             .arg(css(AppColors::brand, 0.075), css(AppColors::description), css(AppColors::body), css(AppColors::blue));
    // The Jalali month calendar's navigation bar
    s += QStringLiteral("QWidget#qt_calendar_navigationbar { background: white; }\n"
                        "QToolButton#qt_calendar_prevmonth, QToolButton#qt_calendar_nextmonth { background: transparent;"
                        " border: none; border-radius: 16px; min-width: 32px; min-height: 32px; qproperty-iconSize: 20px; }\n"
                        "QToolButton#qt_calendar_prevmonth:hover, QToolButton#qt_calendar_nextmonth:hover { background: %2; }\n"
                        "QToolButton#qt_calendar_monthbutton, QToolButton#qt_calendar_yearbutton { background: transparent;"
                        " border: none; border-radius: 8px; padding: 4px 6px; color: %1; font-size: 15px; font-weight: 600; }\n"
                        "QToolButton#qt_calendar_monthbutton:hover, QToolButton#qt_calendar_yearbutton:hover { background: %2; }\n"
                        "QToolButton#qt_calendar_monthbutton::menu-indicator { image: none; width: 0px; }\n"
                        "QCalendarWidget QAbstractItemView { background: white; selection-background-color: transparent;"
                        " selection-color: %1; outline: none; }\n")
             .arg(css(AppColors::textPrimary), css(0xFF000000, 0.06));
    // Time pickers
    s += QStringLiteral("QLabel[timeColon=\"true\"] { font-size: 22px; color: %1; padding-top: 28px; }\n"
                        "QLabel[clockColon=\"true\"] { font-size: 40px; color: %1; }\n"
                        "QPushButton[clockPart=\"true\"] { background: %2; border: none; border-radius: 10px;"
                        " font-size: 40px; color: %1; }\n"
                        "QPushButton[clockPart=\"true\"]:checked { background: %3; color: %4; }\n")
             .arg(css(AppColors::textPrimary), css(0xFF000000, 0.06), css(AppColors::brand, 0.12), brand);
    return s;
}

} // namespace

QString registerAppFonts()
{
    static QString family;
    if (!family.isEmpty())
        return family;
    initAssets();
    for (const char *file : {"Vazirmatn-Regular.ttf", "Vazirmatn-Medium.ttf", "Vazirmatn-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/vazirmatn/%1").arg(QLatin1String(file)));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty())
            family = families.first();
    }
    if (family.isEmpty())
        family = QStringLiteral("Vazirmatn");
    QFont::insertSubstitution(QString::fromLatin1(appFontFamily), family);
    return family;
}

QPalette lightPalette()
{
    QPalette p;
    const QColor white(Qt::white);
    const QColor text = QColor::fromRgba(AppColors::textPrimary);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = g == QPalette::Disabled;
        const QColor fg = disabled ? QColor::fromRgba(AppColors::disabledText) : text;
        p.setColor(g, QPalette::Window, white);
        p.setColor(g, QPalette::WindowText, fg);
        p.setColor(g, QPalette::Base, white);
        p.setColor(g, QPalette::AlternateBase, QColor::fromRgba(AppColors::surface));
        p.setColor(g, QPalette::Text, fg);
        p.setColor(g, QPalette::Button, white);
        p.setColor(g, QPalette::ButtonText, fg);
        p.setColor(g, QPalette::BrightText, white);
        p.setColor(g, QPalette::Highlight, disabled ? QColor::fromRgba(AppColors::outline) : QColor::fromRgba(AppColors::brand));
        p.setColor(g, QPalette::HighlightedText, white);
        p.setColor(g, QPalette::PlaceholderText, QColor::fromRgba(AppColors::description));
        p.setColor(g, QPalette::ToolTipBase, QColor(0xFF616161));
        p.setColor(g, QPalette::ToolTipText, white);
        p.setColor(g, QPalette::Link, QColor::fromRgba(AppColors::brand));
        p.setColor(g, QPalette::LinkVisited, QColor::fromRgba(AppColors::brand));
        p.setColor(g, QPalette::Light, white);
        p.setColor(g, QPalette::Midlight, QColor::fromRgba(AppColors::surface));
        p.setColor(g, QPalette::Mid, QColor::fromRgba(AppColors::outline));
        p.setColor(g, QPalette::Dark, QColor::fromRgba(AppColors::shadow));
        p.setColor(g, QPalette::Shadow, QColor::fromRgba(AppColors::shadow));
    }
    return p;
}

QString lightStyleSheet()
{
    static const QString sheet = AppButtonStyles::styleSheet() + AppDecorations::styleSheet()
        + AppTextStyles::styleSheet() + kitStyleSheet();
    return sheet;
}

void applyAppTheme(QApplication &app)
{
    const QString family = registerAppFonts();
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QFont font(QString::fromLatin1(appFontFamily));
    font.setFamilies({QString::fromLatin1(appFontFamily), family});
    font.setPixelSize(14);
    font.setHintingPreference(QFont::PreferNoHinting);
    app.setFont(font);

    app.setLayoutDirection(Qt::RightToLeft);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    QLocale::setDefault(persian);
    installTranslations(app, persian);

    app.setPalette(lightPalette());
    app.setStyleSheet(lightStyleSheet());
}

} // namespace velmora
