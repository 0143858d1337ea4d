/*
 * Shows the owner's support tickets of one scope, active or archived, page by page, and lets them
 * be written, edited, deleted and archived. `_load()` reads a page into `_items` and `_render()`
 * picks spinner, error, empty state or card list from the state it finds; scrolling and
 * `_fillView()` ask for further pages. `_request` marks the current list, so that answers to an
 * older one are dropped, while `_itemsRevision` tells whether cards must be made again. Archiving
 * and deleting take tickets out locally and count them in `_removedSinceRead`, which shifts the
 * next page to read. The actions are coroutines and check after each wait on the server that the
 * screen still exists.
 */
#include "features/support/view/support_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/jalali.h"
#include "features/support/domain/feedback_repository.h"
#include "features/support/view/support_composer_sheet.h"
#include "features/support/view/texts.h"
#include "ui/router/app_router.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/page_area.h"
#include "ui/widgets/pull_to_refresh.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace SupportT = support_view_texts;

namespace {

// Sets font and wrapping but no colour, since the two callers colour their labels in different
// ways: textLabel() by a sheet of its own, cardLabel() by a role.
QLabel *styledLabel(const QString &content, int size, int weight, bool wrap)
{
    auto *l = new PlainLabel(content);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    QFont font = l->font();
    font.setFamily(registerAppFonts());
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    l->setFont(font);
    return l;
}

// For the few labels outside the cards, where a sheet on the label itself costs little. Labels
// inside a card go through cardLabel() instead.
QLabel *textLabel(const QString &content, int size, int weight, QColor colour, bool wrap = false)
{
    QLabel *l = styledLabel(content, size, weight, wrap);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(argbHex(colour)));
    return l;
}

// The texts, chips and buttons of the ticket cards take their colours from the list's one
// sheet, by the role they carry: a sheet of its own on each of them would be parsed, and
// matched through every card above it, for each card of every page shown.
const char *const kCardRole = "supportRole";

// The role is set before the label is put into a card. Qt matches property selectors when a widget
// is polished, so a role changed later would not restyle it without a new polish.
QLabel *cardLabel(const QString &content, int size, int weight, const char *role)
{
    QLabel *l = styledLabel(content, size, weight, false);
    l->setProperty(kCardRole, QString::fromLatin1(role));
    return l;
}

// The names returned here serve both as the chip's property and, in ticketListSheet(), as its
// selector, so the two cannot drift apart. The return after the switch covers a value outside the
// three enumerators.
const char *statusRole(OwnerFeedbackStatus s)
{
    switch (s) {
    case OwnerFeedbackStatus::pending: return "chip-pending";
    case OwnerFeedbackStatus::inProgress: return "chip-in-progress";
    case OwnerFeedbackStatus::resolved: return "chip-resolved";
    }
    return "chip-pending";
}

// Colours a card's icon and, through ticketListSheet(), the text and tint of its chip. A value
// outside the enumerators gets grey.
QColor statusColour(OwnerFeedbackStatus s)
{
    switch (s) {
    case OwnerFeedbackStatus::pending: return QColor(0xF5, 0x8A, 0x07);
    case OwnerFeedbackStatus::inProgress: return QColor::fromRgba(AppColors::blue);
    case OwnerFeedbackStatus::resolved: return QColor(0x2E, 0x9B, 0x62);
    }
    return QColor::fromRgba(AppColors::grey);
}

const QColor kReplyGreen(0x2E, 0x9B, 0x62);

