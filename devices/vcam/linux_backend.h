#pragma once
// The virtual cameras on Linux: camera N is the camera library
// libkavren-vcamN.so (vcam/), usable once it loads; the program feeds it
// through its C interface, and other programs read it through kavren-vcam
// (its reader and its bridge to a v4l2loopback device labelled "Kavren
// Video N"). Pictures are packed from BGRA to 24-bit BGR.
#include "devices/vcam/backend.h"

#include <memory>

namespace kvn::vcam {

struct CameraLib;

// The text that tells how to install the cameras.
std::string installHint();

std::unique_ptr<Backend> makeLinuxBackend();
// The same over camera libraries of the caller's (tests); null entries are
// searched as the program does.
std::unique_ptr<Backend> makeLinuxBackend(CameraLib& (*library)(int index));

}  // namespace kvn::vcam
