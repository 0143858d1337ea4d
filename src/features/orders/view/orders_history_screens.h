#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QStackedWidget;

namespace velmora {

class ActiveStoreCubit;
class AppRouter;
class MyButton;
class OrderListView;
class OrdersCubit;
class PersianDatePickerButton;

// The history filter: a date range and a status, kept in the shared orders holder; its
// button checks the range and opens the results. A refused range is told on each press; any
// other message once, when a state brings it (the states after it carry it on).
class OrderFilterScreen final : public QWidget {
    Q_OBJECT
public:
    OrderFilterScreen(OrdersCubit &cubit, AppRouter &router, QWidget *parent = nullptr);

    void submit();
    void back();

private:
    void _follow();

    QPointer<OrdersCubit> _cubit;
    AppRouter &_router;
    PersianDatePickerButton *_from;
    PersianDatePickerButton *_to;
    QList<QPushButton *> _chips;
    QPushButton *_submit;
    std::optional<QString> _lastMessage;
    bool _checking = false;
};

// The orders of the history filter, page by page: the next page loads when the list is
// scrolled near its end, and also while the loaded pages do not fill the view.
class OrdersResultScreen final : public QWidget {
    Q_OBJECT
public:
    OrdersResultScreen(OrdersCubit &cubit, ActiveStoreCubit *stores, AppRouter &router, QWidget *parent = nullptr);

    [[nodiscard]] OrderListView *list() const { return _list; }

private:
    enum class Body { loading, empty, error, list };
    void _follow();
    void _followStores();
    void _loadMoreIfNeeded(bool scrolled);
    void _showBody(Body body, const QString &message);
    static QCoro::Task<void> _fetch(QPointer<OrdersCubit> cubit, bool refresh);

    QPointer<OrdersCubit> _cubit;
    QPointer<ActiveStoreCubit> _stores;
    AppRouter &_router;
    QStackedWidget *_stack;
    QWidget *_loading;
    QWidget *_placeholder = nullptr;
    OrderListView *_list;
    std::optional<Body> _body;
    QString _bodyMessage;
    const void *_shownList = nullptr;
    std::optional<QString> _lastMessage;
    std::optional<qint64> _storeId;
    int _autoRequestedAfter = -1; // the page after which a filling load was asked for
    bool _started = false;
};

} // namespace velmora
