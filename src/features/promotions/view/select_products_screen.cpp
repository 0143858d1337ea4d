/*
 * Builds a right-to-left page on which products are searched, ticked and handed back through a
 * callback. The constructor keeps the full list beside a filtered one and lays out the widgets;
 * the lazy grid gets its rows from a factory and has them filled by _bindRow from the filtered
 * list. A click on a tile reaches _toggleProduct, which changes the set and the ordered list of
 * chosen ids together, then refreshes that tile and the counters. Searching and resizing change
 * what is shown and in how many rows, not what is chosen. The _closed flag lets the closing
 * callback run once.
 */
#include "features/promotions/view/select_products_screen.h"

#include "ui/widgets/lazy_list_view.h"
#include "features/promotions/domain/discount_texts.h"
#include "features/promotions/view/discount_view_parts.h"
#include "features/promotions/view/promotion_card.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace DiscountT = discount_texts;
using namespace discount_parts;

namespace {

// The content of each bar stops growing at this width; centred() leaves what remains at the sides.
constexpr int kMaxWidth = 1050;

// One product of the grid, drawn by itself: the tiles are reused as the list scrolls, and
// a toggle repaints only the tile toggled. Its own meta-object lets findChildren tell it from
// the rows around it.
class SelectableProductTile final : public QWidget {
    Q_OBJECT
public:
    explicit SelectableProductTile(std::function<void(qint64)> onToggle, QWidget *parent = nullptr)
        : QWidget(parent)
        , _onToggle(std::move(onToggle))
    {
        setCursor(Qt::PointingHandCursor);
        // The corners outside the rounded box stay unpainted, so what lies behind the tile has to
        // show through them.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        QFont f = font();
        f.setFamily(registerAppFonts());
        f.setPixelSize(14);
        // Both weights are prepared here once, because paintEvent chooses between them on every
        // paint.
        _regular = f;
        f.setWeight(QFont::Bold);
        _bold = f;
    }

    // Gives a reused tile its product. The object name is set even when nothing changed, because
    // _bindRow clears it on an empty cell and the same product may come back to that tile. A
    // repaint is asked for only when the id, the name or the chosen state differs.
    void bind(const ProductMinimalEntity &product, bool chosen)
    {
        // Has to be worked out before the fields below are overwritten, or it would compare the
        // product with itself.
        const bool same = product.id == _id && product.name == _name && chosen == _chosen;
        _id = product.id;
        _name = product.name;
        setObjectName(QStringLiteral("select-product-%1").arg(_id));
        setPlainToolTip(this, _name);
        setAccessibleName(_name);
        if (!same)
            setChosen(chosen);
    }

    // Repaints without a comparison of its own: bind() filters out unchanged tiles, and
    // _refreshTile calls it after a real toggle. The dynamic property makes the state readable
    // from outside by name.
    void setChosen(bool chosen)
    {
        _chosen = chosen;
        setProperty("chosen", chosen);
        update();
    }

