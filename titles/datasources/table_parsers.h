#pragma once
// The table parsers: a data source's loaded bytes to its tables, by type
// (delimited text and workbooks, a spreadsheet's CSV export, JSON, news
// feeds, plain lines, XML records, the chat table), and the helpers they
// share. Pure functions; rows always come out rectangular.
#include "model/data_source.h"
#include "model/json.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <string>
#include <vector>

namespace kvn {

// Rows of cells of any length: what delimited text and workbooks read.
using CellRows = std::vector<std::vector<std::string>>;

// Throws a std::exception whose message is for the user (JSON syntax,
// unreadable XML, not a workbook); an unknown type gives no tables.
std::vector<DataTable> parseDataSource(const DataSource& source, const QByteArray& bytes, const QString& name);

// Quotes, doubled quotes, CR, LF and CRLF; rows whose cells are all empty are dropped.
CellRows parseCsv(const QString& text, QChar delimiter);
// With `header` the first row names the columns ("Column<n>" for empty names).
DataTable tableFromRows(const std::string& name, CellRows rows, bool header);
// Arrays of records to tables; throws std::runtime_error past kMaxJsonDepth levels.
std::vector<DataTable> flattenJson(const Json& value);
// Each column becomes a row.
DataTable transposeTable(const DataTable& table);

// An option of the source's object-valued options of the JSON type asked
// for, else `fallback`.
bool optionBool(const DataSource& source, const char* key, bool fallback);
std::string optionString(const DataSource& source, const char* key, const std::string& fallback);

}  // namespace kvn
