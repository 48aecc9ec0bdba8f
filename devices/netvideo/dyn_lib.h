#pragma once
// A library opened at run time by its full path and never closed (what the
// program took from it stays valid until the process ends), and the binding
// of the entry points a loader requires of it. Used for the NDI runtime,
// the OMT library and the virtual-camera libraries.
#include <string>

namespace kvn {

struct DynLib {
    void* module = nullptr;  // null until an open succeeds
    std::string path;        // what the successful open was given
    std::string error;       // why the last open failed; empty otherwise

    // Opens the library at `path` (RTLD_NOW | RTLD_LOCAL: every reference
    // bound now, nothing added to the program's own names). On failure
    // `error` is "LoadLibrary failed (" + the loader's reason + ")".
    bool open(const std::string& path);
    // The address of an exported name; null when not loaded or not exported.
    void* symbol(const char* name) const;
};

// Binds required entry points: `ok` (set true by the caller first) turns
// false and `missing` collects the names (", " between them) of those the
// library lacks.
struct SymbolBinder {
    DynLib& library;
    bool& ok;
    std::string& missing;

    void require(void** slot, const char* name);
    // The same for a typed function pointer.
    template <class Fn> void require(Fn*& slot, const char* name)
    {
        void* address = nullptr;
        require(&address, name);
        slot = reinterpret_cast<Fn*>(address);
    }
};

}  // namespace kvn
