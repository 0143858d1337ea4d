/*
 * Shows one product in a modal surface that follows the cubit's state while it is open. The
 * coroutine at the end opens the surface around a content widget and waits for its result. The
 * content keeps its header and action bar for its whole life, and builds a new scrolling body
 * whenever the product or its pending status toggle differs from what was last drawn. Switches in
 * the body only send requests to the cubit; what they lead to comes back through its changed
 * signal, which queues a rebuild. Editing closes the surface first and then hands the drawn
 * product to the caller's callback.
 */
#include "features/products/view/product_details_surface.h"

#include "core/async/fire_and_forget.h"
#include "features/products/bloc/products_cubit.h"
#include "features/products/view/product_widget.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {
namespace ProductsT = products_view_texts;
using products_view::textLabel;

// Looks the product up by id to get its current data. When the list no longer holds that id, the
// product passed in is returned, so the caller has something to draw either way.
Product findProduct(const QList<Product> &products, const Product &product)
{
    for (const Product &p : products)
        if (p.id == product.id)
            return p;
    return product;
}

namespace {

constexpr QRgb kActiveColour = 0xFF16835E;
constexpr QRgb kInactiveColour = 0xFF737780;

// The style rule is bound to the object name, so the border and background stay off frames nested
// inside the card. The lambda holds its own copy of the name and can run after this function has
// returned.
QFrame *whiteCard(const QString &name)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(card, [name] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
            .arg(name, QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name());
    });
    return card;
}

// The icon takes half the side of its tile: a box of 40 holds an icon of 20, a box of 36 one of
// 18.
QWidget *tinted(const QString &icon, int box)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("details-tint"));
    tile->setFixedSize(box, box);
    tile->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(tile, [] {
        // HexArgb keeps the alpha of the 10% tint; the default form of name() would drop it and
        // give a solid tile.
        return QStringLiteral("QFrame#details-tint { background: %1; border-radius: 10px; }")
            .arg(AppColors::withOpacity(AppColors::brand, 0.1).name(QColor::HexArgb));
    });
    auto *l = new QHBoxLayout(tile);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(iconLabel(icon, QColor::fromRgba(AppColors::brand), box / 2), 0, Qt::AlignCenter);
    return tile;
}