// Builds the one sheet of the list, which the constructor sets on the grid's host so that it
// reaches the cards below it. A role used on a card widget needs a rule here, or the widget falls
// back to the inherited look.
QString ticketListSheet()
{
    const auto colour = [](QRgb c) { return argbHex(QColor::fromRgba(c)); };
    QString css = QStringLiteral("QFrame[supportRole=\"card\"] { background: %1; border: 1px solid %2; border-radius: 16px; }\n"
                                 "QLabel[supportRole=\"primary\"] { color: %3; background: transparent; }\n"
                                 "QLabel[supportRole=\"description\"] { color: %4; background: transparent; }\n"
                                 "QLabel[supportRole=\"reply-head\"] { color: %5; background: transparent; }\n"
                                 "QFrame[supportRole=\"reply\"] { background: %6; border-radius: 12px; }\n"
                                 "QFrame[supportRole=\"divider\"] { background: %7; }\n")
                      .arg(colour(AppColors::card), colour(AppColors::border), colour(AppColors::textPrimary),
                           colour(AppColors::description), argbHex(kReplyGreen),
                           argbHex(AppColors::withOpacity(kReplyGreen.rgba(), 0.08)), colour(AppColors::divider));
    // Adds one chip rule for each status, with the same colour for the text at full strength and
    // for the background at 12 percent. A new status has to be added to this list as well as to
    // the two switches above.
    for (OwnerFeedbackStatus status : {OwnerFeedbackStatus::pending, OwnerFeedbackStatus::inProgress, OwnerFeedbackStatus::resolved}) {
        const QColor c = statusColour(status);
        QColor tint = c;
        tint.setAlphaF(0.12f);
        css += QStringLiteral("QLabel[supportRole=\"%1\"] { color: %2; background: %3; border-radius: 11px; padding: 4px 12px; }\n")
                   .arg(QLatin1String(statusRole(status)), argbHex(c), argbHex(tint));
    }
    // `%1` stands twice in the text, and arg() fills both places, so the normal and the hover rule
    // get the same role.
    for (const auto &[role, c] : {std::pair{"action", QColor::fromRgba(AppColors::label)}, std::pair{"action-brand", QColor::fromRgba(AppColors::brand)}})
        css += QStringLiteral("QPushButton[supportRole=\"%1\"] { color: %2; border: none; padding: 6px 10px; font-weight: 600; }\n"
                              "QPushButton[supportRole=\"%1\"]:hover { background: %3; border-radius: 8px; }\n")
                   .arg(QLatin1String(role), argbHex(c), argbHex(AppColors::withOpacity(c.rgba(), 0.08)));
    return css;
}

// `brand` picks the icon's colour and the role together, since the sheet colours only the text and
// not the icon, which is drawn in its colour beforehand.
QPushButton *textButton(const QString &objectName, const QString &icon, const QString &text, bool brand)
{
    auto *b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(AppIcons::icon(icon, QColor::fromRgba(brand ? AppColors::brand : AppColors::label)));
    b->setFlat(true);
    b->setProperty(kCardRole, QString::fromLatin1(brand ? "action-brand" : "action"));
    return b;
}

// Takes a widget off the page at once but deletes it later, because the call can come from inside
// it: a click on the retry button runs _startLoad(), _load() and _render(), which discards the
// state holding that very button while its signal is still being delivered. A null widget is
// allowed.
void discard(QWidget *w)
{
    if (!w)
        return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

} // namespace

