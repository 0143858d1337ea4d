#pragma once

#include "features/orders/data/models/order_summary.h"

#include <QBoxLayout>
#include <QWidget>

class QGridLayout;

namespace velmora {

// A row from `breakpoint` px of its own width, a column below it.
class WidthSwitch final : public QWidget {
public:
    WidthSwitch(int breakpoint, int spacing, QWidget *parent = nullptr);
    [[nodiscard]] QBoxLayout *box() const { return _box; }
    [[nodiscard]] bool isRow() const { return _box->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int _breakpoint;
    QBoxLayout *_box;
};

// Each part below is put into `into` first and filled there: with the program's style sheet,
// a finished part moved into the shown details styles all of it again.

// The delivery and payment tiles and the customer's note.
void orderMeta(QBoxLayout *into, const OrderSummary &order);
class OrderProductList;

// The order's lines, made as they come into view, or the notice that none is recorded (and no list).
OrderProductList *orderProducts(QBoxLayout *into, const QList<OrderProduct> &products);
// The extra items; nothing when there are none.
void orderExtras(QBoxLayout *into, const QList<OrderExtra> &extras);
// A white rounded section with a brand icon and a title; its body goes into the column returned.
[[nodiscard]] QVBoxLayout *detailsSection(QBoxLayout *into, const QString &title, const QString &icon,
                                          const QString &objectName = {});
// A brand-tinted notice: icon, title and, when not empty, a message.
void noticeCard(QBoxLayout *into, const QString &icon, const QString &title, const QString &message);
// The customer block: name, phone (store delivery only) and address, each copyable.
void customerDetails(QBoxLayout *into, const OrderSummary &order);
// The coupon and offer notices' texts.
[[nodiscard]] QString autoCouponText(const OrderAutoCoupon &coupon);
[[nodiscard]] QString promotionText(const OrderPromotion &promotion);

} // namespace velmora
