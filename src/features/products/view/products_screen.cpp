/*
 * Builds the products page once and then redraws it from the cubit's state. A change signal leads
 * to _render, which picks the page of the body stack and hands over to _renderCategories and
 * _renderList; these compare the new state with `_shown`, the one drawn last, to skip needless
 * work. List rows are made by a factory for the current `_listKind` and filled by index from the
 * cubit's state. Taps, typing and dialogs call the cubit, whose next change draws the result.
 * Coroutines here hold a QPointer to the screen and test it after waiting, since the page may be
 * gone by then.
 */
#include "features/products/view/products_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/platform/preference_store.h"
#include "core/services/realtime/realtime_ui_events.h"
#include "core/utils/digits.h"
#include "core/utils/money.h"
#include "features/products/bloc/products_cubit.h"
#include "features/products/view/categories_widget.h"
#include "ui/widgets/lazy_list_view.h"
#include "features/products/view/product_details_surface.h"
#include "features/products/view/product_widget.h"
#include "features/products/view/quick_price_editor.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_tab_switcher.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/my_snack_bar.h"

#include <QCoro/QCoroTimer>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {
namespace ProductsT = products_view_texts;
using products_view::textLabel;

namespace {

// The button comes back without a parent: the caller has to put it in a layout, which gives it an
// owner. The height is fixed, so the style sheet sets horizontal padding alone.
QPushButton *brandButton(const QString &text, const QString &icon)
{
    auto *button = new QPushButton(text);
    button->setIcon(AppIcons::icon(icon, QColor::fromRgba(AppColors::onBrand)));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(42);
    setThemedStyleSheet(button, [] {
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                              " padding: 0 18px; font-size: 13px; font-weight: 600; }"
                              "QPushButton:hover { background: %3; }")
            .arg(QColor::fromRgba(AppColors::brand).name(), QColor::fromRgba(AppColors::onBrand).name(),
                 QColor::fromRgba(AppColors::brand).darker(108).name());
    });
    return button;
}

// The deleted product card: thumbnail, name, category, price in Persian digits and the
// restore button, side by side from 500 px times the text scale, else the button below.
class DeletedProductCard final : public QFrame {
public:
    // Both heights are those of the whole row, with the gap of 9 below the card inside: the card
    // itself gets 83 or 137 px. _rowHeight therefore returns them as they are, while it adds the
    // gap for ProductWidget.
    static constexpr int kWideHeight = 92;
    static constexpr int kNarrowHeight = 146;

    // Builds the card with an empty product; what it shows comes later from set, which may run
    // many times as the row is reused.
    explicit DeletedProductCard(std::function<void(const Product &)> onRestore)
        : _onRestore(std::move(onRestore))
    {
        auto *outer = new QVBoxLayout(this);
        // The space between two rows is this bottom margin, within the row's own height.
        outer->setContentsMargins(0, 0, 0, ProductWidget::kSpacing);
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("deleted-card"));
        card->setAttribute(Qt::WA_StyledBackground);
        setThemedStyleSheet(card, [] {
            return QStringLiteral("QFrame#deleted-card { background: %1; border: 1px solid %2; border-radius: 16px; }")
                .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name());
        });
        outer->addWidget(card);
        _thumbnail = new ProductThumbnail(Product{}, 56);
        _name = textLabel(QString(), 14, 700, AppColors::textPrimary, true);
        // Holds a long name to two lines of its font plus 2 px of slack: a line spacing of 20
        // gives at most 42 px.
        _name->setMaximumHeight(_name->fontMetrics().lineSpacing() * 2 + 2);
        _category = textLabel(QString(), 12, 400, AppColors::description);
        _price = textLabel(QString(), 13, 600, AppColors::body);
        _button = new QPushButton(ProductsT::kRestore);
        _button->setCursor(Qt::PointingHandCursor);
        _button->setFixedHeight(40);
        _button->setIcon(AppIcons::icon(QStringLiteral("restore"), QColor::fromRgba(AppColors::brand)));
        AppButtonStyles::apply(_button, AppButtonStyles::primary);
    // The icon and the text together in the middle, also right to left.
    _button->setStyleSheet(QStringLiteral("QPushButton { text-align: center; }"));
        // The spinner is a child of the button outside any layout, so set has to place it by hand.
        _spinner = new CircularProgress(16, 2, QColor::fromRgba(AppColors::brand), _button);
        _spinner->hide();
        // `_product` is read at the moment of the click, so a reused card reports the product it
        // was last given.
        connect(_button, &QPushButton::clicked, this, [this] {
            if (_onRestore)
                _onRestore(_product);
        });
        auto *details = new QWidget;
        auto *detailsRow = new QHBoxLayout(details);
        detailsRow->setContentsMargins(0, 0, 0, 0);
        detailsRow->setSpacing(12);
        detailsRow->addWidget(_thumbnail, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(_name);
        texts->addWidget(_category);
        texts->addWidget(_price);
        detailsRow->addLayout(texts, 1);
        // A plain QBoxLayout because resizeEvent switches its direction. The stretch of 1 gives
        // the spare space to the details and leaves the button at its own size.
        _layout = new QBoxLayout(QBoxLayout::LeftToRight, card);
        _layout->setContentsMargins(14, 10, 14, 10);
        _layout->setSpacing(12);
        _layout->addWidget(details, 1);
        _layout->addWidget(_button);
    }

    // Fills the card for one product and has to overwrite everything that depends on it, as the
    // card may have shown another one before. While `restoring` is true the button is disabled, so
    // a second click cannot start the same restore again, and its icon gives way to the spinner.
    void set(const Product &product, bool restoring)
    {
        _product = product;
        // The object names carry the id and so change with the product: id 17 gives
        // "deleted-product-17" and "restore-product-17".
        setObjectName(QStringLiteral("deleted-product-") + QString::number(product.id));
        _button->setObjectName(QStringLiteral("restore-product-") + QString::number(product.id));
        _thumbnail->setProduct(product);
        _name->setText(product.name);
        _category->setText(product.category.name);
        _price->setText(formatGrouped(product.price, DigitSet::persian) + ProductsT::kToman);
        _button->setEnabled(!restoring);
        _button->setIcon(restoring ? QIcon()
                                   : AppIcons::icon(QStringLiteral("restore"), QColor::fromRgba(AppColors::brand)));
        _spinner->setVisible(restoring);
        // Child positions are not mirrored, so 14 counts from the left edge in both layout
        // directions. With the button 40 high and the spinner 16, y is (40 - 16) / 2 = 12.
        _spinner->move(14, (_button->height() - 16) / 2);
    }

    // Widgets here have no text scale apart from the screen's, which logical pixels
    // already carry: the scale is 1.
    static bool sideBySide(int width) { return width >= 500; }

