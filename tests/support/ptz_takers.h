#pragma once
// Takers of the PTZ pad's names for test programs without the PTZ module:
// each call only succeeds, so that the observers see what a control sent.
#include "model/function_registry.h"

#include <vector>

namespace kvn::test {

inline std::vector<FunctionRegistration> ptzTakers()
{
    std::vector<FunctionRegistration> out;
    for (const char* name : {"PTZMoveLeft", "PTZMoveRight", "PTZMoveUp", "PTZMoveDown", "PTZMoveUpLeft",
                             "PTZMoveUpRight", "PTZMoveDownLeft", "PTZMoveDownRight", "PTZMoveStop", "PTZHome",
                             "PTZZoomIn", "PTZZoomOut", "PTZZoomStop", "PTZCreateVirtualInput"})
        out.push_back({.name = name,
                       .params = {FunctionParam::Input, FunctionParam::Value},
                       .runCall = [](const FunctionCall&) {}});
    return out;
}

}  // namespace kvn::test
