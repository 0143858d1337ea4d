/*
 * Shows content as a dialog, side panel or bottom sheet on a child widget that covers its whole
 * window. open() builds the surface and reveals it; done() settles the shared ModalOutcome, emits
 * finished() and starts the closing run, after which the surface deletes itself. The panel's
 * position is the resting place of its form, shifted by the animation progress and the drag
 * offset. Event filters on the window, the drag handle and the application let it follow the
 * window's size, take the drag and hold back shortcuts from below.
 */
#include "ui/widgets/modal_surface.h"

#include "ui/theme/app_colors.h"
#include "ui/widgets/page_overlays.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cstring>

namespace velmora {

// The result of a surface, kept apart from the surface so that a coroutine still waiting
// for it is resumed even when the window took the surface down with it.
class ModalOutcome final : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] bool isDone() const { return _done; }
    [[nodiscard]] const QVariant &value() const { return _value; }
    void finish(const QVariant &value)
    {
        // The first value wins. The destructor calls this too, which changes nothing after done()
        // has settled the result.
        if (_done)
            return;
        // Flag and value are set before the signal, since a waiting coroutine can resume inside
        // the emit and read them at once.
        _done = true;
        _value = value;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    bool _done = false;
    QVariant _value;
};

namespace {

// One switch for all surfaces, read when a surface is revealed and when a run starts; a run
// already under way goes on.
bool animationsOn = true;


// White panel with the corners of its form rounded; the content draws on top of it.
class ModalPanel final : public QWidget {
public:
    using QWidget::QWidget;

