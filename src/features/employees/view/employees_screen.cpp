/*
 * Shows the list of employees and starts adding, editing and deleting them. Loading goes through
 * reload(), which runs _load(); that sets the state fields and calls _render() once before the
 * request and once after it, and _render() alone picks the spinner, the retry placeholder or the
 * list. Adding, editing and deleting do not touch the list in memory: after a success they reload
 * it. The work is done in coroutines that may outlive the page, so each one checks a QPointer to
 * the page after a wait before it uses a member.
 */
#include "features/employees/view/employees_screen.h"

#include "ui/widgets/page_app_bar.h"
#include "core/async/fire_and_forget.h"
#include "features/employees/data/employee_repository.h"
#include "features/employees/view/employee_permissions.h"
#include "features/employees/view/employee_view_parts.h"
#include "features/employees/view/texts.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/page_area.h"
#include "ui/widgets/pull_to_refresh.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace EmployeesT = employees_texts;
using employee_parts::text;

namespace {

// Takes a widget off the page at once but deletes it later, from the event loop. The retry
// placeholder needs this: its own callback leads through reload() to _render(), which discards it
// while that callback is still running. Null is allowed.
void discard(QWidget *w)
{
    if (!w)
        return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

// A white card of the page: rounded, with the theme's quiet border.
void styleCard(QFrame *card, int radius = 16)
{
    card->setAttribute(Qt::WA_StyledBackground);
    // The object name is read here, once, so callers set it before they call this. The id in the
    // selector keeps the border on the card itself: a QLabel is a QFrame too, and a plain QFrame
    // rule would draw a border round every label inside.
    setThemedStyleSheet(card, [name = card->objectName(), radius] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
            .arg(name, cssColour(AppColors::card), cssColour(AppColors::border))
            .arg(radius);
    });
}

QLabel *iconTile(const QString &icon, QRgb colour, int size, int iconSize, const QString &objectName)
{
    auto *tile = new QLabel;
    tile->setObjectName(objectName);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(icon, QColor::fromRgba(colour), iconSize, 2.0));
    // The corner radius follows the size, a quarter of it in whole pixels: 13 for a tile of 52, 16
    // for one of 64.
    tile->setStyleSheet(QStringLiteral("QLabel#%1 { background: %2; border-radius: %3px; }")
                            .arg(objectName, cssColour(colour, 0.12))
                            .arg(size / 4));
    return tile;
}

QWidget *statusBadge(bool active)
{
    // One colour serves the dot, the text and, at 0.12 opacity, the background, so the two states
    // differ only by this choice and the wording.
    const QRgb colour = active ? QRgb(AppColors::positive) : AppColors::grey;
    auto *badge = new QFrame;
    badge->setObjectName(QStringLiteral("employee-status"));
    badge->setProperty("active", active);
    badge->setStyleSheet(QStringLiteral("QFrame#employee-status { background: %1; border-radius: 10px; }")
                             .arg(cssColour(colour, 0.12)));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(5);
    auto *dot = new QLabel;
    dot->setFixedSize(7, 7);
    dot->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 3px; }").arg(cssColour(colour)));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    auto *label = text(active ? EmployeesT::kActive : EmployeesT::kInactive, 11, 700, colour);
    label->setObjectName(QStringLiteral("employee-status-text"));
    row->addWidget(label);
    return badge;
}

QWidget *permissionChip(const QString &label)
{
    auto *chip = text(label, 11, 500, AppColors::label);
    chip->setObjectName(QStringLiteral("employee-permission-chip"));
    setThemedStyleSheet(chip, [] {
        return QStringLiteral("QLabel#employee-permission-chip { color: %1; background: %2; border-radius: 8px;"
                              " padding: 4px 10px; }")
            .arg(cssColour(AppColors::label), cssColour(AppColors::surface));
    });
    return chip;
}

} // namespace

