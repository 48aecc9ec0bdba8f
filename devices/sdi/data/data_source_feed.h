#pragma once
// The data source "SDI Data" (id "sdi-data", type "SDI") for titles: one
// table "SDI" with a row per DeckLink input (its timecode, captions,
// teletext, AFD, SCTE-104, tally and camera recording) and a last row
// "Output" with the output clock. Built every 250 ms by the module and
// handed to the data sources' feed only when a cell changed. The source is
// made once the show has a DeckLink input; a show that holds one keeps it
// fed without (only the "Output" row then). GUI thread.
#include <functional>
#include <string>
#include <vector>

namespace kvn {

class Store;
struct DataTable;

namespace sdi {

inline constexpr const char* kDataSourceId = "sdi-data";
inline constexpr const char* kDataSourceType = "SDI";
inline constexpr const char* kDataSourceName = "SDI Data";

// The nine columns, "Input" first.
const std::vector<std::string>& dataSourceColumns();
// The table now: the DeckLink inputs in show order, then "Output" with the
// clock's text at the production rate `fps`.
DataTable dataSourceTable(const Store& store, double fps);

class DataSourceFeed {
public:
    // (id, type, name, tables): the data sources' feed (model/title_hooks.h).
    using Feed = std::function<void(const std::string&, const std::string&, const std::string&,
                                    const std::vector<DataTable>&)>;

    // Feeds the table when the show wants the source and a cell differs from
    // what was fed last; true when it fed.
    bool publish(const Store& store, double fps, const Feed& feed);

private:
    std::string lastRows_;  // compact JSON of the rows last fed; empty at start
};

}  // namespace sdi
}  // namespace kvn
