// A campaign product's card (its picture, status, funding shares and actions, and the
// details sheet it opens) and the grid of those cards, with the rows that place the card's
// changing parts by hand.

#include "features/promotions/view/campaign_widgets.h"

#include "features/promotions/domain/campaign_format.h"
#include "features/promotions/domain/campaign_texts.h"
#include "features/promotions/view/campaign_card_rows.h"
#include "features/promotions/view/campaign_widget_parts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/network_image.h"
#include "core/utils/money.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

using namespace campaign_texts;

namespace {

constexpr QRgb kGreen = 0xFF16754E;
constexpr QRgb kAmber = 0xFF9B590C;
constexpr QRgb kBlue = 0xFF4768B0;
constexpr QRgb kDarkRed = 0xFFBD3D49;

// Drawn in physical pixels: the ratio of 2.0 is set only after painting, so 136 pixels become the
// 68 by 68 of the card's picture and the corner radius 24 becomes 12. The logo is centred, with 38
// + 60 + 38 = 136.
QPixmap placeholderPicture()
{
    QPixmap picture(136, 136);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(AppColors::placeholder));
    p.drawRoundedRect(QRectF(0, 0, 136, 136), 24, 24);
    QIcon(QStringLiteral(":/assets/icons/logo.svg")).paint(&p, QRect(38, 38, 60, 60));
    picture.setDevicePixelRatio(2.0);
    return picture;
}

struct StatusLook {
    QString text;
    QRgb colour;
    QString icon;
};

// A passed deadline wins over the item's own status, so an offered product then shows the muted
// clock and not the amber one. The parameter hides the text of the same name, which is why that
// text is written with its namespace. A status without a case of its own falls to the muted clock.
StatusLook statusLook(const CampaignProduct &item, bool responseOver)
{
    const QRgb muted = AppColors::description;
    if (responseOver)
        return {responseOver ? campaign_texts::responseOver : QString(), muted, QStringLiteral("schedule")};
    switch (item.status) {
    case CampaignProductStatus::approved:
        return {item.statusLabel(), kGreen, QStringLiteral("check_circle")};
    case CampaignProductStatus::offered:
    case CampaignProductStatus::awaitingSeller:
        return {item.statusLabel(), kAmber, QStringLiteral("schedule")};
    case CampaignProductStatus::proposed:
        return {item.statusLabel(), kBlue, QStringLiteral("hourglass")};
    case CampaignProductStatus::rejected:
        return {item.statusLabel(), AppColors::error, QStringLiteral("block")};
    case CampaignProductStatus::withdrawn:
        return {item.statusLabel(), muted, QStringLiteral("block")};
    default:
        return {item.statusLabel(), muted, QStringLiteral("schedule")};
    }
}

// Used on the card and in the details sheet. The amount is for one unit, as the last line says.
// The highlighted share gets a brand tint and a dark red percentage, the other one the plain
// surface colour.
QWidget *fundingShare(const QString &label, qint64 percent, qint64 amount, bool highlighted)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("campaign-funding-share"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The flag is captured by value because the function may run again for a new theme, after this
    // call has returned.
    setThemedStyleSheet(box, [highlighted] {
        const QString fill = highlighted ? promotionRgba(kCampaignBrand, 0.07) : promotionHex(AppColors::surface);
        return QStringLiteral("#campaign-funding-share { background: %1; border-radius: 12px; }").arg(fill);
    });
    QVBoxLayout *l = campaign_parts::column(box, 3, 10);
    l->addWidget(campaignText(label, true, 12));
    QLabel *percentLabel = campaignText(campaignNumber(percent) + QStringLiteral("٪"), false, 17, true);
    // Added to the label's own sheet, since setStyleSheet replaces the whole text and would drop
    // what campaignText had set.
    if (highlighted)
        percentLabel->setStyleSheet(percentLabel->styleSheet() + QStringLiteral(" color: %1;").arg(promotionHex(kDarkRed)));
    l->addWidget(percentLabel);
    l->addWidget(campaignText(campaignMoney(amount), false, 13, true));
    l->addWidget(campaignText(perUnitCost, true, 11));
    return box;
}