EmployeesScreen::EmployeesScreen(EmployeeRepository &repository, AppRouter *router, QWidget *parent)
    : QWidget(parent)
    , _repository(repository)
    , _router(router)
{
    setObjectName(QStringLiteral("employees-screen"));
    setPageBackground(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // pageAppBar fills in _refresh through the pointer, so the connection below and _render(),
    // which enables and disables the button, must come after this call.
    layout->addWidget(pageAppBar(QStringLiteral("employees"), EmployeesT::kTitle, [this] { back(); }, &_refresh,
                                     EmployeesT::kRefresh));
    connect(_refresh, &QToolButton::clicked, this, [this] { reload(); });

    const ListPageArea area = listPageArea(QStringLiteral("employees"));
    _area = area.stack;
    _spinner = area.spinner;
    _scroll = area.scroll;
    connect(new PullToRefresh(_scroll), &PullToRefresh::triggered, this, [this] { reload(); });
    layout->addWidget(_area, 1);

    // The button is a child of the page but is not put in the layout, so that it floats over the
    // list. Its size and place come from _placeButton() alone.
    _fab = new QPushButton(EmployeesT::kAdd, this);
    _fab->setObjectName(QStringLiteral("employees-add"));
    _fab->setCursor(Qt::PointingHandCursor);
    _fab->setIcon(AppIcons::icon(QStringLiteral("person_add"), AppColors::onBrand));
    _fab->setIconSize(QSize(22, 22));
    setThemedStyleSheet(_fab, [] {
        return QStringLiteral("QPushButton#employees-add { background: %1; color: %2; border: none; border-radius: 16px;"
                              " font-weight: 700; padding: 0 20px; }")
            .arg(cssColour(AppColors::brand), cssColour(AppColors::onBrand));
    });
    connect(_fab, &QPushButton::clicked, this,
            [this] { fireAndForget(openForm(std::nullopt), QStringLiteral("employees.form")); });

    // Must stay last. _load() runs up to its first wait before reload() returns, and its _render()
    // already uses the refresh button, the stack, the spinner and the floating button made above.
    reload();
}

// Returns to the page below, or goes to the settings page when there is none to pop to. Without a
// router it does nothing.
void EmployeesScreen::back()
{
    if (!_router)
        return;
    if (_router->canPop())
        _router->pop();
    else
        _router->goNamed(QStringLiteral("settings"));
}

void EmployeesScreen::keyPressEvent(QKeyEvent *event)
{
    // A key handled here returns before the base class is called; QWidget would ignore the event
    // and so pass it on to the parent as well.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        back();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        reload();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EmployeesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeButton();
    // The grid is rebuilt only when the number of columns changes, not on every step of a resize.
    // _cards is null while the spinner, the placeholder or the empty card is shown, and then there
    // is nothing to arrange.
    if (_cards && _columnsFor(width()) != _columns)
        _renderCards();
}

// The common way in for the refresh button, the pull gesture, F5, the retry button and a finished
// save or deletion. It does not wait for the answer, and it may be called while an earlier load is
// still running.
void EmployeesScreen::reload()
{
    fireAndForget(_load(), QStringLiteral("employees.load"));
}

QCoro::Task<void> EmployeesScreen::_load()
{
    // Each load takes its own number, so that only the latest one may change the page. If load 1
    // is still waiting when F5 starts load 2, the answer to 1 finds _generation at 2 and is
    // dropped, whichever of the two arrives first.
    const quint64 generation = ++_generation;
    _failure.reset();
    _failed = false;
    _loading = true;
    _render();

    const QPointer<EmployeesScreen> self(this);
    std::optional<ApiResult<QList<Employee>>> result;
    try {
        result = co_await _repository.getEmployees();
    } catch (const std::exception &e) {
        qWarning().noquote() << "employees: the list failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "employees: the list failed";
    }
    // self is tested first because _generation is a member and cannot be read once the page is
    // gone. A load that has been overtaken leaves _loading alone, as the newer one still needs the
    // spinner.
    if (!self || generation != _generation)
        co_return;
    _loading = false;
    if (result && result->isSuccess) {
        // A success without data counts as an empty list and so shows the empty card, not the
        // retry placeholder.
        _employees = result->data.value_or(QList<Employee>());
    } else {
        // An error that is not a result carries no message: the placeholder says its own.
        _failed = true;
        if (result)
            _failure = result->message;
    }
    _render();
}

// The list's own width: the page less its margins, at most the content's width.
int EmployeesScreen::_columnsFor(int pageWidth) const
{
    const int available = std::min(kMaxContentWidth, pageWidth - 32);
    return available >= kTwoCardsFrom ? 2 : 1;
}

void EmployeesScreen::_placeButton()
{
    // At least 170 wide, more if the label needs it. The button takes up 76 pixels from the bottom
    // edge, 56 of height and 20 of gap; the 88 that _render() adds under the last card clear it
    // with 12 to spare.
    const QSize size(std::max(170, _fab->sizeHint().width()), 56);
    _fab->resize(size);
    // The trailing corner of a right-to-left page is its left.
    const int x = layoutDirection() == Qt::RightToLeft ? 20 : width() - size.width() - 20;
    _fab->move(x, height() - size.height() - 20);
    // The stack fills the whole page, so the button has to be kept above it.
    _fab->raise();
}

// Rebuilds the page from _loading, _failed and _employees, tested in that order. While loading,
// the old list stays alive behind the spinner and is replaced only when the next one is ready.
void EmployeesScreen::_render()
{
    _refresh->setEnabled(!_loading);
    discard(_retry);
    _retry = nullptr;
    // Cleared before anything else is built, because the old grid is deleted with its content at
    // setWidget() below. A resize that arrives in between then finds null instead of a stale grid.
    _cards = nullptr;
    _cardsHost = nullptr;
    if (_loading) {
        _area->setCurrentWidget(_spinner);
        _placeButton();
        return;
    }
    if (_failed) {
        RetryWidgetOptions options;
        // Without a message from the repository, as after an exception, the text is empty and the
        // placeholder falls back on its own.
        options.message = _failure.value_or(QString());
        options.onRetry = [self = QPointer<EmployeesScreen>(this)] {
            if (self)
                self->reload();
        };
        _retry = new MyRetryWidget(std::move(options));
        _area->addWidget(_retry);
        _area->setCurrentWidget(_retry);
        _placeButton();
        return;
    }

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("employees-content"));
    auto *outer = new QVBoxLayout(content);
    // The 16 on the left and the right are the 32 that _columnsFor() takes off the page's width;
    // the two have to change together.
    outer->setContentsMargins(16, 16, 16, 0);
    outer->setSpacing(0);
    _column = new QWidget;
    _list = new QVBoxLayout(_column);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(16);
    _list->addWidget(_overview());

    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(4, 4, 4, 0);
    heading->addWidget(text(EmployeesT::kListTitle, 15, 700, AppColors::textPrimary));
    heading->addStretch(1);
    auto *count = text(QString::number(_employees.size()) + EmployeesT::kPeopleSuffix, 13, 500, AppColors::description);
    count->setObjectName(QStringLiteral("employees-count"));
    heading->addWidget(count);
    _list->addLayout(heading);

    if (_employees.isEmpty()) {
        _list->addWidget(_emptyCard());
    } else {
        _cardsHost = new QWidget;
        _cardsHost->setObjectName(QStringLiteral("employees-cards"));
        _cards = new QGridLayout(_cardsHost);
        _cards->setContentsMargins(0, 0, 0, 0);
        _cards->setSpacing(kCardSpacing);
        // The cells chosen here do not matter: _renderCards() takes every card out again and gives
        // it its real row and column.
        for (const Employee &e : _employees)
            _cards->addWidget(_card(e));
        _list->addWidget(_cardsHost);
        _columns = 0;
        _renderCards();
    }
    // Room under the last card for the floating button.
    _list->addSpacing(88);
    _list->addStretch(1);
    outer->addWidget(employee_parts::centred(_column, kMaxContentWidth));
    // The scroll area deletes its former widget here, and with it the cards, menus and layouts of
    // the previous list.
    _scroll->setWidget(content);
    _area->setCurrentWidget(_scroll);
    _placeButton();
}

