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

// The delivery and payment tiles and the customer's note.
[[nodiscard]] QWidget *orderMeta(const OrderSummary &order);
// The order's lines, or the notice that none is recorded.
[[nodiscard]] QWidget *orderProducts(const QList<OrderProduct> &products);
// The extra items; nothing (a null widget) when there are none.
[[nodiscard]] QWidget *orderExtras(const QList<OrderExtra> &extras);
// A white rounded section with a brand icon and a title above its body.
[[nodiscard]] QWidget *detailsSection(const QString &title, const QString &icon, QWidget *body,
                                      const QString &objectName = {});
// A brand-tinted notice: icon, title and, when not empty, a message.
[[nodiscard]] QWidget *noticeCard(const QString &icon, const QString &title, const QString &message);
// The customer block: name, phone (store delivery only) and address, each copyable.
[[nodiscard]] QWidget *customerDetails(const OrderSummary &order);
// The coupon and offer notices' texts.
[[nodiscard]] QString autoCouponText(const OrderAutoCoupon &coupon);
[[nodiscard]] QString promotionText(const OrderPromotion &promotion);

} // namespace velmora