// One colour serves twice: at full strength for the text and, at the opacity given by `tint`, for
// the background behind it.
QLabel *pill(const QString &text, QRgb colour, double tint, const QString &name)
{
    auto *label = textLabel(text, 11, 700, colour, false,
                            QStringLiteral("background: %1; border-radius: 9px; padding: 2px 10px;")
                                .arg(AppColors::withOpacity(colour, tint).name(QColor::HexArgb)));
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Wraps the content in a titled card. The layouts give the card ownership of the content and the
// badge, so both must be newly made for it; a null badge leaves the title alone in the head row.
QWidget *section(const QString &title, const QString &icon, QWidget *content, QLabel *badge = nullptr)
{
    auto *card = whiteCard(QStringLiteral("details-section"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(iconLabel(icon, QColor::fromRgba(AppColors::brand), 18));
    head->addWidget(textLabel(title, 14, 700, AppColors::textPrimary), 1);
    if (badge)
        head->addWidget(badge);
    column->addLayout(head);
    column->addWidget(content);
    return card;
}

// The content of the surface: header, scrolling body and action bar, rebuilt from the
// holder's state.
class ProductDetailsContent final : public QWidget {
public:
    // Builds the parts that stay, then fills in the first body at once, so the widget is complete
    // before a surface shows it. The cubit must not be null here, as its signal is connected
    // directly.
    ProductDetailsContent(ProductsCubit *cubit, Product product, std::function<void(const Product &)> onEdit)
        : _cubit(cubit)
        , _opened(std::move(product))
        , _onEdit(std::move(onEdit))
    {
        setObjectName(QStringLiteral("product-details-content"));
        setAttribute(Qt::WA_StyledBackground);
        setThemedStyleSheet(this, [] {
            return QStringLiteral("QWidget#product-details-content { background: %1; }")
                .arg(QColor::fromRgba(AppColors::page).name());
        });
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The two markers have no size and sit in no layout, so they take no room. Only their
        // visibility matters: setForm shows the one that matches the surface's form and hides the
        // other.
        _sideMarker = new QWidget(this);
        _sideMarker->setObjectName(QStringLiteral("product-details-side-panel"));
        _sideMarker->resize(0, 0);
        _sheetMarker = new QWidget(this);
        _sheetMarker->setObjectName(QStringLiteral("product-details-bottom-sheet"));
        _sheetMarker->resize(0, 0);

        auto *header = new QFrame;
        header->setObjectName(QStringLiteral("product-details-header"));
        header->setAttribute(Qt::WA_StyledBackground);
        setThemedStyleSheet(header, [] {
            return QStringLiteral("QFrame#product-details-header { background: %1; border-bottom: 1px solid %2; }")
                .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name());
        });
        auto *headRow = new QHBoxLayout(header);
        headRow->setContentsMargins(16, 12, 12, 12);
        headRow->setSpacing(10);
        headRow->addWidget(tinted(QStringLiteral("inventory"), 40));
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        titles->addWidget(textLabel(ProductsT::kDetailsTitle, 15, 700, AppColors::textPrimary));
        // Left empty here; _rebuild writes the category, so it follows a change made while the
        // surface is open.
        _headerCategory = textLabel(QString(), 12, 400, AppColors::description);
        titles->addWidget(_headerCategory);
        headRow->addLayout(titles, 1);
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("product-details-close"));
        setPlainToolTip(close, ProductsT::kClose);
        close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, [this] { ModalSurface::closeWith(this); });
        headRow->addWidget(close);
        column->addWidget(header);

        _scroll = new QScrollArea;
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setWidgetResizable(true);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _scroll->viewport()->setAutoFillBackground(false);
        column->addWidget(_scroll, 1);

        auto *actions = new QFrame;
        actions->setObjectName(QStringLiteral("product-details-actions"));
        actions->setAttribute(Qt::WA_StyledBackground);
        setThemedStyleSheet(actions, [] {
            return QStringLiteral("QFrame#product-details-actions { background: %1; border-top: 1px solid %2; }")
                .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name());
        });
        auto *actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(16, 12, 16, 14);
        auto *edit = new QPushButton(ProductsT::kEditProduct);
        edit->setObjectName(QStringLiteral("edit-product-button"));
        edit->setFixedHeight(48);
        edit->setCursor(Qt::PointingHandCursor);
        setThemedStyleSheet(edit, [] {
            return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                  " font-size: 14px; font-weight: 600; }")
                .arg(QColor::fromRgba(AppColors::brand).name(), QColor::fromRgba(AppColors::onBrand).name());
        });
        connect(edit, &QPushButton::clicked, this, [this] {
            // Closed first: the form opens over the page, never over the surface.
            const Product shown = _shown;
            auto onEdit = _onEdit;
            ModalSurface::closeWith(this);
            if (onEdit)
                onEdit(shown);
        });
        actionRow->addWidget(edit);
        column->addWidget(actions);

        // Having this widget as the context ends the connection with it, so a later change cannot
        // reach a destroyed content.
        connect(cubit, &ProductsCubit::changed, this, [this] { _scheduleRebuild(); });
        _rebuild();
    }

    // Any form other than the side panel counts as the sheet, so one marker is marked visible and
    // the other hidden.
    void setForm(ModalForm form)
    {
        _sideMarker->setVisible(form == ModalForm::sidePanel);
        _sheetMarker->setVisible(form != ModalForm::sidePanel);
    }

