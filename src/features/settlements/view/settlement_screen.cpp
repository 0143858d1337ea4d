/*
 * Shows a store its settlements in two tabs: a balance worked out for a chosen date range, and a
 * list of settlement documents whose cards open the detail route. Dates, calculate, retry, refresh
 * and "more" go to the cubit; its changed signal runs _render, which copies the state back into
 * widgets. The constructor adds the stacked pages in a fixed order, because the render methods
 * pick them by index. The list recycles its cards and fills them from _shown, so _shown has to be
 * up to date before the list is told of a change. Width changes take a path of their own, through
 * _relayout.
 */
#include "features/settlements/view/settlement_screen.h"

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
#include "ui/widgets/app_tab_switcher.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/lazy_list_view.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/page_area.h"
#include "ui/widgets/persian_date_picker_button.h"
#include "ui/widgets/text_limits.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora {

namespace SettlementT = settlement_view_texts;
using namespace settlement_parts;

namespace {

// The platform-pays case is tested first, then store-pays, and a record that is neither gets the
// neutral colour. directionText and toneOf ask the same questions in the same order, which keeps a
// card's colour, words and tone in agreement; change the three together.
QColor directionColour(const SettlementRecord &r)
{
    if (r.platformPaysStore())
        return QColor::fromRgba(SettlementColors::receive);
    if (r.storePaysPlatform())
        return QColor::fromRgba(SettlementColors::owe);
    return QColor::fromRgba(SettlementColors::neutral);
}

// Carries the sign of the result in words, because the amount beside it is printed from an
// absolute value.
QString directionText(const SettlementRecord &r)
{
    if (r.platformPaysStore())
        return SettlementT::kPaidToYou;
    if (r.storePaysPlatform())
        return SettlementT::kYouOweVelmora;
    return SettlementT::kBalanced;
}

// The scroll area takes ownership of the content through setWidget, so the caller must not delete
// it.
QScrollArea *scrollOf(QWidget *content)
{
    QScrollArea *scroll = pageScrollArea();
    scroll->setWidget(content);
    return scroll;
}

// The cards of the list carry roles and tones; one style sheet on the list paints them all,
// so that a page of new cards costs no style sheet of their own.
QString cardsStyleSheet()
{
    const auto c = [](QRgb rgb) { return argbHex(QColor::fromRgba(rgb)); };
    // The same colour at a tenth of its opacity: the band's background is a faint wash of the
    // colour its text has in full.
    const auto tint = [](QRgb rgb) {
        QColor t = QColor::fromRgba(rgb);
        t.setAlphaF(0.1f);
        return argbHex(t);
    };
    // The rules match on the dynamic "role" property, so a role string passed to roleLabel or
    // setProperty must be spelled exactly as here, or the widget stays unstyled. The six colours
    // fill %1 to %6 in order.
    QString sheet = QStringLiteral(
        "QFrame[role=\"settlement-card\"] { background: %1; border: 1px solid %2; border-radius: 16px; }"
        "QFrame[role=\"settlement-pill\"] { background: %3; border-radius: 10px; }"
        "QLabel[role=\"card-title\"] { color: %4; font-size: 14px; font-weight: 700; background: transparent; }"
        "QLabel[role=\"card-period\"] { color: %5; font-size: 12px; background: transparent; }"
        "QLabel[role=\"pill-text\"] { color: %6; font-size: 12px; font-weight: 500; background: transparent; }")
        .arg(c(AppColors::card), c(AppColors::border), c(AppColors::surface), c(AppColors::textPrimary),
             c(AppColors::description), c(AppColors::label));
    // The first member of each pair must equal a string that toneOf returns; a new tone needs an
    // entry here as well, else its band has no background and its texts no colour.
    const std::pair<const char *, QRgb> tones[] = {
        {"receive", SettlementColors::receive}, {"owe", SettlementColors::owe}, {"neutral", SettlementColors::neutral}};
    for (const auto &[tone, rgb] : tones) {
        // One group of three rules for each tone: %1 is the tone's name, %2 its faint background
        // and %3 its full colour, used for both the direction and the amount.
        sheet += QStringLiteral("QFrame[role=\"settlement-band\"][tone=\"%1\"] { background: %2; border-radius: 12px; }"
                                "QLabel[role=\"band-text\"][tone=\"%1\"] { color: %3; font-size: 13px; font-weight: 600; background: transparent; }"
                                "QLabel[role=\"band-amount\"][tone=\"%1\"] { color: %3; font-size: 14px; font-weight: 700; background: transparent; }")
                     .arg(QLatin1String(tone), tint(rgb), c(rgb));
    }
    return sheet;
}

// Makes a label that is styled by the list's sheet through its properties instead of by a sheet of
// its own. Without a tone the property is left unset, and bind() sets it later for the band's
// labels.
QLabel *roleLabel(const QString &content, const char *role, const char *tone = nullptr)
{
    auto *label = new QLabel(content);
    // Some of these labels show text that comes from the platform; as plain text, markup in it is
    // shown literally and not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setProperty("role", QLatin1String(role));
    if (tone)
        label->setProperty("tone", QLatin1String(tone));
    return label;
}

// Gives the value that the sheet's [tone="..."] selectors compare with; the strings must stay
// equal to those in cardsStyleSheet.
const char *toneOf(const SettlementRecord &r)
{
    if (r.platformPaysStore())
        return "receive";
    if (r.storePaysPlatform())
        return "owe";
    return "neutral";
}

// One document of the history list. The list makes cards only for the documents in view and
// binds them to others as it scrolls, so a card is filled anew by bind().
class SettlementHistoryCard final : public QFrame {
public:
    // Builds the fixed parts once, with empty texts. Nothing here depends on a record, which is
    // what lets the list hand the same card from one document to another.
    explicit SettlementHistoryCard(QPointer<AppRouter> router)
        : _router(std::move(router))
    {
        setCursor(Qt::PointingHandCursor);
        setProperty("role", QStringLiteral("settlement-card"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);

        auto *head = new QHBoxLayout;
        head->setSpacing(10);
        head->addWidget(iconLabel(QStringLiteral("receipt_long"), QColor::fromRgba(AppColors::brand), 24), 0, Qt::AlignTop);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        _title = roleLabel(QString(), "card-title");
        _title->setObjectName(QStringLiteral("settlement-card-title"));
        titles->addWidget(_title);
        _period = roleLabel(QString(), "card-period");
        _period->setObjectName(QStringLiteral("settlement-card-period"));
        // With the Ignored policy the text's natural width does not count in the layout, so a long
        // period is cut at the card's edge instead of widening the card.
        _period->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titles->addWidget(_period);
        head->addLayout(titles, 1);
        head->addWidget(iconLabel(QStringLiteral("chevron_left"), QColor::fromRgba(AppColors::icon), 20), 0, Qt::AlignVCenter);
        column->addLayout(head);

        _band = new QFrame;
        _band->setObjectName(QStringLiteral("settlement-card-band"));
        _band->setProperty("role", QStringLiteral("settlement-band"));
        auto *bandRow = new QHBoxLayout(_band);
        bandRow->setContentsMargins(12, 8, 12, 8);
        _direction = roleLabel(QString(), "band-text");
        _direction->setObjectName(QStringLiteral("settlement-card-direction"));
        bandRow->addWidget(_direction, 1);
        _amount = roleLabel(QString(), "band-amount");
        _amount->setObjectName(QStringLiteral("settlement-card-amount"));
        bandRow->addWidget(_amount);
        column->addWidget(_band);

        auto *pills = new QHBoxLayout;
        pills->setSpacing(8);
        // metaPill hands back the pill for the layout and stores its inner label in _orders or
        // _paid, which bind() later fills.
        pills->addWidget(metaPill(QStringLiteral("settlement-card-orders"), QStringLiteral("shopping_bag"), &_orders));
        pills->addWidget(metaPill(QStringLiteral("settlement-card-paid"), QStringLiteral("calendar"), &_paid));
        pills->addStretch(1);
        column->addLayout(pills);
    }

    // Must overwrite everything that varies between records, since the card may still hold another
    // document's values. A new field shown on the card needs a line here, for the empty case too.
    void bind(const SettlementRecord &r)
    {
        // Kept for the click handler, so that a recycled card opens the document it shows now and
        // not the one it showed before.
        _id = r.id;
        setObjectName(QStringLiteral("settlement-card-%1").arg(r.id));
        _title->setText(SettlementT::kDocumentNumber + QString::number(r.id));
        // Texts of the platform on one line each: no more of them than a line shows.
        _period->setText(isolated(boundedText(r.periodFrom, kLineTextBound)) + SettlementT::kPeriodJoin
                         + isolated(boundedText(r.periodTo, kLineTextBound)));
        // Repolishing is done only when the tone differs from the card's last one. On a new card
        // the property is unset and reads as an empty string, which differs from each tone, so the
        // first bind always styles the band.
        const char *tone = toneOf(r);
        if (_band->property("tone").toString() != QLatin1String(tone)) {
            // The list's style sheet picks the band's colours by its tone.
            for (QWidget *w : std::initializer_list<QWidget *>{_band, _direction, _amount}) {
                // Qt does not re-evaluate property selectors when a dynamic property changes. Each
                // of the three widgets has to be unpolished and polished again after the new tone
                // is set, or it would keep the previous document's colours.
                w->setProperty("tone", QLatin1String(tone));
                w->style()->unpolish(w);
                w->style()->polish(w);
            }
        }
        // Records the direction colour as a property of the band; the painting itself goes by
        // tone, so changing this value alone does not recolour the card.
        _band->setProperty("bandColour", directionColour(r).name());
        _direction->setText(directionText(r));
        _amount->setText(unsignedAmount(r.absoluteFinalPayable()) + SettlementT::kTomanSuffix);
        _orders->setText(formatGrouped(r.totalOrderCount()) + SettlementT::kOrdersSuffix);
        _paid->setText(SettlementT::kRegisteredPrefix + isolated(boundedText(r.paidAt, kLineTextBound)));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Opens the document only when the left button is released inside the card, so pressing
        // and then dragging off it cancels. The router is checked because it can be gone, and
        // because the card used for measuring is made with none.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _router)
            _router->pushNamed(QStringLiteral("settlementDetail"), {{QStringLiteral("id"), QString::number(_id)}});
        QFrame::mouseReleaseEvent(event);
    }

private:
    // A small pill: an icon and a text.
    static QWidget *metaPill(const QString &objectName, const QString &icon, QLabel **text)
    {
        // The pill's object name also gives the label its name, with "-text" added:
        // "settlement-card-paid" holds "settlement-card-paid-text".
        auto *pill = new QFrame;
        pill->setObjectName(objectName);
        pill->setProperty("role", QStringLiteral("settlement-pill"));
        auto *row = new QHBoxLayout(pill);
        row->setContentsMargins(10, 5, 10, 5);
        row->setSpacing(6);
        row->addWidget(iconLabel(icon, QColor::fromRgba(AppColors::icon), 16));
        *text = roleLabel(QString(), "pill-text");
        (*text)->setObjectName(objectName + QStringLiteral("-text"));
        row->addWidget(*text);
        return pill;
    }

    // A guarded pointer: it turns null if the router is destroyed first, and a click then does
    // nothing.
    QPointer<AppRouter> _router;
    // Zero until the first bind().
    qint64 _id = 0;
    QLabel *_title;
    QLabel *_period;
    QFrame *_band;
    QLabel *_direction;
    QLabel *_amount;
    QLabel *_orders = nullptr;
    QLabel *_paid = nullptr;
};

// The message of the history tab: an icon, a text and a text button.
QWidget *historyMessage(const QString &icon, QLabel **message, const QString &buttonText, const QString &buttonName,
                        std::function<void()> action)
{
    // Returns the whole box and hands its label back through message, so the caller can set the
    // words now or at each render. The box has no parent yet; the stacked widget it is added to
    // takes ownership.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(iconLabel(icon, AppColors::muted, 56), 0, Qt::AlignHCenter);
    *message = text(QString(), 14, 500, QColor::fromRgba(AppColors::body), true);
    (*message)->setAlignment(Qt::AlignCenter);
    column->addWidget(*message);
    auto *button = new QPushButton(buttonText);
    button->setObjectName(buttonName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-weight: 600; padding: 6px 12px; }")
                              .arg(argbHex(QColor::fromRgba(AppColors::brand))));
    // The action is copied into the connection, and the button is its context, so the connection
    // ends with the button. Whatever the action captures must live at least as long as the button;
    // here that is the screen.
    QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

} // namespace

// Takes ownership of the cubit, which must not be null: the connection, the first render and the
// destructor all dereference it. The router may be null, in which case going back and opening
// documents do nothing.
SettlementScreen::SettlementScreen(std::unique_ptr<SettlementCubit> cubit, AppRouter *router, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _router(router)
{
    setObjectName(QStringLiteral("settlement-screen"));
    setPageBackground(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pageAppBar(QStringLiteral("settlement"), SettlementT::kTitle, [this] { _back(); }));

    _tabs = new AppTabSwitcher({SettlementT::kBalanceTab, SettlementT::kHistoryTab});
    _tabs->setObjectName(QStringLiteral("settlement-tab-switcher"));
    for (int i = 0; i < _tabs->count(); ++i)
        _tabs->tabButton(i)->setFixedHeight(44);
    // centred() wraps the tabs in a widget with a layout of its own; its margins are replaced here
    // to set the gap to the page edges.
    auto *tabsRow = centred(_tabs, kMaxWidth);
    tabsRow->layout()->setContentsMargins(16, 12, 16, 4);
    column->addWidget(tabsRow);

    _pages = new QStackedWidget;
    column->addWidget(_pages, 1);
    // The tab's index is used directly as the page's index, so the balance page must be added to
    // _pages first and the history second.
    connect(_tabs, &AppTabSwitcher::currentChanged, _pages, &QStackedWidget::setCurrentIndex);

    // ---- first tab: the balance preview ----
    auto *balance = new QWidget;
    balance->setObjectName(QStringLiteral("settlement-balance-tab"));
    auto *balanceColumn = new QVBoxLayout(balance);
    balanceColumn->setContentsMargins(16, 12, 16, 24);
    balanceColumn->setSpacing(14);

    Card filter = card(QStringLiteral("balance-filter-card"), QStringLiteral("calculate"), SettlementT::kFilterTitle, SettlementT::kFilterSubtitle);
    _filterCard = filter.frame;
    auto *notice = new QFrame;
    notice->setObjectName(QStringLiteral("balance-notice"));
    // The selector names the object, so the border and fill apply to this frame alone and not to
    // frames or labels inside it.
    setThemedStyleSheet(notice, [] {
        return QStringLiteral("QFrame#balance-notice { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(argbHex(QColor::fromRgba(AppColors::notice)), argbHex(QColor::fromRgba(AppColors::noticeBorder)));
    });
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    noticeRow->addWidget(iconLabel(QStringLiteral("info"), AppColors::noticeIcon, 18), 0, Qt::AlignTop);
    noticeRow->addWidget(text(SettlementT::kPreviewNotice, 12, 500, QColor::fromRgba(AppColors::noticeText), true), 1);
    filter.content->addWidget(notice);

    _fromButton = new PersianDatePickerButton(SettlementT::kFromLabel, true);
    _fromButton->setObjectName(QStringLiteral("balance-from"));
    _toButton = new PersianDatePickerButton(SettlementT::kToLabel, true);
    _toButton->setObjectName(QStringLiteral("balance-to"));
    // Side by side or stacked is the page's choice, not the buttons' natural width.
    for (PersianDatePickerButton *b : {_fromButton, _toButton}) {
        // The Ignored policy drops the natural width but the minimum still holds. Side by side,
        // two buttons of 140 and the gap of 10 need 290 px, so kDatesSideBySideFrom should not
        // fall below that.
        b->setMinimumWidth(140);
        b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
    }
    // Starts as a row; _relayout turns the same layout into a column when the card is narrow,
    // without rebuilding the buttons.
    _datesRow = new QBoxLayout(QBoxLayout::LeftToRight);
    _datesRow->setSpacing(10);
    _datesRow->addWidget(_fromButton, 1);
    _datesRow->addWidget(_toButton, 1);
    filter.content->addLayout(_datesRow);
    // The calendar day goes to the cubit as midnight, local time, at its start; _renderBalance
    // takes only the date part back, so the button shows the day that was picked. Both ends of the
    // range are passed this way.
    connect(_fromButton, &PersianDatePickerButton::selected, this,
            [this](QDate d) { _cubit->setFromDate(QDateTime(d, QTime(0, 0))); });
    connect(_fromButton, &PersianDatePickerButton::cleared, this, [this] { _cubit->clearFrom(); });
    connect(_toButton, &PersianDatePickerButton::selected, this,
            [this](QDate d) { _cubit->setToDate(QDateTime(d, QTime(0, 0))); });
    connect(_toButton, &PersianDatePickerButton::cleared, this, [this] { _cubit->clearTo(); });

    _calculateButton = new ContentButton(QStringLiteral("calculate-current-balance"), QStringLiteral("calculate"), SettlementT::kCalculate,
                                         true, 52);
    filter.content->addWidget(_calculateButton);
    connect(_calculateButton, &QPushButton::clicked, this, &SettlementScreen::_calculate);
    balanceColumn->addWidget(centred(_filterCard, kMaxWidth));

    Card summary = card(QStringLiteral("balance-summary-card"), QStringLiteral("wallet"), SettlementT::kSummaryTitle, SettlementT::kSummarySubtitle);
    _summaryCard = summary.frame;
    // Page 0 is the hint shown before there is a summary, page 1 the result; _renderBalance
    // selects them by these numbers.
    _summaryBody = new QStackedWidget;
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("balance-empty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addWidget(iconLabel(QStringLiteral("calendar"), AppColors::muted, 40), 0, Qt::AlignHCenter);
    auto *emptyText = text(SettlementT::kSummaryEmpty, 13, 500, QColor::fromRgba(AppColors::description), true);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    _summaryBody->addWidget(empty);

    auto *result = new QWidget;
    result->setObjectName(QStringLiteral("balance-result"));
    auto *resultColumn = new QVBoxLayout(result);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(12);
    _hero = new QFrame;
    _hero->setObjectName(QStringLiteral("current-balance-hero"));
    auto *heroRow = new QHBoxLayout(_hero);
    heroRow->setContentsMargins(14, 12, 14, 12);
    _heroArrow = new QLabel;
    heroRow->addWidget(_heroArrow);
    // Black is only a starting colour: _renderBalance restyles this label and the amount with the
    // balance's colour once there is a summary.
    _heroLabel = text(QString(), 14, 600, Qt::black);
    _heroLabel->setObjectName(QStringLiteral("current-balance-label"));
    heroRow->addWidget(_heroLabel, 1);
    _heroAmount = text(QString(), 18, 800, Qt::black);
    _heroAmount->setObjectName(QStringLiteral("current-balance-amount"));
    heroRow->addWidget(_heroAmount);
    resultColumn->addWidget(_hero);
    _tiles = new QGridLayout;
    _tiles->setSpacing(9);
    // The order here fixes each tile's index, and the values array in _renderBalance must list its
    // figures in the same order. Inserting a tile also shifts the index 2 test below that picks
    // the unit.
    const std::pair<QString, QString> tiles[] = {
        {SettlementT::kGrossSales, QStringLiteral("payments")},   {SettlementT::kCollectedByYou, QStringLiteral("wallet")},
        {SettlementT::kOrderCount, QStringLiteral("shopping_bag")}, {SettlementT::kStoreDelivery, QStringLiteral("storefront")},
        {SettlementT::kStoreDiscount, QStringLiteral("local_fire_department")}, {SettlementT::kAutoCoupon, QStringLiteral("auto_awesome")},
    };
    int index = 0;
    for (const auto &[label, icon] : tiles) {
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("balance-metric-%1").arg(index));
        tile->setFixedHeight(108);
        tile->setMinimumWidth(100);
        // Natural widths are ignored, so the columns share the row evenly by their stretch and a
        // long label cannot make its tile wider than the others.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setThemedStyleSheet(tile, [name = tile->objectName()] {
            return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                .arg(name, argbHex(QColor::fromRgba(AppColors::labelFill)), argbHex(QColor::fromRgba(AppColors::border)));
        });
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(12, 10, 12, 10);
        tileColumn->setSpacing(4);
        tileColumn->addWidget(iconLabel(icon, QColor::fromRgba(AppColors::brand), 20));
        auto *name = text(label, 12, 500, QColor::fromRgba(AppColors::description));
        name->setObjectName(QStringLiteral("balance-metric-label"));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        tileColumn->addWidget(name);
        auto *value = text(QStringLiteral("0"), 15, 700, QColor::fromRgba(AppColors::textPrimary));
        value->setObjectName(QStringLiteral("balance-metric-value"));
        tileColumn->addWidget(value);
        // Tile 2 is the number of orders and gets a counting unit; the others are amounts in
        // Toman.
        auto *unit = text(index == 2 ? SettlementT::kCount : SettlementT::kToman, 11, 400, QColor::fromRgba(AppColors::description));
        unit->setObjectName(QStringLiteral("balance-metric-unit"));
        tileColumn->addWidget(unit);
        // The tile is only remembered here, not placed. _relayout puts it in the grid once the
        // card's width is known, and then it gets its parent widget.
        _tileWidgets.append(tile);
        _tileValues.append(value);
        ++index;
    }
    resultColumn->addLayout(_tiles);
    _summaryBody->addWidget(result);
    summary.content->addWidget(_summaryBody);
    balanceColumn->addWidget(centred(_summaryCard, kMaxWidth));
    balanceColumn->addStretch(1);
    _pages->addWidget(scrollOf(balance));

    // ---- second tab: the documents ----
    _historyPages = new QStackedWidget;
    // Pages are added in the order spinner 0, failure 1, empty 2, list 3, and _renderHistory
    // switches by those numbers; a page added between them would shift the rest.
    _historyPages->setObjectName(QStringLiteral("settlement-history-tab"));
    auto *spinnerPage = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerPage);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(new CircularProgress(28, 3, QColor::fromRgba(AppColors::brand)), 0, Qt::AlignHCenter);
    spinnerColumn->addStretch(1);
    spinnerPage->setObjectName(QStringLiteral("settlement-history-loading"));
    _historyPages->addWidget(spinnerPage);
    QLabel *failureText = nullptr;
    auto *failure = historyMessage(QStringLiteral("cloud_off"), &failureText, SettlementT::kTryAgain, QStringLiteral("settlement-history-retry"),
                                   [this] { fireAndForget(_cubit->fetchHistory(true), QStringLiteral("settlement.history")); });
    failure->setObjectName(QStringLiteral("settlement-history-failure"));
    // Kept as a member because the failure text comes with the state; the empty page's text is
    // fixed and is set once below.
    _historyMessage = failureText;
    _historyPages->addWidget(failure);
    QLabel *emptyHistoryText = nullptr;
    auto *emptyHistory = historyMessage(QStringLiteral("receipt_long"), &emptyHistoryText, SettlementT::kRefresh,
                                        QStringLiteral("settlement-history-refresh"),
                                        [this] { fireAndForget(_cubit->fetchHistory(true), QStringLiteral("settlement.history")); });
    emptyHistory->setObjectName(QStringLiteral("settlement-history-empty"));
    emptyHistoryText->setText(SettlementT::kHistoryEmpty);
    _historyPages->addWidget(emptyHistory);

