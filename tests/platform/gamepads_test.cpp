// Game controllers: the mask and direction of one controller, the list of
// connected controllers, and SDL's controllers as the machine's back end
// (judged with a virtual controller of SDL's own).
#include "platform/gamepads.h"

#include <cmath>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <numbers>

namespace kvn {

namespace {

// Controllers a test plugs into the four slots.
class FakeGamepads final : public GamepadBackend {
public:
    // Hands out the slots as they stand, so a change a test makes between two calls shows up at
    // the next poll.
    GamepadSlots poll() override { return slots; }
    GamepadSlots slots;
};

}  // namespace

TEST(Gamepads, ButtonsAndDirectionOfOneController)
{
    struct Case {
        const char* what;
        PadReading pad;
        GamepadState state;
    };
    // Each expected state is the button mask, then the direction: 0 is up, counting clockwise in
    // eighths to 7 for up and left, and -1 is none. The pad directions add nothing to the mask.
    // Face buttons fill bits 0 to 3, the next six buttons bits 4 to 9 (0x3F0), and the triggers
    // bits 10 and 11 (0xC00). Positive leftY is up here.
    const Case cases[] = {
        {"nothing pressed", {}, {0, -1}},
        {"pad up and right", {.buttons = pad::Up | pad::Right}, {0, 1}},
        {"pad left", {.buttons = pad::Left}, {0, 6}},
        {"pad up and down defer to the stick", {.buttons = pad::Up | pad::Down, .leftX = 16384}, {0, 2}},
        {"pad beats the stick", {.buttons = pad::Down, .leftX = 32767}, {0, 4}},
        {"stick halfway right", {.leftX = 16384}, {0, 2}},
        {"stick a quarter right", {.leftX = 8192}, {0, -1}},
        {"stick fully down", {.leftY = -32768}, {0, 4}},
        {"stick up and left", {.leftX = -30000, .leftY = 30000}, {0, 7}},
        {"face buttons", {.buttons = pad::A | pad::B | pad::X | pad::Y}, {0xF, -1}},
        {"shoulders, Back, Start, stick presses",
         {.buttons = pad::LeftShoulder | pad::RightShoulder | pad::Back | pad::Start | pad::LeftThumb | pad::RightThumb},
         {0x3F0, -1}},
        {"triggers at 128 are not pressed", {.leftTrigger = 128, .rightTrigger = 128}, {0, -1}},
        {"triggers at 129 are", {.leftTrigger = 129, .rightTrigger = 255}, {0xC00, -1}},
    };
    for (const Case& c : cases) {
        const GamepadState state = gamepadState(c.pad);
        EXPECT_EQ(state.buttons, c.state.buttons) << c.what;
        EXPECT_EQ(state.direction, c.state.direction) << c.what;
    }
}

TEST(Gamepads, StickDirectionRoundsToTheNearestEighth)
{
    // Angles run clockwise from up, so the sine is the horizontal part and the cosine the
    // vertical.
    const auto deg = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
    struct Case {
        double horizontal, vertical;
        int direction;
    };
    // Dividing the angle by 45 and rounding gives the direction: 22/45 is 0.49, so 0, and 23/45 is
    // 0.51, so 1. 337/45 is 7.49, so 7, while 338/45 is 7.51, which rounds to 8 and wraps to 0. A
    // stick at (0.3, 0.3) is only about 0.42 from the centre and gives -1, while 0.5 already
    // counts.
    const Case cases[] = {
        {0, 1, 0},       {1, 1, 1},          {1, 0, 2},     {1, -1, 3},          {0, -1, 4},
        {-1, -1, 5},     {-1, 0, 6},         {-1, 1, 7},    {0.3, 0.3, -1},      {0.5, 0, 2},
        // Either side of the half-way angles 22.5° and 337.5° (which wraps to up).
        {std::sin(deg(22)), std::cos(deg(22)), 0}, {std::sin(deg(23)), std::cos(deg(23)), 1},
        {std::sin(deg(337)), std::cos(deg(337)), 7}, {std::sin(deg(338)), std::cos(deg(338)), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stickDirection(c.horizontal, c.vertical), c.direction) << c.horizontal << ", " << c.vertical;
}

TEST(Gamepads, ConnectedControllersInSlotOrder)
{
    FakeGamepads pads;
    pads.slots[2] = PadReading{.buttons = pad::A};
    std::vector<GamepadState> list = readGamepads(&pads);
    ASSERT_EQ(list.size(), 1u) << "only the controller in slot 2";
    EXPECT_EQ(list[0].buttons, GamepadA);

    // Slot 0 comes before slot 2, so B takes the front of the list and A moves back. An index in
    // the list is therefore not a slot number.
    pads.slots[0] = PadReading{.buttons = pad::B};
    list = readGamepads(&pads);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].buttons, GamepadB);

