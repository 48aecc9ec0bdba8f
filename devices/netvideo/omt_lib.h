#pragma once
// The OMT library, loaded once per process: the folders "libomt.so" is
// looked for in (its codec library "libvmx.so" opened first when it is
// there), its fifteen entry points (ten required: a library lacking one is
// refused and no further folder is tried), and the text that says why OMT is
// unavailable. The OMT inputs and senders call through the table loadLib()
// hands out; optional entries are null when absent and tested before every
// call. Nothing here throws or stops the program.
#include "devices/netvideo/dyn_lib.h"
#include "devices/netvideo/load_once.h"
#include "devices/netvideo/omt_runtime.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn::omt {

// One function pointer per entry point, in the library table's order.
struct Lib {
    discovery_getaddresses_fn* discovery_getaddresses = nullptr;
    receive_create_fn* receive_create = nullptr;
    receive_destroy_fn* receive_destroy = nullptr;
    receive_fn* receive = nullptr;
    receive_settally_fn* receive_settally = nullptr;
    receive_setflags_fn* receive_setflags = nullptr;
    receive_setsuggestedquality_fn* receive_setsuggestedquality = nullptr;
    send_create_fn* send_create = nullptr;
    send_destroy_fn* send_destroy = nullptr;
    send_fn* send = nullptr;
    send_connections_fn* send_connections = nullptr;                          // optional from here
    send_getaddress_fn* send_getaddress = nullptr;                            // not called
    send_getvideostatistics_fn* send_getvideostatistics = nullptr;
    receive_getvideostatistics_fn* receive_getvideostatistics = nullptr;
    setloggingfilename_fn* setloggingfilename = nullptr;                      // not called
};

struct LoadStatus {
    bool loaded = false;
    std::string path;   // the libomt.so loaded
    std::string error;  // why OMT is unavailable; empty when loaded
};

inline constexpr const char* kLibraryFile = "libomt.so";
inline constexpr const char* kCodecFile = "libvmx.so";

// The folders to try, in order: the resources folder's "omt" and
// "omt/linux-x64", the program's own folder, then the development folder
// KVN_OMT_DIR when it is set and not empty.
std::vector<std::string> candidateFolders();

// Binds the fifteen entry points of an open library; true when the ten
// required ones are there. `missing` lists the missing required names in
// table order, ", " between them.
bool bindEntryPoints(DynLib& library, Lib& lib, std::string& missing);

// A quality text as the library takes it: "Low" 1, "Medium" 50, "High" 100,
// anything else (the default "Default", "low" in lower case) 0.
int qualityValue(const std::string& text);

// One load attempt over a list of folders, made by the first call and never
// repeated (load_once.h).
class Loader final : public netout::LoadOnce<Lib, LoadStatus> {
public:
    explicit Loader(std::function<std::vector<std::string>()> folders) : folders_(std::move(folders)) {}

private:
    const Lib* attempt(Lib& lib, LoadStatus& status) override;

    std::function<std::vector<std::string>()> folders_;
    DynLib library_;  // never closed
    DynLib codec_;    // never closed; its failure is ignored
};

// The process-wide loader over candidateFolders().
const Lib* loadLib();
LoadStatus loadStatus();
// Whether the process-wide attempt has been made; never waits.
bool loadTried();
// Makes the process-wide attempt on a thread of its own, for a caller that
// must not wait for the library's files (the GUI thread); `done` runs on that
// thread afterwards.
void loadAside(std::function<void()> done);
// The process-wide table; when there is none, `error` (when given) gets
// loadStatus()'s error text.
const Lib* libraryOrError(std::string* error);

}  // namespace kvn::omt
