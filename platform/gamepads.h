#pragma once
// Game controllers, read on request and reduced to the two values the
// joystick shortcuts compare between polls: a button mask and a direction.
// Controllers come from a back end in XInput's terms (up to four slots);
// the machine's is SDL2's game-controller API, loaded at run time.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

// One connected controller.
struct GamepadState {
    std::int32_t buttons = 0;     // GamepadButton bits
    std::int32_t direction = -1;  // -1 none; 0 up, 1 up-right … 7 up-left (45° steps, clockwise)

    bool operator==(const GamepadState&) const = default;
};

// Bits of GamepadState::buttons.
enum GamepadButton : std::int32_t {
    GamepadA = 0x1,
    GamepadB = 0x2,
    GamepadX = 0x4,
    GamepadY = 0x8,
    GamepadLeftShoulder = 0x10,
    GamepadRightShoulder = 0x20,
    GamepadBack = 0x40,
    GamepadStart = 0x80,
    GamepadLeftStick = 0x100,
    GamepadRightStick = 0x200,
    GamepadLeftTrigger = 0x400,   // pulled beyond 128 of 255
    GamepadRightTrigger = 0x800,
};

// A controller's raw state in XInput's layout: `buttons` holds the XInput
// pad bits below, triggers run 0..255, sticks -32768..32767 with Y up.
struct PadReading {
    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0, rightTrigger = 0;
    std::int16_t leftX = 0, leftY = 0;
};

namespace pad {
constexpr std::uint16_t Up = 0x0001, Down = 0x0002, Left = 0x0004, Right = 0x0008, Start = 0x0010, Back = 0x0020,
                        LeftThumb = 0x0040, RightThumb = 0x0080, LeftShoulder = 0x0100, RightShoulder = 0x0200,
                        A = 0x1000, B = 0x2000, X = 0x4000, Y = 0x8000;
}  // namespace pad

constexpr int kGamepadSlots = 4;
using GamepadSlots = std::array<std::optional<PadReading>, kGamepadSlots>;

// Where controller states come from. poll() is thread-safe.
class GamepadBackend {
public:
    virtual ~GamepadBackend() = default;
    // The four controller slots now; an empty slot has no controller.
    virtual GamepadSlots poll() = 0;
};

// SDL2's game controllers through `library`, loaded now; null when it does
// not load, lacks the game-controller calls or cannot start them.
std::unique_ptr<GamepadBackend> loadSdlGamepads(const std::string& library = "libSDL2-2.0.so.0");

// The process-wide back end, SDL's, loaded once on first use (thread-safe);
// null when there is none: then no controller is ever read.
GamepadBackend* gamepadBackend();

// The connected controllers in slot order: a list position is the rank
// among connected controllers, not the slot. Empty without a back end.
std::vector<GamepadState> readGamepads();
std::vector<GamepadState> readGamepads(GamepadBackend* backend);

// One controller's mask and direction: the pad decides the direction, the
// left stick when the pad gives none.
GamepadState gamepadState(const PadReading& pad);

// The direction (0..7, -1 under half a deflection) of a vector whose axes
// point right and up.
int stickDirection(double horizontal, double vertical);

}  // namespace kvn
