#pragma once
// The Data Sources window (the dialog "dataSources") and the editor of one
// data source. Both read the show and write it only through store patches;
// GUI thread only.
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace kvn {

class DataSources;
struct DataSource;
struct DataTable;

// Opens the window over `manager` (which outlives it), or raises the one
// already open.
void openDataSources(DataSources& manager);

// The modal "Edit Data Source" dialog on a copy of `source`. On OK it loads
// the data once through `manager`, asks whether to save a source that failed
// to load, writes it into the show and pushes its selected row into bound
// fields. The id of the saved source, or empty when nothing was saved.
std::string editDataSource(QWidget* parent, DataSources& manager, DataSource source, bool isNew);

// What OK writes into a source already in the show: name, address, reload
// interval and options from `edited`, keeping the show's push bindings; the
// loaded tables only when `error` is empty.
void mergeEditedSource(DataSource& target, const DataSource& edited, const QString& error,
                       std::vector<DataTable> tables);

}  // namespace kvn
