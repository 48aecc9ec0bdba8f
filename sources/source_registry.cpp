#include "sources/source_registry.h"

#include "sources/source.h"

#include <map>

namespace kvn {

namespace {
std::map<std::string, SourceFactory>& factories()
{
    static std::map<std::string, SourceFactory> map;
    return map;
}
}  // namespace

void SourceRegistry::add(const std::string& type, SourceFactory factory)
{
    factories()[type] = std::move(factory);
}

const SourceFactory* SourceRegistry::find(const std::string& type)
{
    const auto& map = factories();
    const auto it = map.find(type);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace kvn
