#pragma once

#include <QMargins>
#include <QString>

#include <functional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace velmora {

// What the store offers tab and the product discounts tab keep their list in: a stack of the
// loading indicator ("<prefix>-loading"), a slot for the retry view and the list's scroll
// area ("<prefix>-scroll"), whose page holds one column between `pageMargins`. A pull, or the
// wheel at the top, asks for `refresh`. The tab itself ("<prefix>-tab") reads right to left
// and takes the keyboard focus, for F5.
struct PromotionTabFrame {
    QStackedWidget *stack = nullptr;
    QWidget *loading = nullptr;
    QWidget *retrySlot = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *column = nullptr;
    QVBoxLayout *columnLayout = nullptr;
};
[[nodiscard]] PromotionTabFrame buildPromotionTabFrame(QWidget *tab, const QString &prefix, QMargins pageMargins,
                                                       int spacing, std::function<void()> refresh);

// Puts a retry view ("<prefix>-retry") for `message` in the frame's retry slot, in place of the
// one before it, and shows the slot; the view's button runs `retry`.
void showPromotionTabRetry(QStackedWidget *stack, QWidget *retrySlot, const QString &prefix, const QString &message,
                           std::function<void()> retry);

} // namespace velmora
