// The DataSource functions: rows and auto-next of the data source a Value
// names ("name[,table[,row]]").
#include "model/api_error.h"
#include "model/function_registry.h"
#include "titles/datasources/data_sources.h"

#include <QString>
#include <QStringList>

namespace kvn {

namespace {

// Turns a table of named functions into registrations that act on one data source. Each call
// resolves its value to a source, throws an ApiError if there is none, and passes the id and the
// full value to the entry's run function. That function steps or selects a row, or changes flags
// through an edit by id.
struct DataSourceFunction {
    const char* name;
    void (*run)(DataSources& manager, const std::string& id, const std::string& value);
};

// Takes a plain function pointer, so the lambdas given to it cannot capture; an entry that needs
// part of the value, such as SelectRow, must call the manager itself.
void setFlags(DataSources& m, const std::string& id, void (*change)(DataSource&))
{
    m.edit(id, change, true);
}

// Reads the third comma-separated part: "Scores,Sheet1,4" gives 4, while "Scores,Sheet1" and
// "Scores,Sheet1,x" give 0. Spaces around the number are ignored. A negative number is passed on
// as it is, so the range is not checked here.
int rowOf(const std::string& value)
{
    const QStringList parts = QString::fromStdString(value).split(QLatin1Char(','));
    if (parts.size() < 3)
        return 0;
    bool ok = false;
    const int row = parts[2].trimmed().toInt(&ok);
    return ok ? row : 0;
}

// Adding a function takes one entry here; functions() picks it up. The lambdas must stay free of
// captures to convert to the `run` pointer.
const DataSourceFunction kFunctions[] = {
    {"DataSourceAutoNextOn",
     [](DataSources& m, const std::string& id, const std::string&) {
         setFlags(m, id, [](DataSource& s) { 
             s.autoNext = true;
             s.paused = false;
          });
     }},
    {"DataSourceAutoNextOff",
     [](DataSources& m, const std::string& id, const std::string&) {
         setFlags(m, id, [](DataSource& s) { s.autoNext = false; });
     }},
    {"DataSourceAutoNextOnOff",
     [](DataSources& m, const std::string& id, const std::string&) {
         setFlags(m, id, [](DataSource& s) { s.autoNext = !s.autoNext; });
     }},
    {"DataSourceNextRow", [](DataSources& m, const std::string& id, const std::string&) { m.step(id, +1); }},
    {"DataSourcePreviousRow", [](DataSources& m, const std::string& id, const std::string&) { m.step(id, -1); }},
    {"DataSourceSelectRow",
     [](DataSources& m, const std::string& id, const std::string& value) { m.select(id, rowOf(value)); }},
    {"DataSourcePause",
     [](DataSources& m, const std::string& id, const std::string&) {
         setFlags(m, id, [](DataSource& s) { s.paused = true; });
     }},
    {"DataSourcePlay",
     [](DataSources& m, const std::string& id, const std::string&) {
         setFlags(m, id, [](DataSource& s) { s.paused = false; });
     }},
    {"DataSourcePlayPause",
     [](DataSources& m, const std::string& id, const std::string&) {
         setFlags(m, id, [](DataSource& s) { s.paused = !s.paused; });
     }},
};

}  // namespace

std::vector<FunctionRegistration> DataSources::functions()
{
    std::vector<FunctionRegistration> out;
    // The handlers capture `this`, so the manager must outlive the registry's use of them. `run`
    // is copied out of the entry, and the value is read at the call, not at registration.
    for (const DataSourceFunction& function : kFunctions)
        out.push_back({.name = function.name,
                       .params = {FunctionParam::Value},
                       .runCall = [this, run = function.run](const FunctionCall& call) {
                           const std::string value = call.value();
                           const DataSource* source = byNameTable(value);
                           if (!source)
                               throw ApiError("Data Source not found: " + value);
                           // Copied because `run` edits the show, which may move or replace the
                           // source that `source` points to.
                           const std::string id = source->id;
                           run(*this, id, value);
                       }});
    return out;
}

// Runs nothing itself: it throws for a DataSource name whose value matches no source and otherwise
// returns false, also when the source exists. "DataSource" has ten letters, so the bare prefix is
// checked too.
bool DataSources::checkOtherFunction(const FunctionCall& call)
{
    const std::string name = call.function();
    if (name.size() < 10 || !name.starts_with("DataSource"))
        return false;
    const std::string value = call.value();
    if (!byNameTable(value))
        throw ApiError("Data Source not found: " + value);
    return false;
}

}  // namespace kvn
