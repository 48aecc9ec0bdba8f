#include "sources/source_registry.h"

#include "model/registry.h"
#include "sources/source.h"

namespace kvn {

namespace {

struct FactoryEntry {
    std::string name;  // the input type
    SourceFactory factory;
};

Registry<FactoryEntry>& factories()
{
    static Registry<FactoryEntry> registry;
    return registry;
}

}  // namespace

void SourceRegistry::add(const std::string& type, SourceFactory factory)
{
    factories().add({type, std::move(factory)});
}

const SourceFactory* SourceRegistry::find(const std::string& type)
{
    const FactoryEntry* entry = factories().find(type);
    return entry ? &entry->factory : nullptr;
}

}  // namespace kvn
