#pragma once

#include "core/utils/clock.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace velmora {

class ActiveStoreCubit;
class OrdersCubit;
class OrdersTodayTab;
class PhoneOrderFormScreen;
struct RealtimeUIEvent;

struct OrdersScreenOptions {
    Clock clock = systemClock();  // the back rule's two presses
    std::function<void()> quit;   // a second back press; by default the application quits
    std::chrono::milliseconds exitWindow{2000};
};

// Today's orders of the active store in two tabs, behind the gate on the store's state.
// It keeps the lists fresh on store changes, on the return to the foreground and on the
// UI events of the realtime bus; it never polls. A back press does not leave the page:
// a second one within 2 s ends the program.
class OrdersScreen final : public QWidget {
    Q_OBJECT
public:
    enum class Gate { loading, noStore, closed, orders };

    OrdersScreen(OrdersCubit &cubit, ActiveStoreCubit &stores, OrdersScreenOptions options = {}, QWidget *parent = nullptr);
    ~OrdersScreen() override;

    [[nodiscard]] Gate gate() const { return _gate; }
    [[nodiscard]] int currentTab() const { return _tab; }
    void setCurrentTab(int index);
    [[nodiscard]] OrdersTodayTab *tab(int index) const;
    [[nodiscard]] bool newOrderDialogOpen() const { return _newOrderDialogOpen; }
    [[nodiscard]] OrdersCubit *cubit() const;
    [[nodiscard]] PhoneOrderFormScreen *phoneOrderPage() const { return _phonePage; }
    // What a back press does here (Key_Back, Alt+Left).
    void back();
    // The application came back to the foreground.
    void resumed();
    void openPhoneOrder();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int kPhoneButtonMargin = 20;

    void _followStores();
    void _synchronizeStore();
    void _refreshGate();
    void _refreshTabs();
    void _handleRealtimeEvent(const RealtimeUIEvent &event);
    void _tapTab(int index);
    void _placePhoneButton();
    void _phoneOrderClosed(bool created);
    static QCoro::Task<void> _showPendingOrders(QPointer<OrdersScreen> self);
    static QCoro::Task<void> _newOrder(QPointer<OrdersScreen> self, QString title, QString message);
    static QCoro::Task<void> _openStore(QPointer<OrdersScreen> self);
    static QCoro::Task<void> _afterPhoneOrder(QPointer<OrdersScreen> self);

    QPointer<OrdersCubit> _cubit;
    ActiveStoreCubit &_stores;
    OrdersScreenOptions _options;
    Gate _gate = Gate::loading;
    QString _gateKey;
    int _tab = 0;
    bool _newOrderDialogOpen = false;
    std::optional<QDateTime> _lastBackPressAt;
    std::optional<qint64> _lastStoreId;
    bool _lastSwitchLoading = false;

    QStackedWidget *_pages;  // the orders page and, on top, the phone-order page
    QStackedWidget *_gates;
    QWidget *_loadingPage;
    QWidget *_retryPage = nullptr;
    QWidget *_ordersPage;
    QWidget *_switcher;
    QPushButton *_tabButtons[2];
    QLabel *_tabCounts[2];
    QStackedWidget *_tabStack;
    OrdersTodayTab *_tabs[2];
    QToolButton *_phoneButton;
    PhoneOrderFormScreen *_phonePage = nullptr;
};

} // namespace velmora
