/*
 * Keeps a stack of pages and makes the widgets match it. _navigate resolves a location into an
 * Entry, may hold it back while pages with unsaved changes are asked, and hands it to _enter,
 * which changes _entries, builds the page, releases what left and calls _sync. _sync works out the
 * scopes, the main shell and the layers of both stacked widgets from _entries, so it has to run
 * after a stack change. _stackChanges is raised with each such change, which lets a pending
 * question notice that its answer is out of date.
 */
#include "ui/router/app_router.h"

#include "core/async/fire_and_forget.h"
#include "core/session/auth_session.h"
#include "ui/router/route_pages.h"
#include "ui/router/route_permissions.h"
#include "ui/router/unsaved_changes_guard.h"
#include "ui/widgets/page_overlays.h"

#include <QCoro/QCoroSignal>

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QUrl>

#include <utility>

namespace velmora {
namespace {

// The router built last; a router clears it on destruction only if it still points to itself.
AppRouter *g_instance = nullptr;

// Gives a path one spelling, with a leading slash and no trailing one: "a/b/" becomes "/a/b", and
// an empty path becomes "/".
QString normalisedPath(const QString &path)
{
    QString p = path.isEmpty() ? QStringLiteral("/") : path;
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

struct SplitLocation {
    QString path;
    QString query;
};

SplitLocation split(const QString &location)
{
    // Only the first question mark divides, so later ones stay in the query.
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return {normalisedPath(location), {}};
    return {normalisedPath(location.left(mark)), location.mid(mark + 1)};
}

// An empty query drops its question mark: "/a/?" and "/a" both end as "/a". resolve compares
// locations as text and relies on this.
QString join(const SplitLocation &l) { return l.query.isEmpty() ? l.path : l.path + QLatin1Char('?') + l.query; }

// The pages of the main shell are the only ones that share one frame widget.
constexpr int kFadeInMs = 180;

} // namespace

AppRouter::AppRouter(AuthSession &session, std::vector<RouteDefinition> routes, AppRouterOptions options,
                     QObject *parent)
    : QObject(parent)
    , _session(session)
    , _routes(std::move(routes))
    , _options(std::move(options))
    , _root(new QStackedWidget)
{
    _root->setObjectName(QStringLiteral("router-root-navigator"));
    if (!_options.mainShell)
        _options.mainShell = [](QWidget *navigator, AppRouter &router) -> QWidget * {
            return new MinimalShellFrame(navigator, router);
        };
    connect(&session, &AuthSession::changed, this, &AppRouter::refresh);
    g_instance = this;
}

AppRouter::~AppRouter()
{
    if (g_instance == this)
        g_instance = nullptr;
    // The waiting entry can carry a result too, when a pushForResult was turned into a replacement
    // of the stack.
    if (_waiting)
        _release(*_waiting);
    // A page pushed for its result that never closed gives none: its caller stops waiting.
    for (Entry &entry : _entries)
        if (entry.result)
            entry.result->finish({});
    // The view belongs to whoever placed it; without a parent it is ours.
    if (_root && !_root->parent())
        delete _root;
}

AppRouter *AppRouter::instance() { return g_instance; }

QWidget *AppRouter::view() const { return _root; }

// Takes effect from the next resolve on; pages already on the stack keep the widget they have.
void AppRouter::setPageBuilder(const QString &name, PageBuilder builder)
{
    for (RouteDefinition &route : _routes)
        if (route.name == name)
            route.builder = std::move(builder);
}

// A scope that already exists stays in use; the new factory serves the next time one has to be
// made.
void AppRouter::setScopeFactory(ShellKind shell, std::function<std::unique_ptr<QObject>()> factory)
{
    _scopeFactories[shell] = std::move(factory);
}

// Entries keep pointers into _routes. They stay valid because the table is not resized after
// construction; setPageBuilder only changes a route in place.
const RouteDefinition *AppRouter::_route(const QString &name) const
{
    for (const RouteDefinition &route : _routes)
        if (route.name == name)
            return &route;
    return nullptr;
}

std::optional<QString> AppRouter::namedLocation(const QString &name, const QMap<QString, QString> &parameters) const
{
    const RouteDefinition *route = _route(name);
    if (!route)
        return std::nullopt;
    QStringList segments = route->pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &segment : segments) {
        if (!segment.startsWith(QLatin1Char(':')))
            continue;
        const auto it = parameters.constFind(segment.mid(1));
        if (it == parameters.constEnd())
            return std::nullopt;
        // Encoding keeps a value inside one segment: "a/b" becomes "a%2Fb", which _match decodes
        // again.
        segment = QString::fromUtf8(QUrl::toPercentEncoding(*it));
    }
    return QLatin1Char('/') + segments.join(QLatin1Char('/'));
}

// Compares segment by segment and takes the first route that fits, so the table's order matters:
// where a literal pattern and a parameter pattern both fit, the earlier one wins. Literal segments
// are compared as written, while parameter values are decoded.
std::optional<RouteMatch> AppRouter::_match(const QString &location, const std::any &extra,
                                            const RouteDefinition **found) const
{
    const SplitLocation where = split(location);
    const QStringList segments = where.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const RouteDefinition &route : _routes) {
        const QStringList pattern = route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pattern.size() != segments.size())
            continue;
        QMap<QString, QString> parameters;
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':')))
                parameters.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            else
                matches = pattern[i] == segments[i];
        }
        if (!matches)
            continue;
        if (found)
            *found = &route;
        return RouteMatch{join(where), where.path, route.name, parameters, QUrlQuery(where.query), extra};
    }
    return std::nullopt;
}

