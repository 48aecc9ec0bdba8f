/*
 * Finds an NDI runtime file, opens it, fills the function table Lib and initialises the runtime.
 * candidatePaths lists the places, Loader::attempt walks them until one opens, and bindEntryPoints
 * writes each address into its slot by the byte offset kept in kEntryPoints. One static Loader
 * serves the free functions at the end, so they all report the same single attempt.
 */
#include "devices/netvideo/ndi_lib.h"

#include "model/folders.h"

#include <QDebug>
#include <QFile>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kvn::ndi {

namespace {

constexpr const char* kNotFound =
    "NDI Runtime not found. Install NDI Tools / NDI Runtime from https://ndi.video/tools/.";

enum class Need { Required, Optional };

struct EntryPoint {
    const char* name;
    Need need;
    std::size_t offset;  // of its slot in Lib
};

// KVN_NDI_ENTRY(find_destroy, Required) gives {"NDIlib_find_destroy", Need::Required,
// offsetof(Lib, find_destroy)}, so a field of Lib must be spelled like the exported name without
// its prefix.
#define KVN_NDI_ENTRY(field, need) {"NDIlib_" #field, Need::need, offsetof(Lib, field)}

// The runtime's table, in Lib's order.
constexpr EntryPoint kEntryPoints[] = {
    KVN_NDI_ENTRY(initialize, Required),
    KVN_NDI_ENTRY(find_create_v2, Required),
    KVN_NDI_ENTRY(find_wait_for_sources, Required),
    KVN_NDI_ENTRY(find_get_current_sources, Required),
    KVN_NDI_ENTRY(find_destroy, Required),
    KVN_NDI_ENTRY(recv_create_v3, Required),
    KVN_NDI_ENTRY(recv_destroy, Required),
    KVN_NDI_ENTRY(recv_capture_v3, Required),
    KVN_NDI_ENTRY(recv_free_video_v2, Required),
    KVN_NDI_ENTRY(recv_free_audio_v3, Required),
    KVN_NDI_ENTRY(recv_free_metadata, Required),
    KVN_NDI_ENTRY(recv_set_tally, Required),
    KVN_NDI_ENTRY(recv_send_metadata, Optional),
    KVN_NDI_ENTRY(recv_get_no_connections, Optional),
    KVN_NDI_ENTRY(recv_ptz_is_supported, Optional),
    KVN_NDI_ENTRY(recv_ptz_pan_tilt_speed, Optional),
    KVN_NDI_ENTRY(recv_ptz_pan_tilt, Optional),
    KVN_NDI_ENTRY(recv_ptz_zoom_speed, Optional),
    KVN_NDI_ENTRY(recv_ptz_zoom, Optional),
    KVN_NDI_ENTRY(recv_ptz_focus_speed, Optional),
    KVN_NDI_ENTRY(recv_ptz_auto_focus, Optional),
    KVN_NDI_ENTRY(recv_ptz_store_preset, Optional),
    KVN_NDI_ENTRY(recv_ptz_recall_preset, Optional),
    KVN_NDI_ENTRY(send_create, Required),
    KVN_NDI_ENTRY(send_destroy, Required),
    KVN_NDI_ENTRY(send_send_video_v2, Required),
    KVN_NDI_ENTRY(send_send_audio_v3, Required),
    KVN_NDI_ENTRY(send_get_tally, Optional),
    KVN_NDI_ENTRY(send_get_no_connections, Optional),
    KVN_NDI_ENTRY(version, Optional),
};

#undef KVN_NDI_ENTRY

// Compares sizes: 30 rows times 8 bytes is 240, the size of 30 pointers on x86-64. A slot added to
// Lib without a row stops the build instead of staying null unnoticed.
static_assert(sizeof(kEntryPoints) / sizeof(kEntryPoints[0]) * sizeof(void*) == sizeof(Lib),
              "one table row for every slot of Lib");

// Copies the address as raw bytes because the slots have different function types; a null address
// is stored as it is.
void store(Lib& lib, const EntryPoint& entry, void* address)
{
    static_assert(sizeof(address) == sizeof(initialize_fn*));
    std::memcpy(reinterpret_cast<char*>(&lib) + entry.offset, &address, sizeof address);
}

// Asks only for existence, so a file that is there but cannot be opened still reaches open() and
// yields its reason.
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

std::vector<std::string> candidatePaths()
{
    const std::string resources = QFile::encodeName(resourcesFolder()).toStdString();
    std::vector<std::string> folders{resources + "/ndi", resources + "/ndi/linux-x64"};
    for (const char* variable : {"NDI_RUNTIME_DIR_V6", "NDI_RUNTIME_DIR_V5"})
        if (const char* value = std::getenv(variable); value && *value)
            folders.emplace_back(value);
    std::vector<std::string> paths;
    // A folder "/opt/ndi" gives "/opt/ndi/libndi.so.6"; the installed folders below already end in
    // a slash.
    for (const std::string& folder : folders)
        paths.push_back(folder + "/" + kRuntimeFile);
    for (const char* installed : {"/usr/local/lib/", "/usr/lib/x86_64-linux-gnu/"})
        paths.push_back(std::string(installed) + kRuntimeFile);
    return paths;
}

bool bindEntryPoints(DynLib& library, Lib& lib, std::string& missing)
{
    bool ok = true;
    SymbolBinder binder{library, ok, missing};
    // A miss does not end the loop, so `missing` names every absent required entry at once.
    for (const EntryPoint& entry : kEntryPoints)
        if (entry.need == Need::Required) {
            void* address = nullptr;
            binder.require(&address, entry.name);
            store(lib, entry, address);
        }
    // Optional names bypass the binder: an absent one leaves a null slot without touching `ok` or
    // `missing`.
    for (const EntryPoint& entry : kEntryPoints)
        if (entry.need == Need::Optional)
            store(lib, entry, library.symbol(entry.name));
    return ok;
}

const Lib* Loader::attempt(Lib& lib, LoadStatus& status)
{
    std::string lastFailure;
    for (const std::string& path : candidates_()) {
        // Absent files are passed over without a trace, so they cannot hide the reason an existing
        // one failed to open.
        if (!exists(path))
            continue;
        if (!library_.open(path)) {
            // Kept aside, not put in status, because a later candidate may still open; only the
            // last such reason survives.
            lastFailure = path + ": " + library_.error;
            continue;
        }
        // The first runtime that opens ends the search, whatever follows it.
        std::string missing;
        if (!bindEntryPoints(library_, lib, missing)) {
            // Empties the partly filled table, so no pointer into the refused runtime remains in
            // it.
            lib = Lib{};
            status.error = "Incompatible NDI runtime (" + path + "), missing " + missing;
        } else if (!lib.initialize()) {
            lib = Lib{};
            status.error = "NDIlib_initialize failed (CPU not supported?)";
        } else {
            status.loaded = true;
            status.path = path;
            // Both the entry and the text it returns may be null, and either leaves the version
            // empty.
            const char* version = lib.version ? lib.version() : nullptr;
            status.version = version ? version : "";
            qInfo().noquote() << "ndi: runtime" << QString::fromStdString(path) << QString::fromStdString(status.version);
            return &lib;
        }
        qWarning().noquote() << "ndi:" << QString::fromStdString(status.error);
        return nullptr;
    }
    // No recorded failure means that none of the candidate files existed.
    status.error = lastFailure.empty() ? kNotFound : lastFailure;
    qWarning().noquote() << "ndi:" << QString::fromStdString(status.error);
    return nullptr;
}

namespace {
Loader& processLoader()
{
    // Made on first use, and C++ lets only one thread construct it. It is given the function, not
    // a list, so folders and environment variables are read when the attempt runs.
    static Loader loader(candidatePaths);
    return loader;
}
}  // namespace

const Lib* loadLib() { return processLoader().load(); }

LoadStatus loadStatus() { return processLoader().status(); }

bool loadTried() { return processLoader().tried(); }

// After an earlier attempt loadLib() returns at once, but `done` still runs on the new thread.
void loadAside(std::function<void()> done) { netout::loadOnThread([] { loadLib(); }, std::move(done)); }

const Lib* runtimeOrError(std::string* error)
{
    // The attempt is over once this returns, so loadStatus() below only copies the kept outcome.
    // On success `error` is left as it was.
    const Lib* lib = loadLib();
    if (!lib && error)
        *error = loadStatus().error;
    return lib;
}

}  // namespace kvn::ndi
