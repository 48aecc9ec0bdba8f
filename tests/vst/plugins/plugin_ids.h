#pragma once
// The test plug-ins' class ids: "KVNT", the plug-in's number, "PROC" or
// "CTRL", 1. Written as text they are these words' digits
// ("4B564E5400000001" "50524F4300000001" for the gain processor).
#include "audio/vst/vst3/unknown.h"

namespace kvn::testplug {

constexpr vst3::Uid processorId(vst3::uint32 number) { return vst3::makeIid(0x4B564E54, number, 0x50524F43, 1); }
constexpr vst3::Uid controllerId(vst3::uint32 number) { return vst3::makeIid(0x4B564E54, number, 0x4354524C, 1); }

}  // namespace kvn::testplug