private:
    // Gathers several changes in one turn of the event loop into a single rebuild: the first sets
    // the flag and the timer, and the others return early.
    void _scheduleRebuild()
    {
        // A switch of this surface may be the one reporting the change: rebuild after it.
        if (_rebuildQueued)
            return;
        _rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the rebuild, so a change reported while it runs queues another
            // instead of being lost.
            _rebuildQueued = false;
            _rebuild();
        });
    }

    // Draws the product from the cubit's present state. It does nothing once the cubit is gone,
    // and returns early when nothing it shows has changed, which spares the user a replaced body
    // on changes to other products.
    void _rebuild()
    {
        if (!_cubit)
            return;
        const ProductsState &s = _cubit->state();
        // The lookup starts from the product the surface was opened with, so one that has left the
        // list falls back to that first copy and not to the one drawn last.
        const Product p = findProduct(s.products, _opened);
        const bool statusPending = s.pendingToggle(p.id) != nullptr;
        // The pending flag is compared apart from the product, since a toggle can start or end
        // while the product itself stays equal. _built forces the first pass, when _shown is still
        // a default product that proves nothing.
        if (_built && p == _shown && statusPending == _statusPending)
            return;
        _built = true;
        _shown = p;
        _statusPending = statusPending;
        _headerCategory->setText(p.category.name);

        // The new body is put together in full before it replaces the old one in the scroll area
        // at the end.
        auto *body = new QWidget;
        body->setAutoFillBackground(false);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(16, 14, 16, 18);
        column->setSpacing(12);

        // Overview.
        auto *overview = whiteCard(QStringLiteral("details-overview"));
        auto *overviewRow = new QHBoxLayout(overview);
        overviewRow->setContentsMargins(14, 14, 14, 14);
        overviewRow->setSpacing(12);
        overviewRow->addWidget(new ProductThumbnail(p, 72));
        auto *identity = new QVBoxLayout;
        identity->setSpacing(4);
        identity->addWidget(textLabel(p.name, 17, 700, AppColors::textPrimary, true));
        identity->addWidget(textLabel(p.category.name, 12, 400, AppColors::description));
        auto *pillRow = new QHBoxLayout;
        pillRow->addWidget(pill(p.isActive ? ProductsT::kActive : ProductsT::kInactive, p.isActive ? kActiveColour : kInactiveColour,
                                0.09, QStringLiteral("product-status-label")));
        pillRow->addStretch(1);
        identity->addLayout(pillRow);
        overviewRow->addLayout(identity, 1);
        auto *availability = new ProductAvailabilitySwitch;
        availability->set(p.isActive, statusPending);
        // The switch handlers capture this guarded pointer and plain ids rather than the widget or
        // the local product, which is gone when they run. If the cubit has been destroyed, a tap
        // does nothing.
        QPointer<ProductsCubit> cubit(_cubit);
        const qint64 id = p.id;
        // The request is started without waiting for it. While it is pending, the state's
        // pendingToggle entry reaches the switch through the next rebuild.
        availability->setOnStatusAction([cubit, id](ProductStatusAction action) {
            if (cubit)
                fireAndForget(cubit->toggleStatus(id, action), QStringLiteral("products.toggle-status"));
        });
        overviewRow->addWidget(availability, 0, Qt::AlignVCenter);
        column->addWidget(overview);

        // Facts.
        auto *facts = new QHBoxLayout;
        facts->setSpacing(12);
        // Makes one of the two fact cards, which share the row's width equally.
        auto fact = [](const QString &label, const QString &value, const QString &icon) {
            auto *card = whiteCard(QStringLiteral("details-fact"));
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(12, 10, 12, 10);
            row->setSpacing(10);
            row->addWidget(tinted(icon, 36));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(textLabel(label, 11, 400, AppColors::description));
            // Made empty first, so that the label's own font can measure the value. Text wider
            // than 200 pixels is cut with an ellipsis, and the tooltip keeps it whole.
            auto *v = textLabel(QString(), 14, 700, AppColors::textPrimary);
            v->setText(v->fontMetrics().elidedText(value, Qt::ElideRight, 200));
            setPlainToolTip(v, value);
            texts->addWidget(v);
            row->addLayout(texts, 1);
            return card;
        };
        facts->addWidget(fact(ProductsT::kProductPrice, productPriceText(p.price), QStringLiteral("payments")), 1);
        facts->addWidget(fact(ProductsT::kSaleUnit, p.unit.name, QStringLiteral("straighten")), 1);
        column->addLayout(facts);

        // Trimming decides only whether there is a section: a description of nothing but spaces
        // gets none.
        if (!p.description.trimmed().isEmpty()) {
            // The stored text as plain text, spaces included. (Plain text has no line height
            // of its own; the owner's text is never read as markup.)
            auto *text = textLabel(p.description, 13, 400, AppColors::body, true);
            text->setObjectName(QStringLiteral("product-details-description"));
            column->addWidget(section(ProductsT::kDescription, QStringLiteral("notes"), text));
        }

        const QString schedule = buildProductScheduleLabel(p);
        // An empty schedule label means no limit to report, so the section stays and shows the
        // always-active text.
        auto *scheduleText = textLabel(schedule.isEmpty() ? ProductsT::kAlwaysActive : schedule, 13, 500, AppColors::body, true);
        scheduleText->setObjectName(QStringLiteral("product-details-schedule"));
        column->addWidget(section(ProductsT::kScheduleLabel, QStringLiteral("schedule"), scheduleText));

        auto *addOns = new QWidget;
        auto *addOnColumn = new QVBoxLayout(addOns);
        addOnColumn->setContentsMargins(0, 0, 0, 0);
        addOnColumn->setSpacing(8);
        // With no add-ons the section still appears, holding this note and a count of 0 in its
        // badge.
        if (p.addOns.isEmpty())
            addOnColumn->addWidget(textLabel(ProductsT::kNoAddOns, 12, 400, AppColors::description, true));
        for (const AddOnEntity &addOn : p.addOns) {
            auto *row = new QFrame;
            row->setObjectName(QStringLiteral("details-addon-%1").arg(addOn.id));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(textLabel(addOn.name, 13, 600, AppColors::textPrimary));
            texts->addWidget(textLabel(productPriceText(addOn.price), 12, 400, AppColors::description));
            line->addLayout(texts, 1);
            auto *toggle = new ProductSwitch;
            toggle->setObjectName(QStringLiteral("details-addon-switch-%1").arg(addOn.id));
            toggle->setFixedSize(44, 26);
            toggle->setChecked(addOn.isActive);
            // An inactive product locks its add-on switches, yet each still shows the add-on's own
            // stored state.
            toggle->setEnabled(p.isActive);
            // Copied because addOn refers into the local product, which does not outlive this
            // method, while the handler does.
            const qint64 addOnId = addOn.id;
            connect(toggle, &ProductSwitch::clicked, this, [cubit, addOnId, id](bool checked) {
                // The add-on's id goes first and the product's second; both are the same integer
                // type here, so swapping them would still compile.
                if (cubit)
                    fireAndForget(cubit->toggleAddon(addOnId, id, checked), QStringLiteral("products.toggle-addon"));
            });
            line->addWidget(toggle, 0, Qt::AlignVCenter);
            addOnColumn->addWidget(row);
        }
        column->addWidget(section(ProductsT::kAddOnsSection, QStringLiteral("nav_fastfood"), addOns,
                                  pill(QString::number(p.addOns.size()) + ProductsT::kItems, AppColors::brand, 0.1,
                                       QStringLiteral("product-details-addon-count"))));
        column->addStretch(1);

        // Read before the old body is taken out, since replacing it can change the bar's range and
        // with it the value.
        const int scroll = _scroll->verticalScrollBar() ? _scroll->verticalScrollBar()->value() : 0;
        // takeWidget hands ownership back, so the old body has to be deleted here; on the first
        // build there is none. Deleting it later lets any event still being handled by one of its
        // children finish first.
        if (QWidget *old = _scroll->takeWidget())
            old->deleteLater();
        _scroll->setWidget(body);
        // The offset is put back on the next turn of the event loop, when the new body can have
        // been laid out and the bar has its range. If the new body is shorter, the bar limits the
        // value: an offset of 500 with a maximum of 300 ends at 300.
        QTimer::singleShot(0, _scroll, [s = QPointer<QScrollArea>(_scroll), scroll] {
            if (s)
                s->verticalScrollBar()->setValue(scroll);
        });
    }

    QPointer<ProductsCubit> _cubit;
    // Never changed after construction: it supplies the id to look up and the data to fall back
    // on.
    Product _opened;
    // The product as last drawn, used both to detect a change and as what the edit button passes
    // on.
    Product _shown;
    bool _statusPending = false;
    bool _built = false;
    bool _rebuildQueued = false;
    std::function<void(const Product &)> _onEdit;
    QLabel *_headerCategory;
    QScrollArea *_scroll;
    QWidget *_sideMarker;
    QWidget *_sheetMarker;
};

} // namespace

