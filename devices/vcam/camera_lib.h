#pragma once
// The camera library of camera index 0 to 3, "libkavren-vcam<N>.so", found
// and bound once per index for the process: in the program's folder, its
// "vcam" folder, then the resources folder's "vcam". A file lacking one of
// the three entry points is passed over; the libraries are never unloaded.
// GUI thread, or the aside thread the module searches on first.
#include "devices/netvideo/dyn_lib.h"

#include <string>
#include <vector>

namespace kvn::vcam {

inline constexpr int kCameras = 4;

using CreateCamera = void*(int width, int height, float framerate);
using DeleteCamera = void(void* camera);
using SendFrame = void(void* camera, const void* image);

struct CameraLib {
    DynLib library;
    CreateCamera* create = nullptr;  // non-null: usable
    DeleteCamera* destroy = nullptr;
    SendFrame* send = nullptr;
    bool tried = false;
    std::string path;   // the bound file
    std::string error;  // why no usable library was found
};

// "Kavren Video <index + 1>": the name other programs see.
std::string deviceName(int index);
// "libkavren-vcam<index + 1>.so".
std::string cameraLibFileName(int index);
// The folders searched, in order.
std::vector<std::string> cameraLibFolders();

// The index's library, searched on the first call; later calls return the
// same record (any thread: one search at a time).
CameraLib& loadCameraLib(int index);
// One search over `folders` into `lib` (tests).
void searchCameraLib(int index, const std::vector<std::string>& folders, CameraLib& lib);

}  // namespace kvn::vcam
