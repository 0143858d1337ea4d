// The receipt and kitchen ticket PDFs: the height estimate, the page sizes, what is
// printed where (read back from the PDF's words and their boxes), the one embedded font,
// and pictures of the pages under screens/. Orders come from the simulator and are read
// through the client's own parsing.

#include "core/json/json.h"
#include "features/orders/data/models/order_summary.h"
#include "features/printing/data/receipt_builder.h"
#include "ui/theme/app_theme.h"
#include "receipt_text.h"
#include "wait_or_throw.h"

#include <owner_sim/simulator.h>

#include <QDir>
#include <QImage>
#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace velmora;

namespace {

const QString screensDir = QStringLiteral(VELMORA_SCREENS_DIR);
constexpr double kPt = 72.0 / 25.4;
// The most paper a page sized by the height estimate leaves blank under the footer. The
// estimate's fixed base is roomier than this layout: an empty receipt leaves about 4.5 cm,
// a ticket up to about 1.6 cm (the estimate counts extras a ticket does not print). More
// means a page sized wrong (points taken for millimetres, a block counted twice); a page
// that grows to its content leaves only the 2 mm margin.
constexpr double kMostBlankFullMm = 50;
constexpr double kMostBlankCompactMm = 20;
constexpr double kMostBlankGrownMm = 4;

using printing_test::allText;
using printing_test::has;
using printing_test::locate;
using printing_test::squeezed;
using Line = printing_test::TextLine;

QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    return printing_test::runTool(program, args, exitCode);
}

// A line of the fixture orders.
Json line(const char *name, qint64 price, qint64 count, std::optional<qint64> subtotal, Json details = Json::array())
{
    Json l = {{"id", 7}, {"name", name}, {"image", ""}, {"price", price}, {"discount", 0}, {"count", count},
              {"category", "غذا"}, {"unit", "عدد"}, {"details", details}};
    if (subtotal)
        l["subtotal"] = *subtotal;
    return l;
}

Json option(const char *name, qint64 quantity, double price)
{
    return {{"id", "31"}, {"product_id", "7"}, {"name", name}, {"quantity", quantity}, {"price", price}};
}

// The rows of a test run once for the receipt and once for the kitchen ticket.
void bothTemplates()
{
    QTest::addColumn<int>("tmpl");
    QTest::newRow("full") << int(PrintTemplate::full);
    QTest::newRow("compact") << int(PrintTemplate::compact);
}

} // namespace

class TestReceiptBuilder : public QObject {
    Q_OBJECT

    owner_sim::Simulator _sim;
    QTemporaryDir _dir;
    ReceiptBuilder _builder{QString::fromLatin1(ReceiptBuilder::kFontResource), QStringLiteral("velmora.app")};

    // An order as the platform sends it, with the given fields over a generated one.
    OrderSummary order(const Json &overrides)
    {
        try {
            return OrderSummary::fromJson(_sim.placeOrder(0, overrides));
        } catch (const std::exception &e) {
            qFatal("the fixture order does not read: %s", e.what());
        }
    }

