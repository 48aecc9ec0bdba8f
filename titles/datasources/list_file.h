#pragma once
// The data-source list file ("Kavren-datasources"): a show's data sources
// with their settings, addresses and bindings, never their tables, carried to
// another show or machine. GUI thread.
#include <QByteArray>
#include <QString>
#include <vector>

class QWidget;

namespace kvn {

class DataSources;
struct DataSource;

// Writes `sources` (a show's) to `path` through a temporary file that
// replaces it only when complete; false with the reason on failure.
bool exportDataSources(const std::vector<DataSource>& sources, const QString& path, QString* error = nullptr);

struct DataSourceImport {
    int appended = 0;  // records added to the show
    QString error;     // empty on success; else the parser's or reader's text
};

// Appends the records of a list file (or a bare array of records) to the
// show of `manager` with fresh ids where needed, then reloads them. A record
// that cannot be read stops the import; the records appended before it stay.
DataSourceImport importDataSources(DataSources& manager, const QByteArray& document);

// The add menu's Export and Import: a file dialog over `parent`, then the
// above on the show of `manager` with a toast on success and a warning on
// failure.
void exportDataSources(DataSources& manager, QWidget* parent);
void importDataSources(DataSources& manager, QWidget* parent);

}  // namespace kvn
