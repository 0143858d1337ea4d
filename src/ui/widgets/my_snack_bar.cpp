#include "ui/widgets/my_snack_bar.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kit_styles.h"
#include "ui/widgets/texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace velmora {

namespace {

const QString barName = QStringLiteral("my-snack-bar");
const char *const keepClearProperty = "snackBarKeepClear";
constexpr int margin = 15;

QWidget *hostOf(const QWidget *context)
{
    if (!context)
        return nullptr;
    for (const QWidget *w = context; w; w = w->parentWidget())
        if (w->property("snackBarHost").toBool())
            return const_cast<QWidget *>(w);
    return context->window();
}

class SnackBarWidget final : public QWidget {
public:
    SnackBarWidget(QWidget *host, QWidget *context, const QString &message, const SnackBarOptions &o)
        : QWidget(host)
        , _host(host)
    {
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

        host->installEventFilter(this);
        place();
    }

    void dismiss()
    {
        hide();
        setObjectName(QString());
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != _host) {
            // A bar to keep clear of moved, changed size, appeared or went.
            const QEvent::Type t = event->type();
            if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide)
                QTimer::singleShot(0, this, [this] { place(); });
            return false;
        }
        if (watched == _host) {
            if (event->type() == QEvent::Resize)
                place();
            // Stay above whatever opens in the host later (dialogs, sheets).
            if (event->type() == QEvent::ChildAdded)
                QTimer::singleShot(0, this, [this] { raise(); });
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
    void place()
    {
        if (!_host)
            return;
        const int w = std::max(0, _host->width() - 2 * margin);
        const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : layout()->totalSizeHint().height();
        int bottom = _host->height() - margin;
        // Above the bottom bars it would cover, the lowest first.
        QList<QRect> bars;
        for (QWidget *bar : _host->findChildren<QWidget *>()) {
            if (!bar->property(keepClearProperty).toBool())
                continue;
            if (!_watched.contains(bar)) {
                _watched.append(bar);
                bar->installEventFilter(this);
            }
            if (bar->isVisibleTo(_host))
                bars.append(QRect(bar->mapTo(_host, QPoint()), bar->size()));
        }
        std::sort(bars.begin(), bars.end(), [](const QRect &a, const QRect &b) { return a.bottom() > b.bottom(); });
        for (const QRect &bar : std::as_const(bars))
            if (bar.intersects(QRect(margin, bottom - h, w, h)))
                bottom = std::max(h, bar.top() - margin / 2);
        setGeometry(margin, bottom - h, w, h);
    }

    QList<QPointer<QWidget>> _watched;

    QPointer<QWidget> _host;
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
    return host ? host->findChild<QWidget *>(barName, Qt::FindDirectChildrenOnly) : nullptr;
}

void MySnackBar::keepClear(QWidget *bottomBar)
{
    if (bottomBar)
        bottomBar->setProperty(keepClearProperty, true);
}

void MySnackBar::hideCurrent(const QWidget *context)
{
    if (auto *bar = static_cast<SnackBarWidget *>(current(context)))
        bar->dismiss();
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
