/*
 * Shows one settlement document and offers its PDF statement to view or share. A change in the
 * cubit leads to _render, which picks the loading, error or body page of the inner stack;
 * _buildBody makes the body from a record with the card helpers. Both statement buttons go through
 * _pdfBytes and its shared _downloading flag; then _previewPdf adds a preview to the outer stack,
 * or _sharePdf hands the bytes on. These coroutines can outlast the page, so they check a QPointer
 * before touching it after a wait. The detail load itself must be started on the cubit from
 * outside.
 */
#include "features/settlements/view/settlement_detail_screen.h"

#include "ui/widgets/page_app_bar.h"
#include "ui/theme/app_styles.h"
#include "core/async/fire_and_forget.h"
#include "core/utils/money.h"
#include "features/settlements/bloc/settlement_cubit.h"
#include "features/settlements/view/report_parts.h"
#include "features/settlements/view/texts.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/page_area.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace SettlementT = settlement_view_texts;
using namespace settlement_parts;

namespace {

constexpr QRgb kCorrection = SettlementColors::owe;

// The kind sets size, weight, colour and side margin of a row; a deduction also gets a minus sign
// in front of its amount.
enum class MoneyKind { plain, emphasised, deduction };

// The inside margin of the final amount's box; the other rows keep the same at their sides,
// so that all the figures stand in one column.
constexpr int kFinalBoxPadding = 12;

// A label and an amount with "تومان".
QWidget *moneyRow(const QString &objectName, const QString &label, qint64 amount, MoneyKind kind)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    const int side = kind == MoneyKind::emphasised ? 0 : kFinalBoxPadding;
    layout->setContentsMargins(side, 4, side, 4);
    const bool emphasised = kind == MoneyKind::emphasised;
    const QColor labelColour = QColor::fromRgba(emphasised ? AppColors::brand : QRgb(AppColors::body));
    const QColor amountColour = kind == MoneyKind::deduction ? QColor::fromRgba(AppColors::description)
        : emphasised                                          ? QColor::fromRgba(AppColors::brand)
                                                              : QColor::fromRgba(AppColors::textPrimary);
    layout->addWidget(text(label, emphasised ? 14 : 13, emphasised ? 700 : 500, labelColour), 1);
    QString value = unsignedAmount(amount);
    // unsignedAmount drops the sign, so the minus is written by hand: a commission of 12500 shows
    // as "− 12,500", while 0 stays bare.
    if (kind == MoneyKind::deduction && amount > 0)
        value = QStringLiteral("− ") + value;
    auto *amountLabel = text(value, emphasised ? 18 : 14, emphasised ? 800 : 600, amountColour);
    // calculationCard finds the amounts by this shared name to give them one width, so renaming it
    // here alone would break the column.
    amountLabel->setObjectName(QStringLiteral("money-amount"));
    layout->addWidget(amountLabel);
    layout->addWidget(text(SettlementT::kToman, 11, 400, QColor::fromRgba(AppColors::description)));
    return row;
}

QWidget *detailRow(const QString &objectName, const QString &icon, const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(10);
    layout->addWidget(iconLabel(icon, AppColors::icon, 18));
    layout->addWidget(text(label, 13, 500, QColor::fromRgba(AppColors::body)), 1);
    auto *valueLabel = text(value, 13, 600, QColor::fromRgba(AppColors::textPrimary));
    valueLabel->setObjectName(QStringLiteral("detail-value"));
    layout->addWidget(valueLabel);
    return row;
}

QFrame *softDivider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    setThemedStyleSheet(line, [line] {
        Q_UNUSED(line);
        return QStringLiteral("background: %1; border: none;").arg(argbHex(QColor::fromRgba(AppColors::border)));
    });
    return line;
}

