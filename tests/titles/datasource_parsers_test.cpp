// The table parsers over the fixture files in data/datasources/, each case
// with its expected tables written out in parser_cases.json; then the XML
// tree's own rules and input that tries to exhaust the stack or memory.
#include "model/data_source.h"
#include "datasource_test_tools.h"
#include "model/json.h"
#include "platform/zip_archive.h"
#include "support/test_env.h"
#include "titles/datasources/data_memory.h"
#include "titles/datasources/table_parsers.h"
#include "titles/datasources/xml_tree.h"

#include <QFile>
#include <functional>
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
    std::vector<const XNode*> found = selectPath(*root, {QStringLiteral("*"), QStringLiteral("*")});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->name, QStringLiteral("atom:title"));
    found = selectPath(*root, {QString(), QStringLiteral("item")});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->fullText(), QStringLiteral("acx"));
    EXPECT_EQ(found[1]->fullText(), QStringLiteral("deep"));
    QStringList order;
    for (const auto& [name, value] : found[0]->attributes)
        order << name;
    EXPECT_EQ(order, (QStringList{"A", "a", "b"}));

    const XNode& top = *root->children.front();
    EXPECT_NE(top.child(QStringLiteral("title")), nullptr);  // by local name
    EXPECT_TRUE(selectPath(*root, {QStringLiteral("root"), QStringLiteral("other:title")}).empty());

    const auto item = parseXml("<i><summary> s </summary><description> d </description></i>");
    EXPECT_EQ(firstChildText(*item->children.front(), {"description", "summary", "content"}), "d");
    EXPECT_EQ(firstChildText(*item->children.front(), {"content"}), "");
}

// The "n" attributes of what a path selects, in the order given.
QStringList selected(const QByteArray& xml, const QString& path, std::size_t most = kMaxSelectedElements)
{
    QStringList steps = path.split(QLatin1Char('/'));
    if (!steps.isEmpty() && steps.front().isEmpty())
        steps.removeFirst();
    const auto root = parseXml(xml);
    QStringList out;
    for (const XNode* n : selectPath(*root, steps, most)) {
        const auto it = n->attributes.find(QStringLiteral("n"));
        out << (it == n->attributes.end() ? n->name : it->second);
    }
    return out;
}

