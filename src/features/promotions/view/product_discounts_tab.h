#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class DiscountsCubit;
struct DiscountEntity;
struct DiscountsState;

// The first tab of the promotions page: the store's active product discounts, the way to
// the create page, and the deletion of the discounts the owner may manage. Everything it
// shows comes from the holder it owns, which is closed with the tab.
class ProductDiscountsTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 900;

    struct Navigation {
        // Opens the create page and resumes with the value it closed with (true after a
        // discount was created).
        std::function<QCoro::Task<std::any>()> openCreateDiscount;
    };

    ProductDiscountsTab(std::unique_ptr<DiscountsCubit> cubit, Navigation navigation, QWidget *parent = nullptr);
    ~ProductDiscountsTab() override;

    [[nodiscard]] DiscountsCubit &cubit() const { return *_cubit; }
    [[nodiscard]] bool isWide() const { return _wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _onState();
    void _render();
    void _rebuildList();
    void _placeFloatingButton();
    void _refresh();
    void _startCreate();
    void _startDelete(const DiscountEntity &discount);
    QCoro::Task<void> _openCreateDiscount();
    QCoro::Task<void> _confirmDelete(qint64 id, QString productName);

    std::unique_ptr<DiscountsCubit> _cubit;
    Navigation _navigation;
    std::optional<QString> _shownMessage;
    bool _wide = true;
    bool _built = false;
    QStackedWidget *_stack = nullptr;
    QWidget *_loading = nullptr;
    QWidget *_retrySlot = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_column = nullptr;
    QVBoxLayout *_columnLayout = nullptr;
    QPushButton *_floatingAdd = nullptr;
};

// The tab with a new discounts holder from the service registry, which starts loading at
// once; the create page opens through the program's router.
[[nodiscard]] ProductDiscountsTab *makeProductDiscountsTab(std::function<QCoro::Task<std::any>()> openCreateDiscount,
                                                           QWidget *parent = nullptr);

} // namespace velmora