    void setCorners(int radius, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
    {
        _radius = radius;
        _corners = {topLeft, topRight, bottomLeft, bottomRight};
        update();
    }

    [[nodiscard]] QPainterPath shape(QRectF r) const
    {
        const qreal d = _radius * 2.0;
        QPainterPath path;
        // The outline runs clockwise from the top edge, so the bottom right corner (index 3) comes
        // before the bottom left (index 2). A corner that is not rounded is a plain line to its
        // point.
        path.moveTo(r.left() + (_corners[0] ? _radius : 0), r.top());
        if (_corners[1]) {
            path.lineTo(r.right() - _radius, r.top());
            // Qt counts angles anticlockwise from three o'clock, so a start of 90 with a sweep of
            // -90 goes clockwise from the top to the right. `d` is the full width of the arc's
            // circle: radius 12 needs a box of 24.
            path.arcTo(r.right() - d, r.top(), d, d, 90, -90);
        } else {
            path.lineTo(r.topRight());
        }
        if (_corners[3]) {
            path.lineTo(r.right(), r.bottom() - _radius);
            path.arcTo(r.right() - d, r.bottom() - d, d, d, 0, -90);
        } else {
            path.lineTo(r.bottomRight());
        }
        if (_corners[2]) {
            path.lineTo(r.left() + _radius, r.bottom());
            path.arcTo(r.left(), r.bottom() - d, d, d, 270, -90);
        } else {
            path.lineTo(r.bottomLeft());
        }
        if (_corners[0]) {
            path.lineTo(r.left(), r.top() + _radius);
            path.arcTo(r.left(), r.top(), d, d, 180, -90);
        } else {
            path.lineTo(r.topLeft());
        }
        path.closeSubpath();
        return path;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape(QRectF(rect())), QColor::fromRgba(AppColors::card));
    }

private:
    int _radius = 12;
    std::array<bool, 4> _corners{true, true, true, true};
};

// The small grey bar at the top of a bottom sheet, which drags the sheet down.
class DragHandle final : public QWidget {
public:
    // It only draws the bar. The mouse events are taken by the surface's event filter, which knows
    // the panel to be moved.
    explicit DragHandle(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(22);
        setCursor(Qt::OpenHandCursor);
        setObjectName(QStringLiteral("modal-drag-handle"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(AppColors::overlay, 40 / 255.0));
        const QRectF bar(width() / 2.0 - 18, 9, 36, 4);
        p.drawRoundedRect(bar, 2, 2);
    }
};

// A widget counts as inside itself, so the panel or the surface passes its own test.
bool isInside(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// The pointer is taken by value, so the coroutine keeps the outcome alive after the surface is
// gone. The isDone() check is needed because the signal comes once: waiting after it would never
// end.
QCoro::Task<QVariant> awaitOutcome(std::shared_ptr<ModalOutcome> outcome)
{
    if (!outcome->isDone())
        co_await qCoro(outcome.get(), &ModalOutcome::finished);
    co_return outcome->value();
}

} // namespace

void ModalSurface::setAnimationsEnabled(bool enabled)
{
    animationsOn = enabled;
}

namespace {

// The window as it stands on the screen: what its backing store last showed, with its pending
// repaints done first. Painting the whole window again into a picture costs a busy window
// tens of milliseconds at the tap; this is a copy, into memory kept from the last picture (a
// fresh window-sized block costs a page fault per page). A store that holds no picture of its
// own (a GPU window) is painted.
QImage pictureOfWindow(QWidget *window, const QRect &rect)
{
    static QImage kept;
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    QBackingStore *store = window->backingStore();
    auto *image = store ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
    if (image && !image->isNull() && window->isVisible()) {
        const qreal ratio = image->devicePixelRatio();
        // The store is measured in device pixels: at a ratio of 1.5 a window area of 800 by 600 is
        // 1200 by 900 in the image.
        const QRect device((QPointF(rect.topLeft()) * ratio).toPoint(), (QSizeF(rect.size()) * ratio).toSize());
        // The second test turns down a store whose size does not match the window's, as its
        // picture would not fit the area asked for.
        if (QRect(QPoint(0, 0), image->size()).contains(device)
            && image->size() == (QSizeF(window->size()) * ratio).toSize()) {
            // Still shown by an earlier surface, or of another size: a new block.
            if (kept.size() != device.size() || kept.format() != image->format() || !kept.isDetached())
                kept = QImage(device.size(), image->format());
            // Offsets are in bytes: at 32 bits a pixel, a left edge of 10 pixels is 40 bytes. Rows
            // are copied one by one because the two images can have different line lengths.
            const int rowBytes = device.width() * image->depth() / 8;
            const int left = device.left() * image->depth() / 8;
            for (int y = 0; y < device.height(); ++y)
                std::memcpy(kept.scanLine(y), image->constScanLine(device.top() + y) + left, size_t(rowBytes));
            kept.setDevicePixelRatio(ratio);
            return kept;
        }
    }
    return window->grab(rect).toImage();
}

} // namespace

ModalSurface *ModalSurface::open(QWidget *context, QWidget *content, ModalOptions options)
{
    // The content belongs to this call from the start, so it is deleted even when no surface can
    // be made.
    if (!context || !content) {
        delete content;
        return nullptr;
    }
    // Read here because `options` is moved away on the next line.
    const bool later = options.showAfterATurn;
    auto *surface = new ModalSurface(context->window(), content, std::move(options));
    endWithPage(surface, context, [surface] { surface->done(); });
    auto reveal = [surface] {
        // A surface that waits for a turn can be closed before it was ever shown, and must not
        // appear then.
        if (surface->isClosing())
            return;
        // The picture serves the opening run, whose end drops it. Without animations there is no
        // such end, so none is taken.
        if (surface->_options.backdropPicture && animationsOn && surface->_window) {
            // Taken while the surface is still hidden: the window as it stands under it.
            surface->_backdrop = pictureOfWindow(surface->_window, surface->geometry());
            // With the picture the surface fills all its pixels itself, so Qt need not repaint the
            // window below at each frame. dropBackdrop() takes back picture and attribute
            // together.
            surface->setAttribute(Qt::WA_OpaquePaintEvent, true);
        }
        surface->show();
        surface->raise();
        surface->focusFirst();
        surface->startAnimation(1.0);
    };
    if (later)
        QTimer::singleShot(0, surface, reveal);
    else
        reveal();
    return surface;
}

ModalSurface::ModalSurface(QWidget *window, QWidget *content, ModalOptions options)
    : QWidget(window)
    , _window(window)
    , _content(content)
    , _options(std::move(options))
    , _outcome(std::make_shared<ModalOutcome>())
{
    setObjectName(_options.objectName.isEmpty() ? QStringLiteral("modal-surface") : _options.objectName);
    // Mouse events that nothing in the panel accepts stop at the surface instead of reaching the
    // window.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);

    _panel = new ModalPanel(this);
    _panel->setObjectName(QStringLiteral("modal-panel"));
    // Over the whole window, so that a message can stand beside the panel.
    if (_options.hostsSnackBars)
        setProperty("snackBarHost", true);
    auto *layout = new QVBoxLayout(_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _handle = new DragHandle(_panel);
    _handle->installEventFilter(this);
    layout->addWidget(_handle);
    _content->setParent(_panel);
    layout->addWidget(_content, 1);

    // Noted before the surface takes the focus, so that done() can give it back.
    _previousFocus = QApplication::focusWidget();
    _window->installEventFilter(this);
    // Shortcut events go to QShortcut and QAction objects rather than to the window, so the filter
    // has to sit on the application. It then sees the events of all main-thread objects and has to
    // stay cheap. Events of the window and the handle can reach it twice, so handling them again
    // must do no harm.
    qApp->installEventFilter(this);
    setGeometry(_window->rect());
    _form = formForWidth(_window->width());
    relayout();
}

// A surface taken down without done() gives its waiting coroutines an invalid QVariant; finished()
// is not emitted then.
ModalSurface::~ModalSurface()
{
    _outcome->finish(QVariant());
}

ModalSurface *ModalSurface::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *s = qobject_cast<ModalSurface *>(const_cast<QWidget *>(w)))
            return s;
    return nullptr;
}

// True means that a surface was found. If that one is closing already, done() ignores this result.
bool ModalSurface::closeWith(const QWidget *widget, const QVariant &result)
{
    ModalSurface *s = of(widget);
    if (!s)
        return false;
    s->done(result);
    return true;
}

// Surfaces that are closing are left out, so the one below counts as topmost as soon as done() is
// called. One that still waits to be shown is included.
QList<ModalSurface *> ModalSurface::openSurfaces(const QWidget *window)
{
    QList<ModalSurface *> out;
    if (!window)
        return out;
    // Children are kept in stacking order, bottom first.
    for (QObject *child : window->children())
        if (auto *s = qobject_cast<ModalSurface *>(child); s && !s->isClosing())
            out << s;
    return out;
}

// The result is never adaptive, so `_form` names a real form and the adaptive cases in the
// switches below just share the dialog's branch. With a breakpoint of 800, a width of 800 is wide
// and 799 gives the bottom sheet.
ModalForm ModalSurface::formForWidth(int width) const
{
    if (_options.form != ModalForm::adaptive)
        return _options.form;
    if (width >= _options.wideBreakpoint)
        return _options.wideForm == ModalForm::sidePanel ? ModalForm::sidePanel : ModalForm::dialog;
    return ModalForm::bottomSheet;
}

QRect ModalSurface::restingGeometry() const
{
    const QRect area = rect();
    auto *layout = _panel->layout();
    // Wrapped text grows taller as it gets narrower, so the height is asked for the width already
    // chosen.
    const auto heightFor = [layout](int w) {
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
    };
    switch (_form) {
    case ModalForm::bottomSheet: {
        const int w = _options.sheetMaxWidth > 0 ? std::min(area.width(), _options.sheetMaxWidth) : area.width();
        // In an area 800 high with a factor of 0.5 the limit is 400: content that asks for 500
        // gets 400, and content that asks for 300 keeps it and starts at y 500.
        const int maxHeight = int(area.height() * _options.sheetMaxHeightFactor);
        const int h = _options.sheetFullHeight ? maxHeight : std::min(heightFor(w), maxHeight);
        return {(area.width() - w) / 2, area.height() - h, w, h};
    }
    case ModalForm::sidePanel: {
        // With limits of 360 and 480, a window of 1000 gives 480, and one of 300 gives 300, as the
        // outer min() lets the window win over the minimum. The minimum must not exceed the
        // maximum, which std::clamp requires.
        const int w = std::min(area.width(), std::clamp(area.width(), _options.sidePanelMinWidth, _options.sidePanelMaxWidth));
        // The panel stands at the trailing edge: the left one in a right-to-left window.
        const int x = layoutDirection() == Qt::RightToLeft ? 0 : area.width() - w;
        return {x, 0, w, area.height()};
    }
    case ModalForm::adaptive:
    case ModalForm::dialog:
        break;
    }
    const QRect room = area.marginsRemoved(_options.dialogInsets);
    // Without a set width the content decides, but not below 280. The room inside the insets has
    // the last word over both.
    int w = _options.dialogWidth > 0 ? _options.dialogWidth : std::max(280, layout->totalSizeHint().width());
    w = std::max(1, std::min(w, room.width()));
    const int h = std::max(1, std::min(heightFor(w), room.height()));
    // QRect::center() rounds down, hence the 1: in an area 800 wide the centre is 399, and a
    // dialog of 400 starts at 399 - 200 + 1 = 200, with 200 free at both sides.
    return {area.center().x() - w / 2 + 1, area.center().y() - h / 2 + 1, w, h};
}

// Progress 1 is the resting place and 0 the hidden one. A sheet 400 high at progress 0.25 stands
// 300 lower, plus what it was dragged.
QRect ModalSurface::animatedGeometry(double progress) const
{
    QRect r = restingGeometry();
    const double hidden = 1.0 - progress;
    switch (_form) {
    case ModalForm::bottomSheet:
        r.translate(0, int(r.height() * hidden) + _dragOffset);
        break;
    case ModalForm::sidePanel:
        r.translate(int((r.x() == 0 ? -r.width() : r.width()) * hidden), 0);
        break;
    case ModalForm::adaptive:
    case ModalForm::dialog:
        // A dialog moves by 24 pixels at most and stays in sight; the opacity effect makes it
        // appear and vanish.
        r.translate(0, int(24 * hidden));
        break;
    }
    return r;
}

void ModalSurface::relayout()
{
    auto *panel = static_cast<ModalPanel *>(_panel);
    switch (_form) {
    case ModalForm::bottomSheet:
        panel->setCorners(_options.sheetRadius, true, true, false, false);
        break;
    case ModalForm::sidePanel: {
        const bool atLeft = layoutDirection() == Qt::RightToLeft;
        // Rounds the two corners that face the page and leaves those at the window's edge square.
        panel->setCorners(_options.sidePanelRadius, !atLeft, atLeft, !atLeft, atLeft);
        break;
    }
    case ModalForm::adaptive:
    case ModalForm::dialog:
        panel->setCorners(_options.dialogRadius, true, true, true, true);
        break;
    }
    // Set before the geometry, because the height of a sheet includes the handle only while it is
    // visible.
    _handle->setVisible(_form == ModalForm::bottomSheet && _options.dragHandle);
    _panel->setGeometry(animatedGeometry(_progress));
    update();
}

// Runs from the present progress to `to`: 1 opens and 0 closes. Without animations the end state
// is reached inside this call.
void ModalSurface::startAnimation(double to)
{
    if (!animationsOn) {
        _progress = to;
        relayout();
        if (to == 0.0) {
            hide();
            deleteLater();
        }
        return;
    }
    if (!_animation) {
        _animation = new QVariantAnimation(this);
        _animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _progress = v.toDouble();
            _panel->setGeometry(animatedGeometry(_progress));
            if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(_panel->graphicsEffect()))
                fade->setOpacity(_progress);
            update();
        });
        // Both directions end here, and `_closing` tells them apart. The effect is removed after
        // opening too, since Qt draws a widget with an effect through an extra picture at each
        // repaint.
        connect(_animation, &QVariantAnimation::finished, this, [this] {
            _panel->setGraphicsEffect(nullptr);
            dropBackdrop();
            if (_closing) {
                hide();
                deleteLater();
            }
        });
    }
    if (_form == ModalForm::dialog && !_panel->graphicsEffect()) {
        auto *fade = new QGraphicsOpacityEffect(_panel);
        fade->setOpacity(_progress);
        _panel->setGraphicsEffect(fade);
    }
    // stop() does not emit finished(), so closing midway through the opening does not run the end
    // handler early. The new run starts at the current progress, so the panel does not jump.
    _animation->stop();
    const int opening = std::max(0, _options.openDurationMs);
    // Closing takes four fifths of the opening time: 200 ms to open, 160 ms to close.
    _animation->setDuration(to > _progress ? opening : opening * 4 / 5);
    _animation->setStartValue(_progress);
    _animation->setEndValue(to);
    _animation->start();
}