QWidget *chip(const QString &icon, const QString &text)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(iconLabel(icon, AppColors::description, 16));
    l->addWidget(campaignText(text, true, 12));
    // Takes the spare width, so that icon and text stay together when the chip gets half of the
    // row.
    l->addStretch(1);
    return w;
}

// One row for each pair in the given order, with the stretch pushing label and value to opposite
// ends.
QWidget *detailFacts(const QList<QPair<QString, QString>> &facts)
{
    auto *w = new QWidget;
    QVBoxLayout *l = campaign_parts::column(w, 8);
    for (const auto &[label, value] : facts) {
        auto *row = new QHBoxLayout;
        row->addWidget(campaignText(label, true, 13));
        row->addStretch(1);
        row->addWidget(campaignText(value, false, 13, true));
        l->addLayout(row);
    }
    return w;
}

} // namespace

// ---- Product card ----

CampaignProductCard::CampaignProductCard(CampaignProduct item, const CampaignInvitation &invitation, QDateTime now,
                                         bool disabled, Action onAction, QWidget *parent)
    : QFrame(parent)
    , _item(std::move(item))
    , _invitation(invitation)
    , _onAction(std::move(onAction))
{
    setObjectName(QStringLiteral("campaign-product-%1").arg(_item.id));
    setAttribute(Qt::WA_StyledBackground);
    // The style selects by this name, which holds the product's id, so the border does not spread
    // to the widgets inside the card. Renaming the card later would lose its background and border
    // until the sheet is made again.
    const QString name = objectName();
    setThemedStyleSheet(this, [name] {
        return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 18px; }")
            .arg(name, promotionHex(AppColors::card), promotionHex(AppColors::border));
    });
    // The order matters here: _build() reaches this layout through layout(), and ends by applying
    // _rules, so both must be in place before it runs.
    campaign_parts::column(this, 0, 0);
    _rules = _rulesAt(now, disabled);
    _build();
}

// Works out from the moment alone what the card may offer. An offered product has canAct while the
// invitation takes answers and responseOver afterwards, never both. A proposed one has no answer
// to give, so it only ever turns to responseOver.
CampaignProductCard::Rules CampaignProductCard::_rulesAt(const QDateTime &now, bool disabled) const
{
    const bool open = _invitation.canRespondAt(now);
    const CampaignProductStatus s = _item.status;
    Rules r;
    r.canAct = open && (s == CampaignProductStatus::offered || s == CampaignProductStatus::awaitingSeller);
    r.responseOver = !open
                     && (s == CampaignProductStatus::offered || s == CampaignProductStatus::awaitingSeller
                         || s == CampaignProductStatus::proposed);
    // Withdrawing has its own limit, the campaign's end, so it can stay possible after the time
    // for answers has passed. At endsAt itself it is already refused.
    r.canWithdraw = _item.canWithdraw && now < _invitation.endsAt;
    r.disabled = disabled;
    return r;
}

// Returns whether anything changed. With equal rules no widget is touched, so it can be called for
// every card at each new moment.
bool CampaignProductCard::setMoment(const QDateTime &now, bool disabled)
{
    const Rules next = _rulesAt(now, disabled);
    if (next == _rules)
        return false;
    // _applyRules() reads the new rules from _rules and the old ones from its argument, so the old
    // ones are copied before they are replaced.
    const Rules before = _rules;
    _rules = next;
    _applyRules(&before);
    return true;
}