    QString save(const QByteArray &pdf, const QString &name)
    {
        // Beside the pictures, so a person can open the documents the checks read.
        QDir().mkpath(screensDir + QStringLiteral("/receipts"));
        const QString path = screensDir + QStringLiteral("/receipts/") + name + QStringLiteral(".pdf");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QList<Line> lines(const QString &pdfPath) { return printing_test::pdfLines(pdfPath); }

    void picture(const QString &pdfPath, const QString &name)
    {
        QDir().mkpath(screensDir);
        int code = -1;
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
                                         QStringLiteral("-singlefile"), pdfPath, screensDir + u'/' + name},
            &code);
        QCOMPARE(code, 0);
        QVERIFY(QFile::exists(screensDir + u'/' + name + QStringLiteral(".png")));
    }

    static QSizeF pageSize(const QString &path)
    {
        QPdfDocument doc;
        if (doc.load(path) != QPdfDocument::Error::None || doc.pageCount() != 1)
            return {};
        return doc.pagePointSize(0);
    }

    // How much paper stays blank under the last ink of the rendered page, in millimetres,
    // and that the last line read back is the footer: nothing was cut or pushed off.
    double blankBelowMm(const QString &path)
    {
        QPdfDocument doc;
        if (doc.load(path) != QPdfDocument::Error::None || doc.pageCount() != 1)
            return -1;
        const QSizeF page = doc.pagePointSize(0);
        constexpr double scale = 4; // 288 dpi
        const QImage image = doc.render(0, (page * scale).toSize());
        int lastInk = -1;
        for (int y = image.height() - 1; y >= 0 && lastInk < 0; --y)
            for (int x = 0; x < image.width(); ++x)
                if (const QRgb c = image.pixel(x, y); qAlpha(c) > 0 && qGray(c) < 200) {
                    lastInk = y;
                    break;
                }
        if (lastInk < 0)
            return -1;
        const QList<Line> ls = lines(path);
        if (ls.isEmpty() || !ls.last().text.contains(QStringLiteral("velmora.app")))
            return -1;
        return (page.height() - (lastInk + 1) / scale) / kPt;
    }

    // The page ends under its last line: above the 2 mm bottom margin nothing is drawn into
    // (less means the page cut the content), and no more than `most` of blank paper.
    void checkPageEnd(const QString &path, double most)
    {
        const double blank = blankBelowMm(path);
        QVERIFY2(blank >= 1.9 && blank <= most, qPrintable(QStringLiteral("%1: %2 mm blank below").arg(path).arg(blank)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        registerAppFonts(); // the bundled fonts and their resources, as the program has them
        QVERIFY(_sim.start(0) != 0);
        QVERIFY(_dir.isValid());
    }

    void lineEstimate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("perLine");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << QString() << 25 << 1;
        QTest::newRow("only line breaks") << QStringLiteral("\n\n") << 25 << 0;
        QTest::newRow("exactly one line") << QString(25, u'x') << 25 << 1;
        QTest::newRow("one over") << QString(26, u'x') << 25 << 2;
        QTest::newRow("pieces ceiled each") << QStringLiteral("abc\n\nabcdefghijklm") << 12 << 3;
    }
    void lineEstimate()
    {
        QFETCH(QString, text);
        QFETCH(int, perLine);
        QTEST(ReceiptBuilder::_estimatedLineCount(text, perLine), "lines");
    }

    void heightEstimate_data()
    {
        QTest::addColumn<QByteArray>("overrides");
        QTest::addColumn<int>("tmpl");
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<double>("height");
        const QByteArray empty = R"({"products":[],"extras":[],"is_delivery_by_platform":true,"description":null})";
        QTest::newRow("full, empty, platform") << empty << int(PrintTemplate::full) << 73.0 << 353.795;
        QTest::newRow("compact, empty") << empty << int(PrintTemplate::compact) << 73.0 << 151.055;
        // One line of 30 characters with a 10-character option, one extra, a 40-character
        // address, no description, delivered by the store.
        const QByteArray worked = R"({"products":[{"id":1,"name":"کباب کوبیده مخصوص با دو سیخ گو","price":1000,"count":1,"discount":0,
            "image":"","category":"غذا","unit":"عدد","details":[{"id":"1","product_id":"1","name":"نوشابه کوچ","quantity":1,"price":1000}]}],
            "extras":[{"name":"ظرف","price":0,"quantity":1}],"is_delivery_by_platform":false,"description":null,
            "address":{"text":"تهران، خیابان ولیعصر، کوچه نهم، پلاک ۱۲ ","lat":0,"lng":0}})";
        QTest::newRow("the worked example") << worked << int(PrintTemplate::full) << 73.0 << 513.795;
        // At 58 mm the name is measured at 13 characters (3 lines) and the option at 12 (1).
        QTest::newRow("compact 58, extras counted") << worked << int(PrintTemplate::compact) << 58.0 << 239.055;
    }
    void heightEstimate()
    {
        QFETCH(QByteArray, overrides);
        QFETCH(int, tmpl);
        QFETCH(double, widthMm);
        QFETCH(double, height);
        const OrderSummary o = order(*parseJson(overrides));
        QCOMPARE(o.products.isEmpty() ? 0 : o.products[0].name.size(), o.products.isEmpty() ? 0 : 30);
        QVERIFY(qAbs(ReceiptBuilder::_calculatePageHeight(o, PrintTemplate(tmpl), widthMm) - height) < 0.001);
        // Printed, the page holds everything and ends soon after the footer.
        const QByteArray pdf = _builder.render(o, widthMm == 58.0 ? PaperSize::mm58 : PaperSize::mm80, PrintTemplate(tmpl)).pdf;
        checkPageEnd(save(pdf, QStringLiteral("estimate-") + QString::fromLatin1(QTest::currentDataTag())),
                     PrintTemplate(tmpl) == PrintTemplate::full ? kMostBlankFullMm : kMostBlankCompactMm);
    }

    // The customer receipt: subtotal over price × count, options at their own price,
    // extras before the total, the amount to collect, the columns left to right.
    void fullReceipt()
    {
        const Json overrides = {
            {"id", 4711},
            {"products",
             {line("چلوکباب", 120000, 2, 250000, Json::array({option("ماست", 2, 12500.5)})), line("نوشابه", 15000, 3, std::nullopt)}},
            {"extras", {{{"name", "ظرف"}, {"price", 5000}, {"quantity", 2}}}},
            {"courier", {{"id", "5"}, {"name", ""}, {"phone", "09120000000"}}},
            {"is_delivery_by_platform", false},
            {"payment_method", "cod"},
            {"payment_status", "unpaid"},
            {"total_price", 1234567},
            {"delivery_time", 25},
            {"description", "   "},
            {"address", {{"text", "خیابان آزادی"}, {"lat", 0}, {"lng", 0}}},
        };
        const OrderSummary o = order(overrides);
        const ReceiptDocument doc = _builder.render(o, PaperSize::mm80, PrintTemplate::full);
        const QString path = save(doc.pdf, QStringLiteral("full"));
        picture(path, QStringLiteral("receipt-full-80"));
        const QSizeF page = pageSize(path);
        QVERIFY2(qAbs(page.width() - 73 * kPt) <= 1.0, qPrintable(QString::number(page.width())));
        checkPageEnd(path, kMostBlankFullMm);

        const QList<Line> ls = lines(path);
        const QString text = allText(ls);
        QVERIFY2(has(ls, QStringLiteral("250,000")), qPrintable(text)); // the subtotal, not price × count
        QVERIFY(!has(ls, QStringLiteral("240,000")));
        QVERIFY(has(ls, QStringLiteral("45,000")));  // 15000 × 3 without a subtotal
        QVERIFY(has(ls, QStringLiteral("25,001")));  // 12500.5 × 2 rounded, not times the line's count
        QVERIFY(!has(ls, QStringLiteral("50,002")));
        QVERIFY(has(ls, QStringLiteral("مبلغ قابل دریافت از مشتری:")));
        QVERIFY(has(ls, QStringLiteral("1,234,567")));
        QVERIFY(has(ls, QStringLiteral("مشتری:1,234,567تومان"))); // the number, then the unit
        QVERIFY(has(ls, QStringLiteral("سفارش#4711")) || has(ls, QStringLiteral("سفارش4711#")));
        QVERIFY(has(ls, QStringLiteral("velmora.app")));
        QVERIFY(has(ls, QStringLiteral("توضیحات مشتری")));          // a description of spaces is printed
        QVERIFY(has(ls, QStringLiteral("آدرس:خیابان آزادی")));
        QVERIFY(has(ls, QStringLiteral("زمان آماده‌سازی:25دقیقه")) || has(ls, QStringLiteral("زمان آماده‌سازی:دقیقه25")));
        QVERIFY(has(ls, QStringLiteral(":unpaid")));
        // A courier with an empty name: nothing after the label, not the store. (Text read
        // back from the PDF loses a few letters whose glyphs other letters share, such as
        // the medial yeh of the courier's label: the checks use words without them.)
        QVERIFY(!has(ls, QStringLiteral("فروشگاه")));

        // Columns placed left to right as amount, count, name, whatever the direction.
        const auto amountHead = locate(ls, QStringLiteral("مبلغ"));
        const auto countHead = locate(ls, QStringLiteral("تعداد"));
        const auto nameHead = locate(ls, QStringLiteral("نام محصول"));
        QVERIFY(amountHead && countHead && nameHead);
        QVERIFY(amountHead->right() < countHead->left() && countHead->right() < nameHead->left());
        const auto amount = locate(ls, QStringLiteral("250,000"));
        const auto name = locate(ls, QStringLiteral("چلوکباب"));
        QVERIFY(amount && name && amount->right() < name->left());
        // Extras after the last line and its options, before the total.
        const auto extrasTitle = locate(ls, QStringLiteral("موارد اضافه"));
        const auto lastLine = locate(ls, QStringLiteral("نوشابه"));
        const auto total = locate(ls, QStringLiteral("مجموع"));
        QVERIFY(extrasTitle && lastLine && total);
        QVERIFY(lastLine->bottom() < extrasTitle->top() && extrasTitle->bottom() < total->top());
        // Everything lies inside the page, between the side margins.
        for (const Line &l : ls)
            for (const QRectF &box : l.boxes) {
                QVERIFY2(box.left() >= 4 * kPt - 1.5 && box.right() <= page.width() - 4 * kPt + 1.5, qPrintable(l.text));
                QVERIFY2(box.bottom() <= page.height(), qPrintable(l.text));
            }
    }

    // An option's row prints its own price times its own quantity: a line of 3 with an option
    // of 2 gives the option 2 × its price, neither 3 × nor 6 ×, in either template.
    void optionAmountIsItsOwn_data()
    {
        bothTemplates();
    }
    void optionAmountIsItsOwn()
    {
        QFETCH(int, tmpl);
        const OrderSummary o = order({{"products", {line("جوجه", 90000, 3, std::nullopt, Json::array({option("ماست", 2, 4750)}))}},
                                      {"extras", Json::array()},
                                      {"total_price", 310000}});
        const ReceiptDocument doc = _builder.render(o, PaperSize::mm80, PrintTemplate(tmpl));
        const QList<Line> ls = lines(save(doc.pdf, QStringLiteral("option-own-%1").arg(tmpl)));
        const QString text = allText(ls);
        const Line *row = nullptr;
        for (const Line &l : ls)
            if (l.text.contains(squeezed(QStringLiteral("ماست"))))
                row = &l;
        QVERIFY2(row, qPrintable(text));
        QVERIFY2(row->text.contains(QStringLiteral("9,500")), qPrintable(row->text));
        QVERIFY2(!has(ls, QStringLiteral("14,250")) && !has(ls, QStringLiteral("28,500")), qPrintable(text));
        QVERIFY2(has(ls, QStringLiteral("270,000")), qPrintable(text)); // the line itself: 90,000 × 3
    }

    // A price of 1e30 reads as the largest 64-bit amount; the line's price times its count
    // is printed at that end of the range, as the details show it, never wrapped round to a
    // negative amount.
    void anAmountPastTheRangeHoldsAtItsEnd_data()
    {
        bothTemplates();
    }
    void anAmountPastTheRangeHoldsAtItsEnd()
    {
        QFETCH(int, tmpl);
        Json huge = line("جوجه", 0, 2, std::nullopt);
        huge["price"] = 1e30;
        const OrderSummary o = order({{"products", Json::array({huge})}, {"extras", Json::array()}, {"total_price", 90000}});
        const ReceiptDocument doc = _builder.render(o, PaperSize::mm80, PrintTemplate(tmpl));
        const QList<Line> ls = lines(save(doc.pdf, QStringLiteral("amount-past-range-%1").arg(tmpl)));
        const QString text = allText(ls);
        qsizetype at = -1;
        for (qsizetype i = 0; i < ls.size(); ++i)
            if (ls[i].text.contains(squeezed(QStringLiteral("جوجه"))))
                at = i;
        const std::optional<QRectF> countHeading = locate(ls, QStringLiteral("تعداد"));
        QVERIFY2(at >= 0 && countHeading, qPrintable(text));
        // Its 25 characters wrap in the narrow amount column, left of the count's: what that
        // column holds on the line and the few under it.
        QString row;
        for (qsizetype i = at; i < std::min(ls.size(), at + 4); ++i)
            for (qsizetype c = 0; c < ls[i].text.size(); ++c)
                if (ls[i].boxes[c].right() < countHeading->left())
                    row += ls[i].text[c];
        QVERIFY2(row.contains(QStringLiteral("9,223,372,036,854,775,807")), qPrintable(row));
        static const QRegularExpression negative(QStringLiteral("-[0-9]|[0-9,]-"));
        QVERIFY2(!negative.match(row).hasMatch(), qPrintable(row));
    }

    void platformDelivery_noCustomerNoCash_data()
    {
        bothTemplates();
    }
    void platformDelivery_noCustomerNoCash()
    {
        QFETCH(int, tmpl);
        const OrderSummary o = order({{"is_delivery_by_platform", true},
                                      {"payment_method", "cod"},
                                      {"courier", nullptr},
                                      {"products", Json::array()},
                                      {"extras", {{{"name", "ظرف"}, {"price", 5000}, {"quantity", 1}}}},
                                      {"description", ""}});
        const QString path = save(_builder.render(o, PaperSize::mm58, PrintTemplate(tmpl)).pdf, QStringLiteral("platform%1").arg(tmpl));
        const QList<Line> ls = lines(path);
        QVERIFY2(!has(ls, QStringLiteral("دریافت")), qPrintable(allText(ls)));
        QVERIFY(!has(ls, QStringLiteral("مشتری"))); // no customer card, no description card
        QVERIFY(has(ls, QStringLiteral("نام محصول"))); // the heading row of an empty table
        if (PrintTemplate(tmpl) == PrintTemplate::full) {
            QVERIFY(has(ls, QStringLiteral(":فروشگاه"))); // no courier
            QVERIFY(has(ls, QStringLiteral("مجموع")) && has(ls, QStringLiteral("ظرف")));
        } else {
            QVERIFY(!has(ls, QStringLiteral("مجموع")) && !has(ls, QStringLiteral("ظرف")));
        }
        const QSizeF page = pageSize(path);
        QVERIFY(qAbs(page.width() - 58 * kPt) <= 1.0);
    }

    void kitchenTicket()
    {
        const OrderSummary o = order({{"products", {line("پیتزا مخصوص", 300000, 1, std::nullopt,
                                                         Json::array({option("پنیر اضافه", 1, 20000)}))}},
                                      {"extras", {{{"name", "ظرف"}, {"price", 5000}, {"quantity", 1}}}},
                                      {"is_delivery_by_platform", false},
                                      {"payment_method", "cod"},
                                      {"total_price", 325000},
                                      {"delivery_time", 30},
                                      {"description", "بدون پیاز\nتند"}});
        const ReceiptDocument doc = _builder.render(o, PaperSize::mm58, PrintTemplate::compact);
        const QString path = save(doc.pdf, QStringLiteral("compact"));
        picture(path, QStringLiteral("receipt-compact-58"));
        const QList<Line> ls = lines(path);
        QVERIFY2(has(ls, QStringLiteral("مبلغ قابل دریافت از مشتری:")), qPrintable(allText(ls)));
        QVERIFY(has(ls, QStringLiteral("مشتری:325,000تومان")));
        QVERIFY(has(ls, QStringLiteral("بدون")));
        QVERIFY(has(ls, QStringLiteral("زمان آماده سازی")));
        QVERIFY(has(ls, QStringLiteral("اضافه20,000"))); // options stay on the ticket
        QVERIFY(!has(ls, QStringLiteral("ظرف")));         // extras do not
        QVERIFY(!has(ls, QStringLiteral("مجموع")));
        // The ticket's estimate leaves the note out: the page grows to what is printed.
        QVERIFY(doc.pagePoints.height() > ReceiptBuilder::_calculatePageHeight(o, PrintTemplate::compact, 58));
        QCOMPARE(doc.pagePoints.height(), doc.contentHeight + 4 * kPt);
        checkPageEnd(path, kMostBlankGrownMm);
    }

    // A page taller than the estimate: long names wrap more than the estimate counts; the
    // page grows to the laid-out blocks, never cutting the last ones.
    void longOrder_pageFitsContent()
    {
        Json rows = Json::array();
        for (int i = 0; i < 40; ++i)
            rows.push_back(line("ساندویچ", 99000, 1, std::nullopt,
                                 Json::array({option("سس", 1, 1000), option("پنیر", 1, 2000), option("قارچ", 1, 3000)})));
        const OrderSummary o = order({{"products", rows}, {"extras", Json::array()}, {"is_delivery_by_platform", false},
                                      {"description", std::string(600, 'w')}});
        const ReceiptDocument doc = _builder.render(o, PaperSize::mm80, PrintTemplate::full);
        const QString path = save(doc.pdf, QStringLiteral("long"));
        picture(path, QStringLiteral("receipt-full-80-long"));
        const double estimate = ReceiptBuilder::_calculatePageHeight(o, PrintTemplate::full, 73);
        QVERIFY2(doc.contentHeight + 4 * kPt > estimate, "the fixture no longer outgrows the estimate");
        QCOMPARE(doc.pagePoints.height(), doc.contentHeight + 4 * kPt);
        const QSizeF page = pageSize(path);
        QVERIFY(page.height() >= doc.pagePoints.height() - 1);
        const auto host = locate(lines(path), QStringLiteral("velmora.app"));
        QVERIFY(host);
        QVERIFY(host->bottom() <= page.height());
        checkPageEnd(path, kMostBlankGrownMm);
    }

    void oneEmbeddedFont_data()
    {
        QTest::addColumn<bool>("testPage");
        QTest::newRow("receipt") << false;
        QTest::newRow("test page") << true;
    }
    void oneEmbeddedFont()
    {
        QFETCH(bool, testPage);
        const QByteArray pdf = testPage ? _builder.renderTest(PrintProfile{}).pdf
                                        : _builder.render(order({{"description", "یادداشت"}}), PaperSize::mm80,
                                                          PrintTemplate::full)
                                              .pdf;
        const QString path = save(pdf, QStringLiteral("fonts%1").arg(testPage));
        const QStringList lines = run(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3); // two heading lines and one font
        QVERIFY2(lines[2].contains(QStringLiteral("Vazirmatn-Medium")), qPrintable(lines[2]));
        QVERIFY2(lines[2].contains(QRegularExpression(QStringLiteral(R"(Identity-H\s+yes\b)"))), qPrintable(lines[2]));
    }

    void testPage_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("heightMm");
        QTest::addColumn<QString>("widthText");
        QTest::newRow("80") << int(PaperSize::mm80) << 108.0 << QStringLiteral("73.0");
        QTest::newRow("58") << int(PaperSize::mm58) << 104.0 << QStringLiteral("58.0");
    }
    void testPage()
    {
        QFETCH(int, paper);
        QFETCH(double, heightMm);
        QFETCH(QString, widthText);
        PrintProfile profile;
        profile.paperSize = PaperSize(paper);
        profile.printTemplate = PrintTemplate::compact;
        profile.copies = 3;
        ReceiptDocument doc;
        doc.pdf = printing_test::waitOrThrow(_builder.buildTest(profile));
        const QString path = save(doc.pdf, QStringLiteral("test-") + widthText);
        picture(path, QStringLiteral("receipt-test-page-") + widthText.left(2));
        const QSizeF page = pageSize(path);
        QVERIFY2(qAbs(page.height() - heightMm * kPt) <= 1.0, qPrintable(QString::number(page.height())));
        const QList<Line> ls = lines(path);
        QVERIFY2(has(ls, QStringLiteral("Width(mm):") + widthText), qPrintable(allText(ls)));
        QVERIFY(has(ls, QStringLiteral("Paper:") + toJson(PaperSize(paper))));
        QVERIFY(has(ls, QStringLiteral("CENTERALIGNTEST")) || has(ls, QStringLiteral("TESTALIGNCENTER")));
    }

    void missingFont_failsTheBuild()
    {
        ReceiptBuilder broken(QStringLiteral(":/assets/fonts/missing.ttf"), QStringLiteral("velmora.app"));
        bool failed = false;
        try {
            printing_test::waitOrThrow(broken.build(order({}), PaperSize::mm80, PrintTemplate::full));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
    }
};

QTEST_MAIN(TestReceiptBuilder)
#include "tst_receipt_builder.moc"
