#pragma once

class QScrollBar;

namespace velmora {

// The slim scroll bar of long pages and lists: a narrow rounded grey handle on no track, with
// no step buttons.
void styleThinScrollBar(QScrollBar *bar);

} // namespace velmora