// The same cards in one column or two, as the list's width allows.
void EmployeesScreen::_renderCards()
{
    if (!_cards)
        return;
    QList<QWidget *> cards;
    // Deleting a layout item leaves its widget alive as a child of _cardsHost, so the cards are
    // moved, not made again. They come out in the order they went in, which keeps the order of the
    // list.
    while (QLayoutItem *item = _cards->takeAt(0)) {
        if (item->widget())
            cards.append(item->widget());
        delete item;
    }
    _columns = _columnsFor(width());
    // With two columns, card 3 goes to row 1, column 1 and card 4 to row 2, column 0; with one
    // column, the index is the row. Top alignment keeps a short card from being stretched to the
    // height of its neighbour.
    for (int i = 0; i < cards.size(); ++i)
        _cards->addWidget(cards[i], i / _columns, i % _columns, Qt::AlignTop);
    // Both columns are set each time, as the grid remembers the stretch from before: after going
    // from two columns to one, the empty second column would otherwise still claim half the width.
    for (int c = 0; c < 2; ++c)
        _cards->setColumnStretch(c, c < _columns ? 1 : 0);
}

// The summary card, counted afresh from _employees on each render. With 3 employees, 2 of them
// active, it shows a large 2 and below it the prefix with 3; with an empty list it shows 0 and the
// bare word for active.
QWidget *EmployeesScreen::_overview() const
{
    int active = 0;
    for (const Employee &e : _employees)
        active += e.isActive ? 1 : 0;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("employees-overview"));
    styleCard(card, 18);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(14);
    row->addWidget(iconTile(QStringLiteral("group"), AppColors::brand, 52, 28, QStringLiteral("employees-overview-icon")),
                   0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    // This stretch and the one after the texts centre the two lines against the taller neighbours
    // in the row.
    titles->addStretch(1);
    titles->addWidget(text(EmployeesT::kOverviewTitle, 16, 700, AppColors::textPrimary));
    titles->addWidget(text(EmployeesT::kOverviewText, 12, 400, AppColors::description, true));
    titles->addStretch(1);
    row->addLayout(titles, 1);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(0);
    auto *activeCount = text(QString::number(active), 28, 800, AppColors::brand);
    activeCount->setObjectName(QStringLiteral("employees-active-count"));
    activeCount->setAlignment(Qt::AlignCenter);
    figures->addWidget(activeCount);
    auto *ofAll = text(_employees.isEmpty() ? EmployeesT::kActive : EmployeesT::kActiveOfPrefix + QString::number(_employees.size()), 12,
                       500, AppColors::description);
    ofAll->setObjectName(QStringLiteral("employees-active-of"));
    ofAll->setAlignment(Qt::AlignCenter);
    figures->addWidget(ofAll);
    row->addLayout(figures);
    return card;
}

