#pragma once

#include "features/orders/data/enums/order_filter_type.h"
#include "features/orders/data/models/order_summary.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class OrdersCubit;
class OrderDetailsFooter;
class OrderProductList;

// What the details' buttons do. Each gets a widget inside the surface (for its messages
// and for closing the surface) and the order the surface shows now.
struct OrderDetailsActions {
    std::function<QCoro::Task<void>(QWidget *context, OrderSummary order, int minutes)> onAccept;
    std::function<QCoro::Task<void>(QWidget *context, OrderSummary order, int minutes)> onAcceptAndPrint;
    std::function<QCoro::Task<void>(QWidget *context, OrderSummary order)> onPrintPdf;
    std::function<QCoro::Task<void>(QWidget *context, OrderSummary order)> onReject;
};

struct OrderDetailsOptions {
    bool showActions = false;    // the action footer (today's lists)
    bool trackLiveOrder = false; // follow the order in today's lists
    bool autoPrint = false;      // confirming prints by itself: no "تایید و چاپ"
    bool printingAvailable = false; // without it no print or PDF button exists
    OrderDetailsActions actions;
};

// The preparation minutes the owner can choose.
inline constexpr int kPreparationChoices[] = {20, 25, 30, 40, 70};

// Opens the details of one order over the window of `context`: a side panel at the
// trailing edge from 900 px, else a bottom sheet of 92 % of the height. Resumes when the
// surface has closed.
QCoro::Task<void> showOrderDetailsSurface(QWidget *context, OrdersCubit &cubit, OrderSummary order,
                                          OrderDetailsOptions options);

// The order card's way in: actions and live tracking by the list's filter type, printing
// as the registry offers it, and the card's confirm, print and reject actions.
QCoro::Task<void> openOrderDetails(QWidget *context, OrdersCubit &cubit, OrderSummary order, OrderFilterType filterType);
// The card's four actions on the holder, with the printer when one is given.
[[nodiscard]] OrderDetailsActions orderCardActions(OrdersCubit &cubit, bool printingAvailable);

// The details content of one order: header, scrolling sections and the action footer.
// It keeps the chosen minutes and the note's tick while the same order is shown again
// with other changes; a new id, note or store confirmation starts them afresh.
class OrderDetailsShell final : public QWidget {
    Q_OBJECT
public:
    OrderDetailsShell(OrdersCubit &cubit, OrderSummary order, OrderDetailsOptions options, QWidget *parent = nullptr);

    void setOrder(const OrderSummary &order);
    [[nodiscard]] const OrderSummary &order() const { return _order; }
    [[nodiscard]] int minutes() const { return _minutes; }
    [[nodiscard]] bool descriptionRead() const { return _descriptionRead; }
    [[nodiscard]] bool showsDescriptionError() const { return _showDescriptionError; }
    [[nodiscard]] bool canAct() const;
    [[nodiscard]] QScrollArea *body() const { return _scroll; }
    // The first body is built in parts over a few turns of the event loop, and the order's
    // lines as they come into view: complete when the lines in view are there too.
    [[nodiscard]] bool isBodyComplete() const;

    void chooseMinutes(int minutes);
    void setDescriptionRead(bool read);
    // True when the note may be passed; else shows the warning and scrolls to it.
    bool validateDescription();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _sync();
    void _rebuild();
    void _refreshNoteLook();
    [[nodiscard]] std::vector<std::function<void()>> _bodyParts(QWidget *body);
    void _buildPart(std::shared_ptr<std::vector<std::function<void()>>> parts, size_t next, quint64 generation, int scroll);
    void _finishBody(int scroll);

    QPointer<OrdersCubit> _cubit;
    OrderSummary _order;
    OrderDetailsOptions _options;
    int _minutes = 20;
    bool _descriptionRead = false;
    bool _showDescriptionError = false;

    QLabel *_label;
    QLabel *_amount;
    QLabel *_items;
    QLabel *_placed;
    QScrollArea *_scroll;
    OrderDetailsFooter *_footer = nullptr;
    QVBoxLayout *_column;
    QFrame *_noteBox = nullptr;
    QLabel *_noteWarning = nullptr;
    QCheckBox *_noteCheck = nullptr;
    QLabel *_preparationValue = nullptr;
    QPointer<OrderProductList> _productList;
    quint64 _bodyGeneration = 0;
    bool _bodyBuiltOnce = false;
    int _bodyPartsLeft = 0;
};

// Finds the current copy of the order in today's lists and shows its details, or the
// "not available" card once it has left them. Builds again only when the pending or the
// accepted list is a new list; an order opened from the history is shown as it was.
class LiveOrderBuilder final : public QWidget {
    Q_OBJECT
public:
    LiveOrderBuilder(OrdersCubit &cubit, OrderSummary order, OrderDetailsOptions options, QWidget *parent = nullptr);

    [[nodiscard]] int buildCount() const { return _builds; }
    [[nodiscard]] OrderDetailsShell *shell() const { return _shell; }
    [[nodiscard]] bool showsMissing() const { return _missing != nullptr; }

protected:
    bool event(QEvent *event) override;

private:
    void _scheduleBuild();
    void _build();

    QPointer<OrdersCubit> _cubit;
    OrderSummary _initial;
    OrderDetailsOptions _options;
    QVBoxLayout *_layout;
    OrderDetailsShell *_shell = nullptr;
    QWidget *_missing = nullptr;
    const void *_pending = nullptr;
    const void *_accepted = nullptr;
    int _builds = 0;
    bool _buildScheduled = false;
};

} // namespace velmora
