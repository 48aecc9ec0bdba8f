#pragma once
// The NDI runtime, loaded once per process: where "libndi.so.6" is looked
// for, which of its thirty entry points are required (a runtime lacking one
// is refused), NDIlib_initialize called once, and the text that says why NDI
// is unavailable. Every NDI call of the program goes through the table
// loadLib() hands out; optional entries are null when absent and callers
// test them before every call. Nothing here throws or stops the program.
#include "devices/netvideo/dyn_lib.h"
#include "devices/netvideo/load_once.h"
#include "devices/netvideo/ndi_runtime.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn::ndi {

// One function pointer per entry point, in the runtime table's order.
struct Lib {
    initialize_fn* initialize = nullptr;
    find_create_v2_fn* find_create_v2 = nullptr;
    find_wait_for_sources_fn* find_wait_for_sources = nullptr;
    find_get_current_sources_fn* find_get_current_sources = nullptr;
    find_destroy_fn* find_destroy = nullptr;
    recv_create_v3_fn* recv_create_v3 = nullptr;
    recv_destroy_fn* recv_destroy = nullptr;
    recv_capture_v3_fn* recv_capture_v3 = nullptr;
    recv_free_video_v2_fn* recv_free_video_v2 = nullptr;
    recv_free_audio_v3_fn* recv_free_audio_v3 = nullptr;
    recv_free_metadata_fn* recv_free_metadata = nullptr;
    recv_set_tally_fn* recv_set_tally = nullptr;
    recv_send_metadata_fn* recv_send_metadata = nullptr;            // optional
    recv_get_no_connections_fn* recv_get_no_connections = nullptr;  // optional
    recv_ptz_is_supported_fn* recv_ptz_is_supported = nullptr;      // optional from here
    recv_ptz_pan_tilt_speed_fn* recv_ptz_pan_tilt_speed = nullptr;
    recv_ptz_pan_tilt_fn* recv_ptz_pan_tilt = nullptr;
    recv_ptz_zoom_speed_fn* recv_ptz_zoom_speed = nullptr;
    recv_ptz_zoom_fn* recv_ptz_zoom = nullptr;
    recv_ptz_focus_speed_fn* recv_ptz_focus_speed = nullptr;
    recv_ptz_auto_focus_fn* recv_ptz_auto_focus = nullptr;
    recv_ptz_store_preset_fn* recv_ptz_store_preset = nullptr;    // not called
    recv_ptz_recall_preset_fn* recv_ptz_recall_preset = nullptr;  // not called
    send_create_fn* send_create = nullptr;
    send_destroy_fn* send_destroy = nullptr;
    send_send_video_v2_fn* send_send_video_v2 = nullptr;
    send_send_audio_v3_fn* send_send_audio_v3 = nullptr;
    send_get_tally_fn* send_get_tally = nullptr;                  // optional, not called
    send_get_no_connections_fn* send_get_no_connections = nullptr;  // optional
    version_fn* version = nullptr;                                  // optional
};

struct LoadStatus {
    bool loaded = false;
    std::string path;     // the runtime file loaded
    std::string version;  // NDIlib_version's text; empty without it
    std::string error;    // why NDI is unavailable; empty when loaded
};

// The runtime file's name.
inline constexpr const char* kRuntimeFile = "libndi.so.6";

// The files to try, in order: the resources folder's "ndi" and
// "ndi/linux-x64", NDI_RUNTIME_DIR_V6 and NDI_RUNTIME_DIR_V5 (each when set
// and not empty), then /usr/local/lib and /usr/lib/x86_64-linux-gnu.
std::vector<std::string> candidatePaths();

// Binds all thirty entry points of an open library; true when every
// required one is there. `missing` lists the missing required names in table
// order: receiving and discovery first, then sending.
bool bindEntryPoints(DynLib& library, Lib& lib, std::string& missing);

// One load attempt over a list of candidates, made by the first call and
// never repeated: the state stays loaded or unavailable (load_once.h).
class Loader final : public netout::LoadOnce<Lib, LoadStatus> {
public:
    explicit Loader(std::function<std::vector<std::string>()> candidates) : candidates_(std::move(candidates)) {}

private:
    // The search, the binding and NDIlib_initialize.
    const Lib* attempt(Lib& lib, LoadStatus& status) override;

    std::function<std::vector<std::string>()> candidates_;
    DynLib library_;  // never closed
};

// The process-wide loader over candidatePaths().
const Lib* loadLib();
LoadStatus loadStatus();
// Whether the process-wide attempt has been made (then loadLib and
// loadStatus answer at once); never waits.
bool loadTried();
// Makes the process-wide attempt on a thread of its own, for a caller that
// must not wait for the runtime's file and set-up (the GUI thread); `done`
// runs on that thread afterwards.
void loadAside(std::function<void()> done);

// The process-wide table; when there is none, `error` (when given) gets
// loadStatus()'s error text. For the NDI parts that need the runtime.
const Lib* runtimeOrError(std::string* error);

}  // namespace kvn::ndi
