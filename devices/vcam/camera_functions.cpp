/*
 * Maps a function name and its Value text to start and stop calls on the Controller. The table
 * kFunctions serves both the lookup at call time and the registrations, so the two offer the same
 * names. handleFunction settles the name first, then the cameras, then whether to start or stop. A
 * bad Value or a start that brings up no camera leaves as an ApiError, while an unknown name or a
 * null controller gives false.
 */
#include "devices/vcam/camera_functions.h"

#include "devices/vcam/camera_controller.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/store.h"

#include <cstdlib>

namespace kvn::vcam {

namespace {

constexpr const char* kInvalid = "Invalid virtual camera (Value = 1 to 4)";

enum class Action { Start, Stop, StartStop };

struct CameraFunction {
    const char* name;
    Action action;
    const char* help;
};

const CameraFunction kFunctions[] = {
    {"StartVirtualCamera", Action::Start,
     "Start the Kavren Video virtual camera. Value = 1 to 4; empty: the cameras whose output has it on (else 1)."},
    {"StopVirtualCamera", Action::Stop, "Stop the Kavren Video virtual camera. Value = 1 to 4; empty as for Start."},
    {"StartStopVirtualCamera", Action::StartStop,
     "Start the virtual cameras when none of them runs, else stop them. Value as for Start."},
};

const CameraFunction* functionNamed(const std::string& name)
{
    for (const CameraFunction& function : kFunctions)
        if (name == function.name)
            return &function;
    return nullptr;
}

// One started camera is enough for success: if camera 0 fails and camera 2 starts, the error of
// camera 0 is dropped. When none starts, the first non-empty reason is thrown.
void startAll(Controller& controller, const std::vector<int>& cameras)
{
    int started = 0;
    std::string firstError;
    for (const int camera : cameras) {
        std::string error;
        if (controller.start(camera, &error))
            ++started;
        else if (firstError.empty())
            firstError = error;
    }
    if (started == 0)
        throw ApiError(firstError.empty() ? "Virtual camera not available" : firstError);
}

}  // namespace

std::vector<int> parseCameraList(const std::string& value, const AppSettings& settings)
{
    // atoi takes the leading digits, so "2 main" gives 2 and index 1, while "abc" and an empty
    // text give 0 and go on to the checks below.
    const int number = std::atoi(value.c_str());
    if (number >= 1 && number <= kCameras)
        return {number - 1};
    // Only spaces count as empty. "0" and "5" throw here instead of falling back to the slots'
    // settings.
    if (value.find_first_not_of(' ') != std::string::npos)
        throw ApiError(kInvalid);
    std::vector<int> cameras;
    const std::vector<OutputSlot>& slots = settings.outputs.slots;
    for (int i = 0; i < kCameras && std::size_t(i) < slots.size(); ++i)
        if (slots[std::size_t(i)].virtualCam)
            cameras.push_back(i);
    if (cameras.empty())
        cameras.push_back(0);
    return cameras;
}

bool handleFunction(Controller* controller, const std::string& name, const FunctionCall& call,
                    const AppSettings& settings)
{
    const CameraFunction* function = functionNamed(name);
    if (!function || !controller)
        return false;
    // Parsed before anything is started or stopped, so a bad Value leaves the cameras as they are.
    const std::vector<int> cameras = parseCameraList(call.value(), settings);
    Action action = function->action;
    if (action == Action::StartStop) {
        // One running camera among those named turns the toggle into a stop for the whole list;
        // cameras outside the list have no say.
        const bool anyRuns = std::any_of(cameras.begin(), cameras.end(), [&](int c) { return controller->running(c); });
        action = anyRuns ? Action::Stop : Action::Start;
    }
    if (action == Action::Stop) {
        for (const int camera : cameras)
            controller->stop(camera);
        return true;
    }
    startAll(*controller, cameras);
    return true;
}

std::vector<FunctionRegistration> functionRegistrations(Controller* (*controller)())
{
    std::vector<FunctionRegistration> out;
    for (const CameraFunction& function : kFunctions)
        out.push_back({.name = function.name,
                       .help = function.help,
                       .params = {FunctionParam::Value},
                       .run = [controller](FunctionContext& c) {
                           // The controller is asked for at each call, so the functions can be
                           // registered before it exists; until then a call ends in this error.
                           if (!handleFunction(controller(), c.name, c.call, c.engine.store().settings))
                               throw ApiError("Virtual camera not available");
                       }});
    return out;
}

}  // namespace kvn::vcam