// Builds the whole page first and starts the first load last. The router may be null; back() then
// does nothing. Visibility of the two "new ticket" buttons, the subtitle's height and the room
// under the list are left to _relayout().
SupportScreen::SupportScreen(FeedbackRepository &repository, AppRouter *router, QWidget *parent)
    : QWidget(parent)
    , _repository(repository)
    , _router(router)
{
    setObjectName(QStringLiteral("support-screen"));
    setPageBackground(this);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 0);
    auto *column = new QWidget;
    column->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(column);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // Header
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("support-header"));
    auto *headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(12);
    auto *headIcon = new QLabel;
    headIcon->setObjectName(QStringLiteral("support-header-icon"));
    headIcon->setFixedSize(48, 48);
    headIcon->setAlignment(Qt::AlignCenter);
    headIcon->setPixmap(AppIcons::pixmap(QStringLiteral("nav_support"), QColor::fromRgba(AppColors::brand), 26, 2.0));
    headIcon->setStyleSheet(QStringLiteral("QLabel#support-header-icon { background: %1; border-radius: 14px; }")
                                .arg(argbHex(AppColors::withOpacity(AppColors::brand, 0.12))));
    headRow->addWidget(headIcon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = textLabel(SupportT::kTitle, 20, 700, QColor::fromRgba(AppColors::textPrimary));
    title->setObjectName(QStringLiteral("support-title"));
    titles->addWidget(title);
    _subtitle = textLabel(SupportT::kSubtitle, 13, 400, QColor::fromRgba(AppColors::description), true);
    titles->addWidget(_subtitle);
    headRow->addLayout(titles, 1);
    _refreshButton = new QToolButton;
    _refreshButton->setObjectName(QStringLiteral("support-refresh"));
    setPlainToolTip(_refreshButton, SupportT::kRefresh);
    _refreshButton->setAutoRaise(true);
    _refreshButton->setCursor(Qt::PointingHandCursor);
    _refreshButton->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::icon));
    _refreshButton->setFixedSize(38, 38);
    connect(_refreshButton, &QToolButton::clicked, this, [this] { _startLoad(); });
    headRow->addWidget(_refreshButton, 0, Qt::AlignVCenter);
    auto *newButton = new QPushButton(SupportT::kNewTicket);
    newButton->setObjectName(QStringLiteral("support-new-ticket"));
    newButton->setCursor(Qt::PointingHandCursor);
    newButton->setIcon(AppIcons::icon(QStringLiteral("add"), QColor(Qt::white)));
    newButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                            " padding: 9px 16px; font-weight: 700; }")
                                 .arg(argbHex(QColor::fromRgba(AppColors::brand))));
    // An empty ticket makes compose() create a new one; the floating button below does the same.
    // _relayout() shows at most one of the two.
    connect(newButton, &QPushButton::clicked, this,
            [this] { fireAndForget(compose(std::nullopt), QStringLiteral("support.compose")); });
    _newButton = newButton;
    headRow->addWidget(newButton, 0, Qt::AlignVCenter);
    layout->addWidget(header);

    // Scope switcher
    auto *switcher = new QFrame;
    switcher->setObjectName(QStringLiteral("support-scope-switcher"));
    setThemedStyleSheet(switcher, [] {
        return QStringLiteral("QFrame#support-scope-switcher { background: %1; border-radius: 14px; }")
            .arg(argbHex(QColor::fromRgba(AppColors::surface)));
    });
    auto *switchRow = new QHBoxLayout(switcher);
    switchRow->setContentsMargins(4, 4, 4, 4);
    switchRow->setSpacing(4);
    _activeScope = new QPushButton(SupportT::kActiveScope);
    _activeScope->setObjectName(QStringLiteral("support-scope-active"));
    _archivedScope = new QPushButton(SupportT::kArchivedScope);
    _archivedScope->setObjectName(QStringLiteral("support-scope-archived"));
    // Equal stretch gives both halves of the switcher the same share of the width. Their colours
    // come from _render(), which marks the chosen scope.
    for (QPushButton *b : {_activeScope, _archivedScope}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(38);
        switchRow->addWidget(b, 1);
    }
    connect(_activeScope, &QPushButton::clicked, this, [this] { selectScope(OwnerFeedbackScope::active); });
    connect(_archivedScope, &QPushButton::clicked, this, [this] { selectScope(OwnerFeedbackScope::archived); });
    layout->addWidget(switcher);

    // List area
    const ListPageArea area = listPageArea(QStringLiteral("support"));
    _area = area.stack;
    _spinner = area.spinner;
    _scroll = area.scroll;
    layout->addWidget(_area, 1);
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(12);
    auto *gridHost = new QWidget;
    gridHost->setObjectName(QStringLiteral("support-ticket-list"));
    setThemedStyleSheet(gridHost, ticketListSheet);
    _grid = new QGridLayout(gridHost);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(12);
    contentColumn->addWidget(gridHost);
    // Stands inside the scrolled content, under the grid, so it shows at the end of the list while
    // a further page is loading. The large spinner of the area is for first pages.
    auto *more = new QWidget;
    auto *moreLayout = new QHBoxLayout(more);
    moreLayout->addWidget(new CircularProgress(22, 3.0, QColor::fromRgba(AppColors::brand)), 0, Qt::AlignCenter);
    _moreSpinner = more;
    contentColumn->addWidget(_moreSpinner);
    _bottomRoom = new QWidget;
    contentColumn->addWidget(_bottomRoom);
    contentColumn->addStretch(1);
    _scroll->setWidget(content);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScroll(); });
    // A pull during a first load is ignored, as F5 is in keyPressEvent(). A pull while a further
    // page is loading is accepted and starts the list anew.
    connect(new PullToRefresh(_scroll), &PullToRefresh::triggered, this, [this] {
        if (!_loading)
            _startLoad();
    });
    // The range changes when cards are added or the page is resized, and either can leave a list
    // too short to scroll. No scroll event would then come to ask for the next page.
    connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _fillView(); });

    // The floating button floats over the list, at the trailing lower corner.
    _fab = new QPushButton(this);
    _fab->setObjectName(QStringLiteral("support-fab"));
    _fab->setCursor(Qt::PointingHandCursor);
    _fab->setIcon(AppIcons::icon(QStringLiteral("add"), QColor(Qt::white)));
    _fab->setIconSize(QSize(22, 22));
    connect(_fab, &QPushButton::clicked, this, [this] { fireAndForget(compose(std::nullopt), QStringLiteral("support.compose")); });

    // Must come after all widgets are made: a QCoro task runs at once up to its first wait, so
    // _load() calls _render() before this constructor returns, and that reaches the buttons, the
    // area and the floating button.
    _wide = width() >= kWideFrom;
    _startLoad();
}

void SupportScreen::back()
{
    if (_router)
        _router->goNamed(QStringLiteral("orders"));
}