    pads.slots = {};  // both unplugged between polls
    EXPECT_TRUE(readGamepads(&pads).empty());
}

TEST(Gamepads, NoLibraryNoControllers)
{
    EXPECT_FALSE(loadSdlGamepads("libkavren-no-such-sdl.so.0"));
    // This library does load, so the refusal has to come from looking up the calls and not from
    // opening the file.
    EXPECT_FALSE(loadSdlGamepads("libm.so.6")) << "a library without the game-controller calls";
    // A null back end is a valid argument and means no controllers, at every poll.
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_TRUE(readGamepads(nullptr).empty());
}

// SDL's own virtual controller stands for a plugged-in one.
TEST(Gamepads, SdlControllersInXInputTerms)
{
    const std::unique_ptr<GamepadBackend> sdl = loadSdlGamepads();
    if (!sdl)
        GTEST_SKIP() << "SDL2 is not installed";
    // Opening a library that is already loaded gives the same instance with the same state. The
    // test relies on that: a controller attached through this handle must be seen by the back end.
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library);
    const auto attach = reinterpret_cast<int (*)(int, int, int, int)>(dlsym(library, "SDL_JoystickAttachVirtual"));
    const auto detach = reinterpret_cast<int (*)(int)>(dlsym(library, "SDL_JoystickDetachVirtual"));
    const auto open = reinterpret_cast<void* (*)(int)>(dlsym(library, "SDL_JoystickOpen"));
    const auto close = reinterpret_cast<void (*)(void*)>(dlsym(library, "SDL_JoystickClose"));
    const auto setButton = reinterpret_cast<int (*)(void*, int, std::uint8_t)>(dlsym(library, "SDL_JoystickSetVirtualButton"));
    const auto setAxis = reinterpret_cast<int (*)(void*, int, std::int16_t)>(dlsym(library, "SDL_JoystickSetVirtualAxis"));
    if (!attach || !detach || !open || !setButton || !setAxis)
        GTEST_SKIP() << "this SDL has no virtual controllers";

    EXPECT_TRUE(readGamepads(sdl.get()).empty()) << "no controller attached";
    // Six axes, fifteen buttons and no hats, so the directional pad arrives as buttons. The result
    // is a device index, negative on failure.
    const int device = attach(1 /* game controller */, 6, 15, 0);
    ASSERT_GE(device, 0);
    // The calls that set buttons and axes take an opened joystick, not the device index.
    void* joystick = open(device);
    ASSERT_TRUE(joystick);
    std::vector<GamepadState> list = readGamepads(sdl.get());
    ASSERT_EQ(list.size(), 1u) << "plugged in";
    EXPECT_EQ(list[0], (GamepadState{0, -1})) << "nothing pressed yet";
    setButton(joystick, 0, 1);          // A
    setButton(joystick, 6, 1);          // Start
    setAxis(joystick, 1, 32767);        // left stick down, in SDL's direction
    setAxis(joystick, 4, 32767);        // left trigger fully pulled
    // A trigger's raw axis spans the full signed range, so its released end is -32768, and 0 would
    // be a half pull.
    setAxis(joystick, 5, -32768);       // right trigger released
    // SDL applies virtual values only when it updates its joysticks, so the poll has to bring that
    // update about.
    list = readGamepads(sdl.get());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].buttons, GamepadA | GamepadStart | GamepadLeftTrigger);
    // Raw 32767 on this axis is down, whereas a PadReading has down as negative leftY, so the sign
    // must be flipped on the way for 4 to come out.
    EXPECT_EQ(list[0].direction, 4) << "SDL's Y axis points down";

    // The stick is still held down from above, so 4 would come back if the pad did not win.
    setButton(joystick, 14, 1);  // pad right beats the stick
    EXPECT_EQ(readGamepads(sdl.get()).at(0).direction, 2);

    close(joystick);
    detach(device);  // unplugged between polls
    // The same back end is polled again, so it must drop a controller it has already reported.
    EXPECT_TRUE(readGamepads(sdl.get()).empty());
    dlclose(library);
}

}  // namespace kvn