protected:
    // Turns the card at its own width: 499 stacks the button below the details, 500 puts them side
    // by side. _rowHeight asks sideBySide the same question with the list viewport's width, so
    // both widths must fall on the same side of 500 for the content to fit the row.
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        const bool wide = sideBySide(width());
        _layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Going back to 0 lifts the minimum of the wide form, which would otherwise stay on the
        // button after the card became narrow.
        _button->setMinimumWidth(wide ? 130 : 0);
    }

private:
    std::function<void(const Product &)> _onRestore;
    Product _product;
    ProductThumbnail *_thumbnail;
    QLabel *_name;
    QLabel *_category;
    QLabel *_price;
    QPushButton *_button;
    CircularProgress *_spinner;
    QBoxLayout *_layout;
};

// One entry of the category column, reused for other categories as the column scrolls: a
// folder icon and the name, highlighted while selected.
class CategoryEntry final : public QWidget {
public:
    // The column's rows are 45 px high: 40 px are painted and the gap of 5 stays blank below.
    static constexpr int kHeight = 40;
    static constexpr int kGap = 5;

    explicit CategoryEntry(std::function<void(qint64)> onTap)
        : _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the entry when the mouse enters or leaves. paintEvent asks underMouse
        // for the hover tint, which would otherwise appear or vanish late.
        setAttribute(Qt::WA_Hover);
    }
    // Takes over another category or another selection. The entry is painted by hand, so nothing
    // changes on screen without the update at the end; paintEvent reads `_selected`, not the
    // dynamic property.
    void set(const Category &category, bool selected)
    {
        _category = category;
        _selected = selected;
        setObjectName(QStringLiteral("product-category-%1").arg(category.id));
        setProperty("selected", selected);
        setPlainToolTip(this, category.name);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Uses kHeight and not height(), so that the highlight leaves the gap below the entry
        // free.
        const QRectF box(0, 0, width(), kHeight);
        const bool hover = underMouse();
        if (_selected || hover) {
            p.setPen(Qt::NoPen);
            // Three strengths of the brand colour: 0.04 for hover alone, 0.09 for selected, 0.12
            // for both. An entry with neither gets no box.
            p.setBrush(AppColors::withOpacity(AppColors::brand, _selected ? (hover ? 0.12 : 0.09) : 0.04));
            p.drawRoundedRect(box, 10, 10);
        }
        const QColor colour = _selected ? QColor::fromRgba(AppColors::brand) : QColor::fromRgba(AppColors::textPrimary);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int icon = 18;
        // Painter coordinates are not mirrored, so the right-to-left place is worked out here. At
        // a width of 210 the icon starts at x = 182, or at 10 left to right; y is (40 - 18) / 2 =
        // 11.
        const QRect iconRect(rtl ? width() - 10 - icon : 10, (kHeight - icon) / 2, icon, icon);
        p.drawPixmap(iconRect,
                     AppIcons::pixmap(QStringLiteral("folder"),
                                      _selected ? QColor::fromRgba(AppColors::brand) : QColor::fromRgba(AppColors::icon),
                                      icon, devicePixelRatioF()));
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(_selected ? QFont::Bold : QFont::Medium);
        p.setFont(f);
        p.setPen(colour);
        // The width takes off both paddings of 10, the icon and the space of 8. At 210 that leaves
        // 164: right to left the text spans 10 to 174 and ends 8 px before the icon at 182, left
        // to right it spans 36 to 200.
        const QRect textRect(rtl ? 10 : 10 + icon + 8, 0, width() - 20 - icon - 8, kHeight);
        const QString text = QFontMetrics(f).elidedText(_category.name, Qt::ElideRight, textRect.width());
        // AlignAbsolute keeps the right edge meant literally; without it Qt swaps left and right
        // in a right-to-left layout and the text would move away from the icon.
        p.drawText(textRect, Qt::AlignVCenter | (rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeft),
                   text);
    }
    // A tap counts when the left button is let go inside the entry, so dragging out before the
    // release cancels it.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap(_category.id);
    }

