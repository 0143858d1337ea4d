#pragma once

#include <QString>

class QScrollArea;
class QStackedWidget;
class QWidget;

namespace velmora {

// A page's scroll area: no frame, up and down only, and see-through, so that the page's own
// background shows behind what it scrolls.
[[nodiscard]] QScrollArea *pageScrollArea(const QString &objectName = {});

// The body of a page that loads a list: the loading spinner ("<prefix>-loading") and the
// list's scroll area ("<prefix>-list"), one shown at a time, the spinner first.
struct ListPageArea {
    QStackedWidget *stack = nullptr;
    QWidget *spinner = nullptr;
    QScrollArea *scroll = nullptr;
};
[[nodiscard]] ListPageArea listPageArea(const QString &prefix);

} // namespace velmora