std::optional<QString> AppRouter::_firstAvailableSection() const
{
    for (const auto &section : route_permissions::kMainSections) {
        if (!_session.can(section.key))
            continue;
        const RouteDefinition *route = nullptr;
        // The section needs a route with a builder as well as the permission; otherwise resolve
        // would be sent on to a place that has no screen either.
        if (_match(QString::fromLatin1(section.path), {}, &route) && route->builder)
            return QString::fromLatin1(section.path);
    }
    return std::nullopt;
}

// Follows redirects until a location stands still. Each round tries the global redirect first,
// then the route's own, then the fallback for a route without a screen, and any of them starts the
// round again with the new location. It builds no page and leaves the stack alone, so it can be
// called just to ask.
AppRouter::Resolution AppRouter::resolve(const QString &location, std::any extra) const
{
    QString current = location.isEmpty() || location == QLatin1String("/") ? QString::fromLatin1(kInitialLocation)
                                                                           : join(split(location));
    int redirects = 0;
    auto redirectTo = [&](const QString &next) {
        current = join(split(next));
        // With a limit of 5, the fifth redirect is still followed and the sixth ends in the error.
        return ++redirects <= kMaxRedirects;
    };
    const QString tooMany = QStringLiteral("too many redirects for location: %1").arg(location);
    for (;;) {
        const QString path = split(current).path;
        // A target equal to the current location counts as no redirect; otherwise a page that is
        // its own target would use up the limit.
        if (const auto target = route_permissions::globalRedirect(path, _session); target && *target != current) {
            if (!redirectTo(*target))
                return {std::nullopt, tooMany};
            continue;
        }
        const RouteDefinition *route = nullptr;
        // The extra data stays the same through the redirects, so the final page gets what the
        // caller passed.
        std::optional<RouteMatch> match = _match(current, extra, &route);
        if (!match)
            return {std::nullopt, QStringLiteral("no routes for location: %1").arg(current)};
        if (route->redirect) {
            if (const auto target = route->redirect(*match); target && join(split(*target)) != current) {
                if (!redirectTo(*target))
                    return {std::nullopt, tooMany};
                continue;
            }
        }
        if (!route->builder) {
            // A section whose screen this build does not have yet: as if it were not
            // in the table, the user lands on a section that exists.
            const auto section = _firstAvailableSection();
            if (section && *section != path) {
                if (!redirectTo(*section))
                    return {std::nullopt, tooMany};
                continue;
            }
            return {std::nullopt, QStringLiteral("no routes for location: %1").arg(current)};
        }
        return {std::move(match), {}};
    }
}

bool AppRouter::_inMainShell(const RouteDefinition *route)
{
    return route && (route->shell == ShellKind::main || route->shell == ShellKind::orders);
}

void AppRouter::go(const QString &location, std::any extra) { _navigate(location, std::move(extra), false); }

void AppRouter::push(const QString &location, std::any extra) { _navigate(location, std::move(extra), true); }

void AppRouter::goNamed(const QString &name, const QMap<QString, QString> &parameters, std::any extra)
{
    if (const auto location = namedLocation(name, parameters))
        go(*location, std::move(extra));
    else
        qWarning().noquote() << "router: no route named" << name;
}

void AppRouter::pushNamed(const QString &name, const QMap<QString, QString> &parameters, std::any extra)
{
    if (const auto location = namedLocation(name, parameters))
        push(*location, std::move(extra));
    else
        qWarning().noquote() << "router: no route named" << name;
}