    // Cards only for the documents in view, bound to others as the list scrolls: thousands of
    // documents cost what a screenful does.
    _list = new LazyListView([this]() -> QWidget * { return new SettlementHistoryCard(_router); },
                             [this](QWidget *row, int index) {
                                 // The list may ask for a row that _shown no longer has; such a
                                 // row is left as it is instead of reading past the end.
                                 if (index >= 0 && index < _shown.size())
                                     static_cast<SettlementHistoryCard *>(row)->bind(_shown[index]);
                             });
    _list->setObjectName(QStringLiteral("settlement-history-list"));
    // Set on the list and not on the cards, so it cascades to cards made later and to the hidden
    // card that _cardHeight measures.
    setThemedStyleSheet(_list, cardsStyleSheet);
    _list->setContentMargins(QMargins(16, 12, 16, 24));
    _list->setMaxContentWidth(kMaxWidth);
    _list->setSpacing(12);
    _list->setFooter(0);
    // Every card has the same parts on one line each, so one height serves them all; it is
    // measured on a card of the list's own style, once per width.
    _list->setRowHeights([this](int, int width) { return _cardHeight(width); });
    _moreButton = new QPushButton(SettlementT::kMore);
    _moreButton->setObjectName(QStringLiteral("settlement-history-more"));
    _moreButton->setCursor(Qt::PointingHandCursor);
    _moreButton->setFlat(true);
    _moreButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-weight: 600; padding: 8px 12px; }"
                                              "QPushButton:disabled { color: %2; }")
                                   .arg(argbHex(QColor::fromRgba(AppColors::brand)), argbHex(QColor::fromRgba(AppColors::disabledText))));
    // The button, its chevron and a spinner share this footer row. _renderHistory hides the row
    // when there are no further documents and swaps the chevron for the spinner during a fetch.
    _moreRow = new QWidget;
    _moreRow->setObjectName(QStringLiteral("settlement-history-more-row"));
    auto *moreLayout = new QHBoxLayout(_moreRow);
    moreLayout->addStretch(1);
    moreLayout->addWidget(_moreButton);
    _moreChevron = iconLabel(QStringLiteral("expand_more"), QColor::fromRgba(AppColors::brand), 18);
    moreLayout->addWidget(_moreChevron);
    _moreSpinner = new CircularProgress(16, 2.5, QColor::fromRgba(AppColors::brand));
    _moreSpinner->hide();
    moreLayout->addWidget(_moreSpinner);
    moreLayout->addStretch(1);
    _list->setFooterWidget(_moreRow, 12);
    // Called without an argument to ask for more documents, whereas retry, refresh and pull pass
    // true to start over.
    connect(_moreButton, &QPushButton::clicked, this,
            [this] { fireAndForget(_cubit->fetchHistory(), QStringLiteral("settlement.history.more")); });
    // A pull empties the list into its waiting view until the first page is back.
    connect(_list, &LazyListView::refreshRequested, this,
            [this] { fireAndForget(_cubit->fetchHistory(true), QStringLiteral("settlement.history.refresh")); });
    _historyPages->addWidget(_list);
    _pages->addWidget(_historyPages);

    // The cards get their final width from the layouts and the scroll area, which may be after
    // this screen's own resize event or without one. Watching them lets _relayout decide on the
    // real widths.
    _filterCard->installEventFilter(this);
    _summaryCard->installEventFilter(this);
    // Connected after the widgets exist, because _render touches nearly all of them. The direct
    // call that follows shows the cubit's present state, for which no signal will come.
    connect(_cubit.get(), &CubitBase::changed, this, &SettlementScreen::_render);
    _render();
}

