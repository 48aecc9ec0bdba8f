/*
 * Finds the library file of a camera index in a list of folders and binds its three entry points
 * into a CameraLib record. loadCameraLib keeps one record per index for the process and runs the
 * search under a lock on first use.
 */
#include "devices/vcam/camera_lib.h"

#include "model/folders.h"

#include <QCoreApplication>
#include <QFile>
#include <array>
#include <mutex>
#include <unistd.h>

namespace kvn::vcam {

std::string deviceName(int index) { return "Kavren Video " + std::to_string(index + 1); }

std::string cameraLibFileName(int index) { return "libkavren-vcam" + std::to_string(index + 1) + ".so"; }

std::vector<std::string> cameraLibFolders()
{
    const std::string program = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    return {program, program + "/vcam", QFile::encodeName(resourcesFolder()).toStdString() + "/vcam"};
}

void searchCameraLib(int index, const std::vector<std::string>& folders, CameraLib& lib)
{
    // Set before the outcome is known, so a failed search is final too: loadCameraLib does not
    // look again for a file added later.
    lib.tried = true;
    const std::string file = cameraLibFileName(index);
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + file;
        if (access(path.c_str(), F_OK) != 0)
            continue;
        DynLib candidate;
        if (!candidate.open(path)) {
            lib.error = path + ": " + candidate.error;
            continue;
        }
        auto* create = reinterpret_cast<CreateCamera*>(candidate.symbol("scCreateCamera"));
        auto* destroy = reinterpret_cast<DeleteCamera*>(candidate.symbol("scDeleteCamera"));
        auto* send = reinterpret_cast<SendFrame*>(candidate.symbol("scSendFrame"));
        if (!create || !destroy || !send) {
            lib.error = path + ": not a softcam library";  // it stays loaded
            continue;
        }
        lib.library = candidate;
        lib.create = create;
        lib.destroy = destroy;
        lib.send = send;
        lib.path = path;
        lib.error.clear();
        return;
    }
    // A file that was found but rejected has left its own reason, which says more than "not found"
    // and is kept.
    if (lib.error.empty())
        lib.error = file + " not found next to kavren";
}

CameraLib& loadCameraLib(int index)
{
    // Callers hold references into this array, so it must outlive them, even a detached thread
    // still searching at exit.
    static std::array<CameraLib, kCameras>* libs = new std::array<CameraLib, kCameras>;  // never freed
    static std::mutex mutex;
    CameraLib& lib = (*libs)[std::size_t(index < 0 || index >= kCameras ? 0 : index)];
    std::lock_guard lock(mutex);
    if (!lib.tried)
        searchCameraLib(index, cameraLibFolders(), lib);
    return lib;
}

}  // namespace kvn::vcam
