/*
 * Turns a data source's loaded bytes into tables, with one CellBudget counting cells, text and
 * memory for the whole load. The entry point picks a parser by the source's type. A parser reads
 * rows or a tree, counts the rectangle its table will fill, and pads the rows to it. Going past a
 * cap throws, so the load gives no partial result. Turning rows into columns comes last and works
 * on whatever tables the parser made.
 */
#include "titles/datasources/table_parsers.h"

#include "model/json.h"
#include "titles/datasources/data_memory.h"
#include "titles/datasources/xlsx_reader.h"
#include "titles/datasources/xml_tree.h"

#include <QHash>
#include <QSet>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kvn {

namespace {

// A null pointer means the key is absent. A key set to JSON null gives a pointer to that null, and
// the typed readers then fall back because its type does not match.
const Json* option(const DataSource& source, const char* key)
{
    const Json& options = source.options.object();
    const auto it = options.find(key);
    return it == options.end() ? nullptr : &*it;
}

std::vector<DataTable> parseDelimited(const DataSource& source, const QString& text, const QString& name,
                                      CellBudget& budget)
{
    // The file name only sets the default; a delimiter in the options wins over it.
    const QString fallback = name.endsWith(QLatin1String(".tsv"), Qt::CaseInsensitive) ? QStringLiteral("\t")
                                                                                         : QStringLiteral(",");
    // A delimiter set to the empty string means a comma, even for a .tsv name, because the
    // fallback stands in only for an absent or non-string option.
    const std::string delimiter = optionString(source, "delimiter", fallback.toStdString());
    // The first byte's code, so ";x" means ';'.
    const QChar separator = delimiter.empty() ? QChar(',') : QChar(char16_t(static_cast<unsigned char>(delimiter[0])));
    // Both kinds of slash are tried, so "/data/a.csv" and "C:\data\a.csv" both name the table
    // "a.csv". Without a slash the result is -1, and mid(0) keeps the whole name.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return {tableFromRows(name.mid(slash + 1).toStdString(), parseCsv(text, separator, budget),
                          optionBool(source, "header", true), budget)};
}

