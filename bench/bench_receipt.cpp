// Receipt build time and size.
//
// The customer receipt on 80 mm and the kitchen ticket on 58 mm for orders of 5 and of 40
// lines (each line with two options, a note and an address), built --runs times (200) in
// one process with the layout pass that sizes the page: the first build (font loading,
// the PDF writer's first use) apart, then the median and the 95th percentile of the rest,
// and the size of the PDF.
//
// Usage: bench_receipt [--runs N] [--write DIR] [--case TEXT]
//   --write: each case's PDF into DIR, to look at; --case: only the cases whose name holds
//   TEXT (one case under a profiler).

#include "features/orders/data/models/order_summary.h"
#include "features/printing/data/receipt_builder.h"
#include "ui/theme/app_theme.h"

#include "bench_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace velmora;

namespace {

OrderSummary order(int lines)
{
    OrderSummary o;
    o.id = QStringLiteral("61024");
    o.storeName = QStringLiteral("کافه رستوران نارنج");
    o.createdAt = QStringLiteral("1405/09/24 19:20");
    o.customer = OrderCustomer{QStringLiteral("سارا کاظمی"), QStringLiteral("09121232830")};
    o.address.text = QStringLiteral("تهران، خیابان ولیعصر، بالاتر از میدان ونک، کوچه نهم، پلاک ۱۲، واحد ۳");
    o.description = QStringLiteral("لطفاً زنگ نزنید، تماس بگیرید.");
    o.paymentMethod = PaymentMethod::cod;
    o.paymentStatus = QStringLiteral("unpaid");
    o.deliveryTime = 25;
    for (int i = 0; i < lines; ++i) {
        OrderProduct p;
        p.name = QStringLiteral("چلوکباب برگ مخصوص با برنج ایرانی %1").arg(i + 1);
        p.price = 285000;
        p.count = 1 + i % 3;
        p.subtotal = p.price * p.count;
        p.details = {OrderProductDetails{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("ماست موسیر"), 1, 35000.0},
                     OrderProductDetails{QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("نوشابه"), 2, 25000.0}};
        o.products.append(p);
        o.totalPrice += *p.subtotal;
    }
    o.extras = {OrderExtra{QStringLiteral("ظرف یکبار مصرف"), 5000, 1}};
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("builds per case"), QStringLiteral("N"),
                                  QStringLiteral("200"));
    parser.addOption(runsOption);
    QCommandLineOption writeOption(QStringLiteral("write"), QStringLiteral("folder for each case's PDF"), QStringLiteral("DIR"));
    parser.addOption(writeOption);
    QCommandLineOption caseOption(QStringLiteral("case"), QStringLiteral("only the cases whose name holds TEXT"),
                                  QStringLiteral("TEXT"));
    parser.addOption(caseOption);
    parser.process(app);
    const QString only = parser.value(caseOption);
    const QString writeDir = parser.value(writeOption);
    const int runs = std::max(2, parser.value(runsOption).toInt());
    registerAppFonts();
    ReceiptBuilder builder(QString::fromLatin1(ReceiptBuilder::kFontResource), QStringLiteral("velmora.app"));

    struct Case {
        const char *name;
        int lines;
        PaperSize paper;
        PrintTemplate tmpl;
    };
    const Case cases[] = {{"full 80 mm, 5 lines", 5, PaperSize::mm80, PrintTemplate::full},
                          {"full 80 mm, 40 lines", 40, PaperSize::mm80, PrintTemplate::full},
                          {"compact 58 mm, 5 lines", 5, PaperSize::mm58, PrintTemplate::compact},
                          {"compact 58 mm, 40 lines", 40, PaperSize::mm58, PrintTemplate::compact}};
    std::printf("%-26s %10s %10s %10s %10s %10s\n", "case", "first ms", "median ms", "p95 ms", "PDF KiB", "page mm");
    for (const Case &c : cases) {
        if (!QString::fromLatin1(c.name).contains(only))
            continue;
        const OrderSummary o = order(c.lines);
        QElapsedTimer t;
        t.start();
        ReceiptDocument doc = builder.render(o, c.paper, c.tmpl);
        const double first = double(t.nsecsElapsed()) / 1e6;
        std::vector<double> times;
        for (int i = 1; i < runs; ++i) {
            t.restart();
            doc = builder.render(o, c.paper, c.tmpl);
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        if (!writeDir.isEmpty()) {
            QFile out(writeDir + QLatin1Char('/') + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))
                          .remove(QLatin1Char(',')) + QStringLiteral(".pdf"));
            if (!out.open(QIODevice::WriteOnly) || out.write(doc.pdf) != doc.pdf.size())
                return 1;
        }
        std::printf("%-26s %10.2f %10.2f %10.2f %10.1f %10.1f\n", c.name, first, bench::percentile(times, 0.5),
                    bench::percentile(times, 0.95), double(doc.pdf.size()) / 1024.0,
                    doc.pagePoints.height() / ReceiptBuilder::kPointsPerMm);
    }
    return 0;
}