// Makes the parts that stay for the card's whole life. What depends on the rules is only given its
// place here (_status, _top, _buttons) and is filled by _applyRules(), so later changes never run
// this again.
void CampaignProductCard::_build()
{
    _body = new QWidget(this);
    layout()->addWidget(_body);
    QVBoxLayout *l = campaign_parts::column(_body, 12, 16);
    const qint64 id = _item.id;

    // 1. Picture, name, status and options.
    _top = new QHBoxLayout;
    _top->setSpacing(12);
    auto *image = new NetworkImage(placeholderPicture(), placeholderPicture());
    // The name tells a product without a picture from one with it; without one no address is set
    // and the placeholder stays.
    image->setObjectName((_item.productImage.isEmpty() ? QStringLiteral("campaign-image-placeholder-%1")
                                                       : QStringLiteral("campaign-image-%1"))
                             .arg(id));
    image->setFixedSize(68, 68);
    image->setAccessibleName(QString());
    if (!_item.productImage.isEmpty())
        image->setUrl(_item.productImage);
    _top->addWidget(image, 0, Qt::AlignTop);
    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(4);
    QLabel *name = campaignText(_item.productName, false, 14, true);
    name->setObjectName(QStringLiteral("campaign-product-name-%1").arg(id));
    // Room for two lines and a little over. A longer name is cut off here, and the tooltip carries
    // it in full.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
    setPlainToolTip(name, _item.productName);
    titleColumn->addWidget(name);
    _status = new CampaignStatusRow;
    const auto addStatus = [&](bool over) {
        const StatusLook look = statusLook(_item, over);
        return _status->add(look.icon, look.colour, look.text);
    };
    // Order matters: the open status is entry 0 and the passed one entry 1, the numbers
    // _applyRules() gives to showOnly(). The second is made only for a status that can reach it,
    // and _statusOver stays null otherwise.
    _statusOpen = addStatus(false);
    if (_canBeOver())
        _statusOver = addStatus(true);
    titleColumn->addWidget(_status);
    titleColumn->addStretch(1);
    _top->addLayout(titleColumn, 1);
    l->addLayout(_top);

    // 2. The funding split.
    auto *shares = new QHBoxLayout;
    shares->setSpacing(10);
    // The platform's part is the total less the store's part and is not rounded by itself, so the
    // two always add up: of a total of 1,000 with 333 from the store, 667 is shown for the
    // platform.
    shares->addWidget(fundingShare(yourShare, _item.storeFundedPercentage, _item.storeDiscount(), true), 1);
    shares->addWidget(fundingShare(platformShare, _item.platformFundedPercentage, _item.totalDiscount() - _item.storeDiscount(),
                                   false), 1);
    l->addLayout(shares);

    // 3. The customer's price.
    auto *price = new QHBoxLayout;
    price->addWidget(campaignText(campaign_texts::customerPrice, true, 12));
    price->addStretch(1);
    // The struck-out base price appears only with a discount; at 0 percent there is just the one
    // price.
    if (_item.totalPercentage() > 0) {
        QLabel *base = campaignText(campaignMoney(_item.basePrice), true, 12);
        base->setObjectName(QStringLiteral("campaign-base-price-%1").arg(id));
        base->setStyleSheet(base->styleSheet() + QStringLiteral(" text-decoration: line-through;"));
        price->addWidget(base);
    }
    price->addWidget(campaignText(campaignMoney(_item.customerPrice()), false, 14, true));
    l->addLayout(price);

    // 4. Chips.
    auto *chips = new QHBoxLayout;
    chips->addWidget(chip(QStringLiteral("receipt_long"), countPrefix + campaignNumber(_item.stockLimit) + unitSuffix), 1);
    chips->addWidget(chip(QStringLiteral("percent"), campaignNumber(_item.totalPercentage()) + customerDiscountSuffix), 1);
    l->addLayout(chips);

    // 5. A changed price.
    if (_item.priceChanged) {
        QLabel *warning = campaignText(priceChangedWarning, false, 12, true);
        warning->setObjectName(QStringLiteral("campaign-price-changed-%1").arg(id));
        warning->setStyleSheet(warning->styleSheet() + QStringLiteral(" color: %1;").arg(promotionHex(AppColors::error)));
        l->addWidget(warning);
    }
    // When the grid makes the card taller than its content, the extra height goes here and the
    // buttons stay at the bottom edge.
    l->addStretch(1);

    // 6. The buttons.
    _buttons = new CampaignKeptRow(10);
    _buttons->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    l->addWidget(_buttons);
    // Null means that nothing has been applied yet, so every part is set up whatever the rules
    // are.
    _applyRules(nullptr);
}

