#include "app/function_catalog.h"

#include "app/builtin_functions.h"
#include "model/text.h"
#include "model/json.h"
#include "model/option_tables.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace kvn {

namespace {
std::vector<FunctionInfo>& catalog()
{
    static std::vector<FunctionInfo> records = [] {
        std::vector<FunctionInfo> out;
        std::set<std::string, std::less<>> seen;
        for (builtinFunctionGroup& group : builtinFunctionTable())
            for (std::string& name : group.names)
                if (seen.insert(name).second)
                    out.push_back({name, group.category, functionDescription(name)});
        return out;
    }();
    return records;
}

std::map<std::string, std::string>& nameMap()
{
    static std::map<std::string, std::string> map = [] {
        std::map<std::string, std::string> out;
        for (const FunctionInfo& info : catalog())
            out.emplace(lower(info.name), info.name);
        return out;
    }();
    return map;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Byte order after ASCII lower-casing; a prefix sorts first.
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
    });
}
}  // namespace

const std::vector<FunctionInfo>& functionCatalog()
{
    return catalog();
}

const std::map<std::string, std::string>& functionNameMap()
{
    catalog();  // the map is always built from a catalogue that holds the built-ins
    return nameMap();
}

void registerFunctions(const std::string& group, const std::vector<FunctionInfo>& entries)
{
    addFunctionGroup(group);
    auto& records = catalog();
    auto& map = nameMap();
    for (const FunctionInfo& entry : entries) {
        const auto [it, added] = map.emplace(lower(entry.name), entry.name);
        if (!added)
            continue;
        records.push_back({entry.name, entry.category.empty() ? group : entry.category, entry.description});
    }
}

std::string canonicalFunctionName(std::string_view name)
{
    const auto& map = functionNameMap();
    const auto it = map.find(lower(name));
    return it == map.end() ? std::string(name) : it->second;
}

bool functionUsesMix(std::string_view name)
{
    static const std::set<std::string, std::less<>> mixNames = [] {
        std::set<std::string, std::less<>> out{"CutDirect", "SetFader", "PreviewInput", "ActiveInput",
                                               "PreviewInputNext", "PreviewInputPrevious"};
        for (const std::string& n : numberedNames(4, "Transition"))
            out.insert(n);
        for (const std::string& n : numberedNames(8, "Stinger"))
            out.insert(n);
        return out;
    }();
    const std::string canonical = canonicalFunctionName(name);
    const auto& effects = transitionEffectNames();
    return mixNames.count(canonical) || std::find(effects.begin(), effects.end(), canonical) != effects.end();
}

std::vector<std::string> functionsInCategory(std::string_view category)
{
    std::vector<std::string> out;
    if (category == "All") {
        const auto& effects = transitionEffectNames();
        std::vector<std::string> rest;
        for (const FunctionInfo& info : functionCatalog())
            if (std::find(effects.begin(), effects.end(), info.name) == effects.end())
                rest.push_back(info.name);
        std::stable_sort(rest.begin(), rest.end(), lessIgnoringCase);
        out = effects;
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }
    for (const FunctionInfo& info : functionCatalog())
        if (info.category == category)
            out.push_back(info.name);
    return out;
}

std::string functionCatalogJson()
{
    Json list = Json::array();
    for (const FunctionInfo& info : functionCatalog())
        list.push_back({{"name", info.name}, {"category", info.category}, {"description", info.description}});
    return dumpJson(list);
}

}  // namespace kvn