// The text comes as a callable, so a workbook, which is read from the raw bytes, is never decoded
// as text or charged for it.
template <class Text>
std::vector<DataTable> parseExcelCsv(const DataSource& source, const QByteArray& bytes, const QString& name,
                                     CellBudget& budget, const Text& text)
{
    if (name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return readXlsx(bytes, optionBool(source, "header", true), budget);
    return parseDelimited(source, text(), name, budget);
}

// ---- JSON

std::string cellText(const Json& value)
{
    // Strings are taken as they are, without JSON quotes. Numbers, booleans and arrays become
    // their JSON text, so an array stays within one cell.
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return dumpJson(value);
}

// A map entry of the sparse rows and of the column index, beside its text.
constexpr std::size_t kFlatEntryBytes = 96;

// Rows under construction while the columns are not all known yet. Columns stand in the order they
// first appear, and the index maps each name to its place there; both must grow together. A row
// holds only the cells its element gave. The name and the budget are references and must outlive
// this object.
struct FlatRows {
    const std::string& name;
    CellBudget& budget;
    std::vector<std::string> columns;
    std::map<std::string, std::size_t> index;
    std::vector<std::map<std::size_t, std::string>> rows;
    std::size_t given = 0;

    // The rectangle so far is counted as each cell adds to it, so that the
    // sparse rows held meanwhile stay within it as well.
    void add(const std::string& column, std::string value, std::map<std::size_t, std::string>& row)
    {
        // A new name gets the place that the push_back below fills: the third distinct name gets
        // 2. A known name keeps its place.
        auto [it, fresh] = index.try_emplace(column, columns.size());
        // A new column's name is charged twice because the index and the column list each hold a
        // copy.
        budget.takeBytes(kFlatEntryBytes + value.size() + (fresh ? kFlatEntryBytes + 2 * column.size() : 0));
        if (fresh)
            columns.push_back(column);
        // Two paths of one element can meet in the same column: {"a":{"b":1},"a.b":2} gives "a.b"
        // twice. The later value replaces the earlier one, and the cell counts once.
        if (row.insert_or_assign(it->second, std::move(value)).second)
            ++given;
        budget.check(name, columns.size(), rows.size(), given);
    }
};

// Nested objects become dotted columns: {"a":{"b":1}} gives the column "a.b" with the text 1.
// Arrays are not entered but kept as text. An element that is no object at all lands in the column
// "value", and an empty object gives no cell.
void flattenElement(const Json& value, const std::string& prefix, FlatRows& table,
                    std::map<std::size_t, std::string>& row, int depth)
{
    // Bounds the recursion, which would otherwise use stack in proportion to the nesting of the
    // input.
    if (depth > kMaxJsonDepth)
        throw std::runtime_error("JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            flattenElement(member, prefix.empty() ? key : prefix + "." + key, table, row, depth + 1);
        return;
    }
    table.add(prefix.empty() ? std::string("value") : prefix, cellText(value), row);
}

// Works in two passes: the first gathers sparse rows and finds the columns, the second fills the
// full rectangle. The elements {"a":1} and {"b":2} give the columns a and b with the rows ["1",
// ""] and ["", "2"].
DataTable tableOfElements(const std::string& name, const std::vector<const Json*>& elements, CellBudget& budget)
{
    FlatRows flat{name, budget};
    for (const Json* element : elements) {
        flat.rows.emplace_back();
        // The reference to the last row stays valid during the call, because flattening adds cells
        // but no rows.
        flattenElement(*element, {}, flat, flat.rows.back(), 0);
        // An empty object never reaches add(), so its row is checked here.
        budget.check(name, flat.columns.size(), flat.rows.size(), flat.given);
    }
    const std::size_t given = flat.given;
    // The checks so far counted nothing; this charges the whole rectangle before the full rows are
    // allocated.
    budget.take(name, flat.columns.size(), flat.rows.size(), given);
    DataTable table{name, flat.columns, {}};
    table.rows.reserve(flat.rows.size());
    for (auto& cells : flat.rows) {
        std::vector<std::string> row(flat.columns.size());
        for (auto& [column, text] : cells)
            row[column] = std::move(text);
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Points at the elements instead of copying them, so the array must outlive the result.
std::vector<const Json*> elementsOf(const Json& array)
{
    std::vector<const Json*> out;
    out.reserve(array.size());
    for (const Json& element : array)
        out.push_back(&element);
    return out;
}

// Follows dotted steps: "data.items.0" takes two members and then the first element of an array.
// The result refers into the document, or to a static null when a step leads nowhere, so the
// document must outlive it.
const Json& walkPath(const Json& document, const std::string& path)
{
    static const Json null;
    const Json* at = &document;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t dot = path.find('.', start);
        if (dot == std::string::npos)
            dot = path.size();
        const std::string step = path.substr(start, dot - start);
        // After the last step this is past the end of the path and stops the loop. A trailing dot
        // adds no step: "a." means "a".
        start = dot + 1;
        if (at->is_object()) {
            const auto it = at->find(step);
            if (it == at->end())
                return null;
            at = &*it;
        } else if (at->is_array()) {
            const bool digits = !step.empty() && step.find_first_not_of("0123456789") == std::string::npos;
            // Compared as text first, so that no step overflows.
            const std::string size = std::to_string(at->size());
            // Leading zeros go first, since lengths are compared: "007" becomes "7", and "000"
            // keeps its last zero. In an array of 12 elements "9" passes as the shorter text,
            // while "12" is refused as not below the size. An empty array refuses "0" in the same
            // way.
            const std::string trimmed = digits ? step.substr(std::min(step.find_first_not_of('0'), step.size() - 1)) : step;
            if (!digits || trimmed.size() > size.size() || (trimmed.size() == size.size() && trimmed >= size))
                return null;
            // The step is now below the array's size, so the conversion cannot overflow and the
            // index is in range.
            at = &(*at)[std::stoull(trimmed)];
        } else {
            return null;
        }
    }
    return *at;
}

std::vector<DataTable> parseJsonTables(const DataSource& source, const QByteArray& bytes, CellBudget& budget)
{
    // The document counted in the memory budget as it is built.
    JsonLimits limits;
    // Holds the budget by reference, which is enough because the parse ends within this function.
    limits.take = [&budget](std::size_t memory) { budget.takeBytes(memory); };
    const Json document = parseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), limits);
    const std::string path = optionString(source, "path", {});
    return flattenJson(path.empty() ? document : walkPath(document, path), budget);
}

