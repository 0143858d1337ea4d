/*
 * Shows the lines of an order as one tall widget that holds child tiles only around the visible
 * part. The constructor gives each line a shape number and an estimated height. Show, move, resize
 * and reparenting events then ask for one delayed pass, while scrolling runs the pass at once. The
 * pass finds the scroll area, makes and measures tiles, corrects heights and tops, drops distant
 * tiles and positions the rest, and asks for another pass while anything still changes. Shapes,
 * heights and measured flags share the line's index in _products, and tops must be summed again
 * after heights change.
 */
#include "features/orders/view/order_products_list.h"

#include "core/utils/money.h"
#include "features/orders/view/order_view_support.h"
#include "features/orders/view/orders_view_texts.h"
#include "ui/theme/app_colors.h"
#include "ui/widgets/network_image.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

namespace ProductT = orders_view_texts;

// Before any line of a shape is measured: a tile of one line of name, with its options.
constexpr int kTileEstimate = 86;
// An option row holds a 20 px icon between two 6 px margins, and a 1 px divider may follow it: 20
// + 12 + 1 = 33.
constexpr int kOptionEstimate = 33;

// The tiles' looks, set once on the list: a style sheet of its own on each tile's frames was
// parsed and kept per tile.
QString productListStyle()
{
    // The selectors match the "role" properties that productTile() sets, so a role renamed in one
    // place must be renamed in the other.
    return QStringLiteral("QFrame[role=\"order-product-tile\"] { background: %1; border: 1px solid %2; border-radius: 14px; }"
                          "QFrame[role=\"order-product-options\"] { background: %3; border: 1px solid %2; border-radius: 10px; }"
                          "QWidget[role=\"order-product-option-divider\"] { background: %4; }")
        .arg(cssColour(AppColors::labelFill), cssColour(AppColors::border), cssColour(AppColors::card), cssColour(AppColors::divider));
}

