// Rundown CSV files: rows against python3's csv module as the oracle, the
// import's column rules and failures, and export → import.
#include "production/showctl/rundown_csv.h"
#include "showctl_fixture.h"
#include "support/test_env.h"

#include <QFile>
#include <QProcess>

#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

using showctl::parseCsv;
using Rows = std::vector<std::vector<std::string>>;

// python3's reading of `text` with `separator`, blank lines left out (the
// rundown's reader gives them no row).
Rows pythonRows(const std::string& text, char separator)
{
    // The text travels as raw UTF-8 bytes over stdin and only the separator as an argument.
    // newline='' stops Python translating line ends, so a CRLF inside quotes comes back unchanged.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import csv, io, json, sys\n"
                                                       "text = sys.stdin.buffer.read().decode('utf-8')\n"
                                                       "rows = [r for r in csv.reader(io.StringIO(text, newline=''),"
                                                       " delimiter=sys.argv[1]) if r]\n"
                                                       "print(json.dumps(rows))"),
                  QString(QLatin1Char(separator))});
    python.write(text.data(), qint64(text.size()));
    // The script reads stdin to its end, so without closing the channel it would wait until the
    // timeout.
    python.closeWriteChannel();
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. If Python printed nothing, the parse below throws and the test still fails.
    EXPECT_TRUE(python.waitForFinished(20000)) << "python3 did not finish";
    return nlohmann::json::parse(python.readAllStandardOutput().toStdString()).get<Rows>();
}

TEST(ShowctlCsv, RowsAgreeWithPython)
{
    // Among the edge cases, ",," is a row of three empty cells while a blank line is no row, and
    // with ';' as separator the commas in "1,5;2,5" are plain data.
    const struct {
        const char* text;
        char separator;
    } cases[] = {
        {"a,b,c\r\n1,2,3\r\n", ','},
        {"a,b\n1,2", ','},
        {"\"x, y\",\"say \"\"hi\"\"\",z\r\n", ','},
        {"\"two\r\nlines\",b\r\n", ','},
        {"\"line\nbreak\";b;c\n", ';'},
        {"a\tb\t\"c\td\"\n", '\t'},
        {"a,b\n\n\r\n1,2\n", ','},
        {",,\n", ','},
        {"a,\n,b\n", ','},
        {"\"\",\"\"\n", ','},
        {"Zoë,日本,😀\r\n", ','},
        {"1,5;2,5\n", ';'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseCsv(c.text, c.separator), pythonRows(c.text, c.separator)) << '"' << c.text << '"';
}

// Where the rundown's reader parts from python3's: a quote opens quoting
// mid-field, and an unterminated quote runs to the end of the text.
TEST(ShowctlCsv, OwnRowRules)
{
    EXPECT_EQ(parseCsv("ab\"c,d\"e\n", ','), (Rows{{"abc,de"}}));
    EXPECT_EQ(parseCsv("a,\"open\nstill,open", ','), (Rows{{"a", "open\nstill,open"}}));
    // Outside quotes a lone carriage return is dropped, so the two letters join in one cell and do
    // not become two rows.
    EXPECT_EQ(parseCsv("a\rb\n", ','), (Rows{{"ab"}}));
    EXPECT_TRUE(parseCsv("\n\r\n\n", ',').empty());
}

TEST(ShowctlCsv, FieldsAndSeparators)
{
    // A field is quoted when it holds the separator in use, a quote or a line break, or begins or
    // ends with a blank; inner quotes are doubled. "a;b" stays bare because the separator here is
    // a comma.
    const struct {
        const char* text;
        const char* field;
    } fields[] = {{"plain", "plain"}, {"a,b", "\"a,b\""},    {"say \"x\"", "\"say \"\"x\"\"\""},
                  {"a\nb", "\"a\nb\""}, {" lead", "\" lead\""}, {"trail ", "\"trail \""}, {"", ""}, {"a;b", "a;b"}};
    for (const auto& f : fields)
        EXPECT_EQ(showctl::csvField(f.text, ','), f.field) << f.text;
    // The most frequent candidate on the first line wins, so the semicolons on the second line of
    // "a,b\n;;;;" do not count. On a tie, comma goes before semicolon and semicolon before tab.
    const struct {
        const char* text;
        char separator;
    } guesses[] = {{"a;b;c\n1,5;2", ';'}, {"a\tb\tc", '\t'}, {"a,b;c", ','}, {"a;b\tc", ';'}, {"abc", ','},
                   {"a,b\tc\td", '\t'},  {"a,b\n;;;;", ','}};
    for (const auto& g : guesses)
        EXPECT_EQ(showctl::guessSeparator(g.text), g.separator) << g.text;
    for (const char* yes : {"yes", "Y", " TRUE ", "1", "x", "On"})
        EXPECT_TRUE(showctl::parseYesNo(yes)) << yes;
    // The whole cell has to match after trimming, so "yes please" is a no.
    for (const char* no : {"", "no", "0", "off", "yes please"})
        EXPECT_FALSE(showctl::parseYesNo(no)) << no;
}

TEST(ShowctlCsv, PathsFunctionsMayUse)
{
    EXPECT_EQ(showctl::csvPathProblem("/tmp/show.csv"), "");
    EXPECT_EQ(showctl::csvPathProblem("/tmp/SHOW.CSV"), "");
    EXPECT_EQ(showctl::csvPathProblem("show.csv"), "not a full path");
    // The ending is compared without regard to case, as SHOW.CSV above shows. The last path does
    // end in .csv and is refused for its ".." alone.
    EXPECT_EQ(showctl::csvPathProblem("/etc/passwd"), "not a CSV file (.csv)");
    EXPECT_EQ(showctl::csvPathProblem("/tmp/../etc/x.csv"), "the path holds \"..\"");
}

// Adds files on disk to the rundown that the base fixture provides. Tests pass bytes to import(),
// which writes them to in.csv in the test's own folder and runs them through the real importer.
class ShowctlCsvFiles : public ShowctlTest {
protected:
    ShowctlCsvFiles() : folder(freshFolder(QStringLiteral("showctl-csv")).toStdString()) {}

    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder + "/" + name;
        // Opened without text mode, so the bytes land exactly as given. The QFile closes when the
        // function returns, before the importer opens the path.
        QFile out(QString::fromStdString(path));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.data(), qint64(bytes.size()));
        return path;
    }
    std::string import(const std::string& bytes, bool append = false)
    {
        // Returns the importer's message, or an empty string on success, so a test can compare
        // outcome and wording in one check. Without append the file replaces the segments.
        std::string error;
        if (!rundown.importCsv(file("in.csv", bytes), append, &error))
            return error;
        return {};
    }
    // at() throws on a missing segment, so a short import fails the test instead of reading past
    // the end.
    const showctl::Segment& segment(int i) const { return rundown.data().segments.at(std::size_t(i)); }

    std::string folder;
};

