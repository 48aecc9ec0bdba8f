// New data sources, the strict record reader of the global list and
// imports, and the table-less form those two store.
#include "model/production_state.h"
#include "model/uuid.h"
#include "titles/datasources/data_sources.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kvn {

// Builds new data sources with a free name and per-type defaults, checks JSON records member by
// member before converting them, and turns a list back into JSON with the tables emptied. The
// check is driven by one table of member names and kinds, which a single loop walks before any
// conversion. The three entry points share no mutable state, so they can be called in any order.
const std::vector<std::string> dataSourceTypes = {"Excel/CSV", "Google Sheets", "JSON", "RSS",
                                                  "Text",      "XML",           "ZoomChat"};

namespace {

enum class Kind { Text, Number, Flag, Object, Tables };

struct MemberKind {
    const char* key;
    Kind kind;
};

// A record may leave out any of these members and may hold others, which go unchecked. A member
// present as null counts as the wrong type.
constexpr MemberKind kMembers[] = {
    {"id", Kind::Text},         {"name", Kind::Text},          {"type", Kind::Text},
    {"url", Kind::Text},        {"tables", Kind::Tables},      {"selectedTable", Kind::Number},
    {"selectedRow", Kind::Number}, {"autoNext", Kind::Flag},   {"autoNextSeconds", Kind::Number},
    {"loop", Kind::Flag},       {"updateMs", Kind::Number},    {"paused", Kind::Flag},
    {"options", Kind::Object},
};

bool textList(const Json& v)
{
    return v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& s) { return s.is_string(); });
}

// All three members are optional, but every column name and every cell must be a string: a row
// like ["a", 1] is refused. Row lengths are not compared with the columns.
bool isTable(const Json& t)
{
    if (!t.is_object())
        return false;
    if (t.contains("name") && !t["name"].is_string())
        return false;
    if (t.contains("columns") && !textList(t["columns"]))
        return false;
    if (t.contains("rows")) {
        const Json& rows = t["rows"];
        if (!rows.is_array() || !std::all_of(rows.begin(), rows.end(), textList))
            return false;
    }
    return true;
}

bool fits(const Json& v, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return v.is_string();
    case Kind::Number:
        return v.is_number();
    case Kind::Flag:
        return v.is_boolean();
    case Kind::Object:
        return v.is_object();
    case Kind::Tables:
        return v.is_array() && std::all_of(v.begin(), v.end(), isTable);
    }
    return false;
}

// Compares whole names through QString so that case is ignored beyond ASCII too.
bool nameTaken(const std::vector<DataSource>& existing, const std::string& candidate)
{
    const QString wanted = QString::fromStdString(candidate);
    for (const DataSource& s : existing)
        if (QString::fromStdString(s.name).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

DataSource newDataSource(const std::string& type, const std::vector<DataSource>& existing)
{
    DataSource source;
    source.id = makeUuid();
    source.type = type;
    source.name = type;
    // Counts up until a name is free. With "Text" and "text 2" present, "Text" and "Text 2" are
    // both taken and the result is "Text 3".
    for (int n = 2; nameTaken(existing, source.name); ++n)
        source.name = type + " " + std::to_string(n);
    if (type == "Excel/CSV")
        source.options = Json{{"delimiter", ","}, {"header", true}};
    else if (type == "XML")
        source.options = Json{{"xpath", "/*/*"}};
    else if (type == "JSON")
        source.options = Json{{"path", ""}};
    // Google Sheets and RSS start with a reload every 30 seconds, all other types with one every
    // second.
    source.updateMs = type == "Google Sheets" || type == "RSS" ? 30000.0 : 1000.0;
    source.autoNextSeconds = 5;
    source.loop = false;
    return source;
}

DataSource readDataSourceStrict(const Json& record, DataSource base)
{
    if (!record.is_object())
        throw std::runtime_error("a data source must be a JSON object");
    // All members are checked before the conversion starts, so a bad one is reported by its key.
    for (const MemberKind& m : kMembers) {
        const auto it = record.find(m.key);
        if (it != record.end() && !fits(*it, m.kind))
            throw std::runtime_error(std::string("the data source member \"") + m.key + "\" has the wrong type");
    }
    from_json(record, base);
    return base;
}

Json dataSourcesWithoutTables(const std::vector<DataSource>& sources)
{
    Json out = Json::array();
    // Takes each source by value, so clearing the tables leaves the caller's list as it was.
    for (DataSource s : sources) {
        s.tables.clear();
        Json record;
        to_json(record, s);
        out.push_back(std::move(record));
    }
    return out;
}

}  // namespace kvn
