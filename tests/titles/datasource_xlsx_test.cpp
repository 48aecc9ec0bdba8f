// The workbook reader on a file LibreOffice wrote and on workbooks built by
// hand to the corners of the format, and its limits against hostile files.
#include "model/data_source.h"
#include "datasource_test_tools.h"
#include "model/json.h"
#include "platform/zip_archive.h"
#include "support/test_env.h"
#include "titles/datasources/table_parsers.h"
#include "titles/datasources/xlsx_reader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kData = QStringLiteral(KVN_TEST_DATA "/datasources/");

// A workbook of the given parts (name, XML), each deflated.
QByteArray workbook(const std::vector<std::pair<std::string, QByteArray>>& parts)
{
    const QString path = test::freshFolder(QStringLiteral("xlsx")) + QStringLiteral("/book.xlsx");
    ZipWriter writer;
    EXPECT_TRUE(writer.create(path));
    for (const auto& [name, xml] : parts)
        EXPECT_TRUE(writer.addBufferDeflated(name, xml));
    EXPECT_TRUE(writer.finish());
    return readAll(path);
}

// A workbook read alone, as one load reads it.
std::vector<DataTable> readXlsx(const QByteArray& bytes, bool header)
{
    CellBudget budget;
    return kvn::readXlsx(bytes, header, budget);
}

const QByteArray kThreeSheets = R"(<workbook xmlns:r="urn:r"><sheets>
    <sheet name="First" r:id="rId1"/><sheet r:id="rId9"/><sheet name="Third" r:id="rId3"/></sheets></workbook>)";

std::string errorOf(const QByteArray& bytes)
{
    try {
        readXlsx(bytes, true);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(XlsxReader, AWorkbookLibreOfficeWrote)
{
    const Json expected = parseJson(readAll(kData + "players.expected.json").toStdString());
    EXPECT_EQ(test::tablesJson(readXlsx(readAll(kData + "players.xlsx"), true)).dump(1), expected.dump(1));

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed: the checked-in workbook was compared only";
    const QString folder = test::freshFolder(QStringLiteral("soffice"));
    QProcess convert;
    convert.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder);
    convert.setProcessEnvironment(env);
    convert.start(soffice, {"--headless", "--convert-to", "xlsx", "--outdir", folder, kData + "players.fods"});
    ASSERT_TRUE(convert.waitForFinished(180000));
    EXPECT_EQ(test::tablesJson(readXlsx(readAll(folder + "/players.xlsx"), true)).dump(1), expected.dump(1));
}

TEST(XlsxReader, HandBuiltCorners)
{
    const QByteArray rels = R"(<?xml version="1.0"?><Relationships xmlns="urn:rel">
        <Relationship Id="rId1" Target="/xl/Worksheets/Sheet1.XML"/>
        <Relationship Id="rId3" Target="worksheets/other.xml"/>
        <Relationship Id="rId3" Target="xl/worksheets/third.xml"/></Relationships>)";
    // No shared strings: inline strings, numbers, cells without "r", columns
    // from references, a namespace prefix on every element.
    const QByteArray first = R"(<x:worksheet xmlns:x="urn:s"><x:sheetData>
        <x:row><x:c t="inlineStr"><x:is><x:t>Name</x:t></x:is></x:c><x:c t="inlineStr"><x:is><x:r><x:t>Sco</x:t></x:r><x:r><x:t>re</x:t></x:r></x:is></x:c></x:row>
        <x:row r="5"><x:c r="C5"><x:v>3</x:v></x:c><x:c><x:v>4</x:v></x:c></x:row>
        <x:row><x:c r="Z9"><x:v>z</x:v></x:c><x:c r="AA9"><x:v>aa</x:v></x:c><x:c r="b9" t="b"><x:v>1</x:v></x:c><x:c r="B9"><x:v>later</x:v></x:c></x:row>
        <x:row/>
        <x:row><x:c t="s"><x:v>0</x:v></x:c></x:row>
    </x:sheetData></x:worksheet>)";
    const QByteArray second = R"(<worksheet><sheetData><row></row><row><c><v>x</v></c><c><v>y</v></c></row></sheetData></worksheet>)";
    const QByteArray third = R"(<worksheet><sheetData><row><c><v>only</v></c></row></sheetData></worksheet>)";
    const auto tables = readXlsx(workbook({{"xl/workbook.xml", kThreeSheets},
                                           {"xl/_rels/workbook.xml.rels", rels},
                                           {"xl/worksheets/sheet1.xml", first},
                                           {"xl/worksheets/sheet2.xml", second},
                                           {"xl/worksheets/third.xml", third}}),
                                 true);
    ASSERT_EQ(tables.size(), 3u);
    const DataTable& a = tables[0];
    EXPECT_EQ(a.name, "First");
    ASSERT_EQ(a.columns.size(), 27u);
    EXPECT_EQ(a.columns[0], "Name");
    EXPECT_EQ(a.columns[1], "Score");
    EXPECT_EQ(a.columns[26], "Column27");
    ASSERT_EQ(a.rows.size(), 4u);
    EXPECT_EQ(a.rows[0][2], "3");  // C5: two empty cells before it
    EXPECT_EQ(a.rows[0][3], "4");  // no "r": right after
    EXPECT_EQ(a.rows[0][1], "");
    EXPECT_EQ(a.rows[1][25], "z");
    EXPECT_EQ(a.rows[1][26], "aa");
    EXPECT_EQ(a.rows[1][1], "later");  // the later cell of a column wins
    EXPECT_EQ(a.rows[2], std::vector<std::string>(27));  // an empty row stays
    EXPECT_EQ(a.rows[3][0], "");  // no shared strings

    // No relationship for rId9: the entry of its position; no name: "Sheet2";
    // an empty first row names the columns Column1, Column2.
    EXPECT_EQ(tables[1], (DataTable{"Sheet2", {"Column1", "Column2"}, {{"x", "y"}}}));
    EXPECT_EQ(tables[2], (DataTable{"Third", {"only"}, {}}));  // the last relationship of an id
}

