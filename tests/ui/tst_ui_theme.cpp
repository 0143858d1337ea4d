#include "kit_test_support.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace velmora;

namespace {
// What the window shows of `w`: a control alone has no background under it.
QImage shown(QWidget *w)
{
    return w->window()->grab(w->geometry()).toImage();
}

bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class TestUiTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::prepareKit(); }

    void yekanIsTheBundledVazirmatn()
    {
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Vazirmatn")));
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
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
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
        auto *filled = new QPushButton(QStringLiteral(" "));
        AppButtonStyles::apply(filled, AppButtonStyles::filled);
        filled->setFixedSize(200, 40);
        auto *box = new QFrame;
        AppDecorations::apply(box, AppDecorations::box);
        box->setFixedSize(200, 60);
        column->addWidget(primary);
        column->addWidget(filled);
        column->addWidget(box);
        QApplication::processEvents();

        const QImage image = shown(primary);
        QVERIFY(near(image.pixelColor(8, image.height() / 2), QColor(255, 239, 239)));
        const QImage filledImage = shown(filled);
        QVERIFY(near(filledImage.pixelColor(8, filledImage.height() / 2), QColor::fromRgba(AppColors::brand)));
        const QImage boxImage = shown(box);
        QVERIFY(near(boxImage.pixelColor(100, 30), Qt::white));
        QVERIFY(near(boxImage.pixelColor(100, 0), QColor::fromRgba(AppColors::outline), 30));
    }

    void textStylesSetSizeAndWeight()
    {
        QLabel title(QStringLiteral("عنوان"));
        AppTextStyles::apply(&title, AppTextStyles::title);
        title.ensurePolished();
        QCOMPARE(title.font().pixelSize(), 16);
        QVERIFY(title.font().weight() >= QFont::DemiBold);
        QLabel description(QStringLiteral("توضیح"));
        AppTextStyles::apply(&description, AppTextStyles::description);
        description.ensurePolished();
        QCOMPARE(description.font().pixelSize(), 12);
        QCOMPARE(description.palette().color(QPalette::WindowText), QColor::fromRgba(AppColors::description));
    }
};

QTEST_MAIN(TestUiTheme)
#include "tst_ui_theme.moc"
