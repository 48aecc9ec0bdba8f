// Game controllers on the shortcut service: buttons and pad directions,
// polled every 30 ms, run the joystick shortcuts; a learning editor gets
// them as key names.
#include "remote/shortcuts/shortcuts.h"

#include "engine/engine.h"
#include "model/control_settings.h"
#include "model/store.h"
#include "platform/gamepads.h"

#include <array>

namespace kvn {
namespace {

constexpr std::array<const char*, 8> kPadNames = {"Up",   "UpRight",  "Right", "DownRight",
                                                  "Down", "DownLeft", "Left",  "UpLeft"};

std::string padKey(int direction)
{
    const bool named = direction >= 0 && direction < int(kPadNames.size());
    return std::string("JoystickPad") + (named ? kPadNames[std::size_t(direction)] : "Center");
}

}  // namespace

void Shortcuts::pollControllers()
{
    const std::vector<GamepadState> pads = readGamepads(gamepadsGiven_ ? gamepads_ : gamepadBackend());
    lastButtons_.resize(pads.size(), 0);
    lastDirections_.resize(pads.size(), -1);
    for (std::size_t i = 0; i < pads.size(); ++i) {
        const std::int32_t changed = pads[i].buttons ^ lastButtons_[i];
        lastButtons_[i] = pads[i].buttons;
        for (int bit = 0; bit < 32; ++bit)
            if (changed & (std::int32_t(1) << bit))
                joystickButton(bit, (pads[i].buttons >> bit) & 1);
        if (pads[i].direction != lastDirections_[i]) {
            lastDirections_[i] = pads[i].direction;
            joystickPad(pads[i].direction);
        }
    }
}

void Shortcuts::joystickButton(int button, bool down)
{
    if (keyLearn_) {
        if (down) {
            const KeyLearnHandler handler = keyLearn_;  // stays installed
            handler("JoystickButtonDown:" + std::to_string(button), {});
        }
        return;
    }
    if (!controlSurfaceOn())
        return;
    const std::string key = down ? "JoystickButtonDown" : "JoystickButtonUp";
    const std::vector<Shortcut> shortcuts = engine_->store().settings.shortcuts;
    for (const Shortcut& shortcut : shortcuts)
        if (!shortcut.disabled && shortcut.key == key && joystickButtonOf(shortcut) == button)
            run(shortcut, {});
}

void Shortcuts::joystickPad(int direction)
{
    const std::string name = padKey(direction);
    if (keyLearn_) {
        if (direction >= 0 && direction < int(kPadNames.size())) {
            const KeyLearnHandler handler = keyLearn_;
            handler(name, {});
        }
        return;
    }
    if (controlSurfaceOn())
        triggerKey(name, {});
}

}  // namespace kvn
