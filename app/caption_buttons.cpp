/*
 * Pairs each press on a caption button with the release that follows. The press is consumed and
 * remembered, and only a release over the same button of the same window gives a command.
 */
#include "app/caption_buttons.h"

namespace kvn {

namespace {
bool isCaptionButton(int hitTest)
{
    return hitTest == CaptionButtons::HitClose || hitTest == CaptionButtons::HitMinimise ||
           hitTest == CaptionButtons::HitMaximise;
}
}  // namespace

CaptionButtons::Result CaptionButtons::handle(Message message, quintptr window, int hitTest, bool windowMaximised)
{
    switch (message) {
    case Message::ButtonDown:
    case Message::DoubleClick:
        // A press elsewhere forgets the earlier one, so a later release cannot match it.
        if (!isCaptionButton(hitTest)) {
            window_ = 0;
            hitTest_ = 0;
            return {};
        }
        window_ = window;
        hitTest_ = hitTest;
        return {true, Command::None};
    case Message::ButtonUp: {
        // A zero `window_` means no press is held. Pressed on 20 and released on 9: not consumed,
        // no command.
        const bool same = window_ != 0 && window == window_ && hitTest == hitTest_;
        const int pressed = hitTest_;
        window_ = 0;
        hitTest_ = 0;
        if (!same)
            return {};
        if (pressed == HitClose)
            return {true, Command::Close};
        if (pressed == HitMinimise)
            return {true, Command::Minimise};
        // Only HitMaximise is left here, since ButtonDown stores no other code.
        return {true, windowMaximised ? Command::Restore : Command::Maximise};
    }
    case Message::Other:
        break;
    }
    return {};
}

}  // namespace kvn
