#pragma once

#include "features/products/bloc/products_state.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class AppTabSwitcher;
class CategoriesWidget;
class LazyListView;
class PreferenceStore;
class ProductsCubit;

// The catalogue page: the products of one category (or a search over all of them), the
// deleted products with their restore, and the way to every other catalogue action. It
// builds from the holder's state only; the holder lives as long as the page.
class ProductsScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesktopFrom = 900;
    static constexpr int kSidebarFrom = 1000;
    static constexpr int kMaxContentWidth = 1320;
    static constexpr int kSidebarWidth = 224;

    struct Navigation {
        // Opens the product form (none = a new product) and resumes with what it closed with.
        std::function<QCoro::Task<std::any>(std::optional<Product>)> openForm;
        // The page's back action: the orders page.
        std::function<void()> leave;
        // Where the quick price guide notes that it was shown; none = no guide.
        PreferenceStore *preferences = nullptr;
        // Whether the page is the topmost thing of its window (no dialog, sheet or other page
        // covers it); none = it is shown and no modal surface is open over the window.
        std::function<bool(const QWidget *page)> isTopmost;
        // How long the guide waits between looks at whether the page is on top.
        int guideRetryMs = 300;
    };

    // The page owns the holder and closes it with itself.
    ProductsScreen(std::unique_ptr<ProductsCubit> cubit, Navigation navigation, QWidget *parent = nullptr);
    ~ProductsScreen() override;

    [[nodiscard]] ProductsCubit &cubit() const { return *_cubit; }
    [[nodiscard]] bool isDesktop() const { return _desktop; }
    [[nodiscard]] bool showsSidebar() const { return _sidebarShown; }
    [[nodiscard]] LazyListView *list() const { return _list; }
    [[nodiscard]] QLineEdit *searchField() const { return _search; }
    // The price area of the first row in view, the guide's anchor; null when none shows.
    [[nodiscard]] QWidget *firstPriceAnchor() const;

    void openQuickPrice(const Product &product);
    void openDetails(const Product &product);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class ListKind { none, desktop, mobile, deleted };

    void _render();
    void _relayout();
    void _renderCategories();
    void _renderList();
    void _selectCategory(qint64 id);
    void _clearSearch();
    QWidget *_buildHeader();
    QWidget *_buildDeletedCard();
    void _bindRow(QWidget *row, int index);
    [[nodiscard]] int _rowHeight() const;
    QCoro::Task<void> _openProductForm(std::optional<Product> product);
    QCoro::Task<void> _confirmRestore(Product product);
    void _scheduleQuickPriceGuide();
    QCoro::Task<void> _showQuickPriceGuideIfNeeded(Product product);

    std::unique_ptr<ProductsCubit> _cubit;
    Navigation _nav;
    ProductsState _shown;
    bool _rendered = false;
    bool _desktop = true;
    bool _sidebarShown = false;
    ListKind _listKind = ListKind::none;
    bool _guideScheduled = false;
    bool _guideHandled = false;

    QStackedWidget *_bodyStack = nullptr;
    QWidget *_retryHost = nullptr;
    QWidget *_content = nullptr;
    QLabel *_counter = nullptr;
    QWidget *_desktopAdd = nullptr;
    QToolButton *_mobileAdd = nullptr;
    AppTabSwitcher *_tabs = nullptr;
    QWidget *_sidebar = nullptr;
    LazyListView *_sidebarList = nullptr;
    QLabel *_sidebarEmpty = nullptr;
    QWidget *_searchBox = nullptr;
    QLineEdit *_search = nullptr;
    QToolButton *_searchClear = nullptr;
    QWidget *_chipsBox = nullptr;
    CategoriesWidget *_chips = nullptr;
    QWidget *_loadingBar = nullptr;
    QStackedWidget *_listStack = nullptr;
    QWidget *_listRetryHost = nullptr;
    QLabel *_empty = nullptr;
    LazyListView *_list = nullptr;
};

} // namespace velmora
