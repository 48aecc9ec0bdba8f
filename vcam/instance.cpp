// One camera library instance: the five exports over the camera interface,
// with the instance's constants given by the build (vcam/CMakeLists.txt):
//   KVN_VCAM_INSTANCE_NAME   "Kavren Video N": the device name and the folder of its kernel objects
//   KVN_VCAM_INSTANCE_CLSID  the instance's fixed identity
//   KVN_VCAM_MODULE_NAME     "libkavren-vcamN.so"
// Nothing else of the library is exported (a version script keeps it so).
#include "vcam/camera_api.h"

#ifndef KVN_VCAM_INSTANCE_NAME
#error "an instance is built with its constants"
#endif

#define KVN_VCAM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Who this library is, for `strings` and the package's checks.
[[gnu::used]] const char kIdentity[] =
    "kavren-vcam instance=" KVN_VCAM_INSTANCE_NAME " id=" KVN_VCAM_INSTANCE_CLSID " module=" KVN_VCAM_MODULE_NAME;
}  // namespace

using scCamera = void*;

KVN_VCAM_EXPORT scCamera scCreateCamera(int width, int height, float framerate)
{
    return softcam::createCamera(KVN_VCAM_INSTANCE_NAME, width, height, framerate);
}

KVN_VCAM_EXPORT void scDeleteCamera(scCamera camera) { softcam::deleteCamera(static_cast<softcam::SenderCamera*>(camera)); }

KVN_VCAM_EXPORT void scSendFrame(scCamera camera, const void* image)
{
    softcam::sendFrame(static_cast<softcam::SenderCamera*>(camera), image);
}

KVN_VCAM_EXPORT bool scIsConnected(scCamera camera) { return softcam::isConnected(static_cast<softcam::SenderCamera*>(camera)); }

KVN_VCAM_EXPORT bool scWaitForConnection(scCamera camera, float timeout)
{
    return softcam::waitForConnection(static_cast<softcam::SenderCamera*>(camera), timeout);
}
