#include "ui/widgets/my_snack_bar.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kit_styles.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/texts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace velmora {

namespace {

const QString barName = QStringLiteral("my-snack-bar");
constexpr int margin = 15;

// The actions marked to be kept clear, the page areas, and the bars shown, alive now: a bar
// finds them here instead of asking every widget of its window for a property at each
// placing and each look.
Q_GLOBAL_STATIC(QSet<QWidget *>, markedActions)
Q_GLOBAL_STATIC(QSet<QWidget *>, pageAreas)
Q_GLOBAL_STATIC(QList<QWidget *>, shownBars)

// The strips around an action that hold little more than it (a footer's padding) are kept
// clear with it.
constexpr int stripPadding = 48;

const char *const panelHostProperty = "snackBarHost";
const char *const pageHostProperty = "snackBarPageHost";

// The child of `host` that holds `widget`.
const QWidget *layerOf(const QWidget *widget, const QWidget *host)
{
    const QWidget *w = widget;
    while (w && w->parentWidget() != host)
        w = w->parentWidget();
    return w;
}

// A child of a host that may cover what is under it: not a bar, not a window of its own, not
// one that lets clicks through.
bool isLayer(const QWidget *widget)
{
    return widget && !widget->isWindow() && widget->objectName() != barName
           && !widget->testAttribute(Qt::WA_TransparentForMouseEvents);
}

// Something opened over the whole window (a dialog's scrim) hides the page area: a message
// of the page then shows over it, in the window.
bool coveredInWindow(const QWidget *area)
{
    const QWidget *window = area->window();
    const QRect r(area->mapTo(window, QPoint()), area->size());
    const QObjectList &layers = window->children();
    for (qsizetype i = layers.indexOf(const_cast<QWidget *>(layerOf(area, window))) + 1; i > 0 && i < layers.size(); ++i) {
        auto *layer = qobject_cast<QWidget *>(layers[i]);
        if (isLayer(layer) && layer->isVisible() && layer->geometry().contains(r))
            return true;
    }
    return false;
}

// The page area that holds `context`, or none (a context inside a panel that keeps its own
// bars has none).
QWidget *pageAreaOf(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (w->property(panelHostProperty).toBool())
            return nullptr;
        if (w->property(pageHostProperty).toBool() && !w->isWindow())
            return const_cast<QWidget *>(w);
    }
    return nullptr;
}

// The page area of `window` in sight and not covered, where the window's own messages show
// too, or none.
QWidget *shownPageAreaIn(const QWidget *window)
{
    for (QWidget *area : std::as_const(*pageAreas))
        if (area->window() == window && area->isVisible() && !coveredInWindow(area))
            return area;
    return nullptr;
}

QWidget *hostOf(const QWidget *context)
{
    if (!context)
        return nullptr;
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (w->property(panelHostProperty).toBool())
            return const_cast<QWidget *>(w);
        if (w->property(pageHostProperty).toBool() && !w->isWindow())
            return coveredInWindow(w) ? w->window() : const_cast<QWidget *>(w);
    }
    QWidget *window = context->window();
    QWidget *area = shownPageAreaIn(window);
    return area ? area : window;
}

// The bars that a new bar in `host` replaces: a panel's own, or those of the window and of
// its page areas, which take turns as one.
QList<QWidget *> barsReplacedIn(QWidget *host)
{
    const bool panel = host->property(panelHostProperty).toBool();
    QWidget *window = host->window();
    QList<QWidget *> bars;
    for (QWidget *bar : std::as_const(*shownBars)) {
        QWidget *in = bar->parentWidget();
        if (panel ? in == host : in == window || (in->window() == window && in->property(pageHostProperty).toBool()))
            bars.append(bar);
    }
    return bars;
}

// The content of a scroll area that `widget` lies in, below `host`, or none.
QWidget *scrollingContentOf(const QWidget *widget, const QWidget *host)
{
    for (const QWidget *w = widget; w && w != host; w = w->parentWidget()) {
        const auto *area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(w->parentWidget()->parentWidget()) : nullptr;
        if (area && area->viewport() == w->parentWidget())
            return const_cast<QWidget *>(w);
    }
    return nullptr;
}

// What the owner presses or types into: a button, a press target, a field with the line
// under it (its error, its counter), a choice box, a slider.
bool isReachable(const QWidget *widget)
{
    if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const AppTextField *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QComboBox *>(widget) || dynamic_cast<const PressFrame *>(widget))
        return true;
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    return qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget);
}