// One line's tile, made in `parent` and filled there.
QFrame *productTile(QWidget *parent, const OrderProduct &product)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("modern-order-product-") + product.id);
    tile->setProperty("role", QStringLiteral("order-product-tile"));
    auto *tileColumn = new QVBoxLayout(tile);
    tileColumn->setContentsMargins(10, 10, 10, 10);
    tileColumn->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    tileColumn->addLayout(row);
    const QPixmap placeholder = orderPlaceholder(QStringLiteral("menu"), 58, 10, 29);
    auto *image = new NetworkImage(placeholder, placeholder);
    image->setObjectName(QStringLiteral("order-product-image"));
    image->setFixedSize(58, 58);
    row->addWidget(image, 0, Qt::AlignTop);
    const QString url = product.image.trimmed();
    image->setUrl(url.isEmpty() ? std::nullopt : std::optional<QString>(url));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    row->addLayout(texts, 1);
    QLabel *name = orderText(product.name, 13, QFont::Bold, AppColors::textPrimary, true);
    name->setObjectName(QStringLiteral("order-product-name"));
    texts->addWidget(name);
    // Must agree with the category test in _shape(): otherwise lines with and without this label
    // would share one shape, and one learnt height.
    if (product.category && !product.category->trimmed().isEmpty()) {
        QLabel *category = orderText(*product.category, 11, QFont::Normal, AppColors::description);
        category->setObjectName(QStringLiteral("order-product-category"));
        texts->addWidget(category);
    }
    auto *price = new QHBoxLayout;
    price->setSpacing(6);
    texts->addLayout(price);
    if (product.price != 0) {
        if (product.discount > 0) {
            // The stored price already has the discount taken off, so the old price is their sum:
            // 90,000 with a discount of 10,000 shows 100,000 struck through.
            QLabel *old = orderText(formatGrouped(saturatingAdd(product.price, product.discount)), 11, QFont::Normal,
                                    AppColors::description);
            old->setObjectName(QStringLiteral("order-product-old-price"));
            QFont f = old->font();
            f.setStrikeOut(true);
            old->setFont(f);
            price->addWidget(old);
        }
        QLabel *now = orderText(formatGrouped(product.price), 13, QFont::Bold, AppColors::textPrimary);
        now->setObjectName(QStringLiteral("order-product-price"));
        price->addWidget(now);
        price->addWidget(orderText(ProductT::kToman, 11, QFont::Normal, AppColors::description));
    } else {
        QLabel *free = orderText(ProductT::kFree, 13, QFont::Bold, OrderPalette::freeGreen);
        free->setObjectName(QStringLiteral("order-product-free"));
        price->addWidget(free);
    }
    price->addStretch(1);
    QLabel *quantity = orderText(QString::number(product.count) + QLatin1Char(' ') + product.unit, 12, QFont::Bold, AppColors::brand);
    quantity->setObjectName(QStringLiteral("order-product-quantity"));
    quantity->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                                .arg(cssColour(AppColors::brand), cssColour(AppColors::brand, 0.10)));
    row->addWidget(quantity, 0, Qt::AlignTop);
    if (product.details.isEmpty())
        return tile;
    auto *options = new QFrame;
    options->setProperty("role", QStringLiteral("order-product-options"));
    tileColumn->addWidget(options);
    auto *optionColumn = new QVBoxLayout(options);
    optionColumn->setContentsMargins(10, 4, 10, 4);
    optionColumn->setSpacing(0);
    for (int i = 0; i < product.details.size(); ++i) {
        const OrderProductDetails &option = product.details[i];
        auto *line = new QWidget;
        line->setProperty("role", QStringLiteral("order-product-option"));
        optionColumn->addWidget(line);
        auto *optionRow = new QHBoxLayout(line);
        optionRow->setContentsMargins(0, 6, 0, 6);
        optionRow->setSpacing(8);
        optionRow->addWidget(orderIconTile(QStringLiteral("order/plus"), AppColors::grey, 20, 12));
        optionRow->addWidget(orderText(option.name, 12, QFont::Normal, AppColors::textPrimary, true), 1);
        optionRow->addWidget(orderText(QString::number(option.quantity) + ProductT::kPiece, 12, QFont::DemiBold, AppColors::description));
        if (option.price > 0)
            optionRow->addWidget(orderText(formatGrouped(option.price) + QLatin1Char(' ') + ProductT::kToman, 11, QFont::Normal,
                                           AppColors::description));
        // Dividers go only between options: three options get two.
        if (i + 1 < product.details.size()) {
            auto *rule = new QWidget;
            rule->setProperty("role", QStringLiteral("order-product-option-divider"));
            rule->setFixedHeight(1);
            optionColumn->addWidget(rule);
        }
    }
    return tile;
}

} // namespace

OrderProductList::OrderProductList(QList<OrderProduct> products, QWidget *parent)
    : QWidget(parent)
    , _products(std::move(products))
{
    setObjectName(QStringLiteral("order-products-list"));
    setStyleSheet(productListStyle());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto n = size_t(_products.size());
    _shapes.resize(n);
    for (size_t i = 0; i < n; ++i)
        _shapes[i] = _shape(_products.at(qsizetype(i)));
    _height.resize(n);
    _measured.assign(n, 0);
    // Nothing is measured yet, so this fills every height with an estimate; the tops are sums of
    // heights and so come after it.
    _relearn();
    _recomputeTops();
}

// Packs what decides the height into one number: twice the option count, plus 1 for a category
// that is not blank. Three options and a category give 7, a bare line gives 0. The count is capped
// so that doubling it stays within an int.
int OrderProductList::_shape(const OrderProduct &product)
{
    // Without trimming a copy: this runs for every line of the order at once.
    const bool category = product.category && std::any_of(product.category->cbegin(), product.category->cend(),
                                                           [](QChar c) { return !c.isSpace(); });
    return int(std::min<qsizetype>(product.details.size(), 1 << 20)) * 2 + (category ? 1 : 0);
}

