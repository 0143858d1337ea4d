/*
 * Draws one discount as a single item, either as a table row or as a stacked card, chosen by a
 * flag when it is constructed. The constructor builds all content once from its own copy of the
 * discount, and small free functions make the badge, the product, the info cells and the action
 * for both layouts. The two static text functions supply the wording of the expiry and funding
 * cells. The delete callback also decides what the action is: without one, the item shows a lock
 * in place of a button.
 */
#include "features/promotions/view/discount_item_widget.h"

#include "core/utils/jalali.h"
#include "features/promotions/domain/discount_texts.h"
#include "features/promotions/view/discount_view_parts.h"
#include "features/promotions/view/promotion_card.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace DiscountT = discount_texts;
using namespace discount_parts;

namespace {

QWidget *percentBadge(qint64 percent)
{
    QLabel *badge = label(QString::number(percent) + DiscountT::percentSign, 16, 800, QColor::fromRgba(kBrand));
    badge->setObjectName(QStringLiteral("discount-percent-badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(56, 44);
    badge->setStyleSheet(QStringLiteral("QLabel#discount-percent-badge { background: %1; border-radius: 12px; }")
                             .arg(promotionRgba(kBrand, 0.10)));
    return badge;
}

QWidget *productIdentity(const DiscountEntity &d)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto *name = new NameLabel(d.product.name, 14, 700);
    name->setObjectName(QStringLiteral("discount-product-name"));
    column->addWidget(name);
    column->addWidget(label(DiscountT::directDiscount, 12, 400, AppColors::description));
    return box;
}

// Shared by the expiry and funding cells, so both get the same icon size, text style and height
// limit. The object name goes on the text label, not on the cell around it.
QWidget *infoCell(const QString &icon, const QString &text, QColor colour, const QString &objectName)
{
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(iconLabel(icon, colour, 18), 0, Qt::AlignVCenter);
    QLabel *value = label(text, 13, 500, colour, true);
    // The height limit is worked out once from the label's current font: a line spacing of 20
    // gives 20 * 2 + 2 = 42 pixels.
    value->setObjectName(objectName);
    // At most two lines.
    value->setMaximumHeight(value->fontMetrics().lineSpacing() * 2 + 2);
    // An explicit minimum replaces the label's own size hint as the lower bound, so a layout may
    // squeeze long text down to 60 pixels.
    value->setMinimumWidth(60);
    row->addWidget(value, 1);
    return cell;
}

QWidget *expiryCell(const DiscountEntity &d)
{
    return infoCell(QStringLiteral("calendar"), DiscountItemWidget::expiryText(d), QColor::fromRgba(AppColors::description),
                    QStringLiteral("discount-expiry-%1").arg(d.id));
}

// Picks icon and colour by the same source strings that fundingText() tests, so a new source has
// to be added in both places. Any value other than "platform" or "shared" gets the store look,
// matching the fallback text there.
QWidget *fundingCell(const DiscountEntity &d)
{
    QString icon = QStringLiteral("storefront");
    QRgb colour = kStore;
    if (d.fundingSource == QLatin1String("platform")) {
        icon = QStringLiteral("verified");
        colour = kPlatform;
    } else if (d.fundingSource == QLatin1String("shared")) {
        icon = QStringLiteral("handshake");
        colour = kPlatform;
    }
    return infoCell(icon, DiscountItemWidget::fundingText(d), QColor::fromRgba(colour),
                    QStringLiteral("discount-funding-%1").arg(d.id));
}

QWidget *actionButton(const DiscountEntity &d, const std::function<void()> &onDelete, bool deleting)
{
    // An empty callback means the discount can't be deleted here. This test comes before the
    // deleting flag, so a locked item shows no progress ring even when that flag is set.
    if (!onDelete) {
        auto *lock = new QLabel;
        lock->setObjectName(QStringLiteral("discount-locked-%1").arg(d.id));
        lock->setFixedSize(38, 38);
        lock->setAlignment(Qt::AlignCenter);
        setPlainToolTip(lock, DiscountT::managedByPlatform);
        lock->setPixmap(AppIcons::pixmap(QStringLiteral("lock"), QColor::fromRgba(kPlatform), 18, 2.0));
        lock->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }").arg(promotionRgba(kPlatform, 0.10)));
        return lock;
    }
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("delete-discount-%1").arg(d.id));
    button->setFixedSize(38, 38);
    setPlainToolTip(button, DiscountT::deleteDiscount);
    button->setAccessibleName(DiscountT::deleteDiscount);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(20, 20));
    if (deleting) {
        // While deletion runs the button is disabled and its click is not connected at all, so a
        // second request can't start from this item.
        button->setEnabled(false);
        auto *ring = new CircularProgress(18, 2.5, QColor::fromRgba(kBrand), button);
        ring->setObjectName(QStringLiteral("delete-discount-progress-%1").arg(d.id));
        // Centres the ring by hand, as the button has no layout: (38 - 18) / 2 = 10. Changing
        // either size means changing this offset.
        ring->move(10, 10);
    } else {
        button->setIcon(AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::error)));
        // The connection stores its own copy of the callback, so the reference passed in need not
        // outlive this call. With the button as context, the connection ends when the button is
        // destroyed.
        QObject::connect(button, &QToolButton::clicked, button, onDelete);
    }
    return button;
}

} // namespace