bool insideABar(const QWidget *widget, const QWidget *host)
{
    for (const QWidget *w = widget; w && w != host; w = w->parentWidget())
        if (w->objectName() == barName)
            return true;
    return false;
}

// What a message in `host` never covers, where it can help it: every button that stays in
// place (a form's actions, a floating button, a dialog's buttons, the shell's own), and what
// marked itself so (the shared action controls, an action bar, a field's counter); with
// `everything`, also whatever the owner can press or type into in scrolling content. The
// buttons of scrolling content move with it: when a bar can stand clear of them nowhere, it
// keeps clear of the rest alone.
QList<QWidget *> keptClearIn(QWidget *host, bool everything)
{
    QList<QWidget *> actions;
    for (QWidget *widget : host->findChildren<QWidget *>()) {
        if (markedActions->contains(widget) || insideABar(widget, host))
            continue;
        if (everything ? isReachable(widget) : qobject_cast<QAbstractButton *>(widget) && !scrollingContentOf(widget, host))
            actions.append(widget);
    }
    for (QWidget *marked : std::as_const(*markedActions))
        if (host->isAncestorOf(marked) && !insideABar(marked, host))
            actions.append(marked);
    return actions;
}

// What the owner reads in `host`: every label that shows a text (not a picture), outside the bars.
QList<QWidget *> textsIn(QWidget *host)
{
    QList<QWidget *> texts;
    for (QLabel *label : host->findChildren<QLabel *>())
        if (!label->text().trimmed().isEmpty() && !insideABar(label, host))
            texts.append(label);
    return texts;
}

// The part of `widget` that shows in `host` (one of its parents), cut by every parent on the way.
QRect visibleIn(const QWidget *widget, const QWidget *host)
{
    QRect r = widget->rect();
    for (const QWidget *w = widget; w != host && w->parentWidget(); w = w->parentWidget())
        r = r.translated(w->pos()) & w->parentWidget()->rect();
    return r;
}

// A bar narrower than the host stands between texts no narrower than this, nor than its
// message on one line.
constexpr int narrowestBar = 320;

// The lowest place, from `area`'s foot up, where a bar stands whole in `area` (inside its
// margin) over none of `kept`: across the whole width where it finds room for that, else, at
// the same height, across the widest stretch left free there when that is `narrowest` wide
// at least (the one at the start of a line of `direction` among equals); `heightFor` gives
// the bar's height at a width. None when there is no such place.
std::optional<QRect> lowestFreePlace(const QRect &area, int narrowest, Qt::LayoutDirection direction,
                                     const std::function<int(int)> &heightFor, const QList<QRect> &kept)
{
    const int left = area.left() + margin;
    const int right = area.right() + 1 - margin;
    const int wide = std::max(0, right - left);
    const int wideHeight = heightFor(wide);
    const int narrowHeight = narrowest < wide ? heightFor(narrowest) : wideHeight;
    const int lowest = area.bottom() + 1 - margin;
    const auto isFree = [&kept](const QRect &bar) {
        return std::none_of(kept.begin(), kept.end(), [&bar](const QRect &r) { return r.intersects(bar); });
    };
    QList<int> bottoms{lowest};
    for (const QRect &r : kept)
        bottoms.append(r.top() - margin / 2);
    std::sort(bottoms.begin(), bottoms.end(), std::greater<>());
    for (const int bottom : std::as_const(bottoms)) {
        if (bottom > lowest)
            continue;
        if (bottom - std::min(wideHeight, narrowHeight) < area.top() + margin)
            break;
        if (const QRect bar(left, bottom - wideHeight, wide, wideHeight); bottom - wideHeight >= area.top() + margin && isFree(bar))
            return bar;
        if (narrowest >= wide || bottom - narrowHeight < area.top() + margin)
            continue;
        // What stands at this height, each with a margin at its sides, and the stretches between.
        QList<std::pair<int, int>> taken;
        for (const QRect &r : kept)
            if (r.top() < bottom && r.bottom() >= bottom - narrowHeight)
                taken.append({r.left() - margin, r.right() + 1 + margin});
        std::sort(taken.begin(), taken.end());
        std::optional<std::pair<int, int>> widest;
        const auto consider = [&](int from, int to) {
            if (to - from < narrowest)
                return;
            const bool longer = !widest || to - from > widest->second - widest->first;
            const bool asLongFirst = widest && to - from == widest->second - widest->first && direction == Qt::RightToLeft;
            if (longer || asLongFirst)
                widest = std::pair(from, to);
        };
        int x = left;
        for (const auto &[from, to] : std::as_const(taken)) {
            consider(x, std::min(from, right));
            x = std::max(x, to);
        }
        consider(x, right);
        if (!widest)
            continue;
        const int width = widest->second - widest->first;
        const int height = heightFor(width);
        if (const QRect bar(widest->first, bottom - height, width, height); isFree(bar))
            return bar;
    }
    return std::nullopt;
}