private:
    std::function<void(qint64)> _onTap;
    Category _category;
    bool _selected = false;
};

} // namespace

// Creates the widget tree, connects the cubit and draws the first state at the end. The order of
// the pages added to `_bodyStack` and `_listStack` matters, because _render and _renderList choose
// them by number.
ProductsScreen::ProductsScreen(std::unique_ptr<ProductsCubit> cubit, Navigation navigation, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _nav(std::move(navigation))
{
    setObjectName(QStringLiteral("products-screen"));
    setPageBackground(this);
    // Lets the page itself take the keyboard focus, by click or by tab, which keyPressEvent needs
    // to see Escape.
    setFocusPolicy(Qt::StrongFocus);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    _bodyStack = new QStackedWidget;
    root->addWidget(_bodyStack);
    // Page 0 is the loading view, page 1 the retry host and page 2 the content.
    _bodyStack->addWidget(new MyLoading);
    _retryHost = new QWidget;
    auto *retryLayout = new QVBoxLayout(_retryHost);
    retryLayout->setContentsMargins(0, 0, 0, 0);
    _bodyStack->addWidget(_retryHost);

    // Content: centred, at most 1320 wide.
    auto *contentHost = new QWidget;
    auto *hostRow = new QHBoxLayout(contentHost);
    hostRow->setContentsMargins(0, 0, 0, 0);
    _content = new QWidget;
    _content->setMaximumWidth(kMaxContentWidth);
    hostRow->addWidget(_content);
    _bodyStack->addWidget(contentHost);

    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(16, 14, 16, 0);
    column->setSpacing(12);
    column->addWidget(_buildHeader());

    _tabs = new AppTabSwitcher({ProductsT::kTabProducts, ProductsT::kTabDeleted}, true);
    _tabs->setMaximumWidth(440);
    _tabs->tabButton(0)->setObjectName(QStringLiteral("active-products-filter"));
    _tabs->tabButton(1)->setObjectName(QStringLiteral("deleted-products-filter"));
    _tabs->tabButton(0)->setIcon(AppIcons::icon(QStringLiteral("menu"), AppColors::icon));
    _tabs->tabButton(1)->setIcon(AppIcons::icon(QStringLiteral("inventory"), AppColors::icon));
    // The tab is first set back to what the state shows and moves when _render draws the new
    // state. The switcher thus stays in step with the list whatever becomes of the request.
    connect(_tabs, &AppTabSwitcher::tapped, this, [this](int index) {
        _tabs->setCurrentIndex(_cubit->state().showingDeleted ? 1 : 0);
        fireAndForget(_cubit->showDeleted(index == 1), QStringLiteral("products.show-deleted"));
    });
    column->addWidget(_tabs, 0, Qt::AlignLeading);

    auto *body = new QHBoxLayout;
    body->setSpacing(14);
    column->addLayout(body, 1);

    // The category column.
    _sidebar = new QFrame;
    _sidebar->setObjectName(QStringLiteral("product-category-sidebar"));
    _sidebar->setFixedWidth(kSidebarWidth);
    _sidebar->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(_sidebar, [] {
        return QStringLiteral("QFrame#product-category-sidebar { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name());
    });
    auto *sideColumn = new QVBoxLayout(_sidebar);
    sideColumn->setContentsMargins(10, 14, 10, 10);
    sideColumn->setSpacing(10);
    sideColumn->addWidget(textLabel(ProductsT::kCategories, 14, 700, AppColors::textPrimary));
    _sidebarEmpty = textLabel(ProductsT::kNoCategories, 12, 400, AppColors::description, true);
    sideColumn->addWidget(_sidebarEmpty);
    // The first function makes an empty entry, the second fills it for an index. Both read the
    // cubit's current state when they run, so no copy of the categories is kept for the column.
    _sidebarList = new LazyListView([this]() -> QWidget * {
        return new CategoryEntry([this](qint64 id) { _selectCategory(id); });
    },
                                    [this](QWidget *row, int index) {
                                        const ProductsState &st = _cubit->state();
                                        // An index outside the present categories leaves the row
                                        // as it was, since the state may have shrunk since the
                                        // rows were counted.
                                        if (index < 0 || index >= st.categories.size())
                                            return;
                                        const Category &c = st.categories.at(index);
                                        // The static_cast holds because the factory above makes
                                        // nothing but CategoryEntry. With no selected category the
                                        // comparison is skipped and no entry is highlighted.
                                        static_cast<CategoryEntry *>(row)->set(
                                            c, st.selectedCategoryId && *st.selectedCategoryId == c.id);
                                    });
    _sidebarList->setObjectName(QStringLiteral("product-category-list"));
    _sidebarList->setFooter(0);
    sideColumn->addWidget(_sidebarList, 1);
    body->addWidget(_sidebar);

    // The products area.
    auto *area = new QWidget;
    auto *areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(10);
    body->addWidget(area, 1);

    _searchBox = new QFrame;
    _searchBox->setObjectName(QStringLiteral("products-search-box"));
    _searchBox->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(_searchBox, [] {
        return QStringLiteral("QFrame#products-search-box { background: %1; border: 1px solid %2; border-radius: 14px; }"
                              "QLineEdit { background: transparent; border: none; font-size: 13px; }")
            .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name());
    });
    _searchBox->setFixedHeight(46);
    auto *searchRow = new QHBoxLayout(_searchBox);
    searchRow->setContentsMargins(12, 0, 8, 0);
    searchRow->setSpacing(8);
    searchRow->addWidget(iconLabel(QStringLiteral("search"), AppColors::description, 20));
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("products-search-field"));
    _search->setPlaceholderText(ProductsT::kSearchHint);
    searchRow->addWidget(_search, 1);
    _searchClear = new QToolButton;
    _searchClear->setObjectName(QStringLiteral("products-search-clear"));
    setPlainToolTip(_searchClear, ProductsT::kClearSearch);
    _searchClear->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
    _searchClear->setAutoRaise(true);
    _searchClear->setCursor(Qt::PointingHandCursor);
    // The field starts empty and textChanged has not fired yet, so the clear button has to be
    // hidden here.
    _searchClear->hide();
    searchRow->addWidget(_searchClear);
    // textEdited fires for the user's typing but not for clear() or setText(). This lets
    // _selectCategory and _openProductForm empty the field without starting another search.
    connect(_search, &QLineEdit::textEdited, this, [this](const QString &text) { _cubit->search(text); });
    // textChanged also fires for changes made in code, so the clear button disappears when
    // _selectCategory or _clearSearch empties the field.
    connect(_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { _searchClear->setVisible(!text.isEmpty()); });
    connect(_searchClear, &QToolButton::clicked, this, [this] { _clearSearch(); });
    areaColumn->addWidget(_searchBox);

    _chipsBox = new QFrame;
    _chipsBox->setObjectName(QStringLiteral("products-chips-box"));
    _chipsBox->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(_chipsBox, [] {
        return QStringLiteral("QFrame#products-chips-box { background: %1; border-radius: 14px; }")
            .arg(QColor::fromRgba(AppColors::card).name());
    });
    auto *chipsLayout = new QVBoxLayout(_chipsBox);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    _chips = new CategoriesWidget([this](qint64 id) { _selectCategory(id); });
    chipsLayout->addWidget(_chips);
    areaColumn->addWidget(_chipsBox);

    // This host keeps its 2 px in the column at all times; _render shows and hides the bar inside
    // it, so the list does not jump when loading starts or ends.
    _loadingBar = new QWidget;
    _loadingBar->setFixedHeight(2);
    auto *barLayout = new QHBoxLayout(_loadingBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("products-linear-loading"));
    setThemedStyleSheet(bar, [] {
        return QStringLiteral("background: %1;").arg(QColor::fromRgba(AppColors::brand).name());
    });
    barLayout->addWidget(bar);
    areaColumn->addWidget(_loadingBar);

    // Page 0 is the retry host, 1 the loading view, 2 the empty text and 3 the list; _renderList
    // relies on these numbers.
    _listStack = new QStackedWidget;
    _listRetryHost = new QWidget;
    auto *listRetryLayout = new QVBoxLayout(_listRetryHost);
    listRetryLayout->setContentsMargins(0, 0, 0, 0);
    _listStack->addWidget(_listRetryHost);
    _listStack->addWidget(new MyLoading);
    auto *emptyHost = new QWidget;
    auto *emptyLayout = new QVBoxLayout(emptyHost);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(iconLabel(QStringLiteral("inventory"), AppColors::muted, 56), 0, Qt::AlignHCenter);
    _empty = textLabel(QString(), 14, 500, AppColors::description, true);
    _empty->setObjectName(QStringLiteral("products-empty"));
    _empty->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(_empty);
    emptyLayout->addStretch(2);
    _listStack->addWidget(emptyHost);
    // Picks the row type from `_listKind` at the time a row is made. _renderList must therefore
    // set the kind before it resets the list's widgets.
    _list = new LazyListView([this]() -> QWidget * {
        if (_listKind == ListKind::deleted) {
            return new DeletedProductCard([this](const Product &p) {
                fireAndForget(_confirmRestore(p), QStringLiteral("products.restore"));
            });
        }
        ProductWidget::Actions actions;
        actions.onOpenDetails = [this](const Product &p) { openDetails(p); };
        actions.onQuickPrice = [this](const Product &p) { openQuickPrice(p); };
        actions.onStatusAction = [this](const Product &p, ProductStatusAction action) {
            fireAndForget(_cubit->toggleStatus(p.id, action), QStringLiteral("products.toggle-status"));
        };
        return new ProductWidget(_listKind == ListKind::desktop, std::move(actions));
    },
                             [this](QWidget *row, int index) { _bindRow(row, index); });
    _list->setObjectName(QStringLiteral("products-list"));
    // The footer of 90 is more than the 80 px that the floating add button covers at the bottom:
    // 56 high plus 24 off the edge.
    _list->setFooter(90);
    connect(_list, &LazyListView::refreshRequested, this,
            [this] { fireAndForget(_cubit->refresh(), QStringLiteral("products.refresh")); });
    // The guide points at the first row's price area, which exists once the list has laid out its
    // rows; hence the attempt starts from this signal.
    connect(_list, &LazyListView::laidOut, this, [this] { _scheduleQuickPriceGuide(); });
    _listStack->addWidget(_list);
    areaColumn->addWidget(_listStack, 1);

    // A child of the screen outside the layouts, so that it floats over the content; _relayout
    // places it.
    _mobileAdd = new QToolButton(this);
    _mobileAdd->setObjectName(QStringLiteral("mobile-add-product-button"));
    _mobileAdd->setIcon(AppIcons::icon(QStringLiteral("add"), QColor::fromRgba(AppColors::onBrand)));
    _mobileAdd->setIconSize(QSize(26, 26));
    _mobileAdd->setFixedSize(56, 56);
    _mobileAdd->setCursor(Qt::PointingHandCursor);
    setPlainToolTip(_mobileAdd, ProductsT::kAddProduct);
    setThemedStyleSheet(_mobileAdd, [] {
        return QStringLiteral("QToolButton { background: %1; border: none; border-radius: 18px; }")
            .arg(QColor::fromRgba(AppColors::brand).name());
    });
    connect(_mobileAdd, &QToolButton::clicked, this,
            [this] { fireAndForget(_openProductForm(std::nullopt), QStringLiteral("products.open-form")); });

    connect(_cubit.get(), &ProductsCubit::changed, this, [this] { _render(); });
    RealtimeUIEvents::listen(this, [this](const RealtimeUIEvent &event) {
        if (event.type == RealtimeUIEventType::refreshCategories)
            fireAndForget(_cubit->fetchCategoriesFromProducts(), QStringLiteral("products.refresh-categories"));
    });
    // _relayout comes first because it settles the wide or narrow form that _render draws. As long
    // as `_rendered` is false it just stores the form and draws nothing itself.
    _relayout();
    _render();
}