int OrderProductList::_estimate(int row) const
{
    const int shape = _shapes[size_t(row)];
    const int known = _heightOfShape.value(shape, -1);
    if (known > 0)
        return known;
    // Halving the shape drops the category bit. Shape 7 means three options: 86 + 16 + 3 * 33 =
    // 201, where 16 is the 8 px gap above the options box and its two 4 px margins.
    const int options = std::min(shape / 2, 1000);
    return kTileEstimate + (options > 0 ? 16 + options * kOptionEstimate : 0);
}

// Sums the heights into starting positions, with no gap after the last line. Two lines of 86 start
// at 0 and 96, and the closing entry is 182. An empty list gets the single entry 0.
void OrderProductList::_recomputeTops()
{
    const size_t n = _height.size();
    _top.resize(n + 1);
    qint64 y = 0;
    for (size_t i = 0; i < n; ++i) {
        _top[i] = y;
        y += _height[i] + (i + 1 < n ? kSpacing : 0);
    }
    _top[n] = y;
    // No widget may be taller than this; lines past it cannot be reached.
    setFixedHeight(int(std::min<qint64>(y, QWIDGETSIZE_MAX)));
}

int OrderProductList::_rowAt(qint64 y) const
{
    // The last line that starts at or above y.
    const auto it = std::upper_bound(_top.begin(), _top.end() - 1, y);
    return int(std::max<qsizetype>(0, (it - _top.begin()) - 1));
}

// Gives each unmeasured line the present estimate for its shape and leaves measured heights alone.
// The caller must run _recomputeTops() afterwards.
void OrderProductList::_relearn()
{
    // Most orders have lines of a few shapes: one look-up per shape, not per line.
    QHash<int, int> estimates;
    int lastShape = -1;
    int lastEstimate = 0;
    for (size_t i = 0; i < _height.size(); ++i) {
        if (_measured[i])
            continue;
        if (_shapes[i] != lastShape) {
            auto it = estimates.find(_shapes[i]);
            if (it == estimates.end())
                it = estimates.insert(_shapes[i], _estimate(int(i)));
            lastShape = _shapes[i];
            lastEstimate = *it;
        }
        _height[i] = lastEstimate;
    }
}

bool OrderProductList::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::ParentChange:
        _schedule();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// The viewport can grow taller while the list keeps its size, which event() would not notice. The
// event is only watched, and still reaches the viewport.
bool OrderProductList::eventFilter(QObject *watched, QEvent *event)
{
    if (_area && watched == _area->viewport() && event->type() == QEvent::Resize)
        _schedule();
    return QWidget::eventFilter(watched, event);
}

// Finds the nearest scroll area that has the list inside its viewport, and moves the event filter
// and the scroll connection over to it.
void OrderProductList::_follow()
{
    QAbstractScrollArea *found = nullptr;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w); area && area->viewport()->isAncestorOf(this)) {
            found = area;
            break;
        }
    // Every pass calls this, so an unchanged area must end here, or each pass would add another
    // scroll connection.
    if (found == _area)
        return;
    if (_area) {
        _area->viewport()->removeEventFilter(this);
        _area->verticalScrollBar()->disconnect(this);
    }
    _area = found;
    if (!_area)
        return;
    _area->viewport()->installEventFilter(this);
    // At once, so that the lines scrolled into view are there when the view is painted.
    connect(_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _place(); });
}

void OrderProductList::_schedule()
{
    _settled = false;
    if (_scheduled)
        return;
    _scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass runs, so that _place() can schedule the next one itself.
        _scheduled = false;
        _place();
    });
}