// Closes the cubit while the screen is still whole: the members are destroyed after this body, and
// the child widgets later still, in QWidget's destructor.
SettlementScreen::~SettlementScreen()
{
    _cubit->close();
}

// The width that decides how the dates are laid out: 32 px less than the card's contents
// rectangle, so 392 px there counts as 360.
int SettlementScreen::filterContentWidth() const { return _filterCard->contentsRect().width() - 32; }

int SettlementScreen::summaryContentWidth() const { return _summaryCard->contentsRect().width() - 32; }

// Counts the documents loaded so far, not the card widgets, of which the list holds only as many
// as the view needs.
int SettlementScreen::cardCount() const { return int(_shown.size()); }

// Searches only the documents already loaded. It returns false for an id on a page not fetched yet
// and does not fetch it.
bool SettlementScreen::scrollTo(qint64 id)
{
    for (int i = 0; i < _shown.size(); ++i) {
        if (_shown[i].id != id)
            continue;
        // The height is worked out from the viewport's width, because a document outside the view
        // may have no card to ask.
        _list->bringIntoView(i, _cardHeight(_list->viewport()->width()));
        return true;
    }
    return false;
}

// Remembers the height for the last width only, so repeated calls for many rows cost one
// measurement. This rests on a card's height not depending on its record: a part that wraps, or
// that shows for some documents only, would break it.
int SettlementScreen::_cardHeight(int width)
{
    if (width == _measuredWidth)
        return _measuredHeight;
    if (!_measurer) {
        _measurer = new SettlementHistoryCard(nullptr);
        // As a child of the viewport the card inherits the list's style sheet, so it is measured
        // with the fonts real cards have; the viewport also deletes it. It stays hidden and never
        // receives clicks.
        _measurer->setParent(_list->viewport());
        _measurer->hide();
        // Binding a default record puts the fixed words, such as prefixes and suffixes, into the
        // labels, so the lines are measured with text in them.
        static_cast<SettlementHistoryCard *>(_measurer)->bind(SettlementRecord{});
    }
    // Style sheet fonts take effect when a widget is polished, which normally happens on first
    // show. This card is never shown, so polishing is forced before its size is read.
    _measurer->ensurePolished();
    _measuredWidth = width;
    _measuredHeight = _measurer->hasHeightForWidth() ? _measurer->heightForWidth(width) : _measurer->sizeHint().height();
    return _measuredHeight;
}

void SettlementScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

bool SettlementScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only observes: the event goes on to the base class, so the cards still handle their own
    // resize.
    if (event->type() == QEvent::Resize && (watched == _filterCard || watched == _summaryCard))
        _relayout();
    return QWidget::eventFilter(watched, event);
}

// Picks the arrangement for the present widths. It runs from the screen's resize event and from
// those of the two cards, so it may be called several times for one change and must give the same
// outcome each time.
void SettlementScreen::_relayout()
{
    const QBoxLayout::Direction dates =
        filterContentWidth() >= kDatesSideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Setting a direction invalidates the layout, which can resize the card and lead back here; an
    // unchanged direction is therefore left alone.
    if (_datesRow->direction() != dates)
        _datesRow->setDirection(dates);
    const int columns = summaryContentWidth() >= kThreeTilesFrom ? 3 : 2;
    if (_tiles->count() == _tileWidgets.size() && _tiles->columnCount() == columns && _tiles->count() > 0
        && _tiles->itemAtPosition(0, columns - 1))
        return;
    // Takes the tiles out of the grid without deleting them; they remain in _tileWidgets. On the
    // first call none is in the grid yet and this does nothing.
    for (QWidget *tile : _tileWidgets)
        _tiles->removeWidget(tile);
    // Fills row by row: tile 4 lands in row 1, column 1 with three columns, and in row 2, column 0
    // with two.
    for (int i = 0; i < _tileWidgets.size(); ++i)
        _tiles->addWidget(_tileWidgets[i], i / columns, i % columns);
    // Runs over three columns even when two are used, so the third loses the stretch it had before
    // and takes no share of the width: 1, 1, 0 instead of 1, 1, 1.
    for (int c = 0; c < 3; ++c)
        _tiles->setColumnStretch(c, c < columns ? 1 : 0);
}

