// Data sources other modules feed (SDI ancillary data, scoreboard readers)
// and the notes their modules give about them.
#include "model/production_state.h"
#include "model/store.h"
#include "titles/datasources/data_sources.h"

#include <algorithm>

namespace kvn {

// The map is a function-local static, so it exists by the first call, even one made while another
// source file's globals are being set up. Registration and lookup share this one map through the
// reference.
std::map<std::string, FedSourceProvider>& fedSources()
{
    static std::map<std::string, FedSourceProvider> providers;
    return providers;
}

// Registering a type a second time replaces its provider.
void registerFedSource(const std::string& type, FedSourceProvider provider)
{
    fedSources()[type] = std::move(provider);
}

FedSourceNote fedSourceNote(const DataSource& source)
{
    const auto& providers = fedSources();
    const auto it = providers.find(source.type);
    // A type with no entry and a type registered with an empty function both give a default note.
    // The second test matters because calling an empty std::function throws.
    return it != providers.end() && it->second ? it->second(source) : FedSourceNote{};
}

bool fedSourceAccepts(const DataSource& source, const std::string& column)
{
    const FedSourceNote note = fedSourceNote(source);
    return note.holdEmpty && note.holdEmpty(column);
}

void DataSources::feed(const std::string& id, const std::string& type, const std::string& name,
                       std::vector<DataTable> tables)
{
    if (find(id)) {
        edit(
            id,
            [&](DataSource& s) {
                s.tables = std::move(tables);
                s.type = type;
                s.updateMs = 0;
                // An empty name keeps the one the source already has.
                if (!name.empty())
                    s.name = name;
                // The new tables may be fewer: a selection of 3 over two tables becomes 1. With no
                // tables the inner max turns -1 into 0, which keeps the bounds of the clamp in
                // order.
                s.selectedTable = std::clamp(s.selectedTable, 0, std::max(0, int(s.tables.size()) - 1));
            },
            false);
    } else {
        DataSource source;
        source.id = id;
        source.type = type;
        source.name = name;
        source.updateMs = 0;
        source.loop = false;
        source.tables = std::move(tables);
        store_.patch([&](ProductionState& state) { state.dataSources.push_back(std::move(source)); }, true);
    }
    // Runs for an updated and a new source alike, once the show holds the new tables.
    apply(id);
}

}  // namespace kvn
