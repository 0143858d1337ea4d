#pragma once

#include <QString>

#include <functional>

class QToolButton;
class QWidget;

namespace velmora {

// The bar on top of a page outside the shell: back, title and, when asked, a refresh button
// (handed back through `refresh`, with `refreshTip` as its tooltip). Object names are the
// prefix followed by "-app-bar", "-back", "-title" and "-refresh".
[[nodiscard]] QWidget *pageAppBar(const QString &objectPrefix, const QString &title, std::function<void()> back,
                                  QToolButton **refresh = nullptr, const QString &refreshTip = {});

} // namespace velmora