// The result object is shared between this coroutine and the entry, so it outlives both the entry
// and the router. It may already be done when _navigate returns, for instance when a slot of
// locationChanged pops the page; waiting for a signal that has already been sent would never end,
// hence the check before the wait.
QCoro::Task<std::any> AppRouter::pushForResult(QString location, std::any extra)
{
    auto result = std::make_shared<PageResult>();
    _navigate(location, std::move(extra), true, result);
    // The router may be gone when the page closes: only the shared result is read after this.
    if (!result->isDone())
        co_await qCoro(result.get(), &PageResult::finished);
    co_return result->value();
}

// Lets go of an entry that is no longer on the stack. The page is deleted later, not at once,
// because the call may come from one of its own handlers, such as a button that pops it. Slots of
// the result's finished signal may run inside this call.
void AppRouter::_release(Entry &entry, std::any result)
{
    if (entry.page)
        entry.page->deleteLater();
    if (entry.result)
        entry.result->finish(std::move(result));
}

bool AppRouter::canPop() const { return _entries.size() > 1; }

bool AppRouter::pop() { return popWith({}); }

bool AppRouter::popWith(std::any result)
{
    if (!canPop())
        return false;
    // The entry leaves the stack before it is released, so whoever reacts to the result already
    // sees the stack without it.
    Entry leaving = std::move(_entries.back());
    _entries.pop_back();
    ++_stackChanges;
    _release(leaving, std::move(result));
    // No page enters here, so the page that comes back into view does not fade in again.
    _sync(nullptr);
    Q_EMIT locationChanged(location());
    return true;
}

QString AppRouter::location() const { return _entries.empty() ? QString() : _entries.back().match.location; }

// Null on the error page as well as on an empty stack, while location() still tells which location
// failed.
const RouteMatch *AppRouter::currentMatch() const
{
    return _entries.empty() || !_entries.back().route ? nullptr : &_entries.back().match;
}

QWidget *AppRouter::currentPage() const { return _entries.empty() ? nullptr : _entries.back().page.data(); }

// Builds the error page at once but leaves a real page to _buildPage, so a navigation that waits
// for an answer, and may be dropped, has not yet run the route's builder.
AppRouter::Entry AppRouter::_buildEntry(const QString &location, std::any extra)
{
    Resolution resolution = resolve(location, std::move(extra));
    Entry entry;
    if (resolution.match) {
        // resolve does not hand out the route, so the final location is matched once more to find
        // it.
        entry.match = std::move(*resolution.match);
        (void)_match(entry.match.location, {}, &entry.route);
    } else {
        // The location asked for is kept, not the last redirect target, so that refresh can try it
        // again when the session changes.
        entry.match.location = join(split(location));
        entry.match.path = split(location).path;
        entry.page = new RouterErrorPage(resolution.error);
    }
    return entry;
}

// Makes the scope on first use and hands the same object to later pages of that frame; _sync
// deletes it once no entry uses the frame.
QObject *AppRouter::_scopeFor(ShellKind shell)
{
    if (auto it = _scopes.find(shell); it != _scopes.end())
        return it->second.get();
    const auto factory = _scopeFactories.find(shell);
    if (factory == _scopeFactories.end() || !factory->second)
        return nullptr;
    auto made = factory->second();
    QObject *scope = made.get();
    _scopes[shell] = std::move(made);
    return scope;
}

// An entry without a page must have a route here; _enter checks this before calling.
QWidget *AppRouter::_buildPage(Entry &entry)
{
    if (entry.page)
        return entry.page;
    QObject *scope = entry.route->shell == ShellKind::none ? nullptr : _scopeFor(entry.route->shell);
    // The context refers to the match inside the stack's entry, which can move when the stack
    // changes, so a builder has to copy what its page keeps.
    entry.page = entry.route->builder(RouteContext{entry.match, *this, scope});
    if (!entry.page)
        entry.page = new RouterErrorPage(QStringLiteral("no page for location: %1").arg(entry.match.location));
    markNavigatedPage(entry.page);
    entry.page->setProperty("routeName", entry.match.name);
    entry.page->setProperty("routeLocation", entry.match.location);
    return entry.page;
}

