#pragma once
// The pieces of the rundown's CSV files (rundown_csv.cpp), apart for their
// tests: rows and fields, yes/no cells, input cells and the checks on a
// path a function call names.
#include <string>
#include <string_view>
#include <vector>

namespace kvn {
class Store;
}

namespace kvn::showctl {

// Largest file RundownImportCSV reads (beside the GUI thread): a rundown of
// 10,000 segments is a few MB; more segments than that are refused.
inline constexpr long long kMaxCsvBytes = 16ll << 20;
inline constexpr int kMostSegments = 10000;

// Rows of cells; quotes may hold separators, quotes (doubled) and line
// breaks, CR is dropped outside them, empty lines give no row and an
// unterminated quote runs to the end.
std::vector<std::vector<std::string>> parseCsv(std::string_view text, char separator);
// A field quoted when it holds the separator, a quote, CR or LF, or begins
// or ends with a space.
std::string csvField(std::string_view text, char separator);
// Semicolon, tab or comma, from the counts in the first line.
char guessSeparator(std::string_view text);
// "yes", "y", "true", "1", "x", "on" (trimmed, any case).
bool parseYesNo(std::string_view text);
// The title when exactly one input bears it (case ignored) and it holds no
// '|', line break or blank at either end, else the number; a reference to
// no input as stored.
std::string inputRefForCsv(const Store& store, const std::string& reference);
// The key of the input a cell names; else the trimmed cell.
std::string inputKeyFromText(const Store& store, std::string_view cell);
// What a file path of "RundownImportCSV" / "RundownExportCSV" must be, the
// network reaching both: an absolute path of a ".csv" file with no ".."
// part. Empty when it is one, else the reason.
std::string csvPathProblem(const std::string& path);

}  // namespace kvn::showctl
