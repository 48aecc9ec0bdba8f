// Controller states reduced to a button mask and a direction.
#include "platform/gamepads.h"

#include <cmath>
#include <numbers>

namespace kvn {

namespace {

struct ButtonBit {
    std::uint16_t pad;
    std::int32_t bit;
};
// The two layouts differ, so bits are translated one by one: pad::A is 0x1000, GamepadA is 0x1.
// The four pad directions are absent because they become the direction instead.
constexpr ButtonBit kButtonBits[] = {
    {pad::A, GamepadA},
    {pad::B, GamepadB},
    {pad::X, GamepadX},
    {pad::Y, GamepadY},
    {pad::LeftShoulder, GamepadLeftShoulder},
    {pad::RightShoulder, GamepadRightShoulder},
    {pad::Back, GamepadBack},
    {pad::Start, GamepadStart},
    {pad::LeftThumb, GamepadLeftStick},
    {pad::RightThumb, GamepadRightStick},
};

constexpr int kTriggerThreshold = 128;  // of 255: a press is beyond it
constexpr double kStickFull = 32767.0;

int pressed(std::uint16_t buttons, std::uint16_t bit) { return (buttons & bit) ? 1 : 0; }

}  // namespace

int stickDirection(double horizontal, double vertical)
{
    // The limit is on the vector's length, so the dead zone is a circle: a stick at 16000 of 32767
    // straight right gives 0.488 and no direction.
    if (std::hypot(horizontal, vertical) < 0.5)
        return -1;
    // The horizontal axis comes first, which turns the usual angle into one measured clockwise
    // from up.
    double degrees = std::atan2(horizontal, vertical) * 180.0 / std::numbers::pi;  // 0 up, 90 right
    if (degrees < 0)
        degrees += 360.0;
    // Straight left gives -90, then 270, then 6. The remainder folds the last half step back to
    // up: 350 / 45 rounds to 8, which becomes 0.
    return int(std::lround(degrees / 45.0) % 8);
}

GamepadState gamepadState(const PadReading& reading)
{
    GamepadState state;
    for (const ButtonBit& button : kButtonBits)
        if (reading.buttons & button.pad)
            state.buttons |= button.bit;
    if (reading.leftTrigger > kTriggerThreshold)
        state.buttons |= GamepadLeftTrigger;
    if (reading.rightTrigger > kTriggerThreshold)
        state.buttons |= GamepadRightTrigger;

    // Opposite directions cancel out. Up with Right gives (1, 1), 45 degrees and direction 1; Left
    // with Right alone gives (0, 0), so the stick decides.
    const int horizontal = pressed(reading.buttons, pad::Right) - pressed(reading.buttons, pad::Left);
    const int vertical = pressed(reading.buttons, pad::Up) - pressed(reading.buttons, pad::Down);
    state.direction = stickDirection(horizontal, vertical);
    if (state.direction < 0)
        state.direction = stickDirection(reading.leftX / kStickFull, reading.leftY / kStickFull);
    return state;
}

std::vector<GamepadState> readGamepads(GamepadBackend* backend)
{
    std::vector<GamepadState> states;
    if (!backend)
        return states;
    // Empty slots are dropped: controllers in slots 0 and 2 land at positions 0 and 1.
    for (const std::optional<PadReading>& slot : backend->poll())
        if (slot)
            states.push_back(gamepadState(*slot));
    return states;
}

GamepadBackend* gamepadBackend()
{
    // A failed load is kept as well: the null stays for the life of the process and loading is not
    // tried again.
    static const std::unique_ptr<GamepadBackend> backend = loadSdlGamepads();
    return backend.get();
}

std::vector<GamepadState> readGamepads() { return readGamepads(gamepadBackend()); }

}  // namespace kvn