TEST(XlsxReader, SharedStringsAndTheirIndexes)
{
    const QByteArray rels = R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)";
    const QByteArray shared = R"(<sst><si><t>plain</t></si><si><r><t>ri</t></r><r><t>ch</t></r><rPh><t>!</t></rPh></si></sst>)";
    const QByteArray sheet = R"(<worksheet><sheetData><row><c t="s"><v>1</v></c><c t="s"><v>0</v></c><c t="s"><v>7</v></c><c t="s"><v>-1</v></c><c t="s"><v>x</v></c></row></sheetData></worksheet>)";
    const auto tables = readXlsx(workbook({{"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="rId1" xmlns:r="urn:r"/></sheets></workbook>)"},
                                           {"xl/_rels/workbook.xml.rels", rels},
                                           {"xl/sharedStrings.xml", shared},
                                           {"xl/worksheets/sheet1.xml", sheet}}),
                                 false);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].rows, (std::vector<std::vector<std::string>>{{"rich!", "plain", "", "", "plain"}}));
}

TEST(XlsxReader, RefusesWhatIsNoWorkbookOrTooLarge)
{
    EXPECT_EQ(errorOf("Name,Score\nAnn,3\n"), "Not an xlsx file");
    EXPECT_EQ(errorOf(""), "Not an xlsx file");
    EXPECT_NE(errorOf(workbook({{"xl/_rels/workbook.xml.rels", "<Relationships/>"}})), "no error");

    const QByteArray rels = R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)";
    const QByteArray book = R"(<workbook><sheets><sheet name="S" r:id="rId1" xmlns:r="urn:r"/></sheets></workbook>)";
    const auto withSheet = [&](const QByteArray& sheet) {
        return workbook({{"xl/workbook.xml", book}, {"xl/_rels/workbook.xml.rels", rels}, {"xl/worksheets/sheet1.xml", sheet}});
    };
    // A reference far past XFD would otherwise ask for a gigabyte row.
    EXPECT_NE(errorOf(withSheet(R"(<worksheet><sheetData><row><c r="ZZZZZZZZ1"><v>1</v></c></row></sheetData></worksheet>)"))
                  .find("XFD"),
              std::string::npos);
    EXPECT_EQ(errorOf(withSheet(R"(<worksheet><sheetData><row><c r="XFD1"><v>1</v></c></row></sheetData></worksheet>)")),
              "no error");
    // Rows that each reach XFD take 16,384 cells a row as they are read.
    EXPECT_EQ(errorOf(withSheet("<worksheet><sheetData>" + QByteArray(R"(<row><c r="XFD1"><v>1</v></c></row>)").repeated(62) +
                                "</sheetData></worksheet>")),
              "The file's rows take 81920 cells for the 5 it gives; a table is padded to at most 64 times those");
    // One shared string of 1 MB named by 100 cells: 100 MB of text from a small part.
    const QByteArray shared = "<sst><si><t>" + QByteArray(1 << 20, 's') + "</t></si></sst>";
    EXPECT_EQ(errorOf(workbook({{"xl/workbook.xml", book}, {"xl/_rels/workbook.xml.rels", rels}, {"xl/sharedStrings.xml", shared},
                                {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>" +
                                                                 QByteArray(R"(<c t="s"><v>0</v></c>)").repeated(100) +
                                                                 "</row></sheetData></worksheet>"}})),
              "The cells hold more than 64 MB of text; a data source holds at most 64 MB");
    // Strings nested in strings: each holds the text of all below it, 500
    // copies of 256 KB from a part of a few KB, though no cell names one.
    const QByteArray nested = "<sst>" + QByteArray("<si>").repeated(500) + "<t>" + QByteArray(256 << 10, 's') + "</t>" +
                              QByteArray("</si>").repeated(500) + "</sst>";
    EXPECT_EQ(errorOf(workbook({{"xl/workbook.xml", book}, {"xl/_rels/workbook.xml.rels", rels}, {"xl/sharedStrings.xml", nested},
                                {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"}})),
              "The shared strings hold more than 64 MB of text; a data source holds at most 64 MB");
    // A part that inflates past the cap.
    QByteArray bomb = "<worksheet><sheetData>";
    bomb += QByteArray(int(kMaxXlsxPartBytes), ' ');
    bomb += "</sheetData></worksheet>";
    const QByteArray packed = withSheet(bomb);
    bomb.clear();
    EXPECT_LT(packed.size(), 2 << 20);
    EXPECT_NE(errorOf(packed).find("too large"), std::string::npos) << errorOf(packed);
}

}  // namespace
}  // namespace kvn
