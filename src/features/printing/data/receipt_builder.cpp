// Turns an order or a printer profile into the blocks of its page (the customer receipt,
// the kitchen ticket, the test page) and writes that page as a one-page PDF.

#include "features/printing/data/receipt_builder.h"

#include "core/config/app_config.h"
#include "core/utils/error_info.h"
#include "core/utils/money.h"
#include "features/printing/data/receipt_blocks.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {
namespace receipt {
namespace {

// Page content is described as a tree of blocks and rendered in two passes over the same tree: one
// measures it, the other paints it. The public methods pick the font family, the paper width and
// an estimated height, then hand writePage a callback that builds the blocks. writePage opens the
// PDF device first, because text is measured against it, then measures, fixes the page size and
// paints. Sections that do not apply come back as null and are dropped by append. Failures of the
// font or the writer leave as AppError, so a partial document is not returned.
constexpr double kMarginTopMm = 2.0;
constexpr double kMarginBottomMm = 2.0;
constexpr double kMarginSideMm = 4.0;

const QColor kHeaderFill(0xF5, 0xF5, 0xF5);
const QColor kOptionFill(0xF5, 0xF5, 0xF5);
const QColor kHeadingFill(0xE0, 0xE0, 0xE0);
const QColor kExtrasTitleFill(0xEE, 0xEE, 0xEE);

// Millimetres to points, the unit of all layout figures here: mm(58) is about 164.41 and mm(4)
// about 11.34.
double mm(double millimetres) { return millimetres * ReceiptBuilder::kPointsPerMm; }

// Texts of the printout.
namespace receipt_texts {
const QString orderNumber = QStringLiteral("سفارش #");
const QString amount = QStringLiteral("مبلغ");
const QString count = QStringLiteral("تعداد");
const QString productName = QStringLiteral("نام محصول");
const QString extras = QStringLiteral("موارد اضافه");
const QString total = QStringLiteral("مجموع");
const QString customerCard = QStringLiteral("اطلاعات مشتری");
const QString customer = QStringLiteral("مشتری");
const QString phone = QStringLiteral("تلفن");
const QString address = QStringLiteral("آدرس");
const QString descriptionCard = QStringLiteral("توضیحات مشتری");
const QString statusCard = QStringLiteral("وضعیت سفارش");
const QString courier = QStringLiteral("سفیر");
const QString store = QStringLiteral("فروشگاه");
// This wording joins the last word with a zero-width non-joiner, the ticket's wording below uses a
// plain space. They are separate texts, so merging them would change one of the printouts.
const QString preparationMeta = QStringLiteral("زمان آماده‌سازی");
const QString preparationTicket = QStringLiteral("زمان آماده سازی");
// The leading space matters: the text is appended directly to a number.
const QString minutes = QStringLiteral(" دقیقه");
const QString paymentStatus = QStringLiteral("وضعیت پرداخت");
const QString toCollect = QStringLiteral("مبلغ قابل دریافت از مشتری");
const QString toman = QStringLiteral(" تومان");
const QString brand = QStringLiteral("ولمورا");
} // namespace receipt_texts

BlockPtr gap(double h) { return std::make_shared<Gap>(h); }

// Returns the base pointer so that calls can sit side by side in a Blocks list. A bare braced list
// cannot be deduced through the forwarding, which is why callers spell out Blocks{...}.
template <typename T, typename... A>
BlockPtr make(A &&...args)
{
    return std::make_shared<T>(std::forward<A>(args)...);
}

// The sides are physical: Text adds AlignAbsolute, so left stays left on the right-to-left page.
Cell leftCell(QString text, double size) { return Cell{std::move(text), size, Qt::AlignLeft}; }
Cell centreCell(QString text, double size) { return Cell{std::move(text), size, Qt::AlignHCenter}; }
Cell rightCell(QString text, double size) { return Cell{std::move(text), size, Qt::AlignRight}; }

// Both conditions must hold. Both templates ask here, so the row with the amount to collect
// appears for the same orders on the receipt and on the ticket.
bool collectsCash(const OrderSummary &order)
{
    return order.paymentMethod == PaymentMethod::cod && !order.isDeliveryByPlatform;
}

// The rows must not be null, since Column dereferences each child. Border and padding take 5.5 pt
// on each side, so the rows are laid out 11 pt narrower than the card.
BlockPtr sectionCard(QString title, Blocks rows)
{
    Blocks column{make<Text>(std::move(title), 8), gap(3)};
    for (BlockPtr &r : rows)
        column.push_back(std::move(r));
    return make<Box>(make<Column>(std::move(column)), 0.5, 3, 5);
}

BlockPtr header(const OrderSummary &order)
{
    Blocks column{make<Text>(order.storeName, 11, Qt::AlignHCenter), gap(3),
                  make<EndsRow>(receipt_texts::orderNumber + order.id, order.createdAt, 7)};
    return make<Box>(make<Column>(std::move(column)), 0.7, 3, 5, kHeaderFill);
}

// Returns one table for both templates; the flag adds the extras and the total, which the kitchen
// ticket leaves out.
BlockPtr products(const OrderSummary &order, bool includeExtrasAndTotal)
{
    std::vector<Table::Row> rows;
    // The initialisers follow the field order of Table::Row: amount, count, name, fill. That is
    // also the order of the columns from left to right.
    rows.push_back({leftCell(receipt_texts::amount, 8), centreCell(receipt_texts::count, 8),
                    rightCell(receipt_texts::productName, 8), kHeadingFill});
    for (const OrderProduct &line : order.products) {
        // A subtotal that is present wins, even when it is 0. Without one the amount is price
        // times count: 50000 and 3 give 150000.
        const qint64 amount = line.subtotal ? *line.subtotal : saturatingMultiply(line.price, line.count);
        rows.push_back({leftCell(formatGrouped(amount), 8), centreCell(QString::number(line.count), 10),
                        rightCell(line.name, 7), std::nullopt});
        // An option's amount is its own price times its quantity, not times the line's count.
        for (const OrderProductDetails &option : line.details)
            rows.push_back({leftCell(formatGrouped(option.price * double(option.quantity)), 7),
                            centreCell(QString::number(option.quantity), 10), rightCell(option.name, 7), kOptionFill});
    }
    if (includeExtrasAndTotal) {
        // The heading row is added only when there are extras to follow it. Extras print a
        // quantity and leave the amount cell empty.
        if (!order.extras.isEmpty()) {
            rows.push_back({leftCell({}, 8), centreCell({}, 8), rightCell(receipt_texts::extras, 8), kExtrasTitleFill});
            for (const OrderExtra &extra : order.extras)
                rows.push_back({leftCell({}, 8), centreCell(QString::number(extra.quantity), 8),
                                rightCell(extra.name, 8), std::nullopt});
        }
        // The total is the order's own figure, not a sum of the rows above.
        rows.push_back({leftCell(formatGrouped(order.totalPrice), 9), centreCell({}, 9),
                        rightCell(receipt_texts::total, 9), kHeadingFill});
    }
    return make<Table>(std::move(rows));
}

BlockPtr customer(const OrderSummary &order)
{
    // Null tells append to leave the card out: the customer's details are not printed when the
    // platform delivers.
    if (order.isDeliveryByPlatform)
        return nullptr;
    Blocks rows{make<InfoRow>(receipt_texts::customer, order.customer.name),
                make<InfoRow>(receipt_texts::phone, order.customer.phone)};
    // Only the address row depends on having text; the name and phone rows are printed even when
    // their values are empty.
    if (!order.address.text.isEmpty())
        rows.push_back(make<InfoRow>(receipt_texts::address, order.address.text));
    return sectionCard(receipt_texts::customerCard, std::move(rows));
}

BlockPtr descriptionSection(const OrderSummary &order)
{
    // An absent and an empty description are treated alike. One made only of spaces is not empty
    // and still gets its card.
    if (!order.description || order.description->isEmpty())
        return nullptr;
    // This gap comes on top of the card's own 3 pt, so the text starts 7 pt below the title.
    return sectionCard(receipt_texts::descriptionCard, {gap(4), make<Text>(*order.description, 8)});
}

BlockPtr orderMeta(const OrderSummary &order)
{
    // An order without a courier shows the store's label in the courier row.
    Blocks rows{make<InfoRow>(receipt_texts::courier, order.courier ? order.courier->name : receipt_texts::store),
                make<InfoRow>(receipt_texts::preparationMeta, QString::number(order.deliveryTime) + receipt_texts::minutes),
                make<InfoRow>(receipt_texts::paymentStatus, order.paymentStatus)};
    if (collectsCash(order))
        rows.push_back(make<InfoRow>(receipt_texts::toCollect, formatGrouped(order.totalPrice) + receipt_texts::toman));
    return sectionCard(receipt_texts::statusCard, std::move(rows));
}

BlockPtr orderTime(const OrderSummary &order)
{
    return make<EndsRow>(receipt_texts::preparationTicket, QString::number(order.deliveryTime) + receipt_texts::minutes, 8);
}

BlockPtr footer(const QString &webHost)
{
    return make<Column>(Blocks{make<Text>(receipt_texts::brand, 7, Qt::AlignHCenter), make<Text>(webHost, 7, Qt::AlignHCenter)});
}

// Filters out the null of a section that does not apply. Column calls its children without a test,
// so optional sections must enter a page through here.
void append(Blocks &blocks, BlockPtr block)
{
    if (block)
        blocks.push_back(std::move(block));
}

// The gaps are added whether or not their neighbours are: with neither customer nor description,
// the three 8 pt gaps add up to 24 pt between table and status card.
Blocks buildFull(const OrderSummary &order, const QString &webHost)
{
    Blocks b;
    append(b, header(order));
    append(b, gap(8));
    append(b, products(order, true));
    append(b, gap(8));
    append(b, customer(order));
    append(b, gap(8));
    append(b, descriptionSection(order));
    append(b, gap(8));
    append(b, orderMeta(order));
    append(b, gap(4));
    append(b, footer(webHost));
    return b;
}

// The amount to collect stands as a bare row here, because the ticket has no status card to hold
// it.
Blocks buildCompact(const OrderSummary &order, const QString &webHost)
{
    Blocks b;
    append(b, header(order));
    append(b, gap(8));
    append(b, products(order, false));
    append(b, gap(8));
    append(b, descriptionSection(order));
    append(b, gap(8));
    append(b, orderTime(order));
    if (collectsCash(order))
        append(b, make<InfoRow>(receipt_texts::toCollect, formatGrouped(order.totalPrice) + receipt_texts::toman));
    append(b, make<Divider>());
    append(b, footer(webHost));
    return b;
}

Blocks buildTestPage(const PrintProfile &profile, double widthMm)
{
    // The ruler has no strong letter, so Text would run it right to left by default; the explicit
    // direction below keeps 0 at the left. The line of digits needs the same.
    const QString ruler = QStringLiteral("0       10       20        30        40        50        60       70       80");
    const Blocks alignment{make<Text>(QStringLiteral("LEFT START TEST ----------- RIGHT END TEST"), 9), gap(4),
                           make<Text>(QStringLiteral("1234567890123456789012345678901234567"), 9, Qt::AlignRight,
                                      Qt::LeftToRight)};
    const Blocks paper{make<Text>(QStringLiteral("Paper: ") + toJson(profile.paperSize), 9),
                       make<Text>(QStringLiteral("Width(mm): ") + QString::number(widthMm, 'f', 1), 9),
                       make<Text>(QStringLiteral("Scale test active"), 9)};
    return Blocks{make<Box>(make<Text>(QStringLiteral("PRINTER TEST / تست پرینتر"), 12, Qt::AlignHCenter), 1, 0, 2),
                  gap(6),
                  make<Box>(make<Column>(alignment), 1, 0, 2),
                  gap(6),
                  make<Text>(ruler, 8, Qt::AlignRight, Qt::LeftToRight),
                  make<Divider>(),
                  make<Box>(make<Column>(paper), 1, 0, 2),
                  gap(8),
                  make<Centred>(QStringLiteral("CENTER ALIGN TEST"), 10, 1, 2)};
}

// Lays the blocks out, sizes the page to max(the estimate, the content and the margins)
// and writes it.
ReceiptDocument writePage(const QString &family, double widthMm, double estimatedHeight,
                          const std::function<Blocks()> &blocks, const QString &title)
{
    // Declared outside the inner scope so that it outlives the writer that writes into it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ReceiptDocument doc;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one device unit is one point
        writer.setCreator(QStringLiteral("Velmora Owner"));
        writer.setTitle(title);
        Ink ink;
        ink.family = family;
        ink.device = &writer;
        // Blocks are built anew for each document. They cache their heights by width alone and
        // their longest word once, so reusing them with another font or device would return stale
        // measurements.
        const Blocks content = blocks();
        const Column column(content);
        const double width = mm(widthMm);
        const double contentWidth = width - 2 * mm(kMarginSideMm);
        // Measuring comes before painting because the page height depends on it.
        doc.contentHeight = column.height(contentWidth, ink);
        // With an estimate of 391.8 pt, content of 300 pt needs 311.34 with its margins and the
        // page stays at 391.8; content of 400 pt makes it 411.34.
        const double height = std::max(estimatedHeight, doc.contentHeight + mm(kMarginTopMm) + mm(kMarginBottomMm));
        doc.pagePoints = QSizeF(width, height);
        // ExactMatch keeps the computed size instead of letting Qt snap it to a similar standard
        // one.
        const QPageSize size(QSizeF(width, height), QPageSize::Point, QStringLiteral("receipt"), QPageSize::ExactMatch);
        // Must be set before the painter begins, since the first page takes the layout in force
        // then. The layout's margins are zero because the paint rectangle below already applies
        // them.
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(QStringLiteral("the PDF writer could not start"));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setLayoutDirection(Qt::RightToLeft);
        painter.setPen(Qt::black);
        // The width must equal the one measured above: the blocks then reuse their cached heights
        // and the content ends where the page size expects it.
        column.paint(painter, QRectF(mm(kMarginSideMm), mm(kMarginTopMm), contentWidth, doc.contentHeight), ink);
        // Ended explicitly, because the destructor could not report a failure.
        if (!painter.end())
            throw AppError(QStringLiteral("the PDF writer could not finish the page"));
    }
    // Read only after painter and writer are gone, so the bytes are complete.
    doc.pdf = buffer.data();
    if (doc.pdf.isEmpty())
        throw AppError(QStringLiteral("the PDF writer wrote nothing"));
    return doc;
}

} // namespace
} // namespace receipt

