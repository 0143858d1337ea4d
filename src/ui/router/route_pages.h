#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace velmora {

class AppRouter;

// "Page Not Found" and, on the next line, the routing error.
class RouterErrorPage final : public QWidget {
    Q_OBJECT
public:
    explicit RouterErrorPage(const QString &error, QWidget *parent = nullptr);
};

// Shown to a user whose permission set opens no section.
class NoAccessPage final : public QWidget {
    Q_OBJECT
public:
    explicit NoAccessPage(QWidget *parent = nullptr);
};

// The title of the signed-in section a location belongs to, empty for none.
[[nodiscard]] QString sectionTitleFor(const QString &location);

// The frame around the signed-in sections until the main shell takes its place: the
// section's title above the page.
class MinimalShellFrame final : public QWidget {
    Q_OBJECT
public:
    MinimalShellFrame(QWidget *navigator, AppRouter &router, QWidget *parent = nullptr);

private:
    QLabel *_title;
};

} // namespace velmora