QWidget *hero(const SettlementRecord &r)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("settlement-hero"));
    const QColor brand = QColor::fromRgba(AppColors::brand);
    // A factor of 125 divides the colour's brightness by 1.25, so a value of 200 becomes 160 at
    // the far end of the gradient.
    const QColor deep = brand.darker(125);
    // The rule names the object because labels are QFrames too; a bare QFrame rule would paint the
    // gradient again behind each of them.
    card->setStyleSheet(QStringLiteral("QFrame#settlement-hero { border-radius: 18px; background: qlineargradient(x1:0, y1:0, "
                                       "x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                            .arg(argbHex(brand), argbHex(deep)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    auto *badge = new QFrame;
    badge->setObjectName(QStringLiteral("settlement-hero-badge"));
    badge->setStyleSheet(QStringLiteral("QFrame#settlement-hero-badge { background: rgba(255,255,255,0.2); border-radius: 10px; }"));
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(8, 4, 10, 4);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(iconLabel(QStringLiteral("verified"), QColor(Qt::white), 16));
    badgeRow->addWidget(text(SettlementT::kSettledBadge, 12, 600, Qt::white));
    top->addWidget(badge);
    top->addStretch(1);
    top->addWidget(text(SettlementT::kDocumentPrefix + QString::number(r.id), 12, 500, QColor(255, 255, 255, 220)));
    column->addLayout(top);
    // The amount below is shown without its sign, so this line is what tells who pays whom. An
    // unknown direction falls to the balanced text, as in the record's own helpers.
    const QString line = r.direction == QLatin1String("platform_to_store") ? SettlementT::kHeroPaidToYou
        : r.direction == QLatin1String("store_to_platform")                 ? SettlementT::kHeroYouOwe
                                                                            : SettlementT::kHeroBalanced;
    auto *direction = text(line, 14, 500, QColor(255, 255, 255, 230));
    direction->setObjectName(QStringLiteral("settlement-hero-direction"));
    column->addWidget(direction);
    auto *amountRow = new QHBoxLayout;
    amountRow->setSpacing(8);
    auto *amount = text(unsignedAmount(r.finalPayable), 30, 800, Qt::white);
    amount->setObjectName(QStringLiteral("settlement-hero-amount"));
    amountRow->addWidget(amount);
    amountRow->addWidget(text(SettlementT::kToman, 14, 500, Qt::white), 0, Qt::AlignBottom);
    amountRow->addStretch(1);
    column->addLayout(amountRow);
    auto *strip = new QFrame;
    strip->setObjectName(QStringLiteral("settlement-hero-period"));
    strip->setStyleSheet(QStringLiteral("QFrame#settlement-hero-period { background: rgba(255,255,255,0.16); border-radius: 12px; }"));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(10, 8, 10, 8);
    stripRow->addWidget(iconLabel(QStringLiteral("calendar"), QColor(Qt::white), 16));
    stripRow->addWidget(text(SettlementT::kPeriod, 12, 500, Qt::white));
    stripRow->addStretch(1);
    // Each date is isolated on its own, not the whole line, so the digits keep their order while
    // the two dates and the joining word still follow the direction of the line.
    stripRow->addWidget(text(isolated(r.periodFrom) + SettlementT::kHeroPeriodJoin + isolated(r.periodTo), 12, 600, Qt::white));
    column->addWidget(strip);
    return card;
}

QWidget *calculationCard(const SettlementRecord &r)
{
    // Without a breakdown a note takes the place of the rows, since rows of zeros would look like
    // real figures. Past this point the optional may be dereferenced.
    if (!r.breakdown) {
        Card c = card(QStringLiteral("missing-breakdown-card"), QStringLiteral("calculate"), SettlementT::kCalculationTitle,
                      SettlementT::kMissingBreakdownSubtitle);
        c.content->addWidget(text(SettlementT::kMissingBreakdown, 13, 400, QColor::fromRgba(AppColors::body), true));
        return c.frame;
    }
    const SettlementBreakdown &b = *r.breakdown;
    Card c = card(QStringLiteral("calculation-card"), QStringLiteral("calculate"), SettlementT::kCalculationTitle, SettlementT::kCalculationSubtitle);
    c.content->setSpacing(2);
    c.content->addWidget(moneyRow(QStringLiteral("row-gross-sales"), SettlementT::kPeriodSales, b.grossSales, MoneyKind::plain));
    c.content->addWidget(moneyRow(QStringLiteral("row-collected"), SettlementT::kCollectedByYou, b.collectedByStore, MoneyKind::plain));
    const qint64 byStore = b.delivery.value(QStringLiteral("by_store"), 0);
    // The row is left out when the server states 0 for "by_store", and stays when the key is
    // absent: {"by_store": 0} gives no row, {} gives a row with 0, and {"by_store": 40000} gives a
    // row with 40,000.
    if (byStore != 0 || !b.delivery.contains(QStringLiteral("by_store")))
        c.content->addWidget(moneyRow(QStringLiteral("row-store-delivery"), SettlementT::kStoreDeliveryCost, byStore, MoneyKind::plain));
    c.content->addWidget(moneyRow(QStringLiteral("row-commission"), SettlementT::kCommission, b.platformCommission, MoneyKind::deduction));
    auto *finalBox = new QFrame;
    finalBox->setObjectName(QStringLiteral("final-amount-box"));
    finalBox->setStyleSheet(QStringLiteral("QFrame#final-amount-box { background: %1; border-radius: 12px; }")
                                .arg(argbHex(AppColors::withOpacity(AppColors::brand, 0.08))));
    auto *finalLayout = new QVBoxLayout(finalBox);
    finalLayout->setContentsMargins(kFinalBoxPadding, 6, kFinalBoxPadding, 6);
    // The final amount is the server's figure, not a sum of the rows above, so a change to those
    // rows does not alter it.
    finalLayout->addWidget(moneyRow(QStringLiteral("row-final"), SettlementT::kFinalAmount, r.finalPayable, MoneyKind::emphasised));
    c.content->addSpacing(8);
    c.content->addWidget(finalBox);
    // One width for every amount, the digits against its right edge (they read left to
    // right), so units stand under units whatever the sign or size.
    const QList<QLabel *> amounts = c.frame->findChildren<QLabel *>(QStringLiteral("money-amount"));
    // Two passes are needed, as the common width is known once all amounts are measured: hints of
    // 70, 90 and 110 make all of them 110 wide. This has to run after the last row is added,
    // because findChildren sees just what already sits in the frame, the boxed final row included.
    int width = 0;
    for (QLabel *amount : amounts)
        width = std::max(width, amount->sizeHint().width());
    for (QLabel *amount : amounts) {
        amount->setFixedWidth(width);
        // AlignAbsolute keeps the digits at the physical right; without it Qt mirrors AlignRight
        // in a right-to-left layout.
        amount->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    return c.frame;
}

QWidget *receiptCard(const SettlementRecord &r)
{
    Card c = card(QStringLiteral("receipt-details-card"), QStringLiteral("receipt_long"), SettlementT::kReceiptTitle, SettlementT::kReceiptSubtitle);
    c.content->setSpacing(0);
    c.content->addWidget(detailRow(QStringLiteral("row-document-id"), QStringLiteral("receipt_long"), SettlementT::kDocumentId,
                                   QString::number(r.id)));
    c.content->addWidget(softDivider());
    // The total adds the phone orders to the others: 120 and 15 show as 135.
    c.content->addWidget(detailRow(QStringLiteral("row-order-count"), QStringLiteral("shopping_bag"), SettlementT::kOrderCount,
                                   formatGrouped(r.totalOrderCount()) + SettlementT::kOrdersSuffix));
    c.content->addWidget(softDivider());
    c.content->addWidget(detailRow(QStringLiteral("row-paid-at"), QStringLiteral("calendar"), SettlementT::kPaidAt, isolated(r.paidAt)));
    // An absent or empty reference drops the row together with its divider, so no stray line ends
    // the card.
    if (r.paymentReference && !r.paymentReference->isEmpty()) {
        c.content->addWidget(softDivider());
        c.content->addWidget(detailRow(QStringLiteral("row-payment-reference"), QStringLiteral("verified"), SettlementT::kPaymentReference,
                                       *r.paymentReference));
    }
    return c.frame;
}

QWidget *adjustmentCard(const SettlementRecord &r)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("adjustment-card"));
    QColor tint = QColor::fromRgba(kCorrection);
    tint.setAlphaF(0.08f);
    QColor border = QColor::fromRgba(kCorrection);
    border.setAlphaF(0.3f);
    frame->setStyleSheet(QStringLiteral("QFrame#adjustment-card { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(argbHex(tint), argbHex(border)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("warning_amber"), QColor::fromRgba(kCorrection), 24), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(text(SettlementT::kAdjustmentTitle, 14, 700, QColor::fromRgba(AppColors::textPrimary)));
    // An absent and an empty reason are treated alike: both show the default sentence.
    const QString reason = r.adjustmentReason && !r.adjustmentReason->isEmpty() ? *r.adjustmentReason : SettlementT::kAdjustmentDefault;
    auto *reasonLabel = text(reason, 13, 400, QColor::fromRgba(AppColors::body), true);
    reasonLabel->setObjectName(QStringLiteral("adjustment-reason"));
    column->addWidget(reasonLabel);
    // The difference is shown by size alone; its sign is dropped by unsignedAmount.
    auto *difference = text(SettlementT::kDifferencePrefix + unsignedAmount(r.difference) + SettlementT::kTomanSuffix, 13, 700,
                            QColor::fromRgba(kCorrection));
    difference->setObjectName(QStringLiteral("adjustment-difference"));
    column->addWidget(difference);
    row->addLayout(column, 1);
    return frame;
}

} // namespace

SettlementDetailScreen::SettlementDetailScreen(std::unique_ptr<SettlementCubit> cubit, AppRouter *router,
                                               SettlementStatementActions actions, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _router(router)
    , _actions(std::move(actions))
{
    setObjectName(QStringLiteral("settlement-detail-screen"));
    setPageBackground(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The outer stack holds the page at index 0 and, while one is open, a statement preview after
    // it. _closePreview relies on that index.
    _stack = new QStackedWidget;
    outer->addWidget(_stack);

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pageAppBar(QStringLiteral("settlement-detail"), SettlementT::kDetailTitle, [this] {
        // The router may be null, in which case the back button does nothing.
        if (_router)
            _router->pop();
    }));
    // The inner stack has fixed places: loading at 0, the error at 1, and the body added after
    // them once a record is there. _render selects the first two by number, so their order here
    // must not change.
    _content = new QStackedWidget;
    auto *loading = new QWidget;
    loading->setObjectName(QStringLiteral("settlement-detail-loading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new CircularProgress(30, 3, QColor::fromRgba(AppColors::brand)), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    _content->addWidget(loading);
    auto *error = new QWidget;
    error->setObjectName(QStringLiteral("settlement-detail-error"));
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch(1);
    errorColumn->addWidget(iconLabel(QStringLiteral("receipt_long"), AppColors::muted, 56), 0, Qt::AlignHCenter);
    _errorText = text(QString(), 14, 500, QColor::fromRgba(AppColors::body), true);
    _errorText->setObjectName(QStringLiteral("settlement-detail-error-text"));
    _errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(_errorText);
    errorColumn->addStretch(1);
    _content->addWidget(error);
    column->addWidget(_content, 1);
    _stack->addWidget(page);

    connect(_cubit.get(), &CubitBase::changed, this, &SettlementDetailScreen::_render);
    // The cubit may have changed before the connection was made, so the present state is drawn
    // once by hand. With neither a running load nor a record, this shows the error page.
    _render();
}

SettlementDetailScreen::~SettlementDetailScreen()
{
    // Closing first keeps answers that arrive later from changing the state, and so from rendering
    // a page that is being destroyed.
    _cubit->close();
}

// The 32 is the left and right margin of 16 each that card() sets: a contents width of 392 leaves
// 360 for the buttons. Before the first body there is no card and the result is 0.
int SettlementDetailScreen::pdfCardContentWidth() const { return _pdfCard ? _pdfCard->contentsRect().width() - 32 : 0; }

void SettlementDetailScreen::_render()
{
    const SettlementState &s = _cubit->state();
    // Loading is tested first, so a repeated load hides a body that is already built; the widgets
    // are kept for when it ends.
    if (s.detailStatus == StateStatus::loading) {
        _content->setCurrentIndex(0);
        return;
    }
    // Failure is tested apart from the missing record because copyWith cannot clear
    // selectedSettlement: after a failed load an earlier record may still be there and must not be
    // shown as the answer.
    if (s.detailStatus == StateStatus::failure || !s.selectedSettlement) {
        _errorText->setText(s.detailError.value_or(SettlementT::kDetailUnavailable));
        _content->setCurrentIndex(1);
        return;
    }
    // States never compare equal, so an unchanged one also arrives here. Building for a new id
    // alone keeps the scroll position and the buttons through such repeats.
    if (!_body || _bodyId != s.selectedSettlement->id)
        _buildBody(*s.selectedSettlement);
    // The body sits in the viewport of its scroll area, so two steps up lead to the scroll area,
    // which is the page the stack knows.
    _content->setCurrentWidget(_body->parentWidget()->parentWidget());
}

void SettlementDetailScreen::_buildBody(const SettlementRecord &r)
{
    if (_body) {
        QWidget *scroll = _body->parentWidget()->parentWidget();
        // removeWidget takes the page out of the stack without deleting it. The deletion is
        // deferred because this runs inside the cubit's change signal, and it takes the old cards
        // and buttons along. The loading and error pages keep their indexes.
        _content->removeWidget(scroll);
        scroll->deleteLater();
    }
    _bodyId = r.id;
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("settlement-detail-body"));
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(hero(r));
    column->addWidget(calculationCard(r));
    column->addWidget(receiptCard(r));
    // Documents without a correction get no adjustment card; a difference of either sign brings it
    // up.
    if (r.difference != 0)
        column->addWidget(adjustmentCard(r));

    Card pdf = card(QStringLiteral("pdf-card"), QStringLiteral("picture_as_pdf"), SettlementT::kPdfTitle, SettlementT::kPdfSubtitle);
    _pdfCard = pdf.frame;
    _viewButton = new ContentButton(QStringLiteral("settlement-pdf-view-button"), QStringLiteral("visibility"), SettlementT::kViewPdf,
                                    true, 46);
    _shareButton = new ContentButton(QStringLiteral("settlement-pdf-share-button"), QStringLiteral("share"), SettlementT::kSharePdf,
                                     false, 46);
    _pdfButtons = new QBoxLayout(QBoxLayout::LeftToRight);
    _pdfButtons->setSpacing(10);
    // The stretch factors share the row 3 to 2: of 350 free pixels the view button gets about 210
    // and the share button about 140.
    _pdfButtons->addWidget(_viewButton, 3);
    _pdfButtons->addWidget(_shareButton, 2);
    pdf.content->addLayout(_pdfButtons);
    column->addWidget(_pdfCard);
    column->addStretch(1);
    // The card's width is known once it is laid out, so the button direction is chosen from its
    // resize events, not here.
    _pdfCard->installEventFilter(this);

    // Copied because `r` refers into the cubit's state, which may be replaced long before a button
    // is pressed.
    const qint64 id = r.id;
    // With `this` as context the connection ends with the screen; the coroutine a click has
    // started may still run on after that.
    connect(_viewButton, &QPushButton::clicked, this,
            [this, id] { fireAndForget(_previewPdf(id), QStringLiteral("settlement.preview")); });
    connect(_shareButton, &QPushButton::clicked, this,
            [this, id] { fireAndForget(_sharePdf(id), QStringLiteral("settlement.share")); });

    auto *bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(16, 16, 16, 24);
    bodyColumn->addWidget(centred(inner, kMaxWidth));
    QScrollArea *scroll = pageScrollArea();
    scroll->setWidget(_body);
    _content->addWidget(scroll);
    // New buttons start out enabled, so a body built during a download must take over the busy
    // look.
    _setDownloading(_downloading);
}

bool SettlementDetailScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Comparing with the current card ignores resizes of an older one that is still waiting for
    // deletion. The event is passed on, so the card handles its resize as usual.
    if (watched == _pdfCard && event->type() == QEvent::Resize)
        _relayoutButtons();
    return QWidget::eventFilter(watched, event);
}

void SettlementDetailScreen::_relayoutButtons()
{
    const auto direction = pdfCardContentWidth() >= kButtonsSideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set on a real change alone: setting it renews the layout, which can resize
    // the card and lead straight back here.
    if (_pdfButtons && _pdfButtons->direction() != direction)
        _pdfButtons->setDirection(direction);
}

void SettlementDetailScreen::_setDownloading(bool downloading)
{
    // Stored before the button check, so that a body built later can pick it up.
    _downloading = downloading;
    if (!_viewButton)
        return;
    // Both buttons are locked, since viewing and sharing use the same single download slot.
    _viewButton->setEnabled(!downloading);
    _shareButton->setEnabled(!downloading);
    // The progress shows on the view button even when sharing began the download. The content is
    // set before the loading flag: at the end this brings the icon back, which setLoading(false)
    // does not do.
    _viewButton->setContent(downloading ? QString() : QStringLiteral("visibility"), downloading ? SettlementT::kDownloading : SettlementT::kViewPdf);
    _viewButton->setLoading(downloading);
}

// Fetches the statement for both buttons. No value means that another download was running, which
// is silent, or that this one failed, which is reported on the page if it still exists.
QCoro::Task<std::optional<QByteArray>> SettlementDetailScreen::_pdfBytes(qint64 id)
{
    // The flag is checked and set with no wait in between, so two clicks in a row cannot both get
    // past it.
    if (_downloading)
        co_return std::nullopt;
    _setDownloading(true);
    // Taken before the wait; if the page is destroyed meanwhile the pointer turns null, while
    // `this` would dangle.
    const QPointer<SettlementDetailScreen> self(this);
    // The holder lives with the page; the request is asked before anything can close it.
    QCoro::Task<ApiResult<QByteArray>> request = _cubit->fetchSettlementPdf(id);
    const ApiResult<QByteArray> result = co_await std::move(request);
    if (self)
        _setDownloading(false);
    // The bytes are returned even when the page is gone, because _sharePdf still uses them then.
    // From here on members may be touched only behind `self`.
    if (result.isSuccess && result.data && !result.data->isEmpty())
        co_return *result.data;
    // A success without bytes ends here too, with the default text if the result carries no
    // message.
    if (self)
        MySnackBar(this).show(result.message.value_or(SettlementT::kPdfDownloadFailed));
    co_return std::nullopt;
}

QCoro::Task<void> SettlementDetailScreen::_previewPdf(qint64 id)
{
    const QPointer<SettlementDetailScreen> self(this);
    const std::optional<QByteArray> bytes = co_await _pdfBytes(id);
    // A preview needs the page to sit in, so without it the bytes are dropped, unlike when
    // sharing.
    if (!bytes || !self)
        co_return;
    // Removes a preview that is still open, so that at most one exists and its pointer is not
    // overwritten.
    _closePreview();
    _preview = new SettlementPdfPreviewScreen(*bytes, id, _actions);
    connect(_preview, &SettlementPdfPreviewScreen::closeRequested, this, &SettlementDetailScreen::_closePreview);
    // The preview is made without a parent; adding it to the stack gives it one, and with that an
    // owner.
    _stack->addWidget(_preview);
    _stack->setCurrentWidget(_preview);
}

QCoro::Task<void> SettlementDetailScreen::_sharePdf(qint64 id)
{
    const QPointer<SettlementDetailScreen> self(this);
    // Copied before the wait, because the member dies with the page while the share goes on.
    const SettlementStatementActions actions = _actions;
    const std::optional<QByteArray> bytes = co_await _pdfBytes(id);
    if (!bytes)
        co_return;
    // A share that was started still hands its bytes over when the page went away meanwhile.
    shareStatement(self ? static_cast<QWidget *>(self.data()) : nullptr, actions, *bytes, id);
}

void SettlementDetailScreen::_closePreview()
{
    // Makes the call harmless with nothing open, which _previewPdf relies on before showing its
    // first preview.
    if (!_preview)
        return;
    // Goes back to the page before the preview leaves the stack.
    _stack->setCurrentIndex(0);
    _stack->removeWidget(_preview);
    // Deferred because this can run inside the preview's own closeRequested signal, where a direct
    // delete would destroy the sender while it is still emitting.
    _preview->deleteLater();
    _preview = nullptr;
}

} // namespace velmora
