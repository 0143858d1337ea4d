#include "ui/widgets/my_snack_bar.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kit_styles.h"
#include "ui/widgets/texts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace velmora {

namespace {

const QString barName = QStringLiteral("my-snack-bar");
constexpr int margin = 15;

// The actions marked to be kept clear, and the bars shown, alive now: a bar finds them here
// instead of asking every widget of its window for a property at each placing and each look.
Q_GLOBAL_STATIC(QSet<QWidget *>, markedActions)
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
    return context->window();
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

bool inScrollingContent(const QWidget *widget, const QWidget *host)
{
    for (const QWidget *w = widget; w && w != host; w = w->parentWidget()) {
        const auto *area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(w->parentWidget()->parentWidget()) : nullptr;
        if (area && area->viewport() == w->parentWidget())
            return true;
    }
    return false;
}

// What a message in `host` must not cover: every button that stays in place (a form's actions, a
// floating button, a dialog's buttons, the shell's own), and what marked itself so (the
// shared action controls, an action bar). Buttons of scrolling content move with it and are
// not chased, unless marked.
QList<QWidget *> keptClearIn(QWidget *host)
{
    QList<QWidget *> actions;
    for (QAbstractButton *button : host->findChildren<QAbstractButton *>())
        if (!markedActions->contains(button) && !inScrollingContent(button, host))
            actions.append(button);
    for (QWidget *marked : std::as_const(*markedActions))
        if (host->isAncestorOf(marked))
            actions.append(marked);
    return actions;
}

// The part of `widget` that shows in `host` (one of its parents), cut by every parent on the way.
QRect visibleIn(const QWidget *widget, const QWidget *host)
{
    QRect r = widget->rect();
    for (const QWidget *w = widget; w != host && w->parentWidget(); w = w->parentWidget())
        r = r.translated(w->pos()) & w->parentWidget()->rect();
    return r;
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (watched != _host) {
            // An action to keep clear of, or a layer of the host, moved, changed size,
            // appeared or went.
            if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide)
                placeSoon();
            return false;
        }
        if (t == QEvent::Resize)
            place();
        // Stay above whatever opens in the host later (dialogs, sheets), and clear of its actions.
        if (t == QEvent::ChildRemoved && _pageArea)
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

private:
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

    // Installing again only moves the filter to the front.
    void watch(QWidget *widget) { widget->installEventFilter(this); }

    // At the bottom of the host, raised above every action in front that it would cover,
    // the lowest first, so that a click on an action always reaches it.
    void place()
    {
        if (!_host)
            return;
        if (_pageArea && _pageArea->window() == _host && !coveredInWindow(_pageArea))
            backToPage();
        const int w = std::max(0, _host->width() - 2 * margin);
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : layout()->totalSizeHint().height();
        int bottom = _host->height() - margin;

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

        QList<QRect> actions;
        for (QWidget *action : keptClearIn(_host)) {
            if (isAncestorOf(action))
                continue;
            watch(action);
            if (!action->isVisibleTo(_host) || layers.indexOf(const_cast<QWidget *>(layerOf(action, _host))) < front)
                continue;
            QRect r = visibleIn(action, _host);
            if (r.isEmpty())
                continue;
            for (QWidget *strip = action->parentWidget(); strip && strip != _host && strip->height() <= action->height() + stripPadding;
                 strip = strip->parentWidget())
                r |= visibleIn(strip, _host);
            actions.append(r);
        }
        std::sort(actions.begin(), actions.end(), [](const QRect &a, const QRect &b) { return a.bottom() > b.bottom(); });
        // Again while a rise brought the bar onto an action it had passed by.
        for (bool rose = true; rose;) {
            rose = false;
            for (const QRect &action : std::as_const(actions)) {
                const int above = std::max(h, action.top() - margin / 2);
                if (above < bottom && action.intersects(QRect(margin, bottom - h, w, h))) {
                    bottom = above;
                    rose = true;
                }
            }
        }
        setGeometry(margin, bottom - h, w, h);
    }

    bool _placePending = false;

    void backToPage()
    {
        _host->removeEventFilter(this);
        _host = _pageArea;
        _pageArea = nullptr;
        setParent(_host);
        _host->installEventFilter(this);
        show();
        raise();
    }

    QPointer<QWidget> _host;
    QPointer<QWidget> _pageArea;
    QTimer *_timer = new QTimer(this);
};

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
    if (area)
        area->setProperty(pageHostProperty, true);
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