// A handled key returns without reaching the base class, which would ignore the event and let it
// travel on to the parent. F5 during a first load does go to the base class.
void SupportScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back) {
        back();
        return;
    }
    if (event->key() == Qt::Key_F5 && !_loading) {
        _startLoad();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SupportScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

// The scope is set before the load, which copies it. An answer still on its way for the other
// scope is dropped in _load(), so quick switching back and forth ends with the list chosen last.
void SupportScreen::selectScope(OwnerFeedbackScope scope)
{
    _scope = scope;
    _startLoad();
}

void SupportScreen::_startLoad(bool more)
{
    fireAndForget(_load(more), more ? QStringLiteral("support.next-page") : QStringLiteral("support.load"));
}

// Reads the first page, or with `more` the next one. Only a first page raises `_request`: it makes
// the answers of pages still on their way stale, while a further page belongs to the list now
// shown and keeps its number.
QCoro::Task<void> SupportScreen::_load(bool more)
{
    if (more) {
        _loadingMore = true;
    } else {
        // A newer first page: whatever is still under way belongs to an older list.
        ++_request;
        _loading = true;
        _loadingMore = false;
        _error.reset();
        // Page numbers start at 1, so -1 matches none and lets _fillView() ask for pages of the
        // new list again.
        _autoRequested = -1;
        _removedSinceRead = 0;
    }
    // These values are copied before the wait because the members can change during it: by a newer
    // load, a switch of scope or a removed ticket. Comparing copy and member afterwards shows
    // which of these happened.
    const quint64 request = _request;
    const OwnerFeedbackScope scope = _scope;
    const int page = more ? _nextPage() : 1;
    const int removedBefore = _removedSinceRead;
    // Shows the spinner, or the small one under the list, before the request goes out.
    _render();

    // The screen may be destroyed while the request runs. The guard is tested first below, so that
    // no member is touched through a dead `this`. A stale answer leaves the flags alone, since
    // they now belong to the newer load.
    const QPointer<SupportScreen> self(this);
    const ApiResult<OwnerFeedbackPage> result = co_await _repository.fetch(page, scope);
    if (!self || request != _request || scope != _scope)
        co_return;
    _loading = false;
    _loadingMore = false;
    if (more && _removedSinceRead != removedBefore) {
        // A ticket went while the page was on its way: whether the server counted it yet is
        // unknown, so the page may start a ticket early or late. It is asked for again.
        _render();
        co_return;
    }
    // A success without data counts as a failure too. The error text is the server's message where
    // there is one, otherwise the general one.
    if (!result.isSuccess || !result.data) {
        _error = result.message.value_or(SupportT::kLoadFailed);
    } else {
        if (more) {
            // A page read again after a removal starts with tickets shown already.
            QSet<qint64> shown;
            for (const OwnerFeedback &t : std::as_const(_items))
                shown.insert(t.id);
            for (const OwnerFeedback &t : result.data->items)
                if (!shown.contains(t.id))
                    _items.append(t);
        } else {
            // Goes through _replaceItems() so that the cards are made again. The branch above
            // appends directly and leaves the revision alone, which keeps the cards already shown.
            _replaceItems(result.data->items);
        }
        // The page number is taken from the answer, and the removals are counted from here anew:
        // those before this read are already reflected in the page just received.
        _page = int(result.data->currentPage);
        _removedSinceRead = 0;
        _hasMore = result.data->currentPage < result.data->lastPage;
    }
    _render();
    // A first page starts at the top: left where an older, longer list ended, the view
    // would ask for the next page at once.
    if (!more)
        _scroll->verticalScrollBar()->setValue(0);
}

// Every ticket archived or deleted here moved the server's later tickets up by one place:
// the next page is the one that now holds the first ticket after those shown.
int SupportScreen::_nextPage() const
{
    constexpr int perPage = FeedbackRepository::kPerPage;
    // Integer division does the work. With 10 tickets a page, say, and page 2 read, no removal
    // gives 20 / 10 + 1 = 3. After one removal it is 19 / 10 + 1 = 2: page 2 is read again, now
    // ending in a ticket not yet shown, and _load() skips the others by id.
    return (_page * perPage - _removedSinceRead) / perPage + 1;
}

void SupportScreen::_onScroll()
{
    // Without a range there is no position to judge, and value and maximum would both be 0 and
    // look like the end of the list. Such short lists are left to _fillView().
    const QScrollBar *bar = _scroll->verticalScrollBar();
    if (bar->maximum() <= 0)
        return;
    // Asks for the next page while the end is still less than `kNextPageDistance` away. The flags
    // matter because scrolling sends many such signals: the first sets `_loadingMore` at once, and
    // the rest stop here.
    if (bar->maximum() - bar->value() < kNextPageDistance && _hasMore && !_loadingMore && !_loading && !_error)
        _startLoad(true);
}

// A list that does not fill its view has nothing to scroll: load the next page, once per
// page, so that a failing page is not asked for again and again.
void SupportScreen::_fillView()
{
    // While the spinner or a state is on top, the scroll range says nothing about the list. A
    // hidden page does not load ahead either.
    if (_area->currentWidget() != _scroll || !isVisible() || !_hasMore || _loadingMore || _loading || _error)
        return;
    // The list does scroll, so the rule of _onScroll() applies; it is called here because a range
    // can change without the value changing.
    if (_scroll->verticalScrollBar()->maximum() > 0) {
        _onScroll();
        return;
    }
    if (_autoRequested == _nextPage())
        return;
    // The page number is kept rather than a flag. When page 2 arrives and the view is still not
    // full, _nextPage() gives 3, which differs from the 2 kept here, and loading goes on; while
    // the number stays the same, nothing more is asked.
    _autoRequested = _nextPage();
    _startLoad(true);
}

// Makes the box without a parent; _render() puts it into the area and discards it at the next
// call. An empty `button` leaves the button out, as for the empty archive.
QWidget *SupportScreen::_emptyState(const QString &objectName, const QString &icon, const QString &title,
                                    const QString &message, const QString &button)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(iconLabel(icon, AppColors::muted, 56), 0, Qt::AlignHCenter);
    auto *t = textLabel(title, 16, 700, QColor::fromRgba(AppColors::textPrimary));
    t->setAlignment(Qt::AlignCenter);
    column->addWidget(t);
    auto *m = plainTextLabel(message, AppTextStyles::description, true);
    m->setObjectName(objectName + QStringLiteral("-message"));
    m->setAlignment(Qt::AlignCenter);
    column->addWidget(m);
    if (!button.isEmpty()) {
        auto *b = new QPushButton(button);
        b->setObjectName(objectName + QStringLiteral("-button"));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                        " padding: 9px 18px; font-weight: 700; }")
                             .arg(argbHex(QColor::fromRgba(AppColors::brand))));
        // The caption decides what the button does: the "try again" text loads the list, any other
        // opens the composer. A new caption for retrying would need to be known here.
        const bool retry = button == SupportT::kTryAgain;
        connect(b, &QPushButton::clicked, this, [this, retry] {
            if (retry)
                _startLoad();
            else
                fireAndForget(compose(std::nullopt), QStringLiteral("support.compose"));
        });
        column->addWidget(b, 0, Qt::AlignHCenter);
    }
    // Against the stretch of 1 on top, this puts the block above the middle: of 300 spare pixels,
    // 100 lie over it and 200 under it.
    column->addStretch(2);
    return box;
}

