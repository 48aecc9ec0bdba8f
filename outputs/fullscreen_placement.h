#pragma once
// Where a full-screen output opens: the display a setting names, a stored
// rectangle moved onto the chosen display, the display chosen instead of the
// primary, and the picture rectangle a click on a native window maps into. The pure forms work over
// rectangles, so every case is testable without displays. GUI thread.
#include <QList>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

class QScreen;

namespace kvn {

struct FullscreenSettings;

// The 0-based display a `display` setting names among `count` displays: its
// leading digits minus 1, clamped (no digits: the first); -1 for "None",
// empty or no displays.
int displayIndex(const std::string& display, int count);
// The display `entries` (the settings' full-screen outputs) name for
// full-screen output n (0-3); null when none.
QScreen* fullscreenScreen(const std::vector<FullscreenSettings>& entries, int n);

// A stored rectangle on the target display: kept when it overlaps the
// target at least as much as any other display, else moved by the offset
// between the display it overlaps most and the target; one that overlaps
// no display goes to the target's top-left corner.
QRect placeOnScreen(const QRect& rect, const QRect& target, const QList<QRect>& screens);
QRect placeOnScreen(const QRect& rect, QScreen* target);

// The display to open on instead of the primary (index 0) when there are
// others: the first non-primary one not `taken`, else the first non-primary
// one; `chosen` itself when it is not the primary or it is the only display.
int avoidPrimary(int chosen, int count, const std::function<bool(int display)>& taken);

// The production's picture letterboxed into a window of `size`, centred.
QRect letterboxRect(const QSize& size, int productionWidth, int productionHeight);

// KVN_FS_PAD as the surface's extra height: an integer clamped to -8..8, else 1.
int surfacePad(const char* value);

}  // namespace kvn