    [[nodiscard]] qint64 id() const { return _id; }
    [[nodiscard]] int paints() const { return _paints; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Counts the paint events, so that paints() can tell whether a tile was repainted.
        ++_paints;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of half a pixel puts the centre of a 1 px pen in the middle of a pixel, which
        // keeps the outline sharp and inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 14, 14);
        const QColor brand = QColor::fromRgba(kBrand);
        if (_chosen) {
            p.fillPath(path, AppColors::withOpacity(kBrand, 0.08));
            p.setPen(QPen(AppColors::withOpacity(kBrand, 0.55), 1.2));
        } else {
            p.fillPath(path, QColor::fromRgba(AppColors::card));
            p.setPen(QPen(QColor::fromRgba(AppColors::border), 1));
        }
        p.drawPath(path);

        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int h = height();
        // Start side: the food icon on its tile.
        const int tile = 40;
        // With a tile 500 wide and 68 high the icon box starts at x 14, y 14 and the mark at x
        // 462, y 22. Right to left they swap sides: the icon starts at 446 and the mark at 14.
        QRect iconBox(14, (h - tile) / 2, tile, tile);
        // End side: the check mark.
        const int mark = 24;
        QRect markBox(width() - 14 - mark, (h - mark) / 2, mark, mark);
        if (rtl) {
            iconBox.moveLeft(width() - 14 - tile);
            markBox.moveLeft(14);
        }
        QPainterPath iconPath;
        iconPath.addRoundedRect(QRectF(iconBox), 11, 11);
        p.fillPath(iconPath, _chosen ? AppColors::withOpacity(kBrand, 0.14) : QColor::fromRgba(AppColors::mutedFill));
        const QColor iconColour = _chosen ? brand : QColor::fromRgba(AppColors::icon);
        // Taking 9 from each side of the 40 px box leaves 22, the size asked of the pixmap, so the
        // icon is not stretched. The check mark works the same way: 24 less 4 on both sides is 16.
        p.drawPixmap(iconBox.adjusted(9, 9, -9, -9),
                     AppIcons::pixmap(QStringLiteral("nav_fastfood"), iconColour, 22, devicePixelRatioF()));

        if (_chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(brand);
            p.drawEllipse(markBox);
            p.drawPixmap(markBox.adjusted(4, 4, -4, -4), AppIcons::pixmap(QStringLiteral("check"), Qt::white, 16, devicePixelRatioF()));
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor::fromRgba(AppColors::outline), 1.6));
            p.drawEllipse(QRectF(markBox).adjusted(1.5, 1.5, -1.5, -1.5));
        }

        // The text takes what is left between the two boxes with a gap of 12 to each.
        // QRect::right() is the last pixel inside, so at width 500 the text runs from 53 + 12 = 65
        // and is 462 - 12 - 65 = 385 wide.
        QRect text(iconBox.right() + 12, 0, markBox.left() - 12 - (iconBox.right() + 12), h);
        if (rtl)
            text = QRect(markBox.right() + 12, 0, iconBox.left() - 12 - (markBox.right() + 12), h);
        // The font must be set before the name is measured below: bold text is wider and is cut
        // earlier than regular text.
        p.setFont(_chosen ? _bold : _regular);
        p.setPen(_chosen ? brand : QColor::fromRgba(AppColors::textPrimary));
        // On a very narrow tile the width left for text can fall below zero; it is then measured
        // as zero.
        const QString shown = QFontMetrics(p.font()).elidedText(_name, Qt::ElideRight, qMax(0, text.width()));
        // The painter follows the widget's direction: the leading side is the start of the line.
        p.drawText(text, int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine, shown);
    }

    // The toggle happens on release and only inside the tile, so a press can be abandoned by
    // dragging off it. Other buttons do nothing, and an empty callback is skipped.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onToggle)
            _onToggle(_id);
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void(qint64)> _onToggle;
    // Stays 0 until the first bind(), and afterwards holds the last product bound, even while the
    // tile is hidden as an empty cell.
    qint64 _id = 0;
    QString _name;
    bool _chosen = false;
    QFont _regular;
    QFont _bold;
    int _paints = 0;
};

// A row of the grid: as many tiles as there are columns.
class TileRow final : public QWidget {
public:
    // The number of tiles is fixed for the life of the row, so a change of columns needs new rows,
    // which resizeEvent asks for through resetWidgets().
    TileRow(int columns, const std::function<void(qint64)> &onToggle)
    {
        auto *row = new QHBoxLayout(this);
        // The gap between rows is the bottom margin of each row. That is why the row height given
        // to the grid is tile plus spacing, 68 + 10 = 78.
        row->setContentsMargins(0, 0, 0, SelectProductsScreen::kTileSpacing);
        row->setSpacing(SelectProductsScreen::kTileSpacing);
        for (int i = 0; i < columns; ++i) {
            auto *tile = new SelectableProductTile(onToggle);
            // The empty cell of a short last row keeps its width.
            QSizePolicy policy = tile->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            tile->setSizePolicy(policy);
            tiles.append(tile);
            row->addWidget(tile, 1);
        }
    }
    // In column order: _bindRow uses the position in this list to find the product. The tiles
    // belong to the row through its layout.
    QList<SelectableProductTile *> tiles;
};