void AppRouter::_navigate(const QString &location, std::any extra, bool push, std::shared_ptr<PageResult> result,
                          bool ask)
{
    Entry entry = _buildEntry(location, std::move(extra));
    entry.result = std::move(result);
    // A page of the main shell pushed over a page outside it would need a second shell:
    // it replaces the stack instead.
    if (push && !_entries.empty() && _inMainShell(entry.route) && !_inMainShell(_entries.back().route))
        push = false;
    // A push leaves the pages below in place, so only a replacement can lose changes. refresh
    // passes ask as false and goes straight on.
    if (!push && ask && _holdsUnsavedPages()) {
        // One question at a time: a navigation asked for meanwhile takes the place of the
        // one waiting, and the owner's answer applies to the newest.
        if (_waiting)
            _release(*_waiting);
        // Held by the router and not by the coroutine, so that a newer navigation can replace it
        // while the question is open. A coroutine already running picks up whatever is here when
        // the answer comes.
        _waiting = std::move(entry);
        if (!_asking)
            fireAndForget(_enterOnceLeft(), QStringLiteral("router.leave"));
        return;
    }
    _enter(std::move(entry), push);
}

bool AppRouter::_holdsUnsavedPages() const
{
    for (const Entry &e : _entries)
        if (const auto *guard = dynamic_cast<const UnsavedChangesGuard *>(e.page.data()); guard && guard->hasUnsavedChanges())
            return true;
    return false;
}

QCoro::Task<bool> AppRouter::confirmLeave()
{
    // The pages are copied as guarded pointers because the stack can change during a question; a
    // page deleted meanwhile reads as null and is skipped.
    std::vector<QPointer<QWidget>> pages;
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
        if (dynamic_cast<UnsavedChangesGuard *>(it->page.data()))
            pages.emplace_back(it->page);
    // Only the pages are read after a question: the router may be gone by then.
    for (const QPointer<QWidget> &page : pages) {
        auto *guard = dynamic_cast<UnsavedChangesGuard *>(page.data());
        // Asked again just before each question, since time has passed during the earlier ones and
        // the page may have been saved.
        if (!guard || !guard->hasUnsavedChanges())
            continue;
        const bool leave = co_await guard->confirmDiscardChanges();
        if (!leave)
            co_return false;
    }
    co_return true;
}

QCoro::Task<void> AppRouter::_enterOnceLeft()
{
    _asking = true;
    // Compared after the answer: any push, pop or replacement in between makes the numbers differ,
    // and the waiting entry is then released instead of entered.
    const quint64 stack = _stackChanges;
    // The router can be destroyed while the question is open, so no member may be touched after
    // the wait until this has been checked.
    QPointer<AppRouter> self(this);
    const bool leave = co_await confirmLeave();
    if (!self)
        co_return;
    _asking = false;
    // Taken out before entering, because _enter runs a page builder and emits locationChanged, and
    // a navigation started from there may need to wait in _waiting itself.
    std::optional<Entry> waiting = std::exchange(_waiting, std::nullopt);
    if (!waiting)
        co_return;
    // The stack changed while the owner was asked (a sign-out, the page closing itself):
    // the answer was about pages that are gone.
    if (leave && stack == _stackChanges)
        _enter(std::move(*waiting), false);
    else
        _release(*waiting);
}

void AppRouter::_enter(Entry entry, bool push)
{
    ++_stackChanges;
    std::vector<Entry> leaving;
    // The old entries are set aside, not released yet: the new page is built first, and they are
    // released after it.
    if (!push)
        leaving.swap(_entries);
    // The entry is on the stack before _sync runs, so going from one page of a frame to another
    // keeps the frame's scope and the main shell instead of making new ones.
    _entries.push_back(std::move(entry));
    Entry &top = _entries.back();
    if (top.route)
        _buildPage(top);
    for (Entry &old : leaving)
        _release(old);
    _sync(top.page);
    Q_EMIT locationChanged(this->location());
}