// ---- XML, feeds, lines, chat

std::vector<DataTable> parseRss(const QByteArray& bytes, CellBudget& budget)
{
    const auto root = parseXml(bytes, &budget);
    std::vector<const XNode*> items = selectPath(*root, {QString(), QStringLiteral("item")});
    // Atom feeds call their records "entry"; they are looked for only when there is no "item". The
    // lists of child names below cover both formats in the same way.
    if (items.empty())
        items = selectPath(*root, {QString(), QStringLiteral("entry")});
    const std::vector<const XNode*> titles = selectPath(*root, {QString(), QStringLiteral("title")});
    // The first title found names the table, and a feed with no title at all is called "Feed".
    DataTable table{titles.empty() ? std::string("Feed") : titles.front()->fullText().trimmed().toStdString(),
                    {"title", "description", "pubDate", "link", "author"},
                    {}};
    // Five cells per item, all counted as given: 20 items take 100 cells. The padding limit
    // therefore never applies here, only the overall cap.
    budget.take(table.name, table.columns.size(), items.size(), table.columns.size() * items.size());
    for (const XNode* item : items) {
        std::string link;
        if (const XNode* l = item->child(QStringLiteral("link"))) {
            // Atom keeps the address in the href attribute, RSS in the element's text.
            const auto href = l->attributes.find(QStringLiteral("href"));
            link = (href != l->attributes.end() ? href->second : l->fullText().trimmed()).toStdString();
        }
        table.rows.push_back({
            firstChildText(*item, {QStringLiteral("title")}),
            firstChildText(*item, {QStringLiteral("description"), QStringLiteral("summary"), QStringLiteral("content")}),
            firstChildText(*item, {QStringLiteral("pubDate"), QStringLiteral("updated"), QStringLiteral("published")}),
            link,
            firstChildText(*item, {QStringLiteral("author"), QStringLiteral("dc:creator")}),
        });
        for (const std::string& cell : table.rows.back())
            budget.takeText(cell);
    }
    return {std::move(table)};
}

