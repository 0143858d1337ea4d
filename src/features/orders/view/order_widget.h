#pragma once

#include "features/orders/data/enums/order_filter_type.h"
#include "features/orders/data/models/order_summary.h"

#include <QWidget>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velmora {

class NumberBubble;

// One order in a list: the running number, the customer, the amount, how it is delivered,
// the preparation time, when it was placed and its status, wide from 1000 px and narrow
// below. The list decides whether the order counts as seen (it keeps that by order key,
// so a card reused for another row shows that row's state) and opens the details when the
// details button is pressed.
class OrderWidget final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 1000;
    static constexpr int kWideHeight = 86;
    static constexpr int kNarrowHeight = 72;

    explicit OrderWidget(QWidget *parent = nullptr);

    void setOrder(const OrderSummary &order, int number, OrderFilterType filterType, bool seen);
    void setSeen(bool seen);

    // What the card shows of the order (its lines left out); the list holds the whole order.
    [[nodiscard]] const OrderSummary &order() const { return _order; }
    // The order without its lines (products, options, extras, coupons, promotions): what a
    // card keeps and compares. A card never holds an order's lines, so letting go of an
    // answer of a hundred thousand lines is never a card's work on the window's thread.
    [[nodiscard]] static OrderSummary shownPart(const OrderSummary &order);
    [[nodiscard]] int number() const { return _number; }
    [[nodiscard]] bool isSeen() const { return _seen; }
    [[nodiscard]] bool isWide() const { return _wide; }
    [[nodiscard]] OrderFilterType filterType() const { return _filterType; }
    [[nodiscard]] QPushButton *detailsButton() const { return _details; }

    // The seen rule: a history card is seen; another one when the order has a seen time.
    [[nodiscard]] static bool treatAsSeen(const OrderSummary &order, OrderFilterType filterType);

Q_SIGNALS:
    void detailsRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _refresh();
    void _applyWidth(int width);
    void _fitNarrowAmount();

    OrderSummary _order;
    int _number = 0;
    OrderFilterType _filterType = OrderFilterType::today;
    bool _seen = true;
    bool _wide = false;
    int _widthStep = -1;

    QWidget *_wideBox;
    QHBoxLayout *_wideRow;
    NumberBubble *_wideBubble;
    QLabel *_wideName;
    QWidget *_secondLine;
    QLabel *_numberText;
    QLabel *_phoneBadge;
    QLabel *_newBadge;
    QLabel *_amountFact;
    QLabel *_deliveryFact;
    QLabel *_preparationFact;
    QLabel *_placedFact;
    QLabel *_status;
    QFrame *_statusBadge;
    QLabel *_statusIcon;

    QWidget *_narrowBox;
    QHBoxLayout *_narrowRow;
    NumberBubble *_narrowBubble;
    QLabel *_narrowName;
    QLabel *_narrowReceipt;
    QLabel *_narrowDelivery;
    QLabel *_narrowAmount;

    QPushButton *_details;
};

} // namespace velmora