void SettlementScreen::_back()
{
    if (!_router)
        return;
    // The screen may be the first on the router's stack, with nothing below it to return to; then
    // the dashboard is opened in its place.
    if (_router->canPop())
        _router->pop();
    else
        _router->goNamed(QStringLiteral("dashboard"));
}

void SettlementScreen::_calculate()
{
    // Nothing is requested when the cubit rejects the dates.
    if (_cubit->validateFilters())
        fireAndForget(_cubit->fetchSummary(), QStringLiteral("settlement.summary"));
}

// Runs on each change of the cubit and once at construction, and sets widgets from the whole state
// rather than from a difference, so it can be repeated safely.
void SettlementScreen::_render()
{
    const SettlementState &s = _cubit->state();
    // Each new text once: the same rejection again stays silent until a date changes.
    if (s.error != _shownError) {
        // Stored even when the error has been cleared, which re-arms the message: "A", "A" shows
        // it once, while "A", none, "A" shows it twice.
        _shownError = s.error;
        if (s.error)
            MySnackBar(this).show(*s.error);
    }
    _renderBalance(s);
    _renderHistory(s);
}

void SettlementScreen::_renderBalance(const SettlementState &s)
{
    _fromButton->setSelectedDate(s.from ? std::optional<QDate>(s.from->date()) : std::nullopt);
    _toButton->setSelectedDate(s.to ? std::optional<QDate>(s.to->date()) : std::nullopt);
    // During a request the button is disabled, so a second calculation cannot be started from it,
    // and its icon gives way to the loading sign.
    const bool loading = s.stateStatus == StateStatus::loading;
    _calculateButton->setEnabled(!loading);
    _calculateButton->setContent(loading ? QString() : QStringLiteral("calculate"), loading ? SettlementT::kCalculating : SettlementT::kCalculate);
    _calculateButton->setLoading(loading);

    // Goes by the summary alone and not by the loading flag, so a result still in the state stays
    // visible while a new one is on its way.
    if (!s.summary) {
        _summaryBody->setCurrentIndex(0);
        return;
    }
    _summaryBody->setCurrentIndex(1);
    const SummarySettlement &m = *s.summary;
    // Below zero means the store owes: -1500 gives the owe colour, the upward arrow and the kOwes
    // label. Zero and above take the receivable side.
    const bool owes = m.payableAmount < 0;
    const QColor colour = QColor::fromRgba(owes ? SettlementColors::owe : SettlementColors::receive);
    QColor tint = colour;
    tint.setAlphaF(0.1f);
    _hero->setStyleSheet(QStringLiteral("QFrame#current-balance-hero { background: %1; border-radius: 14px; }").arg(argbHex(tint)));
    _hero->setProperty("balanceColour", colour.name());
    _heroArrow->setPixmap(AppIcons::pixmap(owes ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"), colour, 22, 2.0));
    _heroLabel->setText(owes ? SettlementT::kOwes : SettlementT::kReceivable);
    _heroAmount->setText(unsignedAmount(m.payableAmount) + SettlementT::kTomanSuffix);
    for (QLabel *l : {_heroLabel, _heroAmount})
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(argbHex(colour)));
    // In the order of the constructor's tiles and equally long, six each; the loop runs over the
    // tiles, so a tile added without a value here would read past the array.
    const qint64 values[] = {m.grossSales, m.collectedByStore, m.orderCount, m.deliveryByStore, m.discountByStore, m.autoCoupon};
    for (int i = 0; i < _tileValues.size(); ++i)
        _tileValues[i]->setText(unsignedAmount(values[i]));
}

void SettlementScreen::_renderHistory(const SettlementState &s)
{
    const bool loading = s.historyStatus == StateStatus::loading;
    // Loading, failure and empty pages appear only when there are no documents. If a further page
    // fails to load, the documents already shown stay on screen.
    if (s.settlements.isEmpty()) {
        // A refresh empties the list: its rows go with it.
        if (!_shown.isEmpty()) {
            // The copy is emptied before the list is told, so a row bound in between finds no
            // stale document.
            _shown.clear();
            _list->setCount(0, 0);
        }
        if (loading) {
            _historyPages->setCurrentIndex(0);
        } else if (s.historyStatus == StateStatus::failure) {
            _historyMessage->setText(s.historyError.value_or(SettlementT::kHistoryFailed));
            _historyPages->setCurrentIndex(1);
        } else {
            _historyPages->setCurrentIndex(2);
        }
        return;
    }
    // The documents still leading the list keep their rows and cards (a further page only
    // appends); of those, only the ones whose document changed are bound again.
    int keep = 0;
    // Counts the leading documents with matching ids. From 9, 8, 7 to 9, 8, 7, 6 it gives 3 and
    // just one row is new; from 9, 8, 7 to 10, 9, 8 it gives 0 and the rows are set up afresh.
    while (keep < _shown.size() && keep < s.settlements.size() && _shown[keep].id == s.settlements[keep].id)
        ++keep;
    // Compared before _shown is overwritten below; afterwards both sides would be equal and no
    // change would be found.
    QList<int> changed;
    for (int i = 0; i < keep; ++i)
        if (!(_shown[i] == s.settlements[i]))
            changed.append(i);
    // Equal lengths are not enough to skip the reset: from 9, 8 to 9, 7 the sizes match, but keep
    // is 1, below 2, so the list is reset from row 1.
    const bool resized = keep < _shown.size() || s.settlements.size() != _shown.size();
    // Must come before setCount and rowsChanged, since the list's binder reads its documents from
    // _shown.
    _shown = s.settlements;
    if (resized)
        _list->setCount(int(_shown.size()), keep);
    // Covers documents that kept their place and id but changed in content; setCount is told to
    // keep those rows and may not run at all.
    _list->rowsChanged(changed);
    _moreRow->setVisible(s.historyHasMore);
    // While a fetch runs the button is disabled and the spinner stands in for the chevron, so one
    // press asks for one page.
    _moreButton->setEnabled(!loading);
    _moreChevron->setVisible(!loading);
    _moreSpinner->setVisible(loading);
    _historyPages->setCurrentIndex(3);
}

} // namespace velmora
