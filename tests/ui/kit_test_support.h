#pragma once

#include "core/async/fire_and_forget.h"
#include "support/event_waits.h"
#include "support/task_outcome.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/modal_surface.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHash>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolTip>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <QCoro/QCoroTask>

#include <cstdlib>
#include <memory>
#include <optional>

namespace velmora::test {

// Every kit test runs with the real theme and without animations.
inline void prepareKit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    applyAppTheme(*qApp);
    ModalSurface::setAnimationsEnabled(false);
}

// A shown top-level window of the given size, the host of modals and snack bars.
inline std::unique_ptr<QWidget> makeWindow(int width = 1000, int height = 700)
{
    auto w = std::make_unique<QWidget>();
    w->resize(width, height);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    return w;
}

template <typename T>
T *findIn(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// Types text as key presses, one character at a time; QTest::keyClicks knows only ASCII.
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types into whatever has the focus now, as a person at the keyboard does; the focus is the
// program's to set. Returns the widget typed into (null when nothing has the focus).
inline QWidget *typeIntoFocus(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus)
        typeText(focus, text);
    return focus;
}

// Puts the text on the system clipboard and presses Ctrl+V in the widget.
inline void pasteInto(QWidget *widget, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// Turns the mouse wheel over the middle of the widget (`notches` steps, positive towards the end
// of a page). The event enters at the window, as the system's does: the window finds the widget
// under the pointer, and a widget that ignores the wheel passes it on to its parents.
inline void wheelOver(QWidget *widget, int notches)
{
    QWidget *top = widget->window();
    for (int i = 0; i < std::abs(notches); ++i) {
        // Where the widget is now: a page that scrolled moved it.
        const QPoint local = widget->rect().center();
        const QPointF inWindow = widget->mapTo(top, local);
        const QPointF global = widget->mapToGlobal(local);
        QWheelEvent wheel(inWindow, global, QPoint(), QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(top->windowHandle(), &wheel);
        QCoreApplication::processEvents();
    }
}

// Chooses a row of a drop-down as a person does: a click opens its list (on the arrow, for one
// that can be typed into), the arrow keys go to the row and Enter takes it. False when the list
// did not open or close, or the row was not taken.
inline bool chooseInDropDown(QComboBox *box, int row)
{
    QPoint at = box->rect().center();
    if (box->isEditable()) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        at = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center();
    }
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, at);
    QAbstractItemView *list = box->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, test_support::kEventWaitMs))
        return false;
    int current = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
    for (; current < row; ++current)
        QTest::keyClick(list, Qt::Key_Down);
    for (; current > row; --current)
        QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    return QTest::qWaitFor([list] { return !list->isVisible(); }, test_support::kEventWaitMs) && box->currentIndex() == row;
}

inline ModalSurface *topSurface(QWidget *window)
{
    const QList<ModalSurface *> open = ModalSurface::openSurfaces(window);
    return open.isEmpty() ? nullptr : open.last();
}

// The picture of `part` as its window draws it, in logical pixels: what lies under it too.
inline QImage grabbedPart(QWidget *part)
{
    QWidget *window = part->window();
    QImage image = window->grab(QRect(part->mapTo(window, QPoint(0, 0)), part->size())).toImage();
    image = image.scaled(part->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The colour most pixels of `zone` have: a button's fill, a field's ground.
inline QColor commonColour(const QImage &image, QRect zone)
{
    QHash<QRgb, int> counts;
    zone = zone.intersected(image.rect());
    for (int y = zone.top(); y <= zone.bottom(); ++y)
        for (int x = zone.left(); x <= zone.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

// How many pixels of `zone` stand out from `ground` (their three channels differ from it by
// more than `threshold` together): the ink of an icon or a text.
inline int inkPixels(const QImage &image, QRect zone, QColor ground, int threshold = 90)
{
    int ink = 0;
    zone = zone.intersected(image.rect());
    for (int y = zone.top(); y <= zone.bottom(); ++y)
        for (int x = zone.left(); x <= zone.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            const int d = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                + std::abs(c.blue() - ground.blue());
            if (d > threshold)
                ++ink;
        }
    return ink;
}

// The first and last column of `image` that hold ink on `ground` (-1, -1 when none does).
inline std::pair<int, int> inkColumns(const QImage &image, QColor ground, int threshold = 90)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (inkPixels(image, QRect(x, 0, 1, image.height()), ground, threshold) > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// What the tooltip of `widget` reads once shown by the event a resting mouse gives: the tip's
// text as its label lays it out (markup applied, a picture as U+FFFC), or "<no tooltip>".
inline QString shownToolTip(QWidget *widget)
{
    QToolTip::hideText();
    const QPoint at = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    QLabel *tip = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            tip = qobject_cast<QLabel *>(w);
    if (!tip)
        return QStringLiteral("<no tooltip>");
    const bool rich = tip->textFormat() == Qt::RichText || (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(tip->text()));
    QTextDocument read;
    if (rich)
        read.setHtml(tip->text());
    else
        read.setPlainText(tip->text());
    QToolTip::hideText();
    return read.toPlainText();
}

} // namespace velmora::test