QString DiscountItemWidget::expiryText(const DiscountEntity &discount)
{
    // A discount without an end date is open-ended, and this check also guards the dereference
    // below.
    if (!discount.endDate)
        return DiscountT::noTimeLimit;
    // The conversion to local time must come before the date is taken: an end at 21:30 UTC is
    // 01:00 on the following day at UTC+3:30, and that later day is the one shown.
    return DiscountT::untilPrefix + formatJalaliDayMonthYear(discount.endDate->toLocalTime().date());
}

QString DiscountItemWidget::fundingText(const DiscountEntity &discount)
{
    if (discount.fundingSource == QLatin1String("platform"))
        return DiscountT::fundedByPlatform;
    // Puts the store's share first and the platform's second, such as 60 and then 40. Both numbers
    // are printed as they arrive, with no check that they add up to 100.
    if (discount.fundingSource == QLatin1String("shared"))
        return DiscountT::sharedStorePrefix + QString::number(discount.storeFundedPercent) + DiscountT::sharedPlatformPart
            + QString::number(discount.platformFundedPercent) + DiscountT::percentSign;
    return DiscountT::fundedByStore;
}

DiscountItemWidget::DiscountItemWidget(DiscountEntity discount, std::function<void()> onDelete, bool isDeleting,
                                       bool isDesktop, QWidget *parent)
    : QFrame(parent)
    , _discount(std::move(discount))
{
    // The parameter was moved from in the initialiser list, so everything below has to read the
    // member instead.
    const DiscountEntity &d = _discount;
    setObjectName(QStringLiteral("discount-item-%1").arg(d.id));
    setAttribute(Qt::WA_StyledBackground);
    // The style selector uses the object name, which is why the name is set first; id 7 gives
    // "discount-item-7". The lambda holds the string by value, so it doesn't depend on this
    // constructor's locals.
    const QString name = objectName();
    setThemedStyleSheet(this, [name] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
            .arg(name, promotionHex(AppColors::card), promotionHex(AppColors::border));
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    outer->addWidget(body);
    if (isDesktop) {
        body->setObjectName(QStringLiteral("discount-desktop-row-%1").arg(d.id));
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(percentBadge(d.percent));
        // Shares of the width alone, whatever the texts ask for: the cells stand under the
        // table's column titles.
        for (const auto &[cell, share] : {std::pair{productIdentity(d), 3}, std::pair{expiryCell(d), 2},
                                          std::pair{fundingCell(d), 3}}) {
            // Ignoring the size hints leaves only the 3:2:3 stretch to set the widths. In a body
            // 980 wide, margins, badge, action and gaps take 28 + 56 + 48 + 48 = 180, and the
            // remaining 800 splits into 300, 200 and 300.
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(cell, share);
        }
        auto *action = new QWidget;
        // A constant width for both the lock and the button keeps the space left for the stretched
        // cells the same in each row.
        action->setFixedWidth(48);
        auto *al = new QHBoxLayout(action);
        al->setContentsMargins(0, 0, 0, 0);
        al->addWidget(actionButton(d, onDelete, isDeleting), 0, Qt::AlignCenter);
        row->addWidget(action);
        return;
    }
    body->setObjectName(QStringLiteral("discount-mobile-card-%1").arg(d.id));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(percentBadge(d.percent));
    // The only stretch in this line, so the product takes the spare width and pushes the action to
    // the far edge.
    top->addWidget(productIdentity(d), 1);
    top->addWidget(actionButton(d, onDelete, isDeleting), 0, Qt::AlignVCenter);
    column->addLayout(top);
    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("discount-divider"));
    divider->setFixedHeight(1);
    setThemedStyleSheet(divider, [] {
        return QStringLiteral("QFrame#discount-divider { background: %1; }").arg(promotionHex(AppColors::divider));
    });
    column->addWidget(divider);
    column->addWidget(expiryCell(d));
    column->addWidget(fundingCell(d));
}

} // namespace velmora
