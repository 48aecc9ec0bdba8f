// Module "capture": the sources of the Camera and AudioInput kinds and the
// test hooks that drive the fake camera rig, the permission double and the
// Null audio devices.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "model/input_kinds.h"
#include "sources/capture/audio_input_source.h"
#include "sources/capture/camera_source.h"
#include "sources/capture/rig_description.h"
#include "sources/capture/system_cameras.h"

namespace kvn {

namespace {

const bool makersSet = [] {
    setSourceMaker("Camera", [](const InputState& input) { return std::make_unique<CameraSource>(input); });
    setSourceMaker("AudioInput", [](const InputState& input) { return std::make_unique<AudioInputSource>(input); });
    return true;
}();

}  // namespace

KVN_MODULE(53, capture)

void kvn_module_init_capture(const ModuleContext& context)
{
    setCaptureHost(context.engineHost);
    startSystemCameraProbe();
    context.testHooks.add({"camera.rig", &runRigCommand});
    context.testHooks.add({"camera.permission", &runPermissionCommand});
    context.testHooks.add({"audio.nullDevices", &runNullAudioCommand});
}

}  // namespace kvn