TEST_F(ShowctlCsvFiles, HeaderSynonymsAndOrder)
{
    // The input must exist before the import, since the cell is resolved then. "cam" finds "Cam"
    // whatever the case.
    addInput("Cam");
    ASSERT_EQ(import("PLANNED,Color,Title,Input\n1:30,teal,Opening,cam\n"), "");
    ASSERT_EQ(rundown.data().segments.size(), 1u);
    EXPECT_EQ(segment(0).name, "Opening");
    EXPECT_EQ(segment(0).duration, 90);
    EXPECT_EQ(segment(0).colour, "#148F77");
    EXPECT_EQ(segment(0).input, "key-1") << "an input found by title is stored by key";
    // The file has no column for these, so the segment's defaults apply.
    EXPECT_EQ(segment(0).transition, "Cut");
    EXPECT_EQ(segment(0).transitionDuration, 500);
    EXPECT_TRUE(segment(0).overlayOut);
    EXPECT_FALSE(segment(0).id.empty());
}

// Cells follow the export's column order: Name, Duration, Input, Transition, Transition Duration,
// Overlay, Overlay Input, Overlay Out, Auto Advance, Colour, Notes, Steps. The first line holds
// eleven semicolons and one comma, so the semicolon is taken as separator and "250,5" stays one
// cell.
TEST_F(ShowctlCsvFiles, CellRules)
{
    // No header: positional from the first row, semicolons with comma decimals.
    ASSERT_EQ(import("\xEF\xBB\xBF"
                     "A;5;;fade;250,5;12;;;X;#1e8449;keep  ;Fade\r\n"
                     "B;oops;later;stinger 3;nan;-1;;no;on;magenta;;\"Cut|2|v|100\nx|||-200\n|skipped\"\r\n"
                     ";;;;;;;;;;;\r\n"
                     ";2:00;;zoom;;abc;;;1;word;;\r\n"),
              "");
    ASSERT_EQ(rundown.data().segments.size(), 3u) << "a row of separators only is no segment";
    EXPECT_EQ(segment(0).name, "A");
    EXPECT_EQ(segment(0).duration, 5);
    EXPECT_EQ(segment(0).transition, "Fade");
    EXPECT_EQ(segment(0).transitionDuration, 500) << "\"250,5\" is no number";
    // Overlay numbers are held within 0 to 8: 12 becomes 8 here, -1 becomes 0 in the next row, and
    // "abc" reads as 0.
    EXPECT_EQ(segment(0).overlay, 8);
    EXPECT_TRUE(segment(0).overlayOut) << "an empty Overlay Out keeps the default";
    EXPECT_TRUE(segment(0).autoAdvance);
    EXPECT_EQ(segment(0).colour, "#1E8449");
    // Notes keep their trailing blanks, whereas names are trimmed.
    EXPECT_EQ(segment(0).notes, "keep  ");
    ASSERT_EQ(segment(0).steps.size(), 1u);
    EXPECT_EQ(segment(0).steps[0], (showctl::Step{"Fade", "", "", 0}));

    EXPECT_EQ(segment(1).duration, 0) << "an unreadable duration";
    EXPECT_EQ(segment(1).input, "later") << "an input not found stays as written";
    EXPECT_EQ(segment(1).transition, "Stinger3");
    // "nan" is not accepted as a duration, so the default stays.
    EXPECT_EQ(segment(1).transitionDuration, 500);
    EXPECT_EQ(segment(1).overlay, 0);
    EXPECT_FALSE(segment(1).overlayOut);
    EXPECT_EQ(segment(1).colour, "#FF00FF") << "a named colour";
    // Steps are split at line breaks and then at "|". The third line has nothing before its first
    // "|" and is dropped; the second keeps its name, and its -200 is raised to 0.
    ASSERT_EQ(segment(1).steps.size(), 2u);
    EXPECT_EQ(segment(1).steps[0], (showctl::Step{"Cut", "2", "v", 100}));
    EXPECT_EQ(segment(1).steps[1], (showctl::Step{"x", "", "", 0}));

    EXPECT_EQ(segment(2).name, "Segment 3") << "named after its place among the rows read";
    EXPECT_EQ(segment(2).transition, "Zoom");
    EXPECT_EQ(segment(2).overlay, 0);
    // "word" names no colour, so the segment is left without one.
    EXPECT_EQ(segment(2).colour, "");
}