// Wraps the content in a bar of full width. The content may grow to kMaxWidth, after which the
// layout leaves equal space on both sides: in a bar 1400 wide there are 1368 inside the margins,
// so the content gets 1050 and 159 stay free on each side. The result has no parent yet; the
// caller places it in a layout, which takes it over.
QWidget *centred(QWidget *content, const QString &objectName, bool card)
{
    auto *outer = new QWidget;
    outer->setObjectName(objectName + QStringLiteral("-bar"));
    if (card) {
        outer->setAttribute(Qt::WA_StyledBackground);
        const QString name = outer->objectName();
        // The name is captured by value because the function is handed over and may run after this
        // call has returned. Selecting by that name keeps the border off the widgets inside the
        // bar.
        setThemedStyleSheet(outer, [name] {
            return QStringLiteral("QWidget#%1 { background: %2; border-bottom: 1px solid %3; }")
                .arg(name, promotionHex(AppColors::card), promotionHex(AppColors::border));
        });
    }
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(16, 0, 16, 0);
    content->setObjectName(objectName);
    content->setMaximumWidth(kMaxWidth);
    row->addWidget(content, 1);
    return outer;
}

} // namespace

// The filtered list starts as a copy of the full one, which relies on _products being declared,
// and so initialised, before _filtered. The ids passed in are not matched against the products:
// one without a tile still counts as chosen and is returned on confirm.
SelectProductsScreen::SelectProductsScreen(QList<ProductMinimalEntity> products, QList<qint64> selectedIds,
                                           Close onClose, QWidget *parent)
    : QWidget(parent)
    , _products(std::move(products))
    , _filtered(_products)
    , _onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("select-products-screen"));
    setLayoutDirection(Qt::RightToLeft);
    setPageBackground(this);
    // Lower-cased once, so that a keystroke need not convert every name again. Index i here
    // belongs to index i of _products, and neither list changes after the constructor.
    _lowerNames.reserve(_products.size());
    for (const ProductMinimalEntity &p : std::as_const(_products))
        _lowerNames.append(p.name.toLower());
    // A repeated id is taken at its first place only, so {5, 3, 5} becomes 5, 3. This keeps the
    // set and the ordered list at the same length, which the counters rely on.
    for (qint64 id : selectedIds)
        if (!_selected.contains(id)) {
            _selected.insert(id);
            _selectedOrder.append(id);
        }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header
    auto *header = new QWidget;
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 12, 0, 12);
    hl->setSpacing(12);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("select-products-back"));
    setPlainToolTip(back, DiscountT::back);
    back->setAccessibleName(DiscountT::back);
    back->setAutoRaise(true);
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::textPrimary));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, [this] { _cancel(); });
    hl->addWidget(back);
    hl->addWidget(iconTile(QStringLiteral("nav_list"), QColor::fromRgba(kBrand), 44, 22));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(DiscountT::productsTitle, 17, 700, AppColors::textPrimary));
    _subtitle = label(QString(), 12, 400, AppColors::description);
    _subtitle->setObjectName(QStringLiteral("select-products-subtitle"));
    titles->addWidget(_subtitle);
    hl->addLayout(titles, 1);
    outer->addWidget(centred(header, QStringLiteral("select-products-header"), true));

    // Body: search, toolbar, grid.
    auto *body = new QWidget;
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 14, 0, 0);
    bl->setSpacing(10);
    auto *searchBox = new QFrame;
    searchBox->setObjectName(QStringLiteral("select-products-search-box"));
    searchBox->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(searchBox, [] {
        return QStringLiteral("QFrame#select-products-search-box { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(promotionHex(AppColors::card), promotionHex(AppColors::outline));
    });
    searchBox->setFixedHeight(48);
    auto *sl = new QHBoxLayout(searchBox);
    sl->setContentsMargins(12, 0, 6, 0);
    sl->setSpacing(8);
    sl->addWidget(iconLabel(QStringLiteral("search"), AppColors::icon, 20));
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("select-products-search"));
    _search->setPlaceholderText(DiscountT::searchHint);
    _search->setFrame(false);
    _search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; font-size: 14px; }"));
    // The signal comes for typing and for clear() alike, so both go through the same filter.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) { _searchProducts(text); });
    sl->addWidget(_search, 1);
    _clearSearchButton = new QToolButton;
    _clearSearchButton->setObjectName(QStringLiteral("select-products-search-clear"));
    setPlainToolTip(_clearSearchButton, DiscountT::clear);
    _clearSearchButton->setAccessibleName(DiscountT::clear);
    _clearSearchButton->setAutoRaise(true);
    _clearSearchButton->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
    _clearSearchButton->setFixedSize(34, 34);
    _clearSearchButton->setCursor(Qt::PointingHandCursor);
    _clearSearchButton->hide();
    connect(_clearSearchButton, &QToolButton::clicked, this, [this] { _clearSearch(); });
    sl->addWidget(_clearSearchButton);
    bl->addWidget(searchBox);

    // Of a fixed height: the chip and the button that come with a first choice never move
    // the grid, so a toggle repaints its tile alone.
    auto *toolbarRow = new QWidget;
    toolbarRow->setObjectName(QStringLiteral("select-products-toolbar"));
    toolbarRow->setFixedHeight(36);
    auto *toolbar = new QHBoxLayout(toolbarRow);
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->setSpacing(8);
    _shownCount = label(QString(), 13, 600, AppColors::label);
    _shownCount->setObjectName(QStringLiteral("select-products-count"));
    toolbar->addWidget(_shownCount);
    toolbar->addStretch(1);
    _chosenChip = chip(QString(), QColor::fromRgba(kBrand), QStringLiteral("select-products-chosen"));
    toolbar->addWidget(_chosenChip);
    _clearAllButton = new QPushButton(DiscountT::clearAll);
    _clearAllButton->setObjectName(QStringLiteral("select-products-clear-all"));
    textButton(_clearAllButton);
    _clearAllButton->setMinimumHeight(34);
    connect(_clearAllButton, &QPushButton::clicked, this, [this] { _clearAll(); });
    toolbar->addWidget(_clearAllButton);
    // Laid out while hidden, so that a first choice shows them in place and paints only them.
    for (QWidget *w : {static_cast<QWidget *>(_chosenChip), static_cast<QWidget *>(_clearAllButton)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    bl->addWidget(toolbarRow);

    const auto toggle = [this](qint64 id) { _toggleProduct(id); };
    // The factory reads _columns at the time a row is made, so the count must be set before the
    // grid is asked for new rows. _bindRow depends on every row of this grid being a TileRow.
    _grid = new LazyListView([this, toggle]() -> QWidget * { return new TileRow(qMax(1, _columns), toggle); },
                             [this](QWidget *row, int index) { _bindRow(row, index); });
    _grid->setObjectName(QStringLiteral("select-products-grid"));
    _grid->setFooter(8);
    // Reached by the keyboard; a press on a tile does not move the focus, which would
    // repaint the whole list for its focus frame.
    _grid->setFocusPolicy(Qt::TabFocus);
    bl->addWidget(_grid, 1);

    _empty = new QWidget;
    _empty->setObjectName(QStringLiteral("select-products-empty"));
    auto *el = new QVBoxLayout(_empty);
    el->addStretch(1);
    el->addWidget(iconLabel(QStringLiteral("search_off"), AppColors::muted, 48), 0, Qt::AlignHCenter);
    QLabel *nothing = label(DiscountT::nothingFound, 14, 600, AppColors::description);
    nothing->setAlignment(Qt::AlignCenter);
    el->addWidget(nothing);
    el->addStretch(2);
    _empty->hide();
    bl->addWidget(_empty, 1);
    auto *bodyBar = centred(body, QStringLiteral("select-products-body"), false);
    outer->addWidget(bodyBar, 1);

    // Actions
    auto *actions = new QWidget;
    auto *al = new QHBoxLayout(actions);
    al->setContentsMargins(0, 12, 0, 12);
    al->setSpacing(10);
    al->addStretch(1);
    auto *cancel = new QPushButton(DiscountT::cancel);
    cancel->setObjectName(QStringLiteral("select-products-cancel"));
    textButton(cancel);
    cancel->setMinimumWidth(110);
    connect(cancel, &QPushButton::clicked, this, [this] { _cancel(); });
    al->addWidget(cancel);
    _confirm = new QPushButton;
    _confirm->setObjectName(QStringLiteral("confirm-selected-products-button"));
    filledButton(_confirm);
    _confirm->setMinimumWidth(170);
    connect(_confirm, &QPushButton::clicked, this, [this] { _finish(); });
    al->addWidget(_confirm);
    QWidget *actionBar = centred(actions, QStringLiteral("select-products-actions"), true);
    const QString actionName = actionBar->objectName();
    // centred() draws the line below a bar; the actions sit at the bottom of the page and need it
    // above instead.
    setThemedStyleSheet(actionBar, [actionName] {
        return QStringLiteral("QWidget#%1 { background: %2; border-top: 1px solid %3; }")
            .arg(actionName, promotionHex(AppColors::card), promotionHex(AppColors::border));
    });
    outer->addWidget(actionBar);

    // One column, so one product to a row, until a resize event reports a width that allows two.
    // The widgets read by _refreshCounts all exist by now, which is why it is called last.
    _columns = 1;
    _grid->setRows(int(_filtered.size()), kTileHeight + kTileSpacing);
    _refreshCounts();
}

// Works only when the column count changes, at a width of 900. The order matters: the new count
// first, then the old rows thrown away because they hold the wrong number of tiles, then the row
// count rounded up. Five products in two columns give (5 + 2 - 1) / 2 = 3 rows.
void SelectProductsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = width() >= kWideBreakpoint ? 2 : 1;
    if (columns == _columns)
        return;
    _columns = columns;
    _grid->resetWidgets();
    _grid->setRows(int((_filtered.size() + _columns - 1) / _columns), kTileHeight + kTileSpacing);
}