// Takes the place of the grid when the list is empty. Its button opens the same blank form as the
// floating one.
QWidget *EmployeesScreen::_emptyCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("employees-empty"));
    styleCard(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(8);
    column->addWidget(iconTile(QStringLiteral("person_add"), AppColors::grey, 64, 34, QStringLiteral("employees-empty-icon")),
                      0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto *title = text(EmployeesT::kEmptyTitle, 15, 700, AppColors::textPrimary);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *body = text(EmployeesT::kEmptyText, 12, 400, AppColors::description, true);
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    auto *add = new QPushButton(EmployeesT::kAdd);
    add->setObjectName(QStringLiteral("employees-empty-add"));
    add->setCursor(Qt::PointingHandCursor);
    add->setIcon(AppIcons::icon(QStringLiteral("add"), QColor::fromRgba(AppColors::brand)));
    AppButtonStyles::apply(add, AppButtonStyles::text);
    connect(add, &QPushButton::clicked, this,
            [this] { fireAndForget(openForm(std::nullopt), QStringLiteral("employees.form")); });
    column->addWidget(add, 0, Qt::AlignHCenter);
    return card;
}

// Builds the card of one employee. Pressing the card and choosing edit in its menu both open the
// form with this employee. The callbacks hold their own copy of the employee, since the next
// successful load replaces _employees while the card may still be there.
QWidget *EmployeesScreen::_card(const Employee &employee)
{
    // The press callback is a plain function without a receiver that Qt could watch, so it checks
    // for itself that the page still exists.
    const QPointer<EmployeesScreen> self(this);
    auto *card = new PressFrame([self, employee] {
        if (self)
            fireAndForget(self->openForm(employee), QStringLiteral("employees.form"));
    });
    card->setObjectName(QStringLiteral("employee-card-%1").arg(employee.id));
    styleCard(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 12, 14);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    // Trimmed only for the avatar, so that a leading space does not become the initial; a name
    // made up of spaces gets kNoName. The name label below shows the name as it is stored.
    const QString name = employee.name.trimmed();
    const QRgb tint = employee.isActive ? AppColors::brand : AppColors::grey;
    auto *avatar = text(name.isEmpty() ? EmployeesT::kNoName : name.left(1), 18, 700, tint);
    avatar->setObjectName(QStringLiteral("employee-avatar"));
    avatar->setFixedSize(46, 46);
    avatar->setAlignment(Qt::AlignCenter);
    // This replaces the style sheet that text() set, which is why the text colour is given again.
    avatar->setStyleSheet(QStringLiteral("QLabel#employee-avatar { color: %1; background: %2; border-radius: 12px; }")
                              .arg(cssColour(tint), cssColour(tint, 0.12)));
    head->addWidget(avatar, 0, Qt::AlignTop);

    auto *info = new QVBoxLayout;
    info->setSpacing(6);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto *nameLabel = new ElidedLabel(employee.name);
    nameLabel->setObjectName(QStringLiteral("employee-name"));
    QFont nameFont = nameLabel->font();
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::Bold);
    nameLabel->setFont(nameFont);
    setThemedStyleSheet(nameLabel, [] {
        return QStringLiteral("QLabel { color: %1; background: transparent; }").arg(cssColour(AppColors::textPrimary));
    });
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(statusBadge(employee.isActive), 0, Qt::AlignVCenter);
    // Keeps the badge right behind the name instead of at the far end. When room runs out the name
    // gives way, because ElidedLabel accepts a width down to 10.
    nameRow->addStretch(1);
    info->addLayout(nameRow);
    // The number reads left to right, its icon before it.
    auto *phoneRow = new QWidget;
    phoneRow->setLayoutDirection(Qt::LeftToRight);
    auto *phoneLayout = new QHBoxLayout(phoneRow);
    phoneLayout->setContentsMargins(0, 0, 0, 0);
    phoneLayout->setSpacing(6);
    phoneLayout->addWidget(iconLabel(QStringLiteral("phone"), AppColors::description, 15));
    auto *phone = text(employee.phone, 13, 500, AppColors::body);
    phone->setObjectName(QStringLiteral("employee-phone"));
    phoneLayout->addWidget(phone);
    // The outer line keeps the page's direction, so the number still starts at the page's leading
    // side although its own row runs left to right.
    auto *phoneLine = new QHBoxLayout;
    phoneLine->addWidget(phoneRow);
    phoneLine->addStretch(1);
    info->addLayout(phoneLine);
    head->addLayout(info, 1);

    auto *menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("employee-menu-%1").arg(employee.id));
    setPlainToolTip(menuButton, EmployeesT::kOptions);
    menuButton->setAutoRaise(true);
    menuButton->setFixedSize(36, 36);
    menuButton->setIconSize(QSize(20, 20));
    menuButton->setCursor(Qt::PointingHandCursor);
    menuButton->setIcon(AppIcons::icon(QStringLiteral("more_vert"), AppColors::icon));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // setMenu() does not take ownership, so the menu is made a child of the button and goes when
    // the card goes.
    auto *menu = new QMenu(menuButton);
    QAction *edit = menu->addAction(AppIcons::icon(QStringLiteral("edit"), AppColors::icon), EmployeesT::kEdit);
    edit->setObjectName(QStringLiteral("employee-edit-%1").arg(employee.id));
    connect(edit, &QAction::triggered, this,
            [this, employee] { fireAndForget(openForm(employee), QStringLiteral("employees.form")); });
    QAction *remove = menu->addAction(AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::brand)), EmployeesT::kDelete);
    remove->setObjectName(QStringLiteral("employee-delete-%1").arg(employee.id));
    connect(remove, &QAction::triggered, this,
            [this, employee] { fireAndForget(deleteEmployee(employee), QStringLiteral("employees.delete")); });
    menuButton->setMenu(menu);
    head->addWidget(menuButton, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("employee-divider"));
    divider->setFixedHeight(1);
    setThemedStyleSheet(divider, [] {
        return QStringLiteral("QFrame#employee-divider { background: %1; }").arg(cssColour(AppColors::divider));
    });
    column->addWidget(divider);
    column->addWidget(text(EmployeesT::kPermissions, 12, 600, AppColors::description));
    QStringList labels;
    for (const QString &key : employee.permissions.values())
        if (const auto label = employee_permissions::label(key))
            labels.append(*label);
    if (labels.isEmpty()) {
        auto *none = text(EmployeesT::kNoPermission, 12, 400, AppColors::description);
        none->setObjectName(QStringLiteral("employee-no-permission"));
        column->addWidget(none);
    } else {
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("employee-permissions"));
        auto *flow = new FlowLayout(chips, 6);
        for (const QString &label : labels)
            flow->addWidget(permissionChip(label));
        column->addWidget(chips);
    }
    return card;
}

