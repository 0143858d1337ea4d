#pragma once

class QApplication;
class QWidget;

namespace velmora {

// The keyboard focus is marked as desktop programs mark it: only once the keyboard moves
// about a window (Tab, Shift+Tab, the arrow keys, a shortcut), never after a click. A
// press of the mouse in a window hides the marks there again until the next such key.
// Qt keeps this as the window's Qt::WA_KeyboardFocusChange, which its styles read for the
// focus frames they draw; it sets it on Tab but never clears it, and a focus that moves on
// by itself (the focused control hidden or deleted) is not the keyboard's.
void installFocusMarks(QApplication &app);

// Whether `widget` shows that it holds the keyboard focus: it has the focus and its window
// is in keyboard use. Controls that paint their own focus ring ask this instead of
// hasFocus().
[[nodiscard]] bool showsFocusMark(const QWidget *widget);

// A dynamic property, true on the focused widget while it shows its focus mark, for style
// sheets: `QPushButton[keyboardFocus="true"]` in place of `QPushButton:focus`.
inline constexpr char kKeyboardFocusProperty[] = "keyboardFocus";

} // namespace velmora
