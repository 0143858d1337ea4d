#pragma once

#include "features/orders/data/models/order_summary.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class QAbstractScrollArea;

namespace velmora {

// The order's lines as a column of tiles 10 px apart, as tall as all of them, with a tile made
// only for the lines within or near the view of the scroll area it sits in, a few per turn of
// the event loop. An order of 100,000 lines made a tile (and a picture) for each at once on the
// window's thread: the window stopped answering and the tiles took gigabytes.
class OrderProductList final : public QWidget {
public:
    explicit OrderProductList(QList<OrderProduct> products, QWidget *parent = nullptr);

    // Every line within the view has its tile, placed at its measured height.
    [[nodiscard]] bool isSettled() const { return !_scheduled && _settled; }
    // The tiles that exist now.
    [[nodiscard]] int tileCount() const { return int(_tiles.size()); }

    static constexpr int kSpacing = 10;
    // How many tiles are made in one turn of the event loop.
    static constexpr int kTilesPerTurn = 6;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _schedule();
    void _place();
    void _follow();
    void _relearn();
    [[nodiscard]] int _estimate(int row) const;
    [[nodiscard]] int _rowAt(qint64 y) const;
    [[nodiscard]] static int _shape(const OrderProduct &product);
    void _recomputeTops();

    QList<OrderProduct> _products;
    std::vector<int> _shapes; // how many options and whether a category, which decide a tile's height
    std::vector<int> _height;   // measured, or estimated from a measured line of the same shape
    std::vector<char> _measured; // at the present width
    std::vector<qint64> _top;   // where each line starts; the last entry is the total height
    QHash<int, int> _heightOfShape;
    std::map<int, QWidget *> _tiles; // by line
    QPointer<QAbstractScrollArea> _area;
    int _width = -1;
    bool _scheduled = false;
    bool _settled = false;
};

} // namespace velmora