// Opens the form, blank for an empty optional and filled in for an employee, and waits until it
// closes. The list is loaded again only if the form returns true; going back without saving leaves
// it as it is.
QCoro::Task<void> EmployeesScreen::openForm(std::optional<Employee> employee)
{
    if (!_router)
        co_return;
    std::any extra;
    if (employee)
        extra = *employee;
    const QPointer<EmployeesScreen> self(this);
    // A local pointer, since after the wait the page may be gone and its _router can no longer be
    // read.
    const QPointer<AppRouter> router = _router;
    const std::any result = co_await router->pushForResult(QStringLiteral("/employees/form"), std::move(extra));
    // Also stops when another page is on top by now, so that a page out of sight does not start a
    // load.
    if (!self || !router || router->currentPage() != self.data())
        co_return;
    // The pointer form of any_cast gives null for an empty value or another type, where the
    // reference form would throw. Leaving the form by its back action gives such an empty value.
    if (const bool *saved = std::any_cast<bool>(&result); saved && *saved)
        reload();
}

// Asks first, then deletes, then reports and reloads. The employee is taken by value because the
// coroutine still needs the name and id after its waits, when the list it came from may have been
// replaced.
QCoro::Task<void> EmployeesScreen::deleteEmployee(Employee employee)
{
    const QPointer<EmployeesScreen> self(this);
    ConfirmDialogOptions options;
    options.confirmText = EmployeesT::kDelete;
    const bool confirmed =
        co_await ConfirmDialog::show(this, EmployeesT::kDeleteAsk + employee.name + EmployeesT::kDeleteAskEnd, EmployeesT::kDeleteTitle, options);
    if (!confirmed || !self)
        co_return;
    std::optional<ApiResult<bool>> result;
    try {
        result = co_await _repository.remove(employee.id);
    } catch (const std::exception &e) {
        qWarning().noquote() << "employees: the deletion failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "employees: the deletion failed";
    }
    // Checked a second time, as the page can also close during the request; the snack bar and
    // reload() both need it.
    if (!self)
        co_return;
    if (result && result->isSuccess) {
        MySnackBar(this).show(EmployeesT::kDeleted);
        reload();
        co_return;
    }
    // The repository's own message comes first. The general text stands in when there is none or
    // when the call threw and left no result.
    MySnackBar(this).show(result && result->message ? *result->message : EmployeesT::kDeleteFailed);
}

} // namespace velmora
