#pragma once

#include "features/promotions/domain/product_minimal.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora {

class LazyListView;

// The page on which the owner ticks the products of a new discount. Only the tiles in
// view exist as widgets; a search filters the shown list and never touches the choice.
// It closes with the chosen ids (those chosen before first, then the ones added here in
// the order added) or, on cancel and back, with none.
class SelectProductsScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 900;
    static constexpr int kTileHeight = 68;
    static constexpr int kTileSpacing = 10;

    using Close = std::function<void(std::optional<QList<qint64>> selection)>;

    SelectProductsScreen(QList<ProductMinimalEntity> products, QList<qint64> selectedIds, Close onClose,
                         QWidget *parent = nullptr);

    [[nodiscard]] const QList<qint64> &selectedProductIds() const { return _selectedOrder; }
    [[nodiscard]] const QList<ProductMinimalEntity> &filteredProducts() const { return _filtered; }
    [[nodiscard]] int columnCount() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _toggleProduct(qint64 id);
    void _searchProducts(const QString &text);
    void _clearSearch();
    void _clearAll();
    void _finish();
    void _cancel();
    void _bindRow(QWidget *row, int index);
    void _refreshCounts();
    void _refreshTile(qint64 id);
    [[nodiscard]] bool _isChosen(qint64 id) const { return _selected.contains(id); }

    QList<ProductMinimalEntity> _products;
    QList<QString> _lowerNames;
    QList<ProductMinimalEntity> _filtered;
    QList<qint64> _selectedOrder;
    QSet<qint64> _selected;
    Close _onClose;
    bool _closed = false;
    int _columns = 0;

    QLabel *_subtitle = nullptr;
    QLineEdit *_search = nullptr;
    QToolButton *_clearSearchButton = nullptr;
    QLabel *_shownCount = nullptr;
    QLabel *_chosenChip = nullptr;
    QPushButton *_clearAllButton = nullptr;
    LazyListView *_grid = nullptr;
    QWidget *_empty = nullptr;
    QPushButton *_confirm = nullptr;
};

} // namespace velmora