// The cubit is closed while the screen is still whole. The child widgets outlive the members, as
// QWidget's destructor deletes them afterwards.
ProductsScreen::~ProductsScreen()
{
    if (_cubit)
        _cubit->close();
}

// Also sets `_counter` and `_desktopAdd`, which _render and _relayout use without a check, so it
// has to run before either of them.
QWidget *ProductsScreen::_buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("products-page-header"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = textLabel(ProductsT::kPageTitle, 20, 700, AppColors::textPrimary);
    title->setObjectName(QStringLiteral("products-page-title"));
    titles->addWidget(title);
    _counter = textLabel(QString(), 12, 400, AppColors::description);
    _counter->setObjectName(QStringLiteral("products-counter"));
    titles->addWidget(_counter);
    row->addLayout(titles, 1);
    auto *add = brandButton(ProductsT::kAddProduct, QStringLiteral("add"));
    add->setObjectName(QStringLiteral("desktop-add-product-button"));
    connect(add, &QPushButton::clicked, this,
            [this] { fireAndForget(_openProductForm(std::nullopt), QStringLiteral("products.open-form")); });
    _desktopAdd = add;
    row->addWidget(add, 0, Qt::AlignVCenter);
    return header;
}

// Null when there is nothing to point at: in the deleted view, before a first list was drawn, and
// when row 0 has no widget or a hidden one. Callers must test the result.
QWidget *ProductsScreen::firstPriceAnchor() const
{
    if (_listKind == ListKind::deleted || _listKind == ListKind::none)
        return nullptr;
    auto *row = qobject_cast<ProductWidget *>(_list->rowWidget(0));
    return row && row->isVisible() ? row->priceArea() : nullptr;
}

void ProductsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

// Derives the form from the width and, for the category column, from the active view. A changed
// form needs a full _render, since the row type or the place of the categories differs. Within the
// same form just the row height is refreshed: deleted cards change height at 500 px of viewport
// width, which need not coincide with a change of form.
void ProductsScreen::_relayout()
{
    const int w = width();
    const bool desktop = w >= kDesktopFrom;
    const bool sidebar = w >= kSidebarFrom && !_cubit->state().showingDeleted;
    const bool changed = desktop != _desktop || sidebar != _sidebarShown || !_rendered;
    _desktop = desktop;
    _sidebarShown = sidebar;
    _desktopAdd->setVisible(desktop);
    _mobileAdd->setVisible(!desktop);
    // Set by hand to 24 px from the left and bottom edges: a screen 800 high gives y = 800 - 56 -
    // 24 = 720. raise keeps the button above the body stack.
    _mobileAdd->move(24, height() - _mobileAdd->height() - 24);
    _mobileAdd->raise();
    _sidebar->setVisible(sidebar);
    if (changed && _rendered)
        _render();
    else if (_rendered)
        _list->setRows(_list->count(), _rowHeight());
}

// The height of a whole row, gap included: 78 + 9 = 87 for desktop rows, 76 + 9 = 85 for mobile
// ones and for a list that has no kind yet, 92 or 146 for deleted cards.
int ProductsScreen::_rowHeight() const
{
    switch (_listKind) {
    case ListKind::deleted:
        return (DeletedProductCard::sideBySide(_list->viewport()->width()) ? DeletedProductCard::kWideHeight
                                                                           : DeletedProductCard::kNarrowHeight);
    case ListKind::desktop:
        return ProductWidget::kDesktopHeight + ProductWidget::kSpacing;
    default:
        return ProductWidget::kMobileHeight + ProductWidget::kSpacing;
    }
}

