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
#include <cstddef>
#include <string>
#include <vector>

namespace kvn {

class DataCharge;

// Rows of cells of any length: what delimited text and workbooks read.
using CellRows = std::vector<std::vector<std::string>>;

// Cells one load's tables may hold in all, each table counted as the
// rectangle it is padded to (columns × rows, a row of no cells as one):
// a few KB of text with one long line, or records with distinct keys,
// would otherwise be padded to gigabytes. Past it the load fails, naming the cap, before the table is made.
inline constexpr std::size_t kMaxDataCells = 1000000;
// A table is padded to at most this many times the cells its file gives it
// (or to kMinPaddedCells, for the small tables of sparse files): else a
// file of a few KB would make tens of MB of empty cells within the cap.
inline constexpr std::size_t kMaxDataPadding = 64;
inline constexpr std::size_t kMinPaddedCells = 65536;
// The text one load's cells may hold in all: a workbook's cell names a
// shared string, an XML record's cell a child's whole text, and either
// may be taken many times over from one place in the file.
inline constexpr std::size_t kMaxDataTextBytes = std::size_t(64) << 20;

// The cells one load's tables have taken so far, and with `memory` what
// the load allocates, counted in the show's memory budget
// (data_memory.h) before each allocation: cells, texts and the parsers'
// buffers and trees.
class CellBudget {
public:
    explicit CellBudget(DataCharge* memory = nullptr) : memory_(memory) {}

    // Counts a table of that shape (or the part of one made so far), of
    // which the file gave `given` cells; throws std::runtime_error naming
    // the cap past it: "The table "t" takes 25005000 cells (5001 columns ×
    // 5000 rows); a data source holds at most 1000000 cells", or "… for the
    // 290 its file gives; a table is padded to at most 64 times those".
    void take(const std::string& table, std::size_t columns, std::size_t rows, std::size_t given);
    // Throws as take() would, counting nothing.
    void check(const std::string& table, std::size_t columns, std::size_t rows, std::size_t given) const;
    // Whether `cells` read so far, before they are a table (`given` of them
    // from the file, the rest filling up to a cell's column), fit beside
    // what was taken; throws as take() does past a cap.
    void takeRead(std::size_t cells, std::size_t given);
    // Counts the text of a cell; throws std::runtime_error past
    // kMaxDataTextBytes ("The cells hold more than 64 MB of text; a data
    // source holds at most 64 MB").
    const std::string& takeText(const std::string& cell);
    // Memory a parser is about to allocate; throws past the show's budget.
    void takeBytes(std::size_t bytes);

private:
    DataCharge* memory_;
    std::size_t used_ = 0;
    std::size_t text_ = 0;
    std::size_t cellsRead_ = 0;  // those takeRead counted in memory
};

// What one cell and one row of a table take beside their text.
inline constexpr std::size_t kCellBytes = sizeof(std::string);
inline constexpr std::size_t kRowBytes = sizeof(std::vector<std::string>) + 16;
// What `tables` hold, as a load counts it.
std::size_t tableBytes(const std::vector<DataTable>& tables);

// Throws a std::exception whose message is for the user (JSON syntax,
// unreadable XML, not a workbook, the cells' cap); an unknown type gives
// no tables.
// With `memory`, what it allocates is counted there.
std::vector<DataTable> parseDataSource(const DataSource& source, const QByteArray& bytes, const QString& name,
                                       DataCharge* memory = nullptr);

// Quotes, doubled quotes, CR, LF and CRLF; rows whose cells are all empty are dropped.
CellRows parseCsv(const QString& text, QChar delimiter, CellBudget& budget);
// With `header` the first row names the columns ("Column<n>" for empty names).
DataTable tableFromRows(const std::string& name, CellRows rows, bool header, CellBudget& budget);
// Arrays of records to tables; throws std::runtime_error past kMaxJsonDepth levels.
std::vector<DataTable> flattenJson(const Json& value, CellBudget& budget);
// Each column becomes a row.
DataTable transposeTable(const DataTable& table);

// An option of the source's object-valued options of the JSON type asked
// for, else `fallback`.
bool optionBool(const DataSource& source, const char* key, bool fallback);
std::string optionString(const DataSource& source, const char* key, const std::string& fallback);

}  // namespace kvn