// Both keys leave the page as cancel does. Returning without the base call keeps the event
// accepted, so a parent does not act on the same key as well.
void SelectProductsScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        _cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Fills one row from the filtered list. The product index is row times columns plus position: with
// five products in two columns, row 2 shows index 4 and then finds 5 past the end, so its second
// cell is emptied.
void SelectProductsScreen::_bindRow(QWidget *row, int index)
{
    auto *tiles = static_cast<TileRow *>(row);
    for (int i = 0; i < tiles->tiles.size(); ++i) {
        SelectableProductTile *tile = tiles->tiles.at(i);
        const qsizetype at = qsizetype(index) * _columns + i;
        // The object name is cleared so that the hidden tile cannot be found under the name of the
        // product it showed before.
        if (at >= _filtered.size()) {
            // The empty cell of a short last row keeps its place.
            tile->setObjectName(QString());
            tile->setVisible(false);
            continue;
        }
        const ProductMinimalEntity &product = _filtered.at(at);
        tile->bind(product, _isChosen(product.id));
        tile->setVisible(true);
    }
}

// The set answers whether an id is chosen, the list keeps the order for the result, and both have
// to change together. An id removed and chosen again moves to the end: 5, 3 becomes 3 and then 3,
// 5.
void SelectProductsScreen::_toggleProduct(qint64 id)
{
    if (_selected.contains(id)) {
        _selected.remove(id);
        _selectedOrder.removeOne(id);
    } else {
        _selected.insert(id);
        _selectedOrder.append(id);
    }
    _refreshTile(id);
    _refreshCounts();
}

