// Tooltips show the text they were given as it is written, never as markup: a product, a
// person or an offer named "<b>x</b><img src=…>" by the platform reads so in its tooltip,
// shown by the event a resting mouse gives. The parts of the screens that put outside text
// into a tooltip are built with such a name; and no source of the program gives a widget a
// tooltip but through the one helper that does this.

#include "ui/kit_test_support.h"

#include "features/app_banner/view/app_banner_dialog.h"
#include "features/employees/view/employee_view_parts.h"
#include "features/products/view/product_widget.h"
#include "features/products/view/quick_price_editor.h"
#include "features/promotions/view/campaign_widgets.h"
#include "features/promotions/view/discount_view_parts.h"
#include "features/promotions/view/promotion_card.h"
#include "features/promotions/view/promotion_settings_sheet.h"
#include "features/promotions/view/select_products_screen.h"
#include "ui/widgets/labels.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <functional>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kHostile = QStringLiteral("<b>x</b><img src=\"file:///etc/hosts\"> &amp; کباب");

using Build = std::function<QWidget *(const QString &text)>;

QWidget *plainLabel(const QString &text)
{
    auto *label = new QLabel(QStringLiteral("x"));
    setPlainToolTip(label, text);
    return label;
}

} // namespace

Q_DECLARE_METATYPE(Build)

class TestPlainTooltips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { prepareKit(); }

    void outsideTextReadsAsWritten_data()
    {
        QTest::addColumn<Build>("build");
        QTest::newRow("the kit's helper") << Build(plainLabel);
        QTest::newRow("discount product name") << Build([](const QString &t) { return new discount_parts::NameLabel(t, 14, 500); });
        QTest::newRow("employee text") << Build([](const QString &t) { return new ElidedLabel(t); });
        QTest::newRow("promotion card title") << Build([](const QString &t) {
            return promotionCardHeading(t, QStringLiteral("زیرعنوان"), QStringLiteral("sell"), QColor(Qt::red), nullptr);
        });
        QTest::newRow("product picker") << Build([](const QString &t) {
            return new SelectProductsScreen({ProductMinimalEntity{1, t, 1000}}, {}, {});
        });
        QTest::newRow("campaign product") << Build([](const QString &t) {
            CampaignProduct item;
            item.id = 1;
            item.productId = 7;
            item.version = 1;
            item.basePrice = 100000;
            item.productName = t;
            return new CampaignProductCard(item, CampaignInvitation{}, QDateTime::currentDateTime(), false, {});
        });
        QTest::newRow("offer settings name") << Build([](const QString &t) {
            StorePromotionEntity offer;
            offer.id = 3;
            offer.name = t;
            offer.type = PromotionType::buyXGetY;
            return new PromotionSettingsBottomSheet(offer, {ProductMinimalEntity{1, QStringLiteral("نوشابه"), 1000}});
        });
        QTest::newRow("banner action") << Build([](const QString &t) {
            AppBannerCampaign banner;
            banner.id = 1;
            banner.actionType = AppBannerCampaign::kActionRoute;
            banner.actionLabel = t;
            return new AppBannerContent(banner, 16, QImage());
        });
        QTest::newRow("product card") << Build([](const QString &t) {
            auto *card = new ProductWidget(true, {});
            Product p;
            p.id = 9;
            p.name = t;
            p.price = 1000;
            p.category.name = t;
            card->setProduct(p, false, false);
            return card;
        });
        QTest::newRow("quick price") << Build([](const QString &t) {
            Product p;
            p.id = 9;
            p.name = t;
            p.price = 1000;
            return new QuickPriceEditor(p, [](qint64) -> QCoro::Task<bool> { co_return true; });
        });
    }
    void outsideTextReadsAsWritten()
    {
        QFETCH(Build, build);
        auto window = makeWindow(1000, 700);
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(build(kHostile));
        QCoreApplication::processEvents();
        int seen = 0;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->toolTip() != kHostile || !w->isVisible())
                continue;
            ++seen;
            QCOMPARE(shownToolTip(w), kHostile);
        }
        QVERIFY2(seen > 0, "no part shows the text in a tooltip");
    }

    // Line breaks and runs of spaces are the text's own; an empty text leaves no tooltip
    // of the widget's, and the one around it shows instead.
    void theTextStaysWhole()
    {
        auto window = makeWindow(600, 400);
        setPlainToolTip(window.get(), QStringLiteral("بیرون"));
        auto *layout = new QVBoxLayout(window.get());
        auto *label = new QLabel(QStringLiteral("x"));
        layout->addWidget(label);
        setPlainToolTip(label, QStringLiteral("یک  دو\nسه <i>"));
        QCOMPARE(shownToolTip(label), QStringLiteral("یک  دو\nسه <i>"));
        // A picture of the tip as shown, for a person to look at.
        setPlainToolTip(label, kHostile);
        QHelpEvent event(QEvent::ToolTip, label->rect().center(), label->mapToGlobal(label->rect().center()));
        QApplication::sendEvent(label, &event);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) {
                QDir().mkpath(QStringLiteral(VELMORA_SCREENS_DIR));
                w->grab().save(QStringLiteral(VELMORA_SCREENS_DIR "/tooltip-plain.png"));
            }
        QToolTip::hideText();
        setPlainToolTip(label, QString());
        QVERIFY(label->toolTip().isEmpty());
        QCOMPARE(shownToolTip(label), QStringLiteral("بیرون"));
    }

    // Qt::mightBeRichText decides when a tooltip is set directly: every tooltip goes
    // through setPlainToolTip.
    void noTooltipIsSetButThroughTheHelper()
    {
        const QString root = QStringLiteral(VELMORA_SOURCE_ROOT "/src");
        static const QRegularExpression direct(QStringLiteral(R"((->|\.|^|[^\w])setToolTip\s*\()"));
        QStringList found;
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("/ui/widgets/labels.cpp")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            for (int i = 0; i < lines.size(); ++i)
                if (direct.match(lines[i]).hasMatch() && !lines[i].trimmed().startsWith(QLatin1String("//")))
                    found << QStringLiteral("%1:%2").arg(path.mid(root.size() + 1)).arg(i + 1);
        }
        QVERIFY(files > 100);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_MAIN(TestPlainTooltips)
#include "tst_plain_tooltips.moc"
