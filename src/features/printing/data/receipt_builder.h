#pragma once

#include "features/orders/data/models/order_summary.h"
#include "features/printing/data/printer_records.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <QCoro/QCoroTask>

namespace velmora {

// One laid-out page as built: its bytes, the page in points and the height of what is
// printed on it (the blocks, without the margins).
struct ReceiptDocument {
    QByteArray pdf;
    QSizeF pagePoints;
    double contentHeight = 0.0;
};

// Turns one order into a one-page PDF for a roll printer: the customer receipt (full) or
// the kitchen ticket (compact) on 80 mm or 58 mm paper, right to left, and the printer
// test page of a profile. Never talks to a printer. One font is embedded, the bundled
// Vazirmatn Medium, also for text marked bold.
class ReceiptBuilder {
public:
    static constexpr const char *kFontResource = ":/assets/fonts/vazirmatn/Vazirmatn-Medium.ttf";
    static constexpr double kPointsPerMm = 72.0 / 25.4;

    // `webHost` is printed in the footer; by default the configured web host.
    explicit ReceiptBuilder(QString fontPath = QString::fromLatin1(kFontResource), QString webHost = {});

    // A missing font or a failing PDF writer fails the task.
    QCoro::Task<QByteArray> build(OrderSummary order, PaperSize paperSize = PaperSize::mm80,
                                  PrintTemplate printTemplate = PrintTemplate::full);
    QCoro::Task<QByteArray> buildTest(PrintProfile profile);

    // The same, synchronously, with the page figures.
    [[nodiscard]] ReceiptDocument render(const OrderSummary &order, PaperSize paperSize, PrintTemplate printTemplate) const;
    [[nodiscard]] ReceiptDocument renderTest(const PrintProfile &profile) const;

    // The page height estimated from the contents before layout, in points. The page is
    // never shorter; it grows when the laid-out blocks need more.
    [[nodiscard]] static double _calculatePageHeight(const OrderSummary &order, PrintTemplate printTemplate,
                                                     double widthMm);
    [[nodiscard]] static int _estimatedLineCount(const QString &text, int charsPerLine);

    [[nodiscard]] static double pageWidthMm(PaperSize paperSize);

private:
    [[nodiscard]] QString _loadFont() const;

    QString _fontPath;
    QString _webHost;
};

} // namespace velmora