// Looks for the tile among the rows that exist as widgets. If the product is scrolled out of view
// there is nothing to do, since bind() gives it the right state when it returns. Hidden tiles are
// passed over because an empty cell still holds the id of an earlier product.
void SelectProductsScreen::_refreshTile(qint64 id)
{
    const auto tiles = _grid->viewport()->findChildren<SelectableProductTile *>(QString(), Qt::FindChildrenRecursively);
    for (SelectableProductTile *tile : tiles)
        if (tile->isVisible() && tile->id() == id)
            tile->setChosen(_isChosen(id));
}

// Matches the trimmed text anywhere in a name, without regard to case, and keeps the order of the
// products. Blank text brings back the whole list.
void SelectProductsScreen::_searchProducts(const QString &text)
{
    const QString query = text.trimmed().toLower();
    _filtered.clear();
    if (query.isEmpty()) {
        _filtered = _products;
    } else {
        for (qsizetype i = 0; i < _products.size(); ++i)
            if (_lowerNames.at(i).contains(query))
                _filtered.append(_products.at(i));
    }
    // Looks at the raw text, not the trimmed query: a field holding only spaces filters nothing
    // but can still be cleared.
    _clearSearchButton->setVisible(!text.isEmpty());
    _grid->verticalScrollBar()->setValue(0);
    _grid->setRows(int((_filtered.size() + qMax(1, _columns) - 1) / qMax(1, _columns)), kTileHeight + kTileSpacing);
    _refreshCounts();
}

