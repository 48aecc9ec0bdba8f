// The table parsers over the fixture files in data/datasources/, each case
// with its expected tables written out in parser_cases.json; then the XML
// tree's own rules and input that tries to exhaust the stack or memory.
#include "model/data_source.h"
#include "datasource_test_tools.h"
#include "model/json.h"
#include "titles/datasources/table_parsers.h"
#include "titles/datasources/xml_tree.h"

#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(KVN_TEST_DATA "/datasources/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

DataSource sourceOf(const std::string& type, const Json& options = Json::object())
{
    DataSource s;
    s.type = type;
    s.options = options;
    return s;
}

TEST(DataSourceParsers, FixturesGiveTheirExpectedTables)
{
    const Json cases = parseJson(fixture(QStringLiteral("parser_cases.json")).toStdString());
    ASSERT_GT(cases.size(), 20u);
    for (const Json& c : cases) {
        SCOPED_TRACE(c["case"].get<std::string>());
        const QString file = QString::fromStdString(c["file"].get<std::string>());
        const QByteArray bytes = fixture(file);
        ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
        const DataSource source = sourceOf(c["type"], c.value("options", Json::object()));
        const QString name = c.contains("as") ? QString::fromStdString(c["as"].get<std::string>()) : file;
        if (c.contains("error")) {
            try {
                parseDataSource(source, bytes, name);
                ADD_FAILURE() << "no error";
            } catch (const std::exception& e) {
                EXPECT_NE(std::string(e.what()).find(c["error"].get<std::string>()), std::string::npos) << e.what();
            }
            continue;
        }
        EXPECT_EQ(test::tablesJson(parseDataSource(source, bytes, name)).dump(1), c["tables"].dump(1));
    }
}

// A table made alone, as one load makes it.
DataTable tableFromRows(const std::string& name, CellRows rows, bool header)
{
    CellBudget budget;
    return kvn::tableFromRows(name, std::move(rows), header, budget);
}

TEST(DataSourceParsers, TablesFromRows)
{
    EXPECT_EQ(tableFromRows("t", {}, true), (DataTable{"t", {}, {}}));
    const DataTable t = tableFromRows("t", {{"a", "a"}, {"1"}, {"1", "2", "3"}}, true);
    EXPECT_EQ(t.columns, (std::vector<std::string>{"a", "a", "Column3"}));  // duplicates stay
    EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"1", "", ""}, {"1", "2", "3"}}));
    EXPECT_EQ(transposeTable(DataTable{"e", {"x"}, {}}), (DataTable{"e", {}, {}}));
}

TEST(XmlTree, NamesPathsAndTexts)
{
    const auto root = parseXml(R"(<root xmlns:atom="urn:a"><atom:title>T</atom:title>
        <item b="1" A="2" a="3">a<b>x</b>c</item><g><item>deep</item></g></root>)");
    std::vector<const XNode*> found;
    selectPath(*root, {QStringLiteral("*"), QStringLiteral("*")}, 0, false, found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->name, QStringLiteral("atom:title"));
    found.clear();
    selectPath(*root, {QString(), QStringLiteral("item")}, 0, false, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->fullText(), QStringLiteral("acx"));
    EXPECT_EQ(found[1]->fullText(), QStringLiteral("deep"));
    QStringList order;
    for (const auto& [name, value] : found[0]->attributes)
        order << name;
    EXPECT_EQ(order, (QStringList{"A", "a", "b"}));

    const XNode& top = *root->children.front();
    EXPECT_NE(top.child(QStringLiteral("title")), nullptr);  // by local name
    found.clear();
    selectPath(*root, {QStringLiteral("root"), QStringLiteral("other:title")}, 0, false, found);
    EXPECT_TRUE(found.empty());

    const auto item = parseXml("<i><summary> s </summary><description> d </description></i>");
    EXPECT_EQ(firstChildText(*item->children.front(), {"description", "summary", "content"}), "d");
    EXPECT_EQ(firstChildText(*item->children.front(), {"content"}), "");
}

TEST(XmlTree, BrokenAndHostileDocuments)
{
    EXPECT_THROW(parseXml(""), std::runtime_error);
    EXPECT_THROW(parseXml("not xml at all"), std::runtime_error);
    const auto cut = parseXml("<a><b>one</b><c>tw");
    ASSERT_EQ(cut->children.size(), 1u);
    EXPECT_EQ(cut->children.front()->children.size(), 2u);

    // Nesting far past the limit is an error, not a stack overflow.
    const int deep = 100000;
    const QByteArray nested = QByteArray("<a>").repeated(deep) + QByteArray("</a>").repeated(deep);
    try {
        parseXml(nested);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(std::to_string(kMaxXmlDepth)), std::string::npos) << e.what();
    }
    EXPECT_NO_THROW(parseXml(QByteArray("<a>").repeated(kMaxXmlDepth) + QByteArray("</a>").repeated(kMaxXmlDepth)));

    // The billion laughs are refused unread, as every document that declares entities.
    try {
        parseDataSource(sourceOf("XML", Json{{"xpath", "//v"}}), fixture("bomb.xml"), "bomb.xml");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "the document declares entities, which Kavren does not read");
    }
}