void ProductsScreen::_render()
{
    // A copy, not a reference: clearing the message below changes the cubit's state while this
    // method still runs, and the copy becomes `_shown` at the end.
    const ProductsState s = _cubit->state();
    const bool first = !_rendered;
    _rendered = true;

    // A message is taken out of the state as soon as it was shown, so that later renders do not
    // show it again.
    if (s.uiMessage) {
        MySnackBar(this).show(*s.uiMessage);
        _cubit->clearUiMessage();
        return; // clearing emitted the state without the message, which rendered already
    }

    // Worked out again here because switching between the active and deleted views changes it
    // without a resize.
    _sidebarShown = width() >= kSidebarFrom && !s.showingDeleted;
    _sidebar->setVisible(_sidebarShown);

    // Loading wins over an error, and an error over the content. The parts of the content are
    // still updated below in all three cases, so they are current when their page comes back.
    if (s.categoriesLoading) {
        _bodyStack->setCurrentIndex(0);
    } else if (s.categoryError) {
        // The retry view is rebuilt for a new message or when its page was not showing; otherwise
        // the present one stays and is not replaced under the user's pointer.
        if (_shown.categoryError != s.categoryError || first || _bodyStack->currentIndex() != 1) {
            for (QWidget *old : _retryHost->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                // The old view may be the one whose button led here, so it must not be deleted
                // while its handler is running. Hiding it takes it out of the layout until the
                // event loop deletes it.
                old->hide();
                old->deleteLater();
            }
            RetryWidgetOptions options;
            options.message = *s.categoryError;
            options.onRetry = [this] { fireAndForget(_cubit->retry(), QStringLiteral("products.retry")); };
            _retryHost->layout()->addWidget(new MyRetryWidget(options));
        }
        _bodyStack->setCurrentIndex(1);
    } else {
        _bodyStack->setCurrentIndex(2);
    }

    // Header and tabs.
    qsizetype active = 0;
    // Counts within the products the state lists now: with 12 listed and 9 of them active, the
    // counter shows 12 and 9. The deleted view shows the total alone.
    for (const Product &p : s.products)
        active += p.isActive ? 1 : 0;
    _counter->setText(s.showingDeleted ? QString::number(s.products.size()) + ProductsT::kCountDeleted
                                       : QString::number(s.products.size()) + ProductsT::kCountProducts
                                             + QString::number(active) + ProductsT::kCountActive);
    _tabs->setCurrentIndex(s.showingDeleted ? 1 : 0);

    _renderCategories();
    // The name must match the one given in the constructor, as findChild returns null for an
    // unknown name.
    _loadingBar->findChild<QFrame *>(QStringLiteral("products-linear-loading"))->setVisible(s.productsLoading);
    // _renderList compares the state with `_shown`, so `_shown` may be replaced only afterwards.
    // The other way round the rows would look unchanged and keep their old products.
    _renderList();
    _shown = s;
}

// Shows the categories in one of two places: the column on a wide page, the chips on a narrower
// one. The deleted view has neither.
void ProductsScreen::_renderCategories()
{
    const ProductsState &s = _cubit->state();
    // The column.
    // Binding the few entries in view is cheap: done on every state, so the column is right
    // again after it was hidden.
    if (_sidebarShown)
        _sidebarList->setRows(int(s.categories.size()), CategoryEntry::kHeight + CategoryEntry::kGap);
    _sidebarEmpty->setVisible(s.categories.isEmpty());

    // The chips, in the narrow forms of the active view.
    const bool chips = !_sidebarShown && !s.showingDeleted && !s.categories.isEmpty();
    _chipsBox->setVisible(chips);
    if (chips) {
        // Without a selection the chips mark the first category. first() needs a non-empty list,
        // which `chips` has already made sure of.
        const qint64 selected = s.selectedCategoryId.value_or(s.categories.first().id);
        _chips->setCategories(s.categories, selected);
    }
}