// Brings the page in line with the state and may be called at any time. The order of the cases
// matters: loading hides an older error, and an error hides the tickets, even when it came from a
// further page.
void SupportScreen::_render()
{
    const bool active = _scope == OwnerFeedbackScope::active;
    const auto scopeStyle = [](bool selected) {
        return selected ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: 700; border: none;"
                                         " border-radius: 11px; }")
                              .arg(argbHex(QColor::fromRgba(AppColors::brand)))
                        : QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 11px; }")
                              .arg(argbHex(QColor::fromRgba(AppColors::label)));
    };
    _activeScope->setStyleSheet(scopeStyle(active));
    _archivedScope->setStyleSheet(scopeStyle(!active));
    _refreshButton->setEnabled(!_loading);

    // The last state is dropped on every call, also when the same one follows, so its message is
    // always built from the current error.
    discard(_state);
    _state = nullptr;
    if (_loading) {
        _area->setCurrentWidget(_spinner);
    } else if (_error) {
        _state = _emptyState(QStringLiteral("support-error"), QStringLiteral("cloud_off"), SupportT::kLoadFailed, *_error, SupportT::kTryAgain);
    } else if (_items.isEmpty()) {
        _state = active ? _emptyState(QStringLiteral("support-empty"), QStringLiteral("nav_support"), SupportT::kNoActive,
                                      SupportT::kNoActiveBody, SupportT::kCreateTicket)
                        : _emptyState(QStringLiteral("support-empty"), QStringLiteral("inventory"), SupportT::kArchiveEmpty,
                                      SupportT::kArchiveEmptyBody, QString());
    } else {
        // The cards are made before the list is brought to the front, so the list does not appear
        // with the cards of an earlier one.
        _renderList();
        _area->setCurrentWidget(_scroll);
    }
    if (_state) {
        _area->addWidget(_state);
        _area->setCurrentWidget(_state);
    }
    _moreSpinner->setVisible(_loadingMore);
    _relayout();
    // The scroll range settles only after pending layout work has run in the event loop. Called
    // directly, _fillView() could judge the new cards by the old range.
    QTimer::singleShot(0, this, [self = QPointer<SupportScreen>(this)] {
        if (self)
            self->_fillView();
    });
}