TEST(DataSourceParsers, DeepJsonIsAnError)
{
    const int deep = 100000;
    const QByteArray nested = QByteArray("[").repeated(deep) + QByteArray("]").repeated(deep);
    EXPECT_THROW(parseDataSource(sourceOf("JSON"), nested, "deep.json"), std::exception);
    Json value = Json::object();
    for (int i = 0; i < kMaxJsonDepth + 10; ++i) {
        Json outer = Json::object();
        outer["k"] = std::move(value);
        value = std::move(outer);
    }
    CellBudget budget;
    EXPECT_THROW(flattenJson(Json::array({value}), budget), std::runtime_error);
}

// A table is padded to a rectangle: what a load would pad past the cells'
// cap, or past 64 times the cells its file gives, is refused, naming the
// cap, before the table is made; so is text taken many times over from one
// place in the file.
TEST(DataSourceParsers, TablesPastTheCellsCapAreRefusedBeforeTheyAreMade)
{
    const auto csv = [](int width, int rows) {
        return "h" + QByteArray(width - 1, ',') + "\n" + QByteArray("x\n").repeated(rows);
    };
    QByteArray records = "[";
    for (int i = 0; i < 5000; ++i)
        records += (i ? ",{\"k" : "{\"k") + QByteArray::number(i) + "\":1}";
    records += "]";
    QByteArray elements = "<r>";
    for (int i = 0; i < 1500; ++i)
        elements += "<e><c" + QByteArray::number(i) + "/></e>";
    elements += "</r>";
    // 800 KB of records nested in records: each one's cell holds the text of all below it.
    const QByteArray nested = "<r>" + ("<e>" + QByteArray(4096, 't')).repeated(200) + QByteArray("</e>").repeated(200) + "</r>";
    const std::string cap = "; a data source holds at most 1000000 cells";
    const std::string padded = "; a table is padded to at most 64 times those";
    const struct {
        const char* what;
        std::string type;
        QByteArray bytes;
        std::string error;  // empty: read
        Json options = Json::object();
    } cases[] = {
        {"a CSV of one long line", "Excel/CSV", csv(5001, 5000),
         "The table \"long.csv\" takes 25005000 cells (5001 columns × 5000 rows)" + cap},
        {"a sheet export alike", "Google Sheets", csv(5001, 5000),
         "The table \"Sheet1\" takes 25005000 cells (5001 columns × 5000 rows)" + cap},
        {"a full CSV at the cap", "Excel/CSV", QByteArray("a" + QByteArray(",a").repeated(999) + "\n").repeated(1000), ""},
        {"a CSV padded past 64 times its cells", "Excel/CSV", csv(1000, 1000),
         "The table \"long.csv\" takes 1000000 cells (1000 columns × 1000 rows) for the 2000 its file gives" + padded},
        {"a sparse CSV within it", "Excel/CSV", csv(64, 1000), ""},
        {"records with distinct keys", "JSON", records,
         "The table \"Table1\" takes 66049 cells (257 columns × 257 rows) for the 257 its file gives" + padded},
        {"XML records with distinct children", "XML", elements,
         "The table \"Table1\" takes 2250000 cells (1500 columns × 1500 rows)" + cap},
        {"records of no fields", "JSON", "[" + QByteArray("{},").repeated(70000) + "{}]",
         "The table \"Table1\" takes 65537 cells (0 columns × 65537 rows) for the 0 its file gives" + padded},
        {"XML records of no fields", "XML", "<r>" + QByteArray("<e/>").repeated(70001) + "</r>",
         "The table \"Table1\" takes 70001 cells (0 columns × 70001 rows) for the 0 its file gives" + padded},
        {"lines past the cap", "Text", QByteArray("x\n").repeated(int(kMaxDataCells) + 1),
         "The file holds more than 1000000 cells" + cap},
        {"cells that are no table yet", "Excel/CSV", QByteArray(int(kMaxDataCells) + 1, ','),
         "The file holds more than 1000000 cells" + cap},
        {"nested records' text", "XML", nested, "The cells hold more than 64 MB of text; a data source holds at most 64 MB",
         Json{{"xpath", "//e"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        try {
            const auto tables = parseDataSource(sourceOf(c.type, c.options), c.bytes, "long.csv");
            EXPECT_FALSE(tables.empty());
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
    }
}

// A record's cells are its children by name or local name, the first of
// each; a record of 200,000 distinct children is read in one pass over
// them, not one pass a column.
TEST(DataSourceParsers, XmlRecordCellsAreTheFirstChildOfEachName)
{
    const auto tables = parseDataSource(sourceOf("XML"), "<r xmlns:p=\"urn:p\"><e><p:k>1</p:k><k>2</k><x>3</x><x>4</x></e><e><k>5</k></e></r>", "r.xml");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].columns, (std::vector<std::string>{"p:k", "k", "x"}));
    EXPECT_EQ(tables[0].rows, (std::vector<std::vector<std::string>>{{"1", "1", "3"}, {"", "5", ""}}));

    const int many = 200000;
    QByteArray wide = "<r><e>";
    for (int i = 0; i < many; ++i)
        wide += "<c" + QByteArray::number(i) + ">" + QByteArray::number(i) + "</c" + QByteArray::number(i) + ">";
    wide += "</e></r>";
    const auto read = parseDataSource(sourceOf("XML"), wide, "wide.xml");
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].rows.size(), 1u);
    ASSERT_EQ(read[0].rows[0].size(), std::size_t(many));
    EXPECT_EQ(read[0].rows[0].back(), std::to_string(many - 1));
}

}  // namespace
}  // namespace kvn