// Brings three parts in line with _rules: the status, the options menu and the buttons. Each is
// touched only if a rule it depends on differs from `before`, or if `before` is null. The enabled
// flags are set on every call, because `disabled` can change alone.
void CampaignProductCard::_applyRules(const Rules *before)
{
    // Only the parts a changed rule shows are changed, in their rows' room: when the deadline
    // passes every card of the page changes at once, and a rebuilt card (or a new widget shown
    // in one of its layouts) costs a layout pass of the whole page.
    ++_builds;
    const qint64 id = _item.id;
    // Widgets that go are hidden and renamed at once and deleted later: a button of theirs may
    // be what asked for the change, and taking them out of the window would restyle them.
    const auto retire = [](QWidget *w) {
        // Takes null for a part that was never made. The caller must clear or replace its own
        // pointer right after, since the widget is deleted once control is back in the event loop.
        if (!w)
            return;
        w->hide();
        w->setObjectName(QString());
        w->deleteLater();
    };
    if (!before || before->responseOver != _rules.responseOver) {
        // responseOver is set only for the statuses _canBeOver() accepts, so the second entry
        // exists whenever it is needed; the extra test keeps to entry 0 if the two lists ever
        // drift apart.
        const bool over = _rules.responseOver && _statusOver;
        _status->showOnly(over ? 1 : 0);
        // Only the visible status carries the name, so a search by name finds the one on screen.
        for (const auto &[status, shown] : {std::pair{_statusOpen, !over}, std::pair{_statusOver, over}})
            if (status)
                status->setObjectName(shown ? QStringLiteral("campaign-status-%1").arg(id) : QString());
    }

    // The button is there as long as the menu would have an entry. If an offered product can still
    // be withdrawn when its deadline passes, canAct goes and canWithdraw stays: the button is kept
    // and its menu shrinks from two entries to one.
    if (!before || before->canAct != _rules.canAct || before->canWithdraw != _rules.canWithdraw) {
        if (!_rules.canAct && !_rules.canWithdraw) {
            retire(_options);
            _options = nullptr;
        } else if (!_options) {
            // In a room of its own, kept when the button goes: the title beside it keeps its
            // width, and the card its layout.
            if (!_optionsPlace) {
                _optionsPlace = new CampaignKeptRow(0);
                _optionsPlace->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                _top->addWidget(_optionsPlace, 0, Qt::AlignTop);
            }
            _options = new QToolButton(_optionsPlace);
            _options->setObjectName(QStringLiteral("campaign-options-%1").arg(id));
            setPlainToolTip(_options, moreOptions);
            _options->setIcon(AppIcons::icon(QStringLiteral("more_vert"), AppColors::icon));
            _options->setAutoRaise(true);
            _options->setPopupMode(QToolButton::InstantPopup);
            _options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
            _options->setMenu(new QMenu(_options));
            _optionsPlace->showOnly({_options});
        }
        if (_options) {
            QMenu *menu = _options->menu();
            // Clearing deletes the actions the menu owns together with their connections, so
            // refilling it does not make an entry fire twice.
            menu->clear();
            if (_rules.canAct)
                QObject::connect(menu->addAction(details), &QAction::triggered, this, [this] { _openDetails(); });
            if (_rules.canWithdraw)
                QObject::connect(menu->addAction(stopParticipation), &QAction::triggered, this,
                                 [this] { _onAction(QStringLiteral("withdraw")); });
        }
    }
    // Outside the block above, because a change of `disabled` alone must reach a button that is
    // otherwise left as it was.
    if (_options)
        _options->setEnabled(!_rules.disabled);

    if (!before || before->canAct != _rules.canAct) {
        if (_rules.canAct) {
            // If answering becomes possible again, the old details button is on screen and named;
            // it goes, and a hidden one without a name takes its place as the spare.
            retire(_details);
            _details = nullptr;
            // Made now, shown when the deadline passes: every card's at once.
            if (_canBeOver())
                _details = _detailsButton();
            _accept = new QPushButton(accept, _buttons);
            _accept->setObjectName(QStringLiteral("campaign-accept-%1").arg(id));
            promotionPrimaryActionStyle(_accept);
            _accept->setMinimumHeight(44);
            QObject::connect(_accept, &QPushButton::clicked, this, [this] { _onAction(QStringLiteral("accept")); });
            _reject = new QPushButton(reject, _buttons);
            _reject->setObjectName(QStringLiteral("campaign-reject-%1").arg(id));
            campaignOutlinedStyle(_reject, AppColors::error);
            QObject::connect(_reject, &QPushButton::clicked, this, [this] { _onAction(QStringLiteral("reject")); });
            // The second list hands the row the hidden details button, so that its place is known
            // before it is needed.
            _buttons->showOnly({_accept, _reject}, {_details});
        } else {
            retire(_accept);
            retire(_reject);
            _accept = _reject = nullptr;
            // The spare made along with the answer buttons is used if there is one. A card that
            // never could be answered has none and gets its button here.
            if (!_details)
                _details = _detailsButton();
            // Named only now that it is shown; as a spare it had no name to be found by.
            _details->setObjectName(QStringLiteral("campaign-details-%1").arg(id));
            _buttons->showOnly({_details});
        }
    }
    // A changed price blocks accepting but not rejecting, so the store can still turn the offer
    // down.
    if (_accept)
        _accept->setEnabled(!_rules.disabled && !_item.priceChanged);
    if (_reject)
        _reject->setEnabled(!_rules.disabled);
}

