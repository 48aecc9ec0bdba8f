#pragma once
// The show's named data sources: tables of text cells whose cells fill
// title fields.
#include "model/json.h"

#include <string>
#include <vector>

namespace kvn {

struct DataTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;  // cells in column order; any length

    bool operator==(const DataTable&) const = default;
};
KVN_DECLARE_RECORD(DataTable);

struct DataSource {
    std::string id;
    std::string name;
    std::string type = "Text";  // Excel/CSV, Google Sheets, JSON, RSS, Text, XML, ZoomChat, ...
    std::string url;
    std::vector<DataTable> tables;
    int selectedTable = 0;
    int selectedRow = 0;
    bool autoNext = false;
    double autoNextSeconds = 5.0;
    bool loop = true;
    double updateMs = 1000.0;
    bool paused = false;
    // The kind's options and the push bindings ("bind|<input key>|<field>":
    // column). Readers take it through JsonValue::object().
    JsonValue options = JsonValue::emptyObject();

    bool operator==(const DataSource&) const = default;
};
KVN_DECLARE_RECORD(DataSource);

}  // namespace kvn
