#pragma once

class QApplication;

namespace velmora {

// Pages keep their back rule in their Key_Back handling. Alt+Left and the mouse's back button
// reach that rule whatever has the focus or lies under the pointer: a focused tab or list
// would otherwise take Alt+Left as an arrow key, and no widget acts on the mouse's back button.
// Both become a Key_Back press sent where the key or the click went, from where it travels up
// to the page. Installed once per application; a second call changes nothing.
void installBackKeys(QApplication &app);

} // namespace velmora