// The configured host is looked up only when none is given, and it is fixed at construction.
ReceiptBuilder::ReceiptBuilder(QString fontPath, QString webHost)
    : _fontPath(std::move(fontPath))
    , _webHost(webHost.isEmpty() ? AppConfig::current().webHost : std::move(webHost))
{
}

// Other code here compares the result with 58.0 exactly to recognise the narrow paper. Changing
// that value means changing those comparisons too.
double ReceiptBuilder::pageWidthMm(PaperSize paperSize)
{
    return paperSize == PaperSize::mm80 ? 73.0 : 58.0;
}

QString ReceiptBuilder::_loadFont() const
{
    // Loaded once per process and file; every later document reuses the family.
    static QHash<QString, QString> families;
    const auto it = families.constFind(_fontPath);
    // Only successful loads are stored, so a font that failed is tried again on the next call.
    if (it != families.constEnd())
        return *it;
    // Qt returns -1 when it cannot load the file; that and a file without families end in the same
    // error.
    const int id = QFontDatabase::addApplicationFont(_fontPath);
    const QStringList loaded = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (loaded.isEmpty())
        throw AppError(QStringLiteral("receipt font not found: ") + _fontPath);
    families.insert(_fontPath, loaded.first());
    return loaded.first();
}

// Rounds up for each piece between line breaks: 45 characters at 20 per line give (45 + 19) / 20 =
// 3. An empty text counts as one line, but a blank line inside a longer text adds none.
int ReceiptBuilder::_estimatedLineCount(const QString &text, int charsPerLine)
{
    if (text.isEmpty())
        return 1;
    // Guards the division below against a zero or negative line length.
    const int n = std::max(1, charsPerLine);
    int lines = 0;
    for (const QString &piece : text.split(QLatin1Char('\n')))
        lines += int((piece.size() + n - 1) / n);
    return lines;
}