// Must list the same statuses as responseOver in _rulesAt(). One missing here would get neither a
// second status entry nor a details button made ahead, and would go on showing its open status
// past the deadline.
bool CampaignProductCard::_canBeOver() const
{
    const CampaignProductStatus s = _item.status;
    return s == CampaignProductStatus::offered || s == CampaignProductStatus::awaitingSeller
           || s == CampaignProductStatus::proposed;
}

// Returns the button hidden and without an object name; _applyRules() names it and puts it on
// show. An empty note counts as no note, so the bubble appears only if the sheet has a note to
// show.
QPushButton *CampaignProductCard::_detailsButton()
{
    auto *button = new QPushButton(details, _buttons);
    campaignOutlinedStyle(button, AppColors::textPrimary);
    const bool noted = (_item.adminNote && !_item.adminNote->isEmpty()) || (_item.sellerNote && !_item.sellerNote->isEmpty());
    if (noted) {
        onThemeChange(button, [button] { button->setIcon(AppIcons::icon(QStringLiteral("chat"), AppColors::textPrimary)); });
        button->setLayoutDirection(Qt::LeftToRight); // the bubble after the label in reading order
    }
    QObject::connect(button, &QPushButton::clicked, this, [this] { _openDetails(); });
    button->hide();
    return button;
}

// Builds the sheet from a copy of the product and from the rules as they are on opening. A later
// setMoment() changes the card but not a sheet that is already open.
void CampaignProductCard::_openDetails()
{
    const CampaignProduct item = _item;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("campaign-product-details-%1").arg(item.id));
    content->setLayoutDirection(Qt::RightToLeft);
    QVBoxLayout *outer = campaign_parts::column(content, 12, 20);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(campaignText(item.productName, false, 16, true), 1);
    QToolButton *closer = campaign_parts::closeButton(closeDetails);
    titleRow->addWidget(closer);
    outer->addLayout(titleRow);
    // Only this part scrolls. The title row and the closing button belong to the outer column and
    // stay in view however long the notes are.
    auto *inner = new QWidget;
    QVBoxLayout *l = campaign_parts::column(inner, 12, 0);
    // Past the deadline the platform's label may still ask for an answer that can no longer
    // be given: the dialog then says what the card says.
    QLabel *badge = campaignStatusBadge(_rules.responseOver ? campaign_texts::responseOver : item.statusLabel(), false);
    badge->setObjectName(QStringLiteral("campaign-product-details-status"));
    l->addWidget(badge, 0, Qt::AlignLeading);
    // The limit per customer is optional; without one the row says so in words and shows no
    // number.
    const QString perCustomer = item.perCustomerLimit ? campaignNumber(*item.perCustomerLimit) + perCustomerSuffix
                                                      : noCustomerLimit;
    l->addWidget(detailFacts({{factBasePrice, campaignMoney(item.basePrice)},
                              {factCustomerPrice, campaignMoney(item.basePrice - item.totalDiscount())},
                              {factCustomerDiscount, campaignNumber(item.totalPercentage()) + QStringLiteral("٪")},
                              {factStock, campaignNumber(item.stockLimit) + unitSuffix},
                              {factPerOrder, campaignNumber(item.perOrderLimit) + unitSuffix},
                              {factPerCustomer, perCustomer}}));
    auto *shares = new QHBoxLayout;
    shares->addWidget(fundingShare(yourShare, item.storeFundedPercentage, item.storeDiscount(), true), 1);
    shares->addWidget(fundingShare(platformShare, item.platformFundedPercentage, item.totalDiscount() - item.storeDiscount(), false), 1);
    l->addLayout(shares);
    // The most the store can pay is the stock times its discount on one unit: 50 units at 2,000
    // make 100,000. It goes through saturatingMultiply because a plain product of two qint64
    // values can overflow.
    l->addWidget(campaignInfoPanel(campaignText(maxCostPrefix + campaignMoney(saturatingMultiply(item.stockLimit, item.storeDiscount()))
                                                + QLatin1Char('\n') + sharesNote, false, 12)));
    if (item.adminNote && !item.adminNote->isEmpty())
        l->addWidget(campaignText(adminNotePrefix + *item.adminNote, false, 13));
    if (item.sellerNote && !item.sellerNote->isEmpty())
        l->addWidget(campaignText(sellerNotePrefix + *item.sellerNote, false, 13));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
    auto *closeText = new QPushButton(campaign_texts::close);
    closeText->setFlat(true);
    AppButtonStyles::apply(closeText, AppButtonStyles::text);
    outer->addWidget(closeText, 0, Qt::AlignLeading);
    // The content is the context of both connections, so they end with it. Neither passes a value:
    // the sheet only informs.
    QObject::connect(closer, &QToolButton::clicked, content, [content] { ModalSurface::closeWith(content); });
    QObject::connect(closeText, &QPushButton::clicked, content, [content] { ModalSurface::closeWith(content); });
    content->setMinimumWidth(520);
    ModalOptions options;
    options.form = ModalForm::dialog;
    options.dialogWidth = 560;
    options.dialogRadius = 16;
    ModalSurface::open(this, content, options);
}