void SelectProductsScreen::_clearSearch()
{
    _search->clear();
    _searchProducts(QString());
}

// Drops the whole choice, including products that the current search hides. The rows are bound
// again together instead of searching for a tile per id.
void SelectProductsScreen::_clearAll()
{
    _selected.clear();
    _selectedOrder.clear();
    _grid->rebindAll();
    _refreshCounts();
}

// Brings every text and visibility that depends on the two lists into line, so it has to run after
// each change to either. The chip gets its text even at zero, while it is hidden. The grid and the
// notice that nothing was found share one place, and exactly one of them is shown.
void SelectProductsScreen::_refreshCounts()
{
    const int chosen = int(_selectedOrder.size());
    _subtitle->setText(chosen > 0 ? QString::number(chosen) + DiscountT::selectionChosenSuffix : DiscountT::selectionHint);
    _shownCount->setText(QString::number(_filtered.size()) + DiscountT::productSuffix);
    _chosenChip->setText(QString::number(chosen) + DiscountT::chosenSuffix);
    _chosenChip->setVisible(chosen > 0);
    _clearAllButton->setVisible(chosen > 0);
    _confirm->setText(chosen > 0 ? DiscountT::confirmPrefix + QString::number(chosen) + DiscountT::productSuffix : DiscountT::confirmNone);
    const bool none = _filtered.isEmpty();
    _grid->setVisible(!none);
    _empty->setVisible(none);
}

// Confirming with nothing chosen hands over an empty list, which is different from the nullopt of
// a cancel. The flag is set before the callback, so a second click or a call made from inside the
// callback does nothing.
void SelectProductsScreen::_finish()
{
    if (_closed)
        return;
    _closed = true;
    if (_onClose)
        _onClose(_selectedOrder);
}

void SelectProductsScreen::_cancel()
{
    if (_closed)
        return;
    _closed = true;
    if (_onClose)
        _onClose(std::nullopt);
}

} // namespace velmora

#include "select_products_screen.moc"
