#pragma once
#include <QtGlobal>

namespace kvn {

// The caption buttons of a native window frame act on release over the same
// button, through a posted system command, instead of the default handling.
// The state machine is kept apart from the native filter that feeds it
// (Windows only; nothing is installed on Linux).
class CaptionButtons {
public:
    enum class Message { ButtonDown, DoubleClick, ButtonUp, Other };  // non-client left button
    enum class Command { None, Close, Minimise, Maximise, Restore };
    enum HitTest { HitMinimise = 8, HitMaximise = 9, HitClose = 20 };

    struct Result {
        bool consumed = false;
        Command command = Command::None;  // to post to the window
        bool operator==(const Result&) const = default;
    };

    // One native message on `window` with its hit-test code.
    Result handle(Message message, quintptr window, int hitTest, bool windowMaximised);

private:
    quintptr window_ = 0;
    int hitTest_ = 0;
};

}  // namespace kvn
