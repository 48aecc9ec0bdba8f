/*
 * Keeps the process's source factories in one registry and puts its address into the program
 * context while this file's statics are initialised.
 */
#include "sources/source_registry.h"

#include "app/module_context.h"
#include "sources/source.h"

namespace kvn {

namespace {
// Module inits reach the factories through their context.
[[maybe_unused]] const bool sourcesInContext = [] {
    programContext().sources = &sourceRegistry();
    return true;
}();
}  // namespace

void SourceRegistry::add(const std::string& type, SourceFactory factory)
{
    factories_.add({type, std::move(factory)});
}

const SourceFactory* SourceRegistry::find(std::string_view type) const
{
    const SourceFactoryEntry* entry = factories_.find(type);
    return entry ? &entry->factory : nullptr;
}

SourceRegistry& sourceRegistry()
{
    // Built on the first call, so the initialiser above gets a finished registry whatever order
    // statics run in.
    static SourceRegistry registry;
    return registry;
}

}  // namespace kvn