TEST_F(ShowctlCsvFiles, Failures)
{
    segments({10, 20});
    // A copy taken before the failures; the comparison further down proves that not one of the
    // refused imports touched the rundown.
    const auto before = rundown.data();
    EXPECT_EQ(import("Name,Duration\r\n"), "The file contains no segments");
    EXPECT_EQ(import(""), "The file contains no segments");
    EXPECT_EQ(import("\n,,,\n"), "The file contains no segments");
    std::string error;
    EXPECT_FALSE(rundown.importCsv(folder + "/missing.csv", false, &error));
    EXPECT_EQ(error, "Unable to open " + folder + "/missing.csv");
    EXPECT_FALSE(rundown.importCsv(folder, false, &error)) << "a folder";
    EXPECT_FALSE(rundown.importCsv("/dev/zero", false, &error)) << "a device would never end";
    // Larger than the cap: refused before anything is read (a sparse file).
    QFile big(QString::fromStdString(folder + "/big.csv"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 50 << 20 is 52428800 bytes, well above the limit. resize() sets the length without the test
    // writing any data.
    big.resize(50ll << 20);
    big.close();
    EXPECT_FALSE(rundown.importCsv(folder + "/big.csv", false, &error));
    EXPECT_EQ(error, "Unable to open " + folder + "/big.csv: the file is larger than 16 MB");
    std::string many = "Name\n";
    // The loop includes 10000, so the file has 10001 rows, one more than allowed.
    for (int n = 0; n <= 10000; ++n)
        many += "s\n";
    EXPECT_EQ(import(many), "The file holds more than 10000 segments");
    EXPECT_EQ(rundown.data(), before);
    // Export does not create missing folders; it fails and names the path.
    EXPECT_FALSE(rundown.exportCsv(folder + "/no/such/folder/x.csv", &error));
    EXPECT_EQ(error, "Unable to write " + folder + "/no/such/folder/x.csv");
}

TEST_F(ShowctlCsvFiles, InvalidUtf8AndUnterminatedQuotes)
{
    ASSERT_EQ(import("Name,Notes\nBad \xFF\xFEname,\"open quote\nrest"), "");
    ASSERT_EQ(rundown.data().segments.size(), 1u);
    // Each of the two invalid bytes becomes its own U+FFFD, EF BF BD in UTF-8.
    EXPECT_EQ(segment(0).name, "Bad \xEF\xBF\xBD\xEF\xBF\xBDname");
    EXPECT_EQ(segment(0).notes, "open quote\nrest");
    // nlohmann's dump() throws on invalid UTF-8 by default, so a raw byte let into a name would
    // break the state's JSON later, far from the import.
    EXPECT_NO_THROW(rundown.stateJson().dump());
}

TEST_F(ShowctlCsvFiles, AppendKeepsTheRunReplaceEndsIt)
{
    segments({10, 20});
    // next() on a rundown that has not begun makes segment 0 live. Appending adds behind it, so
    // the live index stays valid; replacing removes the live segment, so the run has to end.
    rundown.next();
    ASSERT_TRUE(rundown.started());
    ASSERT_EQ(import("Name\nMore\n", true), "");
    EXPECT_EQ(rundown.data().segments.size(), 3u);
    EXPECT_TRUE(rundown.started());
    EXPECT_EQ(rundown.liveIndex(), 0);
    ASSERT_EQ(import("Name\nOnly\n"), "");
    EXPECT_EQ(rundown.data().segments.size(), 1u);
    EXPECT_FALSE(rundown.started());
    EXPECT_TRUE(rundown.liveId().empty());
}

TEST_F(ShowctlCsvFiles, ExportThenImport)
{
    addInput("Cam");
    // These two titles differ only in case and count as the same, so a title could not tell key-2
    // from key-3. The export writes "Cam" for the first input but the number 3 for the last.
    addInput("Twin");
    addInput("twin");
    rundown.edit([](showctl::RundownData& data) {
        showctl::Segment a;
        a.name = "  Intro, \"the\" start ";
        a.duration = 90.7;
        a.input = "key-1";
        a.transition = "Zoom";
        a.transitionDuration = 0.25;
        a.overlay = 2;
        a.overlayInput = "key-3";
        a.overlayOut = false;
        a.autoAdvance = true;
        a.colour = "#C0392B";
        a.notes = "line 1\r\nline 2";
        a.steps = {{"Fade", "key-1", "v|x", 0}, {"Cut", "", "", 2000}};
        showctl::Segment b;
        b.name = "Open";
        b.duration = 0;
        b.transitionDuration = 1e7;
        data.segments = {a, b};
    });
    const std::string path = folder + "/out.csv";
    ASSERT_TRUE(rundown.exportCsv(path));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string bytes = file.readAll().toStdString();
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // The three bytes of the mark are cut off first; Python would otherwise read them as part of
    // the first header, which would then not equal "Name".
    const Rows rows = pythonRows(bytes.substr(3), ',');
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Name", "Duration", "Input", "Transition", "Transition Duration",
                                                 "Overlay", "Overlay Input", "Overlay Out", "Auto Advance", "Colour",
                                                 "Notes", "Steps"}));
    // 90.7 s is written as 01:30, which drops the fraction, so the import can only give back 90.
    // Input keys become titles in the steps as well.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"  Intro, \"the\" start ", "01:30", "Cam", "Zoom", "0.25", "2", "3",
                                                 "No", "Yes", "#C0392B", "line 1\r\nline 2",
                                                 "Fade|Cam|v|x|0\nCut|||2000"}));
    EXPECT_EQ(rows[2][1], "00:00");
    EXPECT_EQ(rows[2][4], "1e+07");

    // A copy, because the import replaces the segments; the reference below is taken afterwards
    // and sees the new ones.
    const auto before = rundown.data().segments;
    ASSERT_TRUE(rundown.importCsv(path, false));
    const auto& after = rundown.data().segments;
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].name, "Intro, \"the\" start") << "names lose surrounding blanks";
    EXPECT_EQ(after[0].duration, 90) << "whole seconds";
    EXPECT_EQ(after[0].input, "key-1");
    EXPECT_EQ(after[0].overlayInput, "key-3") << "a shared title travels by number";
    // Ids are not in the file, so an imported segment gets a new one even when it came from this
    // rundown.
    EXPECT_NE(after[0].id, before[0].id);
    EXPECT_EQ(after[0].notes, before[0].notes);
    EXPECT_EQ(after[0].transitionDuration, 0.25);
    EXPECT_EQ(after[0].overlayOut, false);
    EXPECT_EQ(after[0].autoAdvance, true);
    // "v|x" was split at "|": the value keeps only "v".
    EXPECT_EQ(after[0].steps[0], (showctl::Step{"Fade", "key-1", "v", 0}));
    EXPECT_EQ(after[0].steps[1], (showctl::Step{"Cut", "", "", 2000}));
}