// A rough figure from character counts, without font metrics. It may fall short, since writePage
// takes the larger of this and the measured need.
double ReceiptBuilder::_calculatePageHeight(const OrderSummary &order, PrintTemplate printTemplate, double widthMm)
{
    const int c = widthMm == 58.0 ? 20 : 32;
    double h = 0;
    for (const OrderProduct &line : order.products) {
        // The first line of a name is within the 38 pt, each further one adds 10. On narrow paper
        // a name of 30 characters at 13 per line takes 3 lines, so 58 pt.
        h += 38 + 10 * (_estimatedLineCount(line.name, c - 7) - 1);
        for (const OrderProductDetails &option : line.details)
            h += 14 + 10 * (_estimatedLineCount(option.name, c - 8) - 1);
    }
    // The ticket does not print the extras; the estimate still counts them.
    h += 16.0 * double(order.extras.size());
    // Empty texts still count as one line each, so this part adds at least 72 pt.
    if (printTemplate == PrintTemplate::full && !order.isDeliveryByPlatform)
        h += 10 * _estimatedLineCount(order.address.text, c) + 10 * _estimatedLineCount(order.description.value_or(QString()), c)
            + 52;
    // The fixed share of the template: about 353.8 pt for the receipt and 151.06 pt for the
    // ticket.
    if (printTemplate == PrintTemplate::full)
        h += receipt::mm(98) + 76;
    else
        h += receipt::mm(42) + 32;
    return h;
}

