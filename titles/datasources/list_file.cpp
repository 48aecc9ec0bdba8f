/*
 * Writes a show's data sources to a JSON document and appends the records of such a document to a
 * show. An import first reduces the accepted document shapes to one array, then adds the records
 * inside a single store patch, and reloads the new sources by id once the patch is over.
 * Exceptions from parsing and reading end in the result's error text.
 */
#include "titles/datasources/list_file.h"

#include "app/version.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/datasources/data_sources.h"

#include <QSaveFile>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kvn {

namespace {

// Accepts a bare array, an object whose "dataSources" is an array, or one whose "dataSources" is
// an object, of which the values are kept and the keys dropped. An object without that member
// gives an empty array, so the import succeeds with nothing added.
Json recordsOf(const Json& document)
{
    if (document.is_array())
        return document;
    if (!document.is_object())
        throw std::runtime_error("the document is neither a list file nor an array of data sources");
    const auto member = document.find("dataSources");
    if (member == document.end())
        return Json::array();
    if (member->is_object()) {
        Json values = Json::array();
        for (const Json& v : *member)
            values.push_back(v);
        return values;
    }
    if (!member->is_array())
        throw std::runtime_error("\"dataSources\" is neither an array nor an object");
    return *member;
}

// A record that fails here is skipped and the import goes on, unlike one that makes the strict
// reader throw. The type is checked to be a string before it is read as one.
bool importable(const Json& record)
{
    if (!record.is_object())
        return false;
    const auto type = record.find("type");
    return type != record.end() && type->is_string() &&
           std::find(dataSourceTypes.begin(), dataSourceTypes.end(), type->get<std::string>()) != dataSourceTypes.end();
}

}  // namespace

bool exportDataSources(const std::vector<DataSource>& sources, const QString& path, QString* error)
{
    const Json document = {{"format", "Kavren-datasources"},
                           {"version", appVersion()},
                           {"dataSources", dataSourcesWithoutTables(sources)}};
    const QByteArray bytes = QByteArray::fromStdString(dumpJson(document, 2));
    QSaveFile file(path);
    // A short write skips the commit, and an uncommitted QSaveFile leaves an existing file at the
    // path as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

DataSourceImport importDataSources(DataSources& manager, const QByteArray& document)
{
    DataSourceImport result;
    std::vector<std::string> appended;
    try {
        // Parsed before the patch starts, so a malformed document changes nothing in the show.
        const Json records = recordsOf(parseJson(std::string_view(document.constData(), std::size_t(document.size()))));
        manager.store().patch(
            [&](ProductionState& state) {
                for (const Json& record : records) {
                    if (!importable(record))
                        continue;
                    // Made from the list as it has grown so far, so the records appended earlier
                    // in this loop are in view when the new source is made.
                    const DataSource fresh = newDataSource(record["type"].get<std::string>(), state.dataSources);
                    DataSource source = readDataSourceStrict(record, fresh);
                    source.tables.clear();
                    // Earlier records of the same file count too: of two records with the id "a",
                    // the first may keep it and the second takes the fresh one.
                    const bool taken = std::any_of(state.dataSources.begin(), state.dataSources.end(),
                                                   [&](const DataSource& s) { return s.id == source.id; });
                    if (source.id.empty() || taken)
                        source.id = fresh.id;
                    // Must come before the move below, which empties the source.
                    appended.push_back(source.id);
                    state.dataSources.push_back(std::move(source));
                }
            },
            true);
    } catch (const std::exception& e) {
        result.appended = int(appended.size());
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    // Ids are kept rather than pointers, since each push_back may move the sources in memory.
    for (const std::string& id : appended)
        manager.refresh(id);
    result.appended = int(appended.size());
    return result;
}

}  // namespace kvn
