#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class QWidget;

namespace velmora {

class AppRouter;
class AuthSession;

// One navigated location as a page sees it.
struct RouteMatch {
    QString location; // path and query, as navigated to after redirects
    QString path;
    QString name;     // the route's name
    QMap<QString, QString> pathParameters;
    QUrlQuery query;
    std::any extra;

    [[nodiscard]] std::optional<QString> parameter(const QString &key) const
    {
        const auto it = pathParameters.constFind(key);
        return it == pathParameters.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
};

// How a page enters.
enum class PageKind {
    fade,         // the main sections: fade in
    noTransition, // the orders list inside the orders frame
    standard,     // every other page
};

// The frame around a group of pages. The orders frame sits inside the main shell.
enum class ShellKind { none, printers, main, orders };

struct RouteContext {
    const RouteMatch &match;
    AppRouter &router;
    // The object shared by the pages of the route's frame while any of them shows
    // (the orders list's holder, the printers' holder); null when the frame has none.
    QObject *scope = nullptr;
};

using PageBuilder = std::function<QWidget *(const RouteContext &)>;
using RouteRedirect = std::function<std::optional<QString>(const RouteMatch &)>;

struct RouteDefinition {
    QString pattern; // full path; ":name" segments are parameters
    QString name;
    PageKind page = PageKind::standard;
    ShellKind shell = ShellKind::none;
    RouteRedirect redirect;
    // None while the screen is not part of this build: the route then leads to the first
    // main section the user may open that is.
    PageBuilder builder;
};

struct AppRouterOptions {
    // Builds the main shell around its page navigator; by default a minimal frame that
    // shows the section's title above the page.
    std::function<QWidget *(QWidget *navigator, AppRouter &router)> mainShell;
    bool animations = true;
};

// What a page pushed with pushForResult closes with; empty when it went without a value.
class PageResult final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] bool isDone() const { return _done; }
    [[nodiscard]] const std::any &value() const { return _value; }
    void finish(std::any value)
    {
        if (_done)
            return;
        _done = true;
        _value = std::move(value);
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    bool _done = false;
    std::any _value;
};

// The program's one router: the route table, the redirects, the page stack and the
// frames around groups of pages. Every session change re-runs the redirects for the
// current location. `go` replaces the whole stack; `push` adds a page on top. A navigation
// that would take away a page with unsaved changes (an UnsavedChangesGuard) first asks
// that page, and goes only on its yes; a redirect of the session does not ask.
class AppRouter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppRouter)
public:
    static constexpr int kMaxRedirects = 5;
    static constexpr const char *kInitialLocation = "/splash";

    AppRouter(AuthSession &session, std::vector<RouteDefinition> routes, AppRouterOptions options = {},
              QObject *parent = nullptr);
    ~AppRouter() override;

    // The router alive now (the root application's), or null.
    [[nodiscard]] static AppRouter *instance();

    // The root navigator: place it in the window. The router keeps it up to date.
    [[nodiscard]] QWidget *view() const;

    void go(const QString &location, std::any extra = {});
    void push(const QString &location, std::any extra = {});
    void goNamed(const QString &name, const QMap<QString, QString> &parameters = {}, std::any extra = {});
    void pushNamed(const QString &name, const QMap<QString, QString> &parameters = {}, std::any extra = {});
    // Pushes a page and resumes with the value it is closed with (popWith), or an empty
    // value when it goes in any other way (pop, a go that replaces the stack).
    QCoro::Task<std::any> pushForResult(QString location, std::any extra = {});
    // Removes the top page; false when it is the only one.
    bool pop();
    // Removes the top page and hands `result` to whoever awaits its push.
    bool popWith(std::any result);
    [[nodiscard]] bool canPop() const;

    // Asks every page of the stack that holds unsaved changes, the top one first, whether
    // to leave without saving; resumes with true when none is left unsaved (at once when
    // none has changes). What is to be done outside the router that takes the pages away,
    // a store switch, asks this first.
    QCoro::Task<bool> confirmLeave();

    // The location of the top page, empty before the first navigation.
    [[nodiscard]] QString location() const;
    [[nodiscard]] const RouteMatch *currentMatch() const;
    [[nodiscard]] QWidget *currentPage() const;

    // The full path of a named route with its parameters filled in.
    [[nodiscard]] std::optional<QString> namedLocation(const QString &name,
                                                       const QMap<QString, QString> &parameters = {}) const;

    // Where a navigation to `location` ends after every redirect, or the routing error
    // when it ends on the error page.
    struct Resolution {
        std::optional<RouteMatch> match;
        QString error;
    };
    [[nodiscard]] Resolution resolve(const QString &location, std::any extra = {}) const;

    // Gives a route its screen (a feature's screen, or a test's page).
    void setPageBuilder(const QString &name, PageBuilder builder);
    // The object shared by the pages of a frame, made when its first page shows and
    // deleted when the last one goes.
    void setScopeFactory(ShellKind shell, std::function<std::unique_ptr<QObject>()> factory);

    [[nodiscard]] const std::vector<RouteDefinition> &routes() const { return _routes; }

    // Re-runs the redirects for the current location.
    void refresh();

Q_SIGNALS:
    void locationChanged(const QString &location);

private:
    struct Entry {
        RouteMatch match;
        const RouteDefinition *route = nullptr; // null: the error page
        QPointer<QWidget> page;
        std::shared_ptr<PageResult> result; // set for pages pushed for a result
    };

    [[nodiscard]] std::optional<RouteMatch> _match(const QString &location, const std::any &extra,
                                                   const RouteDefinition **route) const;
    [[nodiscard]] const RouteDefinition *_route(const QString &name) const;
    [[nodiscard]] std::optional<QString> _firstAvailableSection() const;
    [[nodiscard]] static bool _inMainShell(const RouteDefinition *route);
    Entry _buildEntry(const QString &location, std::any extra);
    QWidget *_buildPage(Entry &entry);
    void _navigate(const QString &location, std::any extra, bool push,
                   std::shared_ptr<PageResult> result = nullptr, bool ask = true);
    void _enter(Entry entry, bool push);
    [[nodiscard]] bool _holdsUnsavedPages() const;
    QCoro::Task<void> _enterOnceLeft();
    static void _release(Entry &entry, std::any result = {});
    void _sync(const QWidget *enteringPage);
    void _animateIn(QWidget *page);
    QObject *_scopeFor(ShellKind shell);

    AuthSession &_session;
    std::vector<RouteDefinition> _routes;
    AppRouterOptions _options;
    QPointer<QStackedWidget> _root;
    QPointer<QWidget> _mainShell;
    QStackedWidget *_shellNavigator = nullptr;
    std::vector<Entry> _entries;
    std::map<ShellKind, std::function<std::unique_ptr<QObject>()>> _scopeFactories;
    std::map<ShellKind, std::unique_ptr<QObject>> _scopes;
    bool _refreshing = false;
    // The navigation waiting for the owner's answer (the newest one asked for), and the
    // stack changes counted, so that an answer given about another stack is not applied.
    std::optional<Entry> _waiting;
    bool _asking = false;
    quint64 _stackChanges = 0;
};

} // namespace velmora