// A path selects each element once, in document order, however many
// routes through its "//" steps reach it; a chain 200 deep under five of
// them is walked once, not once for each of its 2.5 billion routes.
TEST(XmlTree, PathsSelectEachElementOnceInDocumentOrder)
{
    const QByteArray nested = R"(<r><e n="1"><e n="2"><e n="3"><e n="4"/></e></e><e n="5"/></e><e n="6"/></r>)";
    const QByteArray tree = R"(<r><a n="A"><b n="B"><d n="D"/></b><c n="C"/></a><x:a xmlns:x="urn:x" n="X"/></r>)";
    const struct {
        const char* path;
        QByteArray xml;
        QStringList expected;
    } cases[] = {
        {"/*/*", tree, {"A", "X"}},
        {"/r/a/b", tree, {"B"}},
        {"//a", tree, {"A", "X"}},
        {"//e", nested, {"1", "2", "3", "4", "5", "6"}},
        {"//e//e", nested, {"2", "3", "4", "5"}},
        {"//e//e//e", nested, {"3", "4"}},
        {"//e/e", nested, {"2", "3", "4", "5"}},
        {"//*/*", tree, {"A", "B", "D", "C", "X"}},
        {"//*//*//d", tree, {"D"}},
        {"/r//", tree, {"r"}},
        {"", tree, {"#document"}},
        {"//e//e//e//e//e", nested, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selected(c.xml, QString::fromLatin1(c.path)), c.expected) << c.path;

    const int deep = 200;
    QByteArray chain;
    for (int i = 1; i <= deep; ++i)
        chain += "<e n=\"" + QByteArray::number(i) + "\">";
    chain += QByteArray("</e>").repeated(deep);
    const QStringList below = selected(chain, QStringLiteral("//e//e//e//e//e"));
    ASSERT_EQ(below.size(), deep - 4);
    EXPECT_EQ(below.front(), QStringLiteral("5"));
    EXPECT_EQ(below.back(), QString::number(deep));
    EXPECT_TRUE(selected(chain, QStringLiteral("/*").repeated(kMaxXmlDepth + 2)).isEmpty()) << "more steps than levels";
}

// A document past the tree's cap, counting its elements and attributes
// as they are read, is refused once past it, naming it; so is a path
// selecting more elements than its cap, counted once each.
TEST(XmlTree, TreesAndSelectionsPastTheirCapsAreRefused)
{
    const auto errorOf = [](const std::function<void()>& act) {
        try {
            act();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const std::string past = " elements and attributes, which Kavren does not read";
    const struct {
        const char* what;
        QByteArray xml;
        std::size_t most;
        std::string error;  // empty: read
    } documents[] = {
        {"elements at the cap", "<r>" + QByteArray("<a/>").repeated(9) + "</r>", 10, ""},
        {"one element past it", "<r>" + QByteArray("<a/>").repeated(10) + "</r>", 10, "the document holds more than 10" + past},
        {"attributes at the cap", R"(<r a="1"><b c="2" d="3"/></r>)", 5, ""},
        {"one attribute past it", R"(<r a="1"><b c="2" d="3" e="4"/></r>)", 5, "the document holds more than 5" + past},
    };
    for (const auto& d : documents)
        EXPECT_EQ(errorOf([&] { parseXml(d.xml, nullptr, d.most); }), d.error) << d.what;

    const QByteArray chain = QByteArray("<e>").repeated(5) + QByteArray("</e>").repeated(5);
    EXPECT_EQ(selected(chain, QStringLiteral("//e//e"), 4).size(), 4) << "four, each reached many ways";
    EXPECT_EQ(errorOf([&] { selected(chain, QStringLiteral("//e"), 4); }),
              "The path selects more than 4 elements; a data source holds at most 1000000 cells");
    const auto records = [](int n) { return "<r>" + QByteArray("<e><v/></e>").repeated(n) + "</r>"; };
    EXPECT_EQ(errorOf([&] { selected(records(3), QStringLiteral("/r/e/v"), 2); }),
              "The path selects more than 2 elements; a data source holds at most 1000000 cells");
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

// What a parse allocates (the decoded text, the XML or JSON tree, a
// workbook's parts and shared strings, the cells) is counted in the show's
// memory budget as it is made: each of these, small files within every
// other cap, is refused at a budget of 8 MB, all it took given back, and a
// load that fits keeps what its tables hold.
TEST(DataSourceParsers, ParsesCountWhatTheyAllocateInTheShowsBudget)
{
    const auto workbook = [](const QByteArray& sheet) {
        const QString path = test::freshFolder(QStringLiteral("budget-xlsx")) + QStringLiteral("/book.xlsx");
        ZipWriter zip;
        EXPECT_TRUE(zip.create(path));
        EXPECT_TRUE(zip.addBufferDeflated("xl/workbook.xml", "<workbook><sheets><sheet name=\"S\"/></sheets></workbook>"));
        EXPECT_TRUE(zip.addBufferDeflated("xl/_rels/workbook.xml.rels", "<Relationships/>"));
        EXPECT_TRUE(zip.addBufferDeflated("xl/sharedStrings.xml", "<sst><si><t>" + QByteArray(2000, 'w') + "</t></si></sst>"));
        EXPECT_TRUE(zip.addBufferDeflated("xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet + "</sheetData></worksheet>"));
        EXPECT_TRUE(zip.finish());
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray keys = "{";
    for (int i = 0; i < 200000; ++i)
        keys += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":1";
    const struct {
        const char* what;
        DataSource source;
        QByteArray bytes;
        const char* name;
    } cases[] = {
        {"1 MB of small XML elements", sourceOf("XML"), "<r>" + QByteArray("<i/>").repeated(250000) + "</r>", "r.xml"},
        {"a feed of many items", sourceOf("RSS"), "<rss><channel>" + QByteArray("<item/>").repeated(150000) + "</channel></rss>",
         "f.rss"},
        {"JSON of 200,000 keys", sourceOf("JSON"), keys + "}", "k.json"},
        {"a workbook's cells of one shared string", sourceOf("Excel/CSV"),
         workbook(QByteArray("<row><c t=\"s\"><v>0</v></c></row>").repeated(20000)), "book.xlsx"},
        {"a CSV of many short cells", sourceOf("Excel/CSV"), QByteArray("x,y\n").repeated(250000), "c.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto account = std::make_shared<DataMemory>(std::size_t(8) << 20);
        try {
            DataCharge charge(account);
            parseDataSource(c.source, c.bytes, c.name, &charge);
            ADD_FAILURE() << "no refusal";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), "The data sources of the show would take more than 8 MB; together they hold at most 8 MB");
        }
        EXPECT_EQ(account->usedInAll(), 0u) << "all it took given back";
    }
    auto account = std::make_shared<DataMemory>(std::size_t(8) << 20);
    DataCharge charge(account);
    const std::vector<DataTable> tables = parseDataSource(sourceOf("Excel/CSV"), "Name,Team\nAnn,Reds\n", "t.csv", &charge);
    charge.keep(tableBytes(tables));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(account->usedInAll(), tableBytes(tables));
    EXPECT_GT(account->usedInAll(), 0u);
    // A replaced show's loads stop at their next count.
    account->cancel();
    EXPECT_THROW(charge.take(1), std::runtime_error);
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