// Finishes when the surface delivers its result, or at once when there is no cubit or no surface
// opens. The callback and the product are taken by value, so the coroutine owns them and the
// caller's originals need not outlive the call.
QCoro::Task<void> showProductDetailsSurface(QWidget *context, ProductsCubit *cubit,
                                            std::function<void(const Product &)> onEdit, Product product)
{
    if (!cubit)
        co_return;
    auto *content = new ProductDetailsContent(cubit, std::move(product), std::move(onEdit));
    ModalOptions options;
    options.form = ModalForm::adaptive;
    options.wideForm = ModalForm::sidePanel;
    options.wideBreakpoint = 900;
    // Equal minimum and maximum pin the side panel to one width.
    options.sidePanelMinWidth = 620;
    options.sidePanelMaxWidth = 620;
    options.sidePanelRadius = 28;
    options.sheetMaxHeightFactor = 0.92;
    options.sheetFullHeight = true;
    options.sheetRadius = 26;
    options.barrierOpacity = 0.28;
    options.openDurationMs = 260;
    options.objectName = QStringLiteral("product-details-surface");
    ModalSurface *surface = ModalSurface::open(context, content, options);
    if (!surface)
        co_return;
    surface->setAccessibleName(ProductsT::kCloseDetails);
    // An adaptive surface settles on its form when it opens, so the marker is set once from the
    // current form, and the connection below covers later switches between panel and sheet.
    content->setForm(surface->currentForm());
    QObject::connect(surface, &ModalSurface::formChanged, content, [content](ModalForm form) { content->setForm(form); });
    co_await surface->result();
}

} // namespace velmora