// A segment stored from elsewhere keeps its storer through an export and
// this user's import of it (a thirteenth column, written only then); a
// reader from elsewhere is the storer of all, whatever the file says.
TEST_F(ShowctlCsvFiles, WhoStoredASegmentFromElsewhereTravelsWithIt)
{
    const Caller lan{.origin = CallOrigin::Tcp, .peer = "10.0.0.2"};
    // One segment has no storer, meaning this user's own, and one is marked with a caller on the
    // network. A single marked segment is enough to add the column for all rows.
    rundown.edit([&](showctl::RundownData& data) {
        showctl::Segment mine, theirs;
        mine.name = "Mine";
        theirs.name = "Theirs";
        theirs.storedBy = lan;
        data.segments = {mine, theirs};
    });
    const std::string path = folder + "/marked.csv";
    ASSERT_TRUE(rundown.exportCsv(path));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Rows rows = pythonRows(file.readAll().toStdString().substr(3), ',');
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].back(), "Stored By");
    EXPECT_EQ(rows[1].back(), "");
    EXPECT_EQ(rows[2].back(), R"({"peer":"10.0.0.2","way":"TCP"})");

    ASSERT_TRUE(rundown.importCsv(path, false));
    // Without a storer argument the marks in the file decide: an empty cell stays unmarked and a
    // readable one is restored.
    EXPECT_EQ(segment(0).storedBy, std::nullopt);
    EXPECT_EQ(segment(1).storedBy, StoredBy(lan));
    std::string error;
    // Reading and importing are separate steps here, so that a storer can be given to the second.
    // It then overrides the file for every row, including the one with no mark and the one naming
    // somebody else.
    const auto read = showctl::Rundown::readCsvRows(path, &error);
    ASSERT_TRUE(read);
    const Caller osc{.origin = CallOrigin::Osc, .peer = "10.0.0.9"};
    ASSERT_TRUE(rundown.importRows(*read, false, &error, storerOf(osc)));
    EXPECT_EQ(segment(0).storedBy, StoredBy(osc));
    EXPECT_EQ(segment(1).storedBy, StoredBy(osc));

    ASSERT_EQ(import("Name,Stored By\nA,not json\nB,\n"), "");
    // An unreadable mark does not make the segment this user's: it is stored as coming from
    // another's file. Only an empty cell leaves it unmarked.
    EXPECT_EQ(segment(0).storedBy, StoredBy(Caller{.origin = CallOrigin::OthersFile})) << "a mark that does not read";
    EXPECT_EQ(segment(1).storedBy, std::nullopt);

    // Drops the second segment and clears the mark of the first, so no storer is left and the
    // extra column must disappear.
    rundown.edit([](showctl::RundownData& data) { data.segments.resize(1), data.segments[0].storedBy.reset(); });
    ASSERT_TRUE(rundown.exportCsv(path));
    // The handle still stands at the end of the earlier export; reopening reads the new one from
    // its start.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(pythonRows(file.readAll().toStdString().substr(3), ',')[0].size(), 12u) << "this user's: twelve columns";
}

}  // namespace
}  // namespace kvn::test