class SnackBarWidget final : public QWidget {
public:
    SnackBarWidget(QWidget *host, QWidget *context, const QString &message, const SnackBarOptions &o)
        : QWidget(host)
        , _host(host)
    {
        // A page's message shown over the window, above a dialog that covers the page, goes
        // back to the page once the dialog is gone.
        if (QWidget *area = pageAreaOf(context); area && area != host)
            _pageArea = area;
        setObjectName(barName);
        setAttribute(Qt::WA_StyledBackground, false);
        // A press on a bar beside a sheet is the bar's, not the scrim's that would close it.
        setAttribute(Qt::WA_NoMousePropagation);
        setThemedStyleSheet(this, [] { return KitStyles::snackBar(themeColors()); });
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(12);

        auto *icon = new QLabel;
        icon->setObjectName(QStringLiteral("snack-bar-icon"));
        const QIcon glyph = o.icon.isNull() ? AppIcons::icon(AppIcons::errorOutline, AppColors::onInverseSurface) : o.icon;
        icon->setPixmap(glyph.pixmap(QSize(22, 22), devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignVCenter);

        auto *text = new QLabel(message);
        text->setObjectName(QStringLiteral("snack-bar-message"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        text->setProperty("snackBarText", true);
        row->addWidget(text, 1);

        if (o.callback) {
            auto *action = new QPushButton(kit_texts::retry);
            action->setObjectName(QStringLiteral("snack-bar-action"));
            AppButtonStyles::apply(action, AppButtonStyles::muted);
            action->setFixedHeight(40);
            action->setCursor(Qt::PointingHandCursor);
            row->addWidget(action, 0, Qt::AlignVCenter);
            QPointer<QWidget> guard(context);
            std::function<void()> callback = o.callback;
            QObject::connect(action, &QPushButton::clicked, this, [this, guard, callback] {
                QPointer<QWidget> host(_host);
                if (host)
                    MySnackBar::hideCurrent(host);
                if (guard)
                    callback();
            });
        }

        using namespace std::chrono;
        const milliseconds lifetime = o.unlimited ? milliseconds(hours(24)) : o.duration;
        _timer->setSingleShot(true);
        _timer->setObjectName(QStringLiteral("snack-bar-timer"));
        _timer->setInterval(lifetime);
        QObject::connect(_timer, &QTimer::timeout, this, [this] { dismiss(); });
        _timer->start();

        // A sheet's message goes with the sheet, not after it has slid away.
        if (auto *surface = qobject_cast<ModalSurface *>(host))
            QObject::connect(surface, &ModalSurface::finished, this, [this] { dismiss(); });

        shownBars->append(this);
        host->installEventFilter(this);
        place();
    }
    ~SnackBarWidget() override
    {
        if (!shownBars.isDestroyed())
            shownBars->removeOne(this);
    }

    void dismiss()
    {
        shownBars->removeOne(this);
        hide();
        setObjectName(QString());
        deleteLater();
    }

    void placeSoon()
    {
        if (_placePending)
            return;
        _placePending = true;
        QTimer::singleShot(0, this, [this] {
            _placePending = false;
            place();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (watched != _host) {
            // An action to keep clear of, the content it scrolls with, or a layer of the host
            // moved, changed size, appeared or went.
            if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide)
                placeSoon();
            return false;
        }
        if (t == QEvent::Resize)
            place();
        // Stay above whatever opens in the host later (dialogs, sheets), and clear of its actions.
        if (t == QEvent::ChildRemoved && (_pageArea || _host->isWindow()))
            placeSoon();
        if (t == QEvent::ChildAdded) {
            QTimer::singleShot(0, this, [this] { raise(); });
            placeSoon();
        }
        return false;
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            place();
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(AppColors::inverseSurface));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }

    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

private:
    // Installing again only moves the filter to the front.
    void watch(QWidget *widget) { widget->installEventFilter(this); }

    int heightFor(int width) const
    {
        return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
    }

    // How wide the bar is with its message on one line.
    int oneLineWidth() const
    {
        const auto *text = findChild<QLabel *>(QStringLiteral("snack-bar-message"));
        int width = layout()->contentsMargins().left() + layout()->contentsMargins().right();
        for (int i = 0; i < layout()->count(); ++i) {
            QWidget *part = layout()->itemAt(i)->widget();
            if (!part)
                continue;
            width += (i > 0 ? layout()->spacing() : 0)
                     + (part == text ? text->fontMetrics().horizontalAdvance(text->text()) + 2 * text->margin() + 1 : part->sizeHint().width());
        }
        return width;
    }

    // Where the rectangles of `actions` show in the host, each with the strips around it
    // that hold little more than it (`withStrips`); hidden ones, and those under a layer that
    // covers the whole host, are left out.
    QList<QRect> shownRects(const QList<QWidget *> &actions, qsizetype front, bool withStrips = true)
    {
        const QObjectList &layers = _host->children();
        QList<QRect> rects;
        for (QWidget *action : actions) {
            if (isAncestorOf(action))
                continue;
            watch(action);
            if (QWidget *content = scrollingContentOf(action, _host))
                watch(content);
            if (!action->isVisibleTo(_host) || layers.indexOf(const_cast<QWidget *>(layerOf(action, _host))) < front)
                continue;
            QRect r = visibleIn(action, _host);
            if (r.isEmpty())
                continue;
            for (QWidget *strip = withStrips ? action->parentWidget() : nullptr;
                 strip && strip != _host && strip->height() <= action->height() + stripPadding; strip = strip->parentWidget())
                r |= visibleIn(strip, _host);
            rects.append(r);
        }
        return rects;
    }

    // At the bottom of the host, or as low as it stands there over nothing the owner presses
    // or types into that shows, and over no text either where it finds room for that too (a
    // sheet's own message beside the sheet first, then inside it, as the window has room);
    // where there is no such place, over no button that stays in place and nothing marked,
    // raised above each it would cover, the lowest first.
    void place()
    {
        if (!_host)
            return;
        if (_host->isWindow() && !_host->property(panelHostProperty).toBool()) {
            QWidget *area = _pageArea ? _pageArea.data() : shownPageAreaIn(_host);
            if (area && area->window() == _host && area->isVisible() && !coveredInWindow(area)) {
                moveTo(area);
                return;
            }
        }

        // A layer that covers the whole host (an open sheet's surface, the page over the
        // window) hides the actions under it.
        const QObjectList &layers = _host->children();
        qsizetype front = 0;
        for (qsizetype i = 0; i < layers.size(); ++i) {
            auto *layer = qobject_cast<QWidget *>(layers[i]);
            if (layer == this || !isLayer(layer))
                continue;
            watch(layer);
            if (layer->isVisibleTo(_host) && layer->geometry().contains(_host->rect()))
                front = i;
        }

        // An open sheet or dialog in front is kept clear of whole: a message stands beside it
        // rather than over what it shows.
        auto *ownSurface = qobject_cast<ModalSurface *>(_host);
        QList<QRect> panels;
        if (ownSurface && ownSurface->panel())
            panels.append(ownSurface->panel()->geometry());
        for (qsizetype i = front; i < layers.size(); ++i)
            if (auto *surface = qobject_cast<ModalSurface *>(layers[i]); surface && surface->isVisible() && surface->panel())
                panels.append(QRect(surface->panel()->mapTo(_host, QPoint()), surface->panel()->size()));

        const QRect whole = _host->rect();
        const QList<QRect> reachable = shownRects(keptClearIn(_host, true), front);
        const QList<QRect> texts = shownRects(textsIn(_host), front, false);
        const auto height = [this](int width) { return heightFor(width); };
        const int narrowest = std::max(narrowestBar, oneLineWidth());
        // Clear of the texts as well where there is room for that, across the whole width or,
        // where only a narrower bar finds room, between them (not beside an open panel: there
        // a message goes into the panel rather than over the scrim in a corner); else clear of
        // what is reached alone, across the whole width.
        const auto placeIn = [&](const QRect &area, const QList<QRect> &panelsThere) {
            constexpr int across = std::numeric_limits<int>::max();
            const QList<QRect> clearOfTexts = reachable + texts + panelsThere;
            const std::pair<QList<QRect>, int> tries[] = {{clearOfTexts, across},
                                                          {clearOfTexts, panelsThere.isEmpty() ? narrowest : across},
                                                          {reachable + panelsThere, across}};
            for (const auto &[kept, slimmest] : tries) {
                if (const std::optional<QRect> bar = lowestFreePlace(area, slimmest, _host->layoutDirection(), height, kept)) {
                    setGeometry(*bar);
                    return true;
                }
            }
            return false;
        };
        if (placeIn(whole, panels))
            return;

        // No room beside the sheet: inside it.
        const QRect area = ownSurface && ownSurface->panel() ? ownSurface->panel()->geometry() : whole;
        const int w = std::max(0, area.width() - 2 * margin);
        const int h = heightFor(w);
        const int left = area.left() + margin;
        if (ownSurface && placeIn(area, {}))
            return;

        QList<QRect> actions = shownRects(keptClearIn(_host, false), front);
        std::sort(actions.begin(), actions.end(), [](const QRect &a, const QRect &b) { return a.bottom() > b.bottom(); });
        int bottom = area.bottom() + 1 - margin;
        // Again while a rise brought the bar onto an action it had passed by.
        for (bool rose = true; rose;) {
            rose = false;
            for (const QRect &action : std::as_const(actions)) {
                const int above = std::max(area.top() + h, action.top() - margin / 2);
                if (above < bottom && action.intersects(QRect(left, bottom - h, w, h))) {
                    bottom = above;
                    rose = true;
                }
            }
        }
        setGeometry(left, bottom - h, w, h);
    }

    bool _placePending = false;

    // Into the page area in sight: the window's message, or the page's once the dialog
    // that covered the page is gone.
    void moveTo(QWidget *area)
    {
        _host->removeEventFilter(this);
        _host = area;
        _pageArea = nullptr;
        setParent(_host);
        _host->installEventFilter(this);
        show();
        raise();
        place();
    }

    QPointer<QWidget> _host;
    QPointer<QWidget> _pageArea;
    QTimer *_timer = new QTimer(this);
};

// Tells the bars of a window that one of its page areas came into sight or went, so that
// the window's message moves into the page beside the navigation.
class PageAreaWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            if (auto *area = qobject_cast<QWidget *>(watched))
                for (QWidget *bar : std::as_const(*shownBars))
                    if (bar->window() == area->window())
                        static_cast<SnackBarWidget *>(bar)->placeSoon();
        return false;
    }
};

Q_GLOBAL_STATIC(PageAreaWatcher, pageAreaWatcher)

} // namespace