// ---- Product grid ----

CampaignProductGrid::CampaignProductGrid(Action onAction, QWidget *parent)
    : ResponsiveCardGrid([](int width) { return columnsFor(width, promotionTextScale()); }, 16, parent)
    , _onAction(std::move(onAction))
{
    setObjectName(QStringLiteral("campaign-product-grid"));
}

// A card needs 310 at normal text size and the gap is 16, so n cards take n * 310 + (n - 1) * 16.
// Adding one gap to the width lets a plain division count them: 962 gives 978 / 326 = 3 columns,
// 961 only 2. At a text scale of 1.5 a card needs 465, and 962 holds 2.
int CampaignProductGrid::columnsFor(int width, double textScale)
{
    const double f = std::clamp(textScale, 1.0, 1.5);
    const int columns = int(std::floor((width + 16.0) / (f * 310.0 + 16.0)));
    // A width too small for one card still gives one column, and a very wide page stops at three.
    return std::clamp(columns, 1, 3);
}

// For an invitation equal to the one on show, only the moment and the disabled flag are passed on,
// and the cards keep their widgets. Any difference builds all the cards anew, as a card never
// takes a new product.
void CampaignProductGrid::show(const CampaignInvitation &invitation, const QDateTime &now, bool disabled)
{
    if (_shown && *_shown == invitation) {
        // The cards change in place; one that needs more room asks for a layout itself.
        for (CampaignProductCard *card : productCards())
            card->setMoment(now, disabled);
        return;
    }
    _shown = invitation;
    QList<QWidget *> cards;
    for (const CampaignProduct &item : invitation.items) {
        // The callback outlives this loop and the caller's invitation, so it holds its own copies
        // of the action and the product. The card reports only the action's name, and the product
        // is added here.
        Action action = _onAction;
        cards.append(new CampaignProductCard(item, invitation, now, disabled,
                                             [action, item](const QString &a) { action(item, a); }));
    }
    setCards(cards);
}

// A card that has been deleted leaves a null pointer in the list; the cast then yields null and
// the card is skipped.
QList<CampaignProductCard *> CampaignProductGrid::productCards() const
{
    QList<CampaignProductCard *> out;
    for (const QPointer<QWidget> &card : cards())
        if (auto *c = qobject_cast<CampaignProductCard *>(card.data()))
            out.append(c);
    return out;
}

} // namespace velmora
