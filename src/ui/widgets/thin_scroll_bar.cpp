/*
 * Gives a scroll bar its look through a style sheet of its own, which replaces any sheet set on
 * that bar before.
 */
#include "ui/widgets/thin_scroll_bar.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"

#include <QScrollBar>

namespace velmora {

void styleThinScrollBar(QScrollBar *bar)
{
    // The selectors match vertical bars only; the minimum height keeps the handle large enough to
    // grab on a very long page.
    bar->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 8px; background: transparent; margin: 2px; }"
                                      "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
                                      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                           .arg(cssColour(AppColors::grey, 0.5)));
}

} // namespace velmora
