#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

namespace velmora {

struct SnackBarOptions {
    // When set, the bar ends with "تلاش مجدد", which hides the bar and then calls this.
    std::function<void()> callback;
    QIcon icon; // null: the outlined error icon
    bool unlimited = false;
    // How long a bar stays up; `unlimited` bars stay one day.
    std::chrono::milliseconds duration{3000};
};

// The floating message bar. The host is the nearest panel above the context that keeps its
// own bars (a modal opened with hostsSnackBars: the bar stands beside its panel where the
// window has room, else inside it), else the nearest page area (the shell's, beside its
// navigation; the window while a dialog covers the whole window, above that dialog, and the
// page area again once it is gone), else the page area in sight of the window (a message of
// the window itself, once the shell shows), else the window. One bar at a time: a new one
// replaces the bar shown in its panel, or the one shown in the window or any of its page
// areas.
//
// A bar never covers what the owner presses or types into where it can help it: at the foot
// of its host, or as low as it finds room between the buttons, press targets, fields (with
// their errors and counters) in sight, scrolling content included; and where it finds room
// between the texts in sight as well (every label that shows one), it covers none of them.
class MySnackBar final {
public:
    explicit MySnackBar(QWidget *context);

    // Shows the bar at once. Does nothing when the context is gone or its window is not
    // shown.
    void show(const QString &message, SnackBarOptions options = {}) const;

    // Marks an action a bar must not cover even where it scrolls with a page (the shared
    // action controls and a field's counter mark themselves), or a whole action bar. Where
    // a bar finds no room clear of everything the owner can reach, it still stands above
    // every button in front of its host that stays in place and above every marked action,
    // where it would cover one, so that a click there always reaches the button.
    static void keepClear(QWidget *action);

    // Makes `area` the host of the messages of the pages inside it, so that a bar spans the
    // page and stands above the page's own actions, not above what stands beside the page.
    static void hostPageMessages(QWidget *area);

    // The bar shown in the host of `context` (or that a new one there replaces), or nullptr.
    [[nodiscard]] static QWidget *current(const QWidget *context);
    static void hideCurrent(const QWidget *context);

private:
    QPointer<QWidget> _context;
};

} // namespace velmora