std::vector<DataTable> parseXmlRecords(const DataSource& source, const QByteArray& bytes, CellBudget& budget)
{
    const auto root = parseXml(bytes, &budget);
    QStringList steps = QString::fromStdString(optionString(source, "xpath", "/*/*")).split(QLatin1Char('/'));
    if (!steps.isEmpty() && steps.front().isEmpty())
        steps.removeFirst();
    const std::vector<const XNode*> records = selectPath(*root, steps);
    QStringList columns;
    QSet<QString> seen;  // a record's every name looked up once, not against the list
    std::size_t given = 0;
    // The first pass only finds the columns, in order of first appearance. An attribute id becomes
    // "@id", which keeps it apart from a child element named id. Repeated children count as given
    // cells even though only one of them fills the column.
    for (const XNode* r : records) {
        given += r->attributes.size() + r->children.size();
        for (const auto& [name, value] : r->attributes)
            if (const QString column = QLatin1Char('@') + name; !seen.contains(column)) {
                seen.insert(column);
                columns << column;
            }
        for (const auto& c : r->children)
            if (!seen.contains(c->name)) {
                seen.insert(c->name);
                columns << c->name;
            }
    }
    // Charged once the column count is final and before any row is built.
    budget.take("Table1", std::size_t(columns.size()), records.size(), given);
    DataTable table{"Table1", {}, {}};
    for (const QString& c : columns)
        table.columns.push_back(c.toStdString());
    for (const XNode* r : records) {
        // The record's first child of each name or local name, found once:
        // looked up child by child, a record of many distinct children
        // would cost their number squared.
        QHash<QString, const XNode*> firstChild;
        firstChild.reserve(qsizetype(r->children.size()));
        // A child m:id is entered as both m:id and id, so it also fills a column id that another
        // record brought. Whichever child comes first in the record keeps the name.
        for (const auto& c : r->children)
            for (const QString& name : {c->name, localName(c->name)})
                if (!firstChild.contains(name))
                    firstChild.insert(name, c.get());
        std::vector<std::string> row;
        row.reserve(std::size_t(columns.size()));
        for (const QString& c : columns) {
            if (c.startsWith(QLatin1Char('@'))) {
                const auto it = r->attributes.find(c.mid(1));
                row.push_back(it == r->attributes.end() ? std::string() : it->second.toStdString());
            } else {
                // QHash gives a null pointer for a name the record lacks, which becomes an empty
                // cell.
                const XNode* child = firstChild.value(c);
                row.push_back(child ? child->fullText().trimmed().toStdString() : std::string());
            }
            budget.takeText(row.back());
        }
        table.rows.push_back(std::move(row));
    }
    return {std::move(table)};
}

std::vector<DataTable> parseLines(const QString& text, CellBudget& budget)
{
    DataTable table{"Lines", {"Text"}, {}};
    // Walks a view over the text, so only the lines that are kept get copied. "a\r\n\nb" gives the
    // rows "a" and "b"; a last line without a line break is taken as well.
    for (QStringView rest = text; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf(u'\n');
        QStringView piece = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QStringView() : rest.sliced(end + 1);
        if (piece.endsWith(u'\r'))
            piece.chop(1);
        // Lines of white space alone are skipped, but a line that is kept retains its leading and
        // trailing blanks.
        if (piece.trimmed().isEmpty())
            continue;
        budget.takeRead(table.rows.size() + 1, table.rows.size() + 1);
        // One UTF-16 unit takes at most three bytes in UTF-8; a surrogate pair takes four for its
        // two units.
        budget.takeBytes(kRowBytes + 3 * std::size_t(piece.size()));
        table.rows.push_back({piece.toString().toStdString()});
    }
    budget.take(table.name, 1, table.rows.size(), table.rows.size());
    return {std::move(table)};
}

}  // namespace

