/*
 * Finds, opens and binds the OMT library and shares the outcome through one process-wide Loader.
 * attempt() walks the candidate folders, opens the codec ahead of the library, and has
 * bindEntryPoints() fill the slots of Lib by the offsets in kEntryPoints. After a failure the
 * table holds no pointers and the LoadStatus carries the reason, which libraryOrError() passes on.
 */
#include "devices/netvideo/omt_lib.h"

#include "model/folders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kvn::omt {

namespace {

enum class Need { Required, Optional };

struct EntryPoint {
    const char* name;
    Need need;
    std::size_t offset;  // of its slot in Lib
};

// One field name yields both the symbol and the slot: the row for send becomes "omt_send",
// Need::Required and offsetof(Lib, send). A field of Lib must therefore be named exactly like its
// symbol without the prefix.
#define KVN_OMT_ENTRY(field, need) {"omt_" #field, Need::need, offsetof(Lib, field)}

// The library's table, in Lib's order.
constexpr EntryPoint kEntryPoints[] = {
    KVN_OMT_ENTRY(discovery_getaddresses, Required),
    KVN_OMT_ENTRY(receive_create, Required),
    KVN_OMT_ENTRY(receive_destroy, Required),
    KVN_OMT_ENTRY(receive, Required),
    KVN_OMT_ENTRY(receive_settally, Required),
    KVN_OMT_ENTRY(receive_setflags, Required),
    KVN_OMT_ENTRY(receive_setsuggestedquality, Required),
    KVN_OMT_ENTRY(send_create, Required),
    KVN_OMT_ENTRY(send_destroy, Required),
    KVN_OMT_ENTRY(send, Required),
    KVN_OMT_ENTRY(send_connections, Optional),
    KVN_OMT_ENTRY(send_getaddress, Optional),
    KVN_OMT_ENTRY(send_getvideostatistics, Optional),
    KVN_OMT_ENTRY(receive_getvideostatistics, Optional),
    KVN_OMT_ENTRY(setloggingfilename, Optional),
};

#undef KVN_OMT_ENTRY

// Compares sizes, so Lib may hold nothing but pointers. A slot added without a row stops the build
// instead of staying null at run time.
static_assert(sizeof(kEntryPoints) / sizeof(kEntryPoints[0]) * sizeof(void*) == sizeof(Lib),
              "one table row for every slot of Lib");

void store(Lib& lib, const EntryPoint& entry, void* address)
{
    // The slots have different function pointer types, so the bytes of the address are copied in
    // rather than assigned through one common type.
    std::memcpy(reinterpret_cast<char*>(&lib) + entry.offset, &address, sizeof address);
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

struct Quality {
    const char* text;
    int value;
};
constexpr Quality kQualities[] = {{"Low", 1}, {"Medium", 50}, {"High", 100}};

}  // namespace

std::vector<std::string> candidateFolders()
{
    const std::string resources = QFile::encodeName(resourcesFolder()).toStdString();
    std::vector<std::string> folders{resources + "/omt", resources + "/omt/linux-x64"};
    // Qt knows the program's folder only once an application object exists; without one this
    // folder is left out.
    if (QCoreApplication::instance())
        folders.push_back(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    if (const char* development = std::getenv("KVN_OMT_DIR"); development && *development)
        folders.emplace_back(development);
    return folders;
}

bool bindEntryPoints(DynLib& library, Lib& lib, std::string& missing)
{
    bool ok = true;
    SymbolBinder binder{library, ok, missing};
    // A missing required symbol does not end the loop, so one failure names all that are lacking.
    for (const EntryPoint& entry : kEntryPoints) {
        if (entry.need == Need::Required) {
            void* address = nullptr;
            binder.require(&address, entry.name);
            store(lib, entry, address);
        } else {
            store(lib, entry, library.symbol(entry.name));
        }
    }
    return ok;
}

int qualityValue(const std::string& text)
{
    for (const Quality& quality : kQualities)
        if (text == quality.text)
            return quality.value;
    return 0;
}

const Lib* Loader::attempt(Lib& lib, LoadStatus& status)
{
    std::string lastFailure;
    for (const std::string& folder : folders_()) {
        const std::string path = folder + "/" + kLibraryFile;
        if (!exists(path))
            continue;
        const std::string codec = folder + "/" + kCodecFile;
        // Once a codec is held, later folders do not open another, even if the library beside the
        // first one fails to open.
        if (!codec_.module && exists(codec))
            codec_.open(codec);  // a codec that will not open leaves libomt to say so
        if (!library_.open(path)) {
            lastFailure = path + ": " + library_.error;
            // A library that does not open lets the next folder have its turn. Only the last such
            // failure is reported, and only if no later folder succeeds.
            continue;
        }
        // The first library that opens ends the search.
        std::string missing;
        if (!bindEntryPoints(library_, lib, missing)) {
            // Some slots may already be filled, and clearing them leaves no half-bound table
            // behind.
            lib = Lib{};
            status.error = "Incompatible libomt (" + path + "), missing " + missing;
            qWarning().noquote() << "omt:" << QString::fromStdString(status.error);
            return nullptr;
        }
        status.loaded = true;
        status.path = path;
        qInfo().noquote() << "omt: library" << QString::fromStdString(path);
        return &lib;
    }
    // An empty lastFailure means that no folder held the file at all, as opposed to a file that
    // would not open.
    status.error = lastFailure.empty() ? std::string("OMT library (") + kLibraryFile + ") not found" : lastFailure;
    qWarning().noquote() << "omt:" << QString::fromStdString(status.error);
    return nullptr;
}

namespace {
Loader& processLoader()
{
    // The function itself is passed, not its result, so the folders are worked out when the
    // attempt runs. An application object made before then still counts.
    static Loader loader(candidateFolders);
    return loader;
}
}  // namespace

const Lib* loadLib() { return processLoader().load(); }

LoadStatus loadStatus() { return processLoader().status(); }

bool loadTried() { return processLoader().tried(); }

void loadAside(std::function<void()> done) { netout::loadOnThread([] { loadLib(); }, std::move(done)); }

const Lib* libraryOrError(std::string* error)
{
    const Lib* lib = loadLib();
    // On success the caller's string is left untouched, so the returned pointer, not the text,
    // tells whether there is a library.
    if (!lib && error)
        *error = loadStatus().error;
    return lib;
}

}  // namespace kvn::omt