MySnackBar::MySnackBar(QWidget *context)
    : _context(context)
{
}

QWidget *MySnackBar::current(const QWidget *context)
{
    QWidget *host = hostOf(context);
    if (!host)
        return nullptr;
    const QList<QWidget *> bars = barsReplacedIn(host);
    return bars.isEmpty() ? nullptr : bars.first();
}

void MySnackBar::hostPageMessages(QWidget *area)
{
    if (!area || pageAreas->contains(area))
        return;
    area->setProperty(pageHostProperty, true);
    pageAreas->insert(area);
    area->installEventFilter(pageAreaWatcher());
    QObject::connect(area, &QObject::destroyed, [area] {
        if (!pageAreas.isDestroyed())
            pageAreas->remove(area);
    });
}

void MySnackBar::keepClear(QWidget *action)
{
    if (!action || markedActions->contains(action))
        return;
    markedActions->insert(action);
    QObject::connect(action, &QObject::destroyed, [action] {
        if (!markedActions.isDestroyed())
            markedActions->remove(action);
    });
}

void MySnackBar::hideCurrent(const QWidget *context)
{
    if (QWidget *host = hostOf(context))
        for (QWidget *bar : barsReplacedIn(host))
            static_cast<SnackBarWidget *>(bar)->dismiss();
}

void MySnackBar::show(const QString &message, SnackBarOptions options) const
{
    if (!_context || !_context->window()->isVisible())
        return;
    QWidget *host = hostOf(_context);
    if (!host)
        return;
    hideCurrent(_context);
    auto *bar = new SnackBarWidget(host, _context, message, options);
    bar->show();
    bar->raise();
}

} // namespace velmora