void OrderProductList::_place()
{
    // Looked up on each pass because moving an ancestor into another scroll area sends no
    // ParentChange to this widget.
    _follow();
    const int width = this->width();
    // There is nothing to do until a later Show or Resize event schedules a pass again.
    if (width <= 0 || _products.isEmpty() || !isVisible()) {
        _settled = true;
        return;
    }
    if (width != _width) {
        // Wrapped names and options take other heights at another width.
        _width = width;
        std::fill(_measured.begin(), _measured.end(), 0);
        _heightOfShape.clear();
    }
    // What the view shows of the list, and as much again above and below it.
    qint64 viewTop = 0;
    qint64 viewHeight = 1000;
    if (_area) {
        // The viewport's top edge in the list's own coordinates: 400 when 400 px of the list are
        // scrolled off, negative when the list starts below that edge.
        viewTop = mapFrom(_area->viewport(), QPoint(0, 0)).y();
        viewHeight = _area->viewport()->height();
    }
    // A view of 600 px starting at 1000 gives the range 700 to 1900.
    const qint64 from = viewTop - viewHeight / 2;
    const qint64 to = viewTop + viewHeight + viewHeight / 2;
    // The lines in view first, then those around it.
    const int first = _rowAt(std::max<qint64>(0, from));
    const int last = _rowAt(to);
    const int viewFirst = _rowAt(std::max<qint64>(0, viewTop));
    // The order decides which tiles are made first when the turn's limit is reached. With first 2,
    // viewFirst 4 and last 8 it is 4 to 8, then 3 and 2.
    std::vector<int> wanted;
    for (int i = viewFirst; i <= last; ++i)
        wanted.push_back(i);
    for (int i = viewFirst - 1; i >= first; --i)
        wanted.push_back(i);
    int made = 0;
    bool moved = false;
    bool learnt = false;
    bool more = false;
    for (const int i : wanted) {
        QWidget *&tile = _tiles[i];
        if (!tile) {
            if (made == kTilesPerTurn) {
                // The look-up above has inserted a null entry, which the loops below would
                // dereference. The loop goes on rather than stopping, since later lines may
                // already have tiles that need measuring.
                _tiles.erase(i);
                more = true;
                continue;
            }
            tile = productTile(this, _products.at(i));
            // Applies the style sheet now, as the tile is measured before it is shown.
            tile->ensurePolished();
            ++made;
        }
        if (_measured[size_t(i)])
            continue;
        const int h = tile->hasHeightForWidth() ? tile->heightForWidth(width) : tile->sizeHint().height();
        _measured[size_t(i)] = 1;
        if (h != _height[size_t(i)]) {
            _height[size_t(i)] = h;
            moved = true;
        }
        const int shape = _shapes[size_t(i)];
        // The first measured line of a shape sets the estimate for the others; later ones correct
        // only their own height.
        if (!_heightOfShape.contains(shape)) {
            _heightOfShape.insert(shape, h);
            learnt = true;
        }
    }
    if (learnt)
        _relearn();
    if (moved || learnt)
        _recomputeTops();
    // Tiles further away than half a view more are let go, after the new ones are made: a
    // picture they share with those goes on loading.
    for (auto it = _tiles.begin(); it != _tiles.end();) {
        const qint64 top = _top[size_t(it->first)];
        // For the range 700 to 1900 above, tiles touching 400 to 2200 are kept. Because this is
        // wider than the range tiles are made for, small scrolls back and forth do not delete and
        // remake the same tile.
        if (top + _height[size_t(it->first)] < from - viewHeight / 2 || top > to + viewHeight / 2) {
            delete it->second;
            it = _tiles.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto &[i, tile] : _tiles) {
        tile->setGeometry(0, int(std::min<qint64>(_top[size_t(i)], QWIDGETSIZE_MAX)), width, _height[size_t(i)]);
        // A child made after its parent was shown stays hidden until it is shown itself.
        if (!tile->isVisible())
            tile->show();
    }
    // Heights that moved the lines may bring others into view: those come at the next turn.
    if (more || moved || learnt)
        _schedule();
    else
        _settled = true;
}

} // namespace velmora
