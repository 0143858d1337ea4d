/*
 * Builds a list of stores to tap and turns the tap into a Store for an awaiting caller. show()
 * puts the widget on a modal surface and suspends until the surface has a result. Each row carries
 * its position in the list as a property, and a tap closes the surface with that position; show()
 * then looks it up in its own copy of the same list. The position is therefore only meaningful
 * against the list the rows were built from.
 */
#include "features/stores/view/switch_stores_widget.h"

#include "features/stores/bloc/active_store_cubit.h"
#include "features/stores/domain/texts.h"
#include "features/stores/view/store_icons.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/fitted_scroll_area.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// One store: its name, and a check for the active one or a chevron for the others.
QPushButton *storeRow(const Store &store, bool active, int index)
{
    auto *row = new QPushButton;
    row->setObjectName(QStringLiteral("switch-store-%1").arg(store.id));
    // The clicked handler sends this value as the modal's result, so it has to be the store's
    // position in _stores and not its id.
    row->setProperty("storeIndex", index);
    row->setProperty("isActiveStore", active);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(56);
    row->setAccessibleName(store.name);
    AppDecorations::apply(row, active ? AppDecorations::active : AppDecorations::label);
    row->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; text-align: right; }"));

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 14, 10);
    layout->setSpacing(10);
    auto *name = new QLabel(store.name);
    name->setObjectName(QStringLiteral("switch-store-name"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    // Without this the label would take the presses that land on it, and the row would react only
    // beside its text. The mark below is set up the same way.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppTextStyles::apply(name, AppTextStyles::label);
    layout->addWidget(name, 1);

    auto *mark = new QLabel;
    mark->setObjectName(QStringLiteral("switch-store-mark"));
    mark->setFixedSize(22, 22);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The chevron points towards the end of the row, so it turns with the layout direction. The
    // row has no parent yet, so the direction read here is the application's.
    const char *chevron = row->layoutDirection() == Qt::RightToLeft ? AppIcons::chevronLeft : AppIcons::chevronRight;
    mark->setPixmap(active ? AppIcons::pixmap(QLatin1String(StoreIcons::checkCircle), QColor::fromRgba(AppColors::brand), 22)
                           : AppIcons::pixmap(QLatin1String(chevron), QColor::fromRgba(AppColors::description), 22));
    layout->addWidget(mark);
    return row;
}

} // namespace

SwitchStoresWidget::SwitchStoresWidget(const ActiveStoreState &state, QWidget *parent)
    : QWidget(parent)
    , _stores(state.stores)
{
    setObjectName(QStringLiteral("switch-stores"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(store_texts::kChooseStore);
    title->setObjectName(QStringLiteral("switch-stores-title"));
    title->setTextFormat(Qt::PlainText);
    AppTextStyles::apply(title, AppTextStyles::title);
    titleRow->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("switch-stores-close"));
    setPlainToolTip(close, store_texts::kClose);
    close->setAccessibleName(store_texts::kClose);
    close->setAutoRaise(true);
    close->setIconSize(QSize(22, 22));
    close->setIcon(AppIcons::icon(QLatin1String(AppIcons::close), QColor::fromRgba(AppColors::body)));
    close->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    // Closes without passing a value, which show() reports as no choice.
    connect(close, &QToolButton::clicked, this, [this] { ModalSurface::closeWith(this); });

    // With no stores the sheet is just its title and close button.
    if (_stores.isEmpty())
        return;
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    // An empty optional equals no id, so without an active store every row gets the chevron.
    const std::optional<qint64> activeId = state.active ? std::optional<qint64>(state.active->id) : std::nullopt;
    for (int i = 0; i < _stores.size(); ++i) {
        QPushButton *row = storeRow(_stores[i], activeId == _stores[i].id, i);
        rows->addWidget(row);
        // The lambda captures only the row's pointer, which is valid whenever the row itself emits
        // the signal; the index is read from the property at that time.
        connect(row, &QPushButton::clicked, this, [row] { ModalSurface::closeWith(row, row->property("storeIndex")); });
    }
    column->addWidget(new FittedScrollArea(list), 1);
}

QCoro::Task<std::optional<Store>> SwitchStoresWidget::show(QWidget *context, const ActiveStoreCubit &cubit)
{
    // Tested before the picker is created, so a null context leaves no widget behind.
    if (!context)
        co_return std::nullopt;
    auto *picker = new SwitchStoresWidget(cubit.state());
    // The record handed back is the one the row showed, whatever the holder has by then.
    const QList<Store> shown = picker->stores();
    ModalOptions options;
    options.form = ModalForm::bottomSheet;
    options.sheetMaxHeightFactor = 1.0;
    options.objectName = QStringLiteral("switch-stores-sheet");
    ModalSurface *surface = ModalSurface::open(context, picker, options);
    if (!surface)
        co_return std::nullopt;
    // From here on only locals are used, so the answer depends neither on the picker still
    // existing nor on what the cubit holds by then.
    const QVariant result = co_await surface->result();
    bool ok = false;
    // An invalid QVariant converts to 0, which is also the first row's index. Only `ok` and
    // isValid() tell a closed sheet from a tap on the first store.
    const int index = result.toInt(&ok);
    // The range check guards the lookup: with three stores, 0 to 2 pass and 3 gives nothing.
    if (!result.isValid() || !ok || index < 0 || index >= shown.size())
        co_return std::nullopt;
    const Store chosen = shown[index];
    co_return chosen;
}

} // namespace velmora
