#pragma once
// The data-source list file ("Kavren-datasources"): a show's data sources
// with their settings, addresses and bindings, never their tables, carried to
// another show or machine. GUI thread.
#include <QByteArray>
#include <QString>

class QWidget;

namespace kvn {

// Writes the show's data sources to `path` through a temporary file that
// replaces it only when complete; false with the reason on failure.
bool exportDataSources(const QString& path, QString* error = nullptr);

struct DataSourceImport {
    int appended = 0;  // records added to the show
    QString error;     // empty on success; else the parser's or reader's text
};

// Appends the records of a list file (or a bare array of records) to the
// show with fresh ids where needed, then reloads them. A record that cannot
// be read stops the import; the records appended before it stay.
DataSourceImport importDataSources(const QByteArray& document);

// The add menu's Export and Import: a file dialog over `parent`, then the
// above with a toast on success and a warning on failure.
void exportDataSources(QWidget* parent);
void importDataSources(QWidget* parent);

}  // namespace kvn