// The way to change the list other than by adding at its end. Assigning `_items` without raising
// the revision would leave the old cards on the page, since _renderList() compares only revision,
// column count and item count.
void SupportScreen::_replaceItems(QList<OwnerFeedback> items)
{
    _items = std::move(items);
    ++_itemsRevision;
}

// Cards are made again only when the list changed otherwise than by a page added at its end,
// or the number of columns changed: a card under the owner's pointer stays where it is while
// the next page comes.
void SupportScreen::_renderList()
{
    // Before the first layout the area may have no width yet; the page's width less its two side
    // margins of 16 stands in for it.
    const int area = _area->width() > 0 ? _area->width() : width() - 32;
    // Both page and area must reach the limit. The area is narrower by the margins, so a page just
    // past `kWideFrom` already has the wide header but still one column.
    _columns = (_wide && area >= kWideFrom) ? 2 : 1;
    if (_itemsRevision != _shownRevision || _columns != _shownColumns) {
        // A card that goes with the focus in it (the delete button pressed) would hand the focus
        // on down the list, and the list would scroll after it, to its end: the list keeps it.
        if (const QWidget *focus = QApplication::focusWidget(); focus && _grid->parentWidget()->isAncestorOf(focus))
            _scroll->setFocus(Qt::OtherFocusReason);
        // takeAt() hands the layout item over to the caller but does not touch its widget, so both
        // are disposed of separately: the item here, the card by discard(), as its own button may
        // have started this.
        while (QLayoutItem *item = _grid->takeAt(0)) {
            discard(item->widget());
            delete item;
        }
        // With the count back at 0, the loop below makes all cards; otherwise it starts at the
        // first item without one.
        _shownCount = 0;
        _shownRevision = _itemsRevision;
        _shownColumns = _columns;
    }
    // Fills the grid row by row: with two columns, item 5 goes to row 2, column 1; with one
    // column, to row 5, column 0.
    for (int i = _shownCount; i < _items.size(); ++i)
        _ticketCard(_items[i], i / _columns, i % _columns);
    _shownCount = int(_items.size());
    // Runs over both columns even when one is used: after a change from two to one, the second
    // would keep its stretch and hold half the width empty.
    for (int c = 0; c < 2; ++c)
        _grid->setColumnStretch(c, c < _columns ? 1 : 0);
}

// Fits the page to its width and scope; called on each resize and at the end of _render(). Below
// `kWideFrom` the header's button gives way to the floating one, and in the archive neither shows.
void SupportScreen::_relayout()
{
    const bool wide = width() >= kWideFrom;
    // Asked only while the list is in front; otherwise _render() lays out the columns when the
    // list comes back.
    const bool columnsChange = _area->currentWidget() == _scroll
                               && ((wide && _area->width() >= kWideFrom) ? 2 : 1) != _columns;
    _wide = wide;
    const bool active = _scope == OwnerFeedbackScope::active;
    _newButton->setVisible(_wide && active);
    // Leaves room for two lines on a wide page and four on a narrow one, where the text wraps
    // more. With a line spacing of 20 that is 42 or 82 pixels.
    _subtitle->setMaximumHeight(_subtitle->fontMetrics().lineSpacing() * (_wide ? 2 : 4) + 2);
    // On a narrow page the last card must be able to scroll clear of the floating button, which
    // takes 56 pixels plus 20 below it: 92 leaves 16 to spare.
    _bottomRoom->setFixedHeight(_wide ? 28 : 92);
    const bool fab = !_wide && active;
    _fab->setVisible(fab);
    if (fab) {
        // Measured on the window, not on this page, which may be only a part of it. Without its
        // caption the button is a 56 pixel circle, and the caption moves to the tooltip.
        const bool extended = window()->width() >= kExtendedButtonFrom;
        _fab->setText(extended ? SupportT::kNewTicket : QString());
        setPlainToolTip(_fab, extended ? QString() : SupportT::kNewTicket);
        _fab->setProperty("extended", extended);
        _fab->setStyleSheet(QStringLiteral("QPushButton#support-fab { background: %1; color: white; border: none;"
                                           " border-radius: 28px; font-weight: 700; padding: 0 %2px; }")
                                .arg(argbHex(QColor::fromRgba(AppColors::brand)))
                                .arg(extended ? 20 : 0));
        // Read after text and sheet are set, since the hint depends on both. The caption may widen
        // the button beyond 150 but not make it narrower.
        const QSize size = extended ? QSize(std::max(150, _fab->sizeHint().width()), 56) : QSize(56, 56);
        _fab->resize(size);
        // The trailing corner of a right-to-left page is its left.
        const int x = layoutDirection() == Qt::RightToLeft ? 20 : width() - size.width() - 20;
        _fab->move(x, height() - size.height() - 20);
        // Keeps the button above the column, which is its sibling and covers the same area.
        _fab->raise();
    }
    // Comes last because _renderList() reads `_wide`, set above. It stores the new `_columns`, so
    // the next resize at the same width finds nothing to change.
    if (columnsChange)
        _renderList();
}