// Tries the cases in order: an error hides any products still in the state, then comes the empty
// list, then the rows.
void ProductsScreen::_renderList()
{
    const ProductsState &s = _cubit->state();
    if (s.productError) {
        if (_shown.productError != s.productError || _listStack->currentIndex() != 0) {
            for (QWidget *old : _listRetryHost->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                old->hide();
                old->deleteLater();
            }
            RetryWidgetOptions options;
            options.message = *s.productError;
            options.onRetry = [this] { fireAndForget(_cubit->retry(), QStringLiteral("products.retry")); };
            _listRetryHost->layout()->addWidget(new MyRetryWidget(options));
        }
        _listStack->setCurrentIndex(0);
        return;
    }
    if (s.products.isEmpty()) {
        // The large loading view appears when there is nothing to show. If products are already
        // listed they stay in place while loading, and the thin bar above tells of it.
        if (s.productsLoading) {
            _listStack->setCurrentIndex(1);
            return;
        }
        // An active search comes first: a search without a hit in the deleted view says that
        // nothing matched, not that nothing was deleted.
        _empty->setText(!s.searchQuery.isEmpty() ? ProductsT::kNoMatch : s.showingDeleted ? ProductsT::kNoDeleted : ProductsT::kNoProducts);
        _listStack->setCurrentIndex(2);
        return;
    }
    const ListKind kind = s.showingDeleted ? ListKind::deleted : _desktop ? ListKind::desktop : ListKind::mobile;
    if (kind != _listKind) {
        // Set before resetWidgets because the factory and _rowHeight read it. The old rows are of
        // another form or type and cannot be filled for the new kind.
        _listKind = kind;
        _list->resetWidgets();
    }
    _listStack->setCurrentIndex(3);
    // Rows are bound again when something they show, their number or their height changed; a state
    // that differs in the loading flag alone leaves them be. A change of kind gets here too, as
    // the heights 85, 87, 92 and 146 all differ.
    if (s.products != _shown.products || s.pendingToggles != _shown.pendingToggles
        || s.pendingPriceUpdates != _shown.pendingPriceUpdates || s.pendingRestores != _shown.pendingRestores
        || _list->count() != s.products.size() || _list->rowHeight() != _rowHeight())
        _list->setRows(int(s.products.size()), _rowHeight());
}

// Fills a row from the state at the time of the call, pending marks included. DeletedProductCard
// has no Q_OBJECT, so qobject_cast cannot recognise it and dynamic_cast is used; ProductWidget has
// it.
void ProductsScreen::_bindRow(QWidget *row, int index)
{
    const ProductsState &s = _cubit->state();
    // The list may ask for an index that the state no longer has; the row then keeps its content.
    if (index < 0 || index >= s.products.size())
        return;
    const Product &p = s.products.at(index);
    if (auto *card = dynamic_cast<DeletedProductCard *>(row)) {
        card->set(p, s.pendingRestores.contains(p.id));
        return;
    }
    if (auto *widget = qobject_cast<ProductWidget *>(row))
        widget->setProduct(p, s.pendingToggle(p.id) != nullptr, s.pendingPriceUpdates.contains(p.id));
}

// Shared by the column and the chips. Choosing a category ends a search: the field is emptied, the
// choice is stored, and then the products are fetched.
void ProductsScreen::_selectCategory(qint64 id)
{
    _search->clear();
    _cubit->selectCategory(id);
    fireAndForget(_cubit->fetch(id), QStringLiteral("products.fetch"));
}

// Does nothing for an empty field. Otherwise the selected category, if there is one, is chosen
// again before the search is cleared.
void ProductsScreen::_clearSearch()
{
    if (_search->text().isEmpty())
        return;
    _search->clear();
    if (const auto selected = _cubit->state().selectedCategoryId)
        _cubit->selectCategory(*selected);
    _cubit->clearSearch();
}

void ProductsScreen::openDetails(const Product &product)
{
    QPointer<ProductsScreen> self(this);
    // The details view can call back after the screen is gone, so its edit callback holds a
    // QPointer and then does nothing.
    fireAndForget(showProductDetailsSurface(this, _cubit.get(),
                                            [self](const Product &p) {
                                                if (self)
                                                    fireAndForget(self->_openProductForm(p),
                                                                  QStringLiteral("products.open-form"));
                                            },
                                            product),
                  QStringLiteral("products.details"));
}

void ProductsScreen::openQuickPrice(const Product &product)
{
    QPointer<ProductsCubit> cubit(_cubit.get());
    const qint64 id = product.id;
    // Captures the cubit and the id instead of the screen or the product, so the editor can keep
    // it for as long as it is open. With the cubit gone, saving yields false.
    auto save = [cubit, id](qint64 price) -> QCoro::Task<bool> {
        if (!cubit)
            return []() -> QCoro::Task<bool> { co_return false; }();
        // The lambda returns the cubit's task and is no coroutine itself. Its captures are read
        // before it returns, so the task does not depend on the lambda staying alive.
        return cubit->updatePrice(id, price);
    };
    fireAndForget(showQuickPriceEditor(this, std::move(save), product), QStringLiteral("products.quick-price"));
}

