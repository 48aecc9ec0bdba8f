#include "devices/netvideo/dyn_lib.h"

#include <dlfcn.h>

namespace kvn {

bool DynLib::open(const std::string& file)
{
    // The library's own dependencies come from its RUNPATH (its vendor's
    // folder), never from the current folder: the path here is a full one.
    void* opened = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!opened) {
        const char* reason = dlerror();
        error = std::string("LoadLibrary failed (") + (reason ? reason : "unknown error") + ")";
        return false;
    }
    module = opened;
    path = file;
    error.clear();
    return true;
}

void* DynLib::symbol(const char* name) const { return module ? dlsym(module, name) : nullptr; }

void SymbolBinder::require(void** slot, const char* name)
{
    *slot = library.symbol(name);
    if (*slot)
        return;
    ok = false;
    if (!missing.empty())
        missing += ", ";
    missing += name;
}

}  // namespace kvn