// Each card goes into the grid before it is filled, each row into the card before its
// texts: with the program's style sheet, a finished card moved into the shown page styles all
// of it again.
void SupportScreen::_ticketCard(const OwnerFeedback &t, int row, int columnIndex)
{
    // The handlers of the buttons below copy the id or the whole ticket: `t` refers into `_items`,
    // which can be replaced or grow while the card is still on the page.
    const qint64 id = t.id;
    const QColor colour = statusColour(t.status);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("support-ticket-%1").arg(id));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setProperty(kCardRole, QStringLiteral("card"));
    // Aligned to the top, so a short card keeps its own height beside a tall one instead of being
    // stretched to the row.
    _grid->addWidget(card, row, columnIndex, Qt::AlignTop);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    column->addLayout(head);
    head->addWidget(iconLabel(t.status == OwnerFeedbackStatus::resolved ? QStringLiteral("check_circle") : QStringLiteral("nav_comment"),
                              colour, 24),
                    0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    head->addLayout(titles, 1);
    titles->addWidget(cardLabel(SupportT::kTicketPrefix + QString::number(id), 14, 700, "primary"));
    // Left to right, in Latin digits: 1403/05/09 - 14:30.
    auto *created = cardLabel(QChar(0x2066) + formatJalali(t.createdAt, u"yyyy/MM/dd - HH:mm") + QChar(0x2069), 12, 400, "description");
    created->setObjectName(QStringLiteral("support-ticket-date"));
    titles->addWidget(created, 0, Qt::AlignLeading);
    // Text and role both follow from the status; the role picks the chip rule that
    // ticketListSheet() wrote for it.
    auto *chip = cardLabel(owner_feedback_status::label(t.status), 12, 700, statusRole(t.status));
    chip->setObjectName(QStringLiteral("support-ticket-status"));
    head->addWidget(chip, 0, Qt::AlignTop);

    // The message is the owner's own text and goes in as plain text, as does the body of the reply
    // below.
    auto *message = plainTextLabel(t.message, AppTextStyles::body, true);
    message->setObjectName(QStringLiteral("support-ticket-message"));
    column->addWidget(message);
    if (t.editedAt) {
        auto *edited = cardLabel(SupportT::kEdited, 11, 400, "description");
        edited->setObjectName(QStringLiteral("support-ticket-edited"));
        QFont f = edited->font();
        f.setItalic(true);
        edited->setFont(f);
        column->addWidget(edited);
    }
    if (t.reply) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("support-ticket-reply"));
        box->setProperty(kCardRole, QStringLiteral("reply"));
        column->addWidget(box);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(12, 10, 12, 10);
        boxColumn->setSpacing(4);
        auto *boxHead = new QHBoxLayout;
        boxHead->setSpacing(6);
        boxColumn->addLayout(boxHead);
        boxHead->addWidget(iconLabel(QStringLiteral("nav_support"), kReplyGreen, 16));
        boxHead->addWidget(cardLabel(SupportT::kSupportReply, 12, 700, "reply-head"), 1);
        boxColumn->addWidget(plainTextLabel(t.reply->body, AppTextStyles::body, true));
    }
    // Without a permitted action, the divider goes as well, so no empty strip is left at the foot
    // of the card. Which buttons appear depends only on the flags that came with the ticket.
    if (t.actions.any()) {
        auto *divider = new QFrame;
        divider->setObjectName(QStringLiteral("support-ticket-divider"));
        divider->setFixedHeight(1);
        divider->setProperty(kCardRole, QStringLiteral("divider"));
        column->addWidget(divider);
        auto *actions = new QHBoxLayout;
        actions->setSpacing(4);
        column->addLayout(actions);
        if (t.actions.canEdit) {
            auto *b = textButton(QStringLiteral("edit-support-%1").arg(id), QStringLiteral("edit"), SupportT::kEdit, false);
            // Captures the whole ticket, since compose() needs its text to fill the field as well
            // as its id.
            connect(b, &QPushButton::clicked, this, [this, t] { fireAndForget(compose(t), QStringLiteral("support.edit")); });
            actions->addWidget(b);
        }
        if (t.actions.canDelete) {
            auto *b = textButton(QStringLiteral("delete-support-%1").arg(id), QStringLiteral("delete"), SupportT::kDelete, true);
            connect(b, &QPushButton::clicked, this, [this, id] { fireAndForget(_delete(id), QStringLiteral("support.delete")); });
            actions->addWidget(b);
        }
        if (t.actions.canArchive) {
            auto *b = textButton(QStringLiteral("archive-support-%1").arg(id), QStringLiteral("inventory"), SupportT::kArchive, false);
            connect(b, &QPushButton::clicked, this, [this, id] { fireAndForget(_archive(id), QStringLiteral("support.archive")); });
            actions->addWidget(b);
        }
        // Takes up the remaining width, so the buttons stay together at the leading side however
        // many there are.
        actions->addStretch(1);
    }
}

