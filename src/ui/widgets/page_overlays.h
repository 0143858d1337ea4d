#pragma once

#include <functional>

class QWidget;

namespace velmora {

// What a page opens over the whole window (a dialog, a sheet, a guide) belongs to that page:
// once the page is no longer shown (another page took its place, its frame went, it was
// closed), the overlay ends as its own dismissal would end it, so that it neither stays over
// what replaced the page nor acts for a page that is gone.

// Marks the outermost widget of a page the router shows.
void markNavigatedPage(QWidget *page);

// Calls `end` once, when the page that holds `context` stops being shown, while `overlay`
// lives. A context inside an overlay that belongs to a page belongs to the same page; one
// outside every page (the window, the shell's own parts) ties the overlay to nothing.
void endWithPage(QWidget *overlay, const QWidget *context, std::function<void()> end);

} // namespace velmora