// Brings scopes, shell and stacked widgets in line with _entries, in that order: the layers can
// only be listed once the shell exists or is gone. Widgets already in their place are not moved,
// so a call with an unchanged stack leaves them as they are.
void AppRouter::_sync(const QWidget *enteringPage)
{
    // Frames whose pages are all gone release what they shared.
    for (auto it = _scopes.begin(); it != _scopes.end();) {
        const ShellKind shell = it->first;
        // The whole stack counts, not just the top, so a scope lives on while its pages are
        // covered by others.
        const bool inUse = std::any_of(_entries.begin(), _entries.end(),
                                       [shell](const Entry &e) { return e.route && e.route->shell == shell; });
        // erase returns the next position, which keeps the loop valid after a removal.
        it = inUse ? std::next(it) : _scopes.erase(it);
    }

    const bool needShell = std::any_of(_entries.begin(), _entries.end(),
                                       [](const Entry &e) { return _inMainShell(e.route); });
    if (needShell && !_mainShell) {
        _shellNavigator = new QStackedWidget;
        _shellNavigator->setObjectName(QStringLiteral("router-shell-navigator"));
        _mainShell = _options.mainShell(_shellNavigator, *this);
        _mainShell->setObjectName(_mainShell->objectName().isEmpty() ? QStringLiteral("main-shell")
                                                                     : _mainShell->objectName());
    } else if (!needShell && _mainShell) {
        // Taken out of the root now and deleted later. _shellNavigator is a plain pointer that
        // would not notice the deletion, so it is cleared by hand.
        _root->removeWidget(_mainShell);
        _mainShell->deleteLater();
        _mainShell = nullptr;
        _shellNavigator = nullptr;
    }

    // Root layers in stack order: each page outside the shell, the shell once.
    QList<QWidget *> layers;
    // Main pages A and B with an outside page C on top give the shell pages A, B and the root
    // layers shell, C. The shell stands where its first page is.
    QList<QWidget *> shellPages;
    for (const Entry &e : _entries) {
        if (!e.page)
            continue;
        if (_inMainShell(e.route)) {
            shellPages.append(e.page);
            if (!layers.contains(_mainShell.data()))
                layers.append(_mainShell);
        } else {
            layers.append(e.page);
        }
    }
    if (_shellNavigator) {
        // Runs backwards because a removal shifts the indexes after it. removeWidget does not
        // delete the page; _release takes care of that.
        for (int i = _shellNavigator->count() - 1; i >= 0; --i)
            if (!shellPages.contains(_shellNavigator->widget(i)))
                _shellNavigator->removeWidget(_shellNavigator->widget(i));
        for (qsizetype i = 0; i < shellPages.size(); ++i)
            if (_shellNavigator->indexOf(shellPages[i]) != i) {
                _shellNavigator->removeWidget(shellPages[i]);
                _shellNavigator->insertWidget(int(i), shellPages[i]);
            }
        if (!shellPages.isEmpty())
            _shellNavigator->setCurrentWidget(shellPages.last());
    }
    // The same two steps for the root: first remove what has left the stack, then put the rest in
    // order, so that the last layer is the one shown.
    for (int i = _root->count() - 1; i >= 0; --i)
        if (!layers.contains(_root->widget(i)))
            _root->removeWidget(_root->widget(i));
    for (qsizetype i = 0; i < layers.size(); ++i)
        if (_root->indexOf(layers[i]) != i) {
            _root->removeWidget(layers[i]);
            _root->insertWidget(int(i), layers[i]);
        }
    if (!layers.isEmpty())
        _root->setCurrentWidget(layers.last());

    // Only a page that has just entered and is still on top fades in, and only if its route asks
    // for it.
    if (enteringPage && !_entries.empty() && _entries.back().route
        && _entries.back().route->page == PageKind::fade && _entries.back().page == enteringPage)
        _animateIn(_entries.back().page);
}

void AppRouter::_animateIn(QWidget *page)
{
    if (!_options.animations || !page)
        return;
    auto *effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0.0);
    page->setGraphicsEffect(effect);
    // The page owns the animation, so a page deleted in the middle of a fade takes it along.
    auto *animation = new QPropertyAnimation(effect, "opacity", page);
    animation->setDuration(kFadeInMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The effect only lasts the animation: the page's own shadows draw normally after it.
    connect(animation, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AppRouter::refresh()
{
    // Building a page or emitting locationChanged below can change the session again and lead back
    // here; the flag stops that inner call.
    if (_entries.empty() || _refreshing)
        return;
    _refreshing = true;
    const Entry &top = _entries.back();
    // The top location is resolved again with its own extra data. If it ends where it already is,
    // the page stays untouched; otherwise the whole stack is replaced, not just the top page.
    const Resolution resolution = resolve(top.match.location, top.match.extra);
    // A new place, or the error page turning into a page or back.
    const bool moved = resolution.match ? (resolution.match->location != top.match.location || !top.route)
                                        : top.route != nullptr;
    // What the session no longer allows goes without asking.
    if (moved)
        _navigate(resolution.match ? resolution.match->location : top.match.location, top.match.extra, false,
                  nullptr, false);
    _refreshing = false;
}

} // namespace velmora