// Creates a ticket when none is given, otherwise edits the given one. It passes through two waits,
// the composer and the server, and `self` is tested after each. The ticket comes by value, so it
// lives in the coroutine for as long as that runs.
QCoro::Task<void> SupportScreen::compose(std::optional<OwnerFeedback> ticket)
{
    // Nothing is created from the archive.
    if (!ticket && _scope != OwnerFeedbackScope::active)
        co_return;
    // Drafts are kept by ticket id, with 0 for the text of a new ticket, so a failed edit does not
    // turn up in the composer of another ticket.
    const qint64 key = ticket ? ticket->id : 0;
    // A kept draft wins over the stored message: it is what the owner typed last and could not
    // save.
    const QString start = _drafts.contains(key) ? _drafts.value(key) : (ticket ? ticket->message : QString());
    const QPointer<SupportScreen> self(this);
    const std::optional<QString> text = co_await SupportComposerSheet::show(this, ticket.has_value(), start);
    // A dismissed composer ends here, before the drafts are touched, so an earlier draft stays as
    // it was.
    if (!text || !self)
        co_return;
    ApiResult<OwnerFeedback> result;
    if (ticket)
        result = co_await _repository.update(ticket->id, *text);
    else
        result = co_await _repository.submit(*text);
    if (!self)
        co_return;
    if (!result.isSuccess) {
        // The owner's text is kept for the next composer of the same purpose.
        _drafts.insert(key, *text);
        MySnackBar(this).show(result.message.value_or(SupportT::kSaveFailed));
        co_return;
    }
    // Removed only once the server has taken the text. The list is then read again from its first
    // page instead of being patched, in whatever scope is chosen by now.
    _drafts.remove(key);
    MySnackBar(this).show(ticket ? SupportT::kEditedDone : SupportT::kCreated);
    co_await _load();
}

// Takes the ticket out of the shown list without asking the server for it again. A page on its way
// notices the changed count in _load() and is not added.
void SupportScreen::_removeTicket(qint64 id)
{
    QList<OwnerFeedback> rest = _items;
    rest.erase(std::remove_if(rest.begin(), rest.end(), [id](const OwnerFeedback &t) { return t.id == id; }), rest.end());
    // Counts what was really taken out. If a reload has already dropped the ticket, the difference
    // is 0 and the reckoning of _nextPage() is not shifted.
    _removedSinceRead += int(_items.size() - rest.size());
    _replaceItems(std::move(rest));
    _render();
}

// Archives at once, with no question first, unlike _delete(). The card stays until the server
// agrees, so a failure needs only a message and nothing has to be put back.
QCoro::Task<void> SupportScreen::_archive(qint64 id)
{
    const QPointer<SupportScreen> self(this);
    const ApiResult<OwnerFeedback> result = co_await _repository.archive(id);
    if (!self)
        co_return;
    if (!result.isSuccess) {
        MySnackBar(this).show(result.message.value_or(SupportT::kArchiveFailed));
        co_return;
    }
    _removeTicket(id);
    MySnackBar(this).show(SupportT::kArchived);
}

// Waits twice, for the owner's answer and for the server. Nothing is sent, and the list stays as
// it is, unless the question is confirmed.
QCoro::Task<void> SupportScreen::_delete(qint64 id)
{
    const QPointer<SupportScreen> self(this);
    const bool confirmed = co_await ConfirmDialog::show(this, SupportT::kDeleteMessage, SupportT::kDeleteTitle);
    // The order of the tests matters: `self` comes before isVisible(), which would otherwise be
    // called on a destroyed screen. If the page was left while the question was open, the deletion
    // is dropped.
    if (!confirmed || !self || !isVisible())
        co_return;
    const ApiResult<qint64> result = co_await _repository.remove(id);
    if (!self)
        co_return;
    if (!result.isSuccess) {
        MySnackBar(this).show(result.message.value_or(SupportT::kDeleteFailed));
        co_return;
    }
    // Uses the id that was asked for, not the one in the answer, so the card removed is the one
    // whose button was pressed.
    _removeTicket(id);
    MySnackBar(this).show(SupportT::kDeleted);
}

} // namespace velmora