ReceiptDocument ReceiptBuilder::render(const OrderSummary &order, PaperSize paperSize, PrintTemplate printTemplate) const
{
    const QString family = _loadFont();
    const double widthMm = pageWidthMm(paperSize);
    const QString webHost = _webHost;
    // The callback holds the order by reference, which is sound because writePage calls it before
    // returning and does not keep it.
    return receipt::writePage(
        family, widthMm, _calculatePageHeight(order, printTemplate, widthMm),
        [&order, printTemplate, webHost] {
            return printTemplate == PrintTemplate::full ? receipt::buildFull(order, webHost)
                                                        : receipt::buildCompact(order, webHost);
        },
        QStringLiteral("receipt"));
}

ReceiptDocument ReceiptBuilder::renderTest(const PrintProfile &profile) const
{
    const QString family = _loadFont();
    const double widthMm = pageWidthMm(profile.paperSize);
    // In millimetres, converted at the call: 108 on the wide paper, 104 on the narrow.
    const double heightMm = 96 + (widthMm != 58.0 ? 12 : 8);
    return receipt::writePage(
        family, widthMm, receipt::mm(heightMm), [profile, widthMm] { return receipt::buildTestPage(profile, widthMm); },
        QStringLiteral("printer test"));
}

// The order is taken by value so that the coroutine owns its copy. Nothing is awaited inside, so
// the page is rendered in one go without yielding.
QCoro::Task<QByteArray> ReceiptBuilder::build(OrderSummary order, PaperSize paperSize, PrintTemplate printTemplate)
{
    co_return render(order, paperSize, printTemplate).pdf;
}

QCoro::Task<QByteArray> ReceiptBuilder::buildTest(PrintProfile profile)
{
    co_return renderTest(profile).pdf;
}

} // namespace velmora
