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

// The floating message bar. One bar per host at a time: a new one replaces the bar
// shown. The host is the window of the context, or the nearest panel that keeps its own
// bars (a modal opened with hostsSnackBars).
class MySnackBar final {
public:
    explicit MySnackBar(QWidget *context);

    // Shows the bar at once. Does nothing when the context is gone or its window is not
    // shown.
    void show(const QString &message, SnackBarOptions options = {}) const;

    // Marks a bar pinned to the bottom of a page or panel (a form's actions, a sticky
    // footer): while it shows, snack bars stand above it instead of over its buttons.
    static void keepClear(QWidget *bottomBar);

    // The bar shown in the host of `context`, or nullptr.
    [[nodiscard]] static QWidget *current(const QWidget *context);
    static void hideCurrent(const QWidget *context);

private:
    QPointer<QWidget> _context;
};

} // namespace velmora
