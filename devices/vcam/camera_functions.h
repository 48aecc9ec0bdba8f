#pragma once
// "StartVirtualCamera", "StopVirtualCamera" and "StartStopVirtualCamera"
// (group "Output"): Value names one camera 1 to 4 (as its leading number
// reads), or, empty, every camera whose output slot has virtualCam on
// (camera 1 when none has). GUI thread.
#include <string>
#include <vector>

namespace kvn {

struct AppSettings;
struct FunctionCall;
struct FunctionRegistration;

namespace vcam {

class Controller;

// The 0-based cameras a Value names; throws kvn::ApiError "Invalid virtual
// camera (Value = 1 to 4)" for any other text.
std::vector<int> parseCameraList(const std::string& value, const AppSettings& settings);

// True when `name` is one of the three (failures throw kvn::ApiError);
// false for any other name or without a controller.
bool handleFunction(Controller* controller, const std::string& name, const FunctionCall& call,
                    const AppSettings& settings);

// The registrations over the controller `controller()` gives at call time.
std::vector<FunctionRegistration> functionRegistrations(Controller* (*controller)());

}  // namespace vcam
}  // namespace kvn
