#include "titles/datasources/xlsx_reader.h"

#include "platform/zip_archive.h"
#include "titles/datasources/table_parsers.h"
#include "titles/datasources/xml_tree.h"

#include <QRegularExpression>
#include <stdexcept>

namespace kvn {

namespace {

std::vector<const XNode*> anywhere(const XNode& root, const char* name)
{
    return selectPath(root, {QString(), QString::fromLatin1(name)});
}

QString attribute(const XNode& node, const char* name)
{
    const auto it = node.attributes.find(QString::fromLatin1(name));
    return it == node.attributes.end() ? QString() : it->second;
}

// Reads parts while counting what they decompress to, so that a workbook of
// many parts cannot get past the whole-workbook cap either.
class Parts {
public:
    Parts(const QByteArray& bytes, CellBudget& budget) : budget_(budget)
    {
        // Too short for the end record; libzip would open empty bytes as an empty archive.
        constexpr qsizetype kEndRecordBytes = 22;
        if (bytes.size() < kEndRecordBytes || !archive_.openBytes(bytes))
            throw std::runtime_error("Not an xlsx file");
    }

    // Counted in the memory budget at the size the archive states (the
    // most the reader lets out) before it is decompressed.
    std::optional<QByteArray> read(const std::string& name)
    {
        const qint64 cap = std::min(kMaxXlsxPartBytes, kMaxXlsxTotalBytes - total_);
        const int index = archive_.findNoCase(name);
        if (const auto entry = index < 0 ? std::nullopt : archive_.entry(index))
            budget_.takeBytes(std::size_t(std::clamp<qint64>(entry->size + 1, 0, cap)));
        std::optional<QByteArray> part = readZipEntry(archive_, name, cap);
        if (part)
            total_ += part->size();
        return part;
    }

    // A part that must be there: its tree, or the XML reader's error.
    std::unique_ptr<XNode> tree(const std::string& name)
    {
        return parseXml(read(name).value_or(QByteArray()), &budget_);
    }

    CellBudget& budget() { return budget_; }

private:
    ZipReader archive_;
    CellBudget& budget_;
    qint64 total_ = 0;
};

std::vector<QString> sharedStrings(Parts& parts)
{
    std::vector<QString> out;
    const std::optional<QByteArray> bytes = parts.read("xl/sharedStrings.xml");
    if (!bytes)
        return out;
    const auto root = parseXml(*bytes, &parts.budget());
    // Counted as they are joined, each copy on its own: a string inside
    // another is in both, so nested strings would copy one text hundreds of
    // times over before any cell names them.
    qsizetype characters = 0;
    for (const XNode* si : anywhere(*root, "si")) {
        QString text;
        for (const XNode* t : anywhere(*si, "t")) {
            characters += t->text.size();
            if (characters > qsizetype(kMaxDataTextBytes)) {
                const std::string cap = std::to_string(kMaxDataTextBytes >> 20) + " MB";
                throw std::runtime_error("The shared strings hold more than " + cap + " of text; a data source holds at most " + cap);
            }
            parts.budget().takeBytes(2 * std::size_t(t->text.size()));
            text += t->text;
        }
        parts.budget().takeBytes(sizeof(QString) + 32);
        out.push_back(std::move(text));
    }
    return out;
}

// The 0-based column of a reference such as "B3"; -1 when it begins with no letter.
int columnOf(const QString& reference)
{
    long long number = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const QChar c = reference[i].toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        number = number * 26 + (c.unicode() - 64);
        if (number > kMaxXlsxColumns)
            throw std::runtime_error("Cell reference " + reference.left(32).toStdString() +
                                     " lies beyond the last column (XFD)");
    }
    return i == 0 ? -1 : int(number - 1);
}

QString cellValue(const XNode& cell, const std::vector<QString>& shared)
{
    const XNode* v = cell.child(QStringLiteral("v"));
    QString value = v ? v->text : QString();
    const QString type = attribute(cell, "t");
    if (type == QLatin1String("s")) {
        const long long index = value.toLongLong();  // not a number: 0
        return index >= 0 && std::size_t(index) < shared.size() ? shared[std::size_t(index)] : QString();
    }
    if (type == QLatin1String("inlineStr"))
        if (const XNode* is = cell.child(QStringLiteral("is")))
            return is->fullText();
    return value;
}

CellRows sheetRows(const XNode& root, const std::vector<QString>& shared, CellBudget& budget)
{
    CellRows rows;
    std::size_t cellsRead = 0, cellsSet = 0;  // with the empty cells before each one set; those set
    for (const XNode* row : anywhere(root, "row")) {
        std::vector<std::string> cells;
        for (const auto& c : row->children) {
            if (localName(c->name) != QLatin1String("c"))
                continue;
            int column = columnOf(attribute(*c, "r"));
            if (column < 0)
                column = int(cells.size());
            if (column >= kMaxXlsxColumns)
                throw std::runtime_error("A row holds more than " + std::to_string(kMaxXlsxColumns) + " cells");
            ++cellsSet;
            if (std::size_t(column) >= cells.size()) {
                budget.takeRead(cellsRead += std::size_t(column) + 1 - cells.size(), cellsSet);
                cells.resize(std::size_t(column) + 1);
            }
            cells[std::size_t(column)] = budget.takeText(cellValue(*c, shared).toStdString());
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::string entryOfTarget(QString target)
{
    static const QRegularExpression leadingXl(QStringLiteral("^/?xl/"));
    return ("xl/" + target.remove(leadingXl)).toStdString();
}

}  // namespace

std::optional<QByteArray> readZipEntry(const ZipReader& archive, const std::string& name, qint64 maxBytes)
{
    const int index = archive.findNoCase(name);
    if (index < 0)
        return std::nullopt;
    QString error;
    std::optional<QByteArray> bytes = archive.extractToMemory(index, maxBytes, &error);
    if (!bytes && error.contains(QLatin1String("more than")))
        throw std::runtime_error("The workbook part " + name + " is too large (more than " +
                                 std::to_string(maxBytes >> 20) + " MiB)");
    return bytes;
}

std::vector<DataTable> readXlsx(const QByteArray& bytes, bool header, CellBudget& budget)
{
    Parts parts(bytes, budget);
    const std::vector<QString> shared = sharedStrings(parts);
    const auto workbook = parts.tree("xl/workbook.xml");
    const auto relations = parts.tree("xl/_rels/workbook.xml.rels");
    const std::vector<const XNode*> links = anywhere(*relations, "Relationship");
    std::vector<DataTable> tables;
    int position = 0;
    for (const XNode* sheet : anywhere(*workbook, "sheet")) {
        ++position;
        QString target = QStringLiteral("worksheets/sheet%1.xml").arg(position);
        const QString id = attribute(*sheet, "r:id");
        for (const XNode* link : links)
            if (attribute(*link, "Id") == id)
                target = attribute(*link, "Target");
        const auto part = parts.tree(entryOfTarget(target));
        const QString name = attribute(*sheet, "name");
        tables.push_back(tableFromRows(name.isEmpty() ? "Sheet" + std::to_string(position) : name.toStdString(),
                                       sheetRows(*part, shared, budget), header, budget));
    }
    return tables;
}

}  // namespace kvn
