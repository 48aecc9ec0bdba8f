#pragma once
// What an input card draws over its live picture: playback progress and the
// remaining time, the slide counter, the trigger badge, camera-recording and
// timecode badges from whichever module knows them (the main-window hook
// kCardBadges), a red frame while the input is recorded (the outputs' probe
// kInputRecordingProbe), its error and two level bars. It reads, never
// changes. GUI thread only.
#include "model/hook_registry.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <string>

namespace kvn {

class InputTileBadges {
public:
    struct Info {
        bool camRec = false;     // show the camera-recording badge
        bool recording = false;  // the camera records
        bool blink = false;      // while not recording, the badge blinks
        std::string timecode;    // empty: no timecode badge
    };
};

// Installed in the main-window hooks by the module that knows the cameras:
// true when it drew up the badges of the input.
inline constexpr HookSlot<bool(const std::string& inputKey, InputTileBadges::Info& info)> kCardBadges{"cardBadges"};

// "HH:MM:SS" of the time left to the mark out (inside the clip) or the end;
// non-finite and huge values are bounded.
QString cardRemainingText(double position, double duration, double markOut);
// The slide shown for a selected index among `count` slides (count > 0).
int cardSlideIndex(int selectedIndex, int count);

// Where the camera badge and the timecode go on a card `r` wide.
struct BadgeLayout {
    QString label;   // "CAM REC", "REC", or empty without camRec
    QRect badge;     // invalid without camRec
    QRect timecode;  // invalid without a timecode
};
BadgeLayout badgeLayout(const QRect& r, const InputTileBadges::Info& info, int left, int rightMargin,
                        const QFont& badgeFont, const QFont& timecodeFont);

}  // namespace kvn
