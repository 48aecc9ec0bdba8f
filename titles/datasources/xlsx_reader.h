#pragma once
// The Excel workbook reader: one table per worksheet of an ".xlsx" file held
// in memory, with the shared strings and the cell values as the file stores
// them (no styles, formulas or number formats).
#include "model/data_source.h"

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

class CellBudget;
class ZipReader;

// Limits that keep a hostile workbook from taking the machine: the columns
// of a sheet (A to XFD), the bytes of one part and of all parts read.
inline constexpr int kMaxXlsxColumns = 16384;
inline constexpr qint64 kMaxXlsxPartBytes = qint64(256) << 20;
inline constexpr qint64 kMaxXlsxTotalBytes = qint64(512) << 20;

// Tables in workbook order; with `header` a sheet's first row names its
// columns. Throws std::runtime_error ("Not an xlsx file", the XML reader's
// text, a limit passed, the cells' cap of `budget`); no table is returned
// after an error.
std::vector<DataTable> readXlsx(const QByteArray& bytes, bool header, CellBudget& budget);

// The bytes of the entry `name` (letters in any case), decompressed whole;
// nullopt when it is missing or cannot be decompressed. Throws
// std::runtime_error when the entry holds more than `maxBytes`.
std::optional<QByteArray> readZipEntry(const ZipReader& archive, const std::string& name,
                                       qint64 maxBytes = kMaxXlsxPartBytes);

}  // namespace kvn