// Opens the form, empty for nullopt, and reloads according to its result. The product is taken by
// value because the coroutine outlives the caller's reference.
QCoro::Task<void> ProductsScreen::_openProductForm(std::optional<Product> product)
{
    if (!_nav.openForm)
        co_return;
    QPointer<ProductsScreen> self(this);
    const std::any result = co_await _nav.openForm(std::move(product));
    if (!self)
        co_return;
    // A qint64 result is the category of the saved product. The pointer form of any_cast gives
    // null for another type instead of throwing, and the type must match exactly: an int would not
    // count.
    if (const qint64 *categoryId = std::any_cast<qint64>(&result)) {
        const qint64 id = *categoryId;
        // The categories come first, so that one new to the page can be in the state when it is
        // selected below.
        co_await _cubit->fetchCategoriesFromProducts();
        if (!self)
            co_return;
        // Choosing the saved product's category ends the search, in the field as in the list.
        _search->clear();
        _cubit->selectCategory(id);
        co_await _cubit->fetch(id);
        co_return;
    }
    // Reached for any result that is not a qint64, an empty one included.
    co_await _cubit->retry();
}

// Takes its own copy of the product: the row that asked may be bound to another one while the
// dialog is open.
QCoro::Task<void> ProductsScreen::_confirmRestore(Product product)
{
    QPointer<ProductsScreen> self(this);
    ConfirmDialogOptions options;
    options.confirmText = ProductsT::kRestoreTitle;
    options.cancelText = ProductsT::kCancel;
    options.icon = AppIcons::icon(QStringLiteral("restore"), QColor::fromRgba(AppColors::brand));
    const bool confirmed = co_await ConfirmDialog::show(
        this, ProductsT::kRestoreMessageStart + product.name + ProductsT::kRestoreMessageEnd, ProductsT::kRestoreTitle, options);
    // The order of the tests matters: `self` has to be checked before its list is touched. If the
    // list is no longer showing, the restore is dropped even though it was confirmed.
    if (!confirmed || !self || !self->_list->isVisible())
        co_return;
    co_await _cubit->restoreProduct(product.id);
}

// Escape and Back are consumed even when there is no `leave` handler; other keys go on to QWidget.
void ProductsScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (_nav.leave)
            _nav.leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------
// The quick price guide.

void ProductsScreen::_scheduleQuickPriceGuide()
{
    const ProductsState &s = _cubit->state();
    // The list reports a layout many times. `_guideScheduled` allows one attempt at a time and
    // `_guideHandled` ends them for this screen. The test for preferences also covers the
    // coroutine below, which uses them unchecked.
    if (!_nav.preferences || _guideScheduled || _guideHandled || s.showingDeleted || s.productsLoading
        || s.products.isEmpty() || s.categoriesLoading || s.categoryError)
        return;
    _guideScheduled = true;
    QPointer<ProductsScreen> self(this);
    // Copied because the state can change before the guide is answered.
    const Product first = s.products.first();
    // A delay of 0 runs the attempt from the event loop, after the layout pass that sent the
    // signal has finished.
    QTimer::singleShot(0, this, [self, first] {
        if (self)
            fireAndForget(self->_showQuickPriceGuideIfNeeded(first), QStringLiteral("products.quick-price-guide"));
    });
}

QCoro::Task<void> ProductsScreen::_showQuickPriceGuideIfNeeded(Product product)
{
    QPointer<ProductsScreen> self(this);
    if (_nav.preferences->getBool(ProductsT::kGuideSeenKey).value_or(false)) {
        _guideHandled = true;
        co_return;
    }
    // Waits until the page is visible, no modal surface is open in its window and, if `isTopmost`
    // is given, that agrees as well. There is no limit to the number of rounds; the loop ends
    // otherwise when the screen is gone.
    for (;;) {
        const bool topmost = isVisible() && ModalSurface::openSurfaces(window()).isEmpty()
                             && (!_nav.isTopmost || _nav.isTopmost(this));
        if (topmost)
            break;
        // The timer lives in the coroutine's frame, so it survives the wait and is made anew for
        // the next round.
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(_nav.guideRetryMs);
        co_await wait;
        if (!self)
            co_return;
    }
    QWidget *anchor = firstPriceAnchor();
    // The row may have gone during the wait. Releasing `_guideScheduled` lets the next layout try
    // again, while the guide still counts as unseen.
    if (!anchor || anchor->width() <= 0 || anchor->height() <= 0) {
        _guideScheduled = false;
        co_return;
    }
    // showQuickPriceGuide gets the price area in the window's coordinates.
    const QRect rect(anchor->mapTo(window(), QPoint(0, 0)), anchor->size());
    _guideHandled = true;
    // Stored before the guide opens, so it counts as seen even if the user dismisses it or leaves
    // the page meanwhile.
    _nav.preferences->setBool(ProductsT::kGuideSeenKey, true);
    if (!self || !isVisible())
        co_return;
    const bool tryIt = co_await showQuickPriceGuide(this, rect);
    if (tryIt && self && isVisible())
        openQuickPrice(product);
}

} // namespace velmora