// The type must match exactly: the string "true" is not a boolean and gives the fallback.
bool optionBool(const DataSource& source, const char* key, bool fallback)
{
    const Json* value = option(source, key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

std::string optionString(const DataSource& source, const char* key, const std::string& fallback)
{
    const Json* value = option(source, key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

std::vector<DataTable> parseDataSource(const DataSource& source, const QByteArray& bytes, const QString& name,
                                       DataCharge* memory)
{
    // One budget serves the whole call, so the tables of a document with several share the caps.
    CellBudget budget(memory);
    // The text of the types read as text, counted before it is decoded.
    const auto text = [&] {
        // UTF-8 never decodes to more UTF-16 units than it has bytes, so two bytes of memory per
        // input byte is the upper bound.
        budget.takeBytes(2 * std::size_t(bytes.size()));
        return QString::fromUtf8(bytes);
    };
    std::vector<DataTable> tables;
    const std::string& type = source.type;
    if (type == "Excel/CSV")
        tables = parseExcelCsv(source, bytes, name, budget, text);
    else if (type == "Google Sheets")
        tables = {tableFromRows("Sheet1", parseCsv(text(), QChar(','), budget), true, budget)};
    else if (type == "JSON")
        tables = parseJsonTables(source, bytes, budget);
    else if (type == "RSS")
        tables = parseRss(bytes, budget);
    else if (type == "Text")
        tables = parseLines(text(), budget);
    else if (type == "XML")
        tables = parseXmlRecords(source, bytes, budget);
    else if (type == "ZoomChat")
        tables = {DataTable{"Chat", {"Name", "Message"}, {}}};
    if (optionBool(source, "rowsToColumns", false))
        for (DataTable& t : tables) {
            // The original and its turned copy exist side by side for a moment, so the copy is
            // charged in advance, at the original's size.
            budget.takeBytes(tableBytes({t}));
            t = transposeTable(t);
        }
    return tables;
}

std::size_t tableBytes(const std::vector<DataTable>& tables)
{
    std::size_t bytes = 0;
    for (const DataTable& t : tables) {
        // The extra cell stands for the table's own name.
        bytes += (t.columns.size() + 1) * kCellBytes + t.rows.size() * kRowBytes;
        for (const std::string& c : t.columns)
            bytes += c.capacity();
        for (const auto& row : t.rows) {
            bytes += row.capacity() * kCellBytes;
            // Texts under 16 bytes are taken to sit inside the string object, which the cell size
            // already covers. Longer ones add their capacity and the terminating zero.
            for (const std::string& cell : row)
                bytes += cell.size() < 16 ? 0 : cell.capacity() + 1;
        }
    }
    return bytes;
}

namespace {

const char* const kPaddingCap = "; a table is padded to at most 64 times those";

// The most cells `given` cells of a file may be padded to.
std::size_t paddedAtMost(std::size_t given)
{
    // 290 given cells would allow 18560, so the minimum of 65536 applies; 2000 allow 128000. A
    // count above the cell cap is not multiplied at all, which keeps the product from overflowing.
    return std::max(kMinPaddedCells, given > kMaxDataCells ? kMaxDataCells : given * kMaxDataPadding);
}

}  // namespace

// Relies on used_ never passing the cell cap, or the subtraction would wrap; take() keeps this by
// checking before it adds. With 400000 cells used and 3 columns, 600000 / 3 = 200000 rows still
// fit and one more does not.
void CellBudget::check(const std::string& table, std::size_t columns, std::size_t rows, std::size_t given) const
{
    // A row of no cells is held all the same: it counts as one, so that
    // records without a field cannot make rows past the cap.
    const std::size_t width = std::max<std::size_t>(columns, 1);
    // Compared without a product that could overflow.
    const bool fits = rows <= (kMaxDataCells - used_) / width;
    if (fits && rows <= paddedAtMost(given) / width)
        return;
    // The product is only for the message, so when it would overflow the text says "more than" the
    // cap instead.
    const std::string cells = rows > std::numeric_limits<std::size_t>::max() / width ? std::string("more than ") + std::to_string(kMaxDataCells)
                                                                                     : std::to_string(width * rows);
    const std::string shape = "The table \"" + table + "\" takes " + cells + " cells (" + std::to_string(columns) +
                              " columns × " + std::to_string(rows) + " rows)";
    // When both limits are broken, the overall cap is the one reported.
    if (!fits)
        throw std::runtime_error(shape + (used_ > 0 ? " beside the " + std::to_string(used_) + " of other tables" : std::string()) +
                                 "; a data source holds at most " + std::to_string(kMaxDataCells) + " cells");
    throw std::runtime_error(shape + " for the " + std::to_string(given) + " its file gives" + kPaddingCap);
}

void CellBudget::take(const std::string& table, std::size_t columns, std::size_t rows, std::size_t given)
{
    // Throws before anything is counted. Once it passes, the products below are at most the cell
    // cap and cannot overflow.
    check(table, columns, rows, given);
    const std::size_t width = std::max<std::size_t>(columns, 1);
    takeBytes(width * rows * kCellBytes + rows * kRowBytes);
    // Added last, so a refusal by the memory budget leaves the cell count as it was.
    used_ += width * rows;
}

// Takes the running total of cells read, not an increment. It leaves used_ alone; the cells count
// there only when take() is called for the finished table.
void CellBudget::takeRead(std::size_t cells, std::size_t given)
{
    if (cells > kMaxDataCells - used_)
        throw std::runtime_error("The file holds more than " + std::to_string(kMaxDataCells - used_) +
                                 " cells; a data source holds at most " + std::to_string(kMaxDataCells) + " cells");
    if (cells > paddedAtMost(given))
        throw std::runtime_error("The file's rows take " + std::to_string(cells) + " cells for the " + std::to_string(given) +
                                 " it gives" + kPaddingCap);
    // Only growth past the highest total so far is charged: calls with 1, 2 and 3 charge three
    // cells in all, and a later call with 2 charges none.
    if (cells > cellsRead_) {
        takeBytes((cells - cellsRead_) * kCellBytes);
        cellsRead_ = cells;
    }
}

const std::string& CellBudget::takeText(const std::string& cell)
{
    // Compared by what is left, so the sum cannot overflow; text that fills the limit exactly
    // still fits.
    if (cell.size() > kMaxDataTextBytes - text_) {
        const std::string cap = std::to_string(kMaxDataTextBytes >> 20) + " MB";
        throw std::runtime_error("The cells hold more than " + cap + " of text; a data source holds at most " + cap);
    }
    takeBytes(cell.size());
    text_ += cell.size();
    // Handed back so that a caller can count a cell in the same expression that uses it.
    return cell;
}

void CellBudget::takeBytes(std::size_t bytes)
{
    // Without a memory charge the limits on cells and text still apply; only the show's budget is
    // left out.
    if (memory_)
        memory_->take(bytes);
}

// Reads character by character with one state, whether it is inside quotes. There, delimiters and
// line breaks are plain text.
CellRows parseCsv(const QString& text, QChar delimiter, CellBudget& budget)
{
    CellRows rows;
    std::vector<std::string> row;
    QString field;
    bool quoted = false;
    std::size_t cells = 0;
    const qsizetype n = text.size();
    const auto endField = [&] {
        ++cells;
        // The total runs over all rows and every cell counts as given, so only the overall cap can
        // stop the read here. It does so before the field is converted and stored.
        budget.takeRead(cells, cells);
        budget.takeBytes(3 * std::size_t(field.size()));  // at most, as UTF-8
        row.push_back(field.toStdString());
        field.clear();
    };
    const auto endRow = [&] {
        // The field in progress belongs to this row, so it is closed first. An empty line thus
        // becomes a row of one empty cell, which the filter at the end removes.
        endField();
        rows.push_back(std::move(row));
        // A moved-from vector has no promised content, so it is cleared before the next row uses
        // it.
        row.clear();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one: "a""b" reads as a"b. The second is
                // skipped so that it does not end the quoted part.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // Quotes may open anywhere in a field, not only at its start: ab"c,d"e is the single
            // field abc,de.
            quoted = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            endRow();
        } else if (c == QLatin1Char('\r')) {
            // CR and LF together end one row, not two; a CR alone ends a row as well.
            if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            field += c;
        }
    }
    // Takes a last row that has no line break. For "a," the field is empty but the row is not, so
    // the row gets its second, empty cell. Text that ends in a line break adds nothing.
    if (!field.isEmpty() || !row.empty())
        endRow();
    // Blank rows ahead of the data go too, so a header is the first row that holds some text.
    std::erase_if(rows, [](const std::vector<std::string>& cells) {
        return std::all_of(cells.begin(), cells.end(), [](const std::string& s) { return s.empty(); });
    });
    return rows;
}

DataTable tableFromRows(const std::string& name, CellRows rows, bool header, CellBudget& budget)
{
    DataTable table{name, {}, {}};
    // Must come first: with a header the row count below subtracts 1, which would wrap at zero,
    // and the first row is read without a further test.
    if (rows.empty())
        return table;
    std::size_t width = 0, given = 0;
    for (const auto& r : rows) {
        width = std::max(width, r.size());
        given += r.size();
    }
    // The header is no data row, but its cells count as given. A header of 3 cells over rows of 3
    // and 2 makes 3 columns × 2 rows from 8 given cells.
    budget.take(name, width, rows.size() - (header ? 1 : 0), given);
    const auto numbered = [](std::size_t i) { return "Column" + std::to_string(i + 1); };
    auto first = rows.begin();
    if (header) {
        table.columns = std::move(*first);
        // A header can be shorter than the longest row. With a width of 3, a header of "A" and an
        // empty name becomes A, Column2, Column3.
        table.columns.resize(width);
        for (std::size_t i = 0; i < width; ++i)
            if (table.columns[i].empty())
                table.columns[i] = numbered(i);
        ++first;
    } else {
        for (std::size_t i = 0; i < width; ++i)
            table.columns.push_back(numbered(i));
    }
    table.rows.reserve(std::size_t(rows.end() - first));
    for (auto it = first; it != rows.end(); ++it) {
        // Only ever lengthens a row, since the width is that of the longest one.
        it->resize(width);
        table.rows.push_back(std::move(*it));
    }
    return table;
}

// An array becomes one table. An object gives one table for each of its direct members that is an
// array, named by the key, and its other members are left out: {"a":[1],"n":2} gives only the
// table a.
std::vector<DataTable> flattenJson(const Json& value, CellBudget& budget)
{
    if (value.is_array())
        return {tableOfElements("Table1", elementsOf(value), budget)};
    if (value.is_object()) {
        std::vector<DataTable> tables;
        for (const auto& [key, member] : value.items())
            if (member.is_array())
                tables.push_back(tableOfElements(key, elementsOf(member), budget));
        // An object without arrays of its own is read as a single record and becomes one row.
        if (tables.empty())
            tables.push_back(tableOfElements("Table1", {&value}, budget));
        return tables;
    }
    // A bare string, number, boolean or null becomes a table of one cell.
    const std::string text =
        value.is_string() ? value.get<std::string>() : dumpJson(value);
    return {DataTable{"Table1", {"value"}, {{text}}}};
}

// Columns A and B with the rows 1, 2 and 3, 4 become Column, Row1, Row2 with the rows A, 1, 3 and
// B, 2, 4. A single column turns into one row without the leading names.
DataTable transposeTable(const DataTable& table)
{
    DataTable out{table.name, {}, {}};
    // A row shorter than the columns gives empty cells instead of a read past its end.
    const auto cell = [](const std::vector<std::string>& row, std::size_t i) {
        return i < row.size() ? row[i] : std::string();
    };
    if (table.columns.size() >= 2) {
        out.columns.push_back("Column");
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            out.columns.push_back("Row" + std::to_string(r + 1));
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            std::vector<std::string> row{table.columns[c]};
            for (const auto& old : table.rows)
                row.push_back(cell(old, c));
            out.rows.push_back(std::move(row));
        }
        return out;
    }
    // Zero or one column without rows leaves a table that has only its name.
    if (table.rows.empty())
        return out;
    // The one column's name is numbered by row: Text with the rows x and y gives the columns Text1
    // and Text2 over the row x, y.
    const std::string base = table.columns.empty() ? std::string("Column") : table.columns.front();
    std::vector<std::string> row;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out.columns.push_back(base + std::to_string(r + 1));
        row.push_back(cell(table.rows[r], 0));
    }
    out.rows.push_back(std::move(row));
    return out;
}

}  // namespace kvn