void ModalSurface::dropBackdrop()
{
    if (_backdrop.isNull())
        return;
    _backdrop = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void ModalSurface::resizeEvent(QResizeEvent *event)
{
    // A picture of the window at another size would be wrong.
    if (!_backdrop.isNull() && _backdrop.deviceIndependentSize().toSize() != event->size())
        dropBackdrop();
    QWidget::resizeEvent(event);
}

void ModalSurface::done(const QVariant &result)
{
    if (_closing)
        return;
    // Set first, since the focus change, the waiting coroutine and the slots below can all call
    // done() again.
    _closing = true;
    // The picture may be old by now; the closing run shows the live window instead.
    dropBackdrop();
    // Clicks reach the window at once, without waiting for the closing run to end.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The focus goes back before the result is handed out, so a receiver that moves it or opens
    // another surface has the last word.
    if (_previousFocus && _previousFocus->isVisible())
        _previousFocus->setFocus(Qt::OtherFocusReason);
    // Waiting coroutines and slots run inside these two calls, before the closing run begins. They
    // must leave the surface alive, as it is used after them.
    _outcome->finish(result);
    Q_EMIT finished(result);
    startAnimation(0.0);
}

QCoro::Task<QVariant> ModalSurface::result() const
{
    // Can be called before or after closing, and more than once: a settled outcome gives its value
    // without waiting.
    return awaitOutcome(_outcome);
}

bool ModalSurface::isTopmost() const
{
    const QList<ModalSurface *> open = openSurfaces(_window);
    return !open.isEmpty() && open.last() == this;
}

// The focus chain is a ring through the whole window, so widgets outside the panel are skipped and
// the walk ends back at the content. If nothing in the panel takes Tab focus, the surface takes it
// itself, so that Escape still arrives.
void ModalSurface::focusFirst()
{
    QWidget *w = _content;
    do {
        if (w != this && isInside(w, _panel) && w->isVisibleTo(this) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    } while (w && w != _content);
    setFocus(Qt::PopupFocusReason);
}

// Qt hands a child's Tab up through its parents, so this catches it before the window does. It
// returns true even when no other widget was found, which keeps the focus from leaving the
// surface; the guard bounds the walk.
bool ModalSurface::focusNextPrevChild(bool next)
{
    QWidget *start = QApplication::focusWidget();
    if (!start || !isInside(start, this))
        start = _content;
    QWidget *w = start;
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            break;
        if (isInside(w, _panel) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

bool ModalSurface::event(QEvent *event)
{
    // The surface has no layout of its own, so a changed size hint of the panel arrives here as an
    // event and the panel has to be placed by hand.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        relayout();
    }
    return QWidget::event(event);
}

bool ModalSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && event->type() == QEvent::Resize) {
        // The geometry comes first, as relayout() measures the panel against the surface's own
        // rectangle.
        setGeometry(_window->rect());
        const ModalForm next = formForWidth(_window->width());
        const bool changed = next != _form;
        _form = next;
        relayout();
        if (changed)
            Q_EMIT formChanged(_form);
        return false;
    }
    if (watched == _handle) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Global coordinates, because the handle moves along with the sheet and local ones
            // would shift under the pointer. A start of -1 means that no drag is on.
            _dragStartY = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y();
            return true;
        case QEvent::MouseMove:
            if (_dragStartY >= 0) {
                // Upward movement counts as 0, so the sheet cannot be pulled above its resting
                // place.
                _dragOffset = std::max(0, static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y() - _dragStartY);
                _panel->setGeometry(animatedGeometry(_progress));
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (_dragStartY >= 0) {
                // A sheet 300 high closes when it was dragged by 101 and springs back at 100. On
                // closing the offset is kept, so the run goes on from where the sheet was let go.
                const bool dismiss = _dragOffset > _panel->height() / 3;
                _dragStartY = -1;
                if (dismiss) {
                    done();
                } else {
                    _dragOffset = 0;
                    relayout();
                }
            }
            return true;
        default:
            break;
        }
    }
    // The window's shortcuts stay silent while a surface covers it.
    if (event->type() == QEvent::Shortcut && !_closing && isTopmost()) {
        QList<QWidget *> owners;
        if (auto *shortcut = qobject_cast<QShortcut *>(watched)) {
            if (auto *w = qobject_cast<QWidget *>(shortcut->parent()))
                owners << w;
        } else if (auto *action = qobject_cast<QAction *>(watched)) {
            for (QObject *o : action->associatedObjects())
                if (auto *w = qobject_cast<QWidget *>(o))
                    owners << w;
        }
        // One owner in this window outside the surface is enough to stop the shortcut. Those owned
        // only inside the surface or by other windows go on.
        for (QWidget *w : owners)
            if (w->window() == _window && !isInside(w, this))
                return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ModalSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!_backdrop.isNull())
        p.drawImage(0, 0, _backdrop);
    p.fillRect(rect(), AppColors::withOpacity(AppColors::dropShadow, _options.barrierOpacity * _progress));
    // A soft shadow under the panel.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = _panel->geometry();
    const qreal radius = _form == ModalForm::dialog ? _options.dialogRadius : 16;
    // Six faint shapes lie over each other, growing by 1 to 6 pixels and shifted 2 down, so the
    // shadow is darkest at the panel's edge and thins outwards. The panel is a child and is
    // painted over their middle.
    for (int i = 1; i <= 6; ++i) {
        const QColor c = AppColors::withOpacity(AppColors::dropShadow, 10 * _progress / 255.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(panel.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
    }
}

void ModalSurface::mousePressEvent(QMouseEvent *event)
{
    _pressedOnBarrier = !_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void ModalSurface::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void ModalSurface::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool outside = !_panel->geometry().contains(event->position().toPoint());
    // Both press and release have to be outside the panel, so a drag that begins or ends in it
    // leaves the surface open.
    if (_pressedOnBarrier && outside && _options.barrierDismissible)
        done();
    _pressedOnBarrier = false;
}

void ModalSurface::keyPressEvent(QKeyEvent *event)
{
    // Escape is used up even when it may not close the surface, so that nothing below reacts to
    // it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (_options.closeOnEscape)
            done();
        return;
    }
    // Keys nobody inside handled stop here rather than reach the window below.
    event->accept();
}

} // namespace velmora

#include "modal_surface.moc"
