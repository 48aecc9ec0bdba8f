// Game controllers through SDL2's game-controller API, loaded at run time
// so that the program starts where SDL is missing. SDL's controllers are
// turned into XInput's layout: its first four attached controllers in its
// device order fill the four slots.
#include "platform/gamepads.h"

#include <algorithm>
#include <dlfcn.h>
#include <map>
#include <mutex>

namespace kvn {

namespace {

constexpr unsigned kInitGameController = 0x2000;  // SDL_INIT_GAMECONTROLLER (joysticks too)

// SDL_GameControllerButton and SDL_GameControllerAxis values.
enum SdlButton : int { A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder, DpadUp,
                       DpadDown, DpadLeft, DpadRight };
enum SdlAxis : int { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };

struct ButtonMap {
    SdlButton sdl;
    std::uint16_t pad;
};
constexpr ButtonMap kButtons[] = {
    {A, pad::A},
    {B, pad::B},
    {X, pad::X},
    {Y, pad::Y},
    {Back, pad::Back},
    {Start, pad::Start},
    {LeftStick, pad::LeftThumb},
    {RightStick, pad::RightThumb},
    {LeftShoulder, pad::LeftShoulder},
    {RightShoulder, pad::RightShoulder},
    {DpadUp, pad::Up},
    {DpadDown, pad::Down},
    {DpadLeft, pad::Left},
    {DpadRight, pad::Right},
};

// The calls used, bound by name; SDL_bool is an int.
struct SdlApi {
    int (*init)(unsigned) = nullptr;
    void (*quitSubSystem)(unsigned) = nullptr;
    int (*setHint)(const char*, const char*) = nullptr;
    int (*numJoysticks)() = nullptr;
    int (*isGameController)(int) = nullptr;
    std::int32_t (*deviceInstanceId)(int) = nullptr;
    void* (*open)(int) = nullptr;
    void (*close)(void*) = nullptr;
    int (*attached)(void*) = nullptr;
    void (*update)() = nullptr;
    std::uint8_t (*button)(void*, int) = nullptr;
    std::int16_t (*axis)(void*, int) = nullptr;
};

template <typename F>
bool bind(void* library, const char* name, F& slot)
{
    slot = reinterpret_cast<F>(dlsym(library, name));
    return slot != nullptr;
}

bool bindAll(void* library, SdlApi& api)
{
    return bind(library, "SDL_Init", api.init) && bind(library, "SDL_QuitSubSystem", api.quitSubSystem) &&
           bind(library, "SDL_SetHint", api.setHint) && bind(library, "SDL_NumJoysticks", api.numJoysticks) &&
           bind(library, "SDL_IsGameController", api.isGameController) &&
           bind(library, "SDL_JoystickGetDeviceInstanceID", api.deviceInstanceId) &&
           bind(library, "SDL_GameControllerOpen", api.open) && bind(library, "SDL_GameControllerClose", api.close) &&
           bind(library, "SDL_GameControllerGetAttached", api.attached) &&
           bind(library, "SDL_GameControllerUpdate", api.update) &&
           bind(library, "SDL_GameControllerGetButton", api.button) &&
           bind(library, "SDL_GameControllerGetAxis", api.axis);
}

// SDL's triggers run 0..32767; XInput's 0..255.
std::uint8_t triggerByte(std::int16_t value)
{
    return std::uint8_t((std::max<int>(value, 0) * 255 + 16383) / 32767);
}

class SdlGamepads final : public GamepadBackend {
public:
    explicit SdlGamepads(const SdlApi& api) : api_(api) {}

    ~SdlGamepads() override
    {
        for (const auto& [id, controller] : open_)
            api_.close(controller);
        api_.quitSubSystem(kInitGameController);
    }

    GamepadSlots poll() override
    {
        const std::lock_guard lock(mutex_);
        api_.update();  // reads the devices and notices controllers plugged in or out
        GamepadSlots slots;
        std::map<std::int32_t, void*> seen;
        int filled = 0;
        const int devices = api_.numJoysticks();
        for (int index = 0; index < devices && filled < kGamepadSlots; ++index) {
            if (!api_.isGameController(index))
                continue;
            const std::int32_t id = api_.deviceInstanceId(index);
            const auto known = open_.find(id);
            void* controller = known != open_.end() ? known->second : api_.open(index);
            if (!controller)
                continue;
            if (!api_.attached(controller)) {
                if (known == open_.end())
                    api_.close(controller);
                continue;
            }
            seen[id] = controller;
            slots[std::size_t(filled++)] = reading(controller);
        }
        for (const auto& [id, controller] : open_)
            if (!seen.count(id))
                api_.close(controller);  // unplugged, or beyond the fourth
        open_ = std::move(seen);
        return slots;
    }

private:
    PadReading reading(void* controller) const
    {
        PadReading pad;
        for (const ButtonMap& button : kButtons)
            if (api_.button(controller, button.sdl))
                pad.buttons |= button.pad;
        pad.leftTrigger = triggerByte(api_.axis(controller, TriggerLeft));
        pad.rightTrigger = triggerByte(api_.axis(controller, TriggerRight));
        pad.leftX = api_.axis(controller, LeftX);
        // SDL's Y axis points down, XInput's up.
        pad.leftY = std::int16_t(std::clamp(-int(api_.axis(controller, LeftY)), -32768, 32767));
        return pad;
    }

    const SdlApi api_;
    std::mutex mutex_;
    std::map<std::int32_t, void*> open_;  // by joystick instance id
};

}  // namespace

std::unique_ptr<GamepadBackend> loadSdlGamepads(const std::string& library)
{
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    SdlApi api;
    if (!bindAll(handle, api)) {
        dlclose(handle);
        return nullptr;
    }
    // The program handles its own signals; controllers are read without focus.
    api.setHint("SDL_NO_SIGNAL_HANDLERS", "1");
    api.setHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    if (api.init(kInitGameController) < 0) {
        dlclose(handle);
        return nullptr;
    }
    // The library stays loaded: SDL may keep threads of its own.
    return std::make_unique<SdlGamepads>(api);
}

}  // namespace kvn
