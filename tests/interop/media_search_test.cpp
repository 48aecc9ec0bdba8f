// Finding a preset's media near the preset file: the preset's folder, a
// folder named like the reference's own, the bounded walk (depth 4 against
// 5, names without case and composition, a link loop), the parent folder
// but not its other children; and the import report's texts and file.
#include "interop/media_search.h"

#include "qstring_print.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace kvn::vmixio;

namespace {

// Makes an empty file and the folders above it. A failed ASSERT leaves this helper only, so the
// test that called it goes on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A temporary folder whose subfolder "show" stands for the preset's. The parent and sibling
// folders of the preset therefore lie inside the tree as well, and all of it is removed when the
// Tree goes out of scope.
struct Tree {
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    QString preset() const { return dir.path() + "/show"; }  // the preset's folder
    QString at(const QString& rel) const { return dir.path() + "/" + rel; }
};

}  // namespace

TEST(MediaSearch, FindsFilesNearThePreset) {
    Tree t;
    touch(t.at("show/a.mp4"));
    touch(t.at("show/clips/b.mov"));
    touch(t.at("show/x/y/z/deep4.png"));
    touch(t.at("show/x/y/z/w/deep5.png"));
    touch(t.at("show/p/Caf\u00e9.wav"));                  // precomposed on disk
    touch(t.at("parent.mp3"));
    touch(t.at("sibling/next.mp3"));
    QDir().mkpath(t.at("show/loop"));
    // The link points back at "show" itself, so a walk that followed it without a limit would meet
    // the same files again and again. The expected paths below are those that do not pass through
    // the link.
    ASSERT_EQ(symlink(t.at("show").toLocal8Bit().constData(), t.at("show/loop/back").toLocal8Bit().constData()), 0);

    MediaSearch search(t.preset());
    struct Case { const char* reference; QString expected; };
    // Depth counts the file's own name: x/y/z/deep4.png is four steps below the preset's folder
    // and is found, x/y/z/w/deep5.png is five and is not. A URL comes back as it was given, and a
    // reference without a file name gives an empty text.
    const Case cases[] = {
        {"C:\\media\\a.mp4", t.at("show/a.mp4")},
        {"D:\\old\\clips\\b.mov", t.at("show/clips/b.mov")},   // the reference's own folder name
        {"C:\\x\\DEEP4.PNG", t.at("show/x/y/z/deep4.png")},   // case ignored, depth 4
        {"C:\\x\\deep5.png", ""},                             // depth 5 is too deep
        {"C:\\m\\Cafe\u0301.WAV", t.at("show/p/Caf\u00e9.wav")},  // combining accent, other case
        {"C:\\m\\parent.mp3", t.at("parent.mp3")},
        {"C:\\m\\next.mp3", ""},                               // a sibling folder is not searched
        {"http://host/a.mp4", "http://host/a.mp4"},
        {"", ""},
        {"C:\\media\\", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(search.findFile(c.reference), c.expected) << c.reference;
    // The path exists, so it is returned although the preset folder given here holds nothing of
    // that name.
    EXPECT_EQ(findMediaFile(t.at("show/a.mp4"), "/nowhere"), t.at("show/a.mp4")) << "an existing file stays";
}

TEST(MediaSearch, FindsFolders) {
    Tree t;
    QDir().mkpath(t.at("show/a/Photos"));
    QDir().mkpath(t.at("show/a/b/c/d/Deep"));
    QDir().mkpath(t.at("Up"));
    MediaSearch search(t.preset());
    // Separators at the end are dropped before the last name is taken, so "photos" is searched for
    // and matches "Photos" without case.
    EXPECT_EQ(search.findFolder("C:\\Users\\me\\photos\\\\"), t.at("show/a/Photos"));
    EXPECT_EQ(search.findFolder("C:\\x\\Deep"), "") << "depth 5";
    // "Up" lies beside the preset's folder, not in it: folders too are looked for in the parent.
    EXPECT_EQ(search.findFolder("C:\\x\\up"), t.at("Up"));
    // An existing folder is returned without the two separators at its end.
    EXPECT_EQ(search.findFolder(t.at("show/a/") + "/"), t.at("show/a"));
    EXPECT_EQ(search.findFolder("http://h/x"), "");
    EXPECT_EQ(search.findFolder("C:\\"), "") << "a drive root keeps its separator and names nothing";
}

// One search and one report are passed through every call, and the two lists are checked after the
// last, so they also show which calls add nothing.
TEST(MediaSearch, ResolversFillTheReport) {
    Tree t;
    touch(t.at("show/a.mp4"));
    QDir().mkpath(t.at("show/Stills"));
    MediaSearch search(t.preset());
    Report report;
    EXPECT_EQ(resolveMediaPath("C:\\m\\a.mp4", search, report), t.at("show/a.mp4"));
    // A file that is not found keeps its reference, so the path is not lost, and goes into the
    // missing list.
    EXPECT_EQ(resolveMediaPath("C:\\m\\gone.mp4", search, report), "C:\\m\\gone.mp4");
    // A stream address and a file that already exists come back unchanged and enter neither list.
    EXPECT_EQ(resolveMediaPath("rtsp://cam/1", search, report), "rtsp://cam/1");
    EXPECT_EQ(resolveMediaPath(t.at("show/a.mp4"), search, report), t.at("show/a.mp4"));
    EXPECT_EQ(resolveMediaFolder("C:\\Stills", search, report), t.at("show/Stills"));
    // A folder that is not found gives an empty text, unlike a file, and is not listed as missing.
    EXPECT_EQ(resolveMediaFolder("C:\\Nowhere", search, report), "");
    EXPECT_EQ(report.missing, QStringList{"C:\\m\\gone.mp4"});
    EXPECT_EQ(report.found, (QStringList{"C:\\m\\a.mp4 \u2192 " + t.at("show/a.mp4"), "C:\\Stills \u2192 " + t.at("show/Stills")}));

    // The resolvers do not count inputs, so the number is set here. The "2 media files found" of
    // the summary are one file and one folder.
    report.inputs = 3;
    EXPECT_EQ(report.summary(), "3 inputs; 2 media files found next to the preset; missing: C:\\m\\gone.mp4");
    report.fromCache = true;
    report.notes << "n1";
    EXPECT_EQ(reportDetailText(report), "Inputs: 3\nOpened with the Kavren settings saved in this preset.\n\n"
                                        "Media not found (1):\n  C:\\m\\gone.mp4\n\nMedia found next to the preset (2):\n  " +
                                            report.found.named()[0] + "\n  " + report.found.named()[1] + "\n\nNotes:\n  n1");
    // Parts without entries are left out of both texts, so an empty report is its input count
    // alone.
    EXPECT_EQ(Report{.inputs = 3}.summary(), "3 inputs");
    EXPECT_EQ(reportDetailText(Report{}), "Inputs: 0");
}

// A List of 165,000 missing files: the report names a bounded number of
// them wherever it is read (the log's summary, the window, the JSON file)
// and counts the rest.
TEST(ImportReport, NamesABoundedNumberAndCountsTheRest) {
    Report report;
    report.inputs = 1;
    for (int n = 0; n < 165000; ++n) report.missing << QStringLiteral("C:\\Clips\\%1.mp4").arg(n);
    // The count and the named entries are kept apart: count() gives all 165000, named() no more
    // than kNamed.
    EXPECT_EQ(report.missing.count(), 165000);
    EXPECT_EQ(report.missing.named().size(), ReportEntries::kNamed);
    // The summary names ten of them, and 165000 - 10 leaves 164990.
    EXPECT_EQ(report.summary(), "1 inputs; missing: C:\\Clips\\0.mp4, C:\\Clips\\1.mp4, C:\\Clips\\2.mp4, "
                                "C:\\Clips\\3.mp4, C:\\Clips\\4.mp4, C:\\Clips\\5.mp4, C:\\Clips\\6.mp4, "
                                "C:\\Clips\\7.mp4, C:\\Clips\\8.mp4, C:\\Clips\\9.mp4 and 164990 more");
    const QStringList lines = reportDetailText(report).split(u'\n');
    // Three lines come first (the inputs, a blank one, the heading), then the kNamed entries and
    // one line for the rest. That line says 164900, so 100 are named.
    EXPECT_EQ(lines.size(), 3 + ReportEntries::kNamed + 1);
    EXPECT_EQ(lines[2], "Media not found (165000):");
    EXPECT_EQ(lines.last(), "  \u2026 and 164900 more");

    // writeReport takes only a path and writes the last import and export reports, which the whole
    // process shares. The report is put there first and cleared again below, so that it does not
    // reach another test.
    lastImportReport() = report;
    const QString path = QDir::temp().filePath("kvn-report-bounded.json");
    writeReport(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const nlohmann::json written = nlohmann::json::parse(file.readAll().toStdString());
    EXPECT_EQ(written["missing"].size(), std::size_t(ReportEntries::kNamed));
    EXPECT_EQ(written["missingCount"], 165000);
    // The file's size follows the named entries and not the 165000 missing ones.
    EXPECT_LT(file.size(), 16 * 1024);
    lastImportReport() = Report{};
    QFile::remove(path);
}

TEST(MediaSearch, RelativePathsAreThePresetsAndSystemFoldersAreNotEntered) {
    Tree t;
    touch(t.at("show/clip.mp4"));
    touch(t.at("media/b.mp4"));
    MediaSearch search(t.preset());
    Report report;
    // Beside the preset, never in the working folder of the program.
    EXPECT_EQ(resolveMediaPath("clip.mp4", search, report), t.at("show/clip.mp4"));
    EXPECT_EQ(resolveMediaPath("../media/b.mp4", search, report), t.at("media/b.mp4"));
    // A relative path becomes a full one beside the preset even when no such file exists, whereas
    // a drive path that is not found comes back unchanged.
    EXPECT_EQ(resolveMediaPath("later.mp4", search, report), t.at("show/later.mp4")) << "not found: kept beside the preset";
    // Into a system folder, climbing or not: not taken at all.
    const QString climb = QString("../").repeated(40) + "etc/passwd";
    for (const QString& path : {climb, QString("/etc/passwd"), QString("/proc/self/environ"), QString("/dev/zero")}) {
        EXPECT_TRUE(search.refused(path)) << path.toStdString();
        EXPECT_EQ(resolveMediaPath(path, search, report), "") << path.toStdString();
    }
    EXPECT_EQ(resolveMediaFolder("/etc", search, report), "");
    EXPECT_TRUE(report.notes.named().contains("/etc/passwd lies in a system folder: not opened"));
    EXPECT_TRUE(report.notes.named().contains("/etc lies in a system folder: not used"));
    // A preset that lies in a system folder itself may name its neighbours.
    EXPECT_FALSE(MediaSearch("/usr/share/kavren").refused("clip.mp4"));
    EXPECT_FALSE(search.refused("C:\\shows\\a.mp4")) << "the other vendor's own absolute paths";
}

TEST(MediaSearch, OneWalkForManyMisses) {
    Tree t;
    // i % 5 spreads the fifty files over the folders f0 to f4, so f1 exists before the late file
    // is put into it.
    for (int i = 0; i < 50; ++i) touch(t.at(QString("show/f%1/file%2.png").arg(i % 5).arg(i)));
    MediaSearch search(t.preset());
    for (int i = 0; i < 200; ++i) EXPECT_EQ(search.findFile(QString("C:\\gone%1.mp4").arg(i)), "");
    // The walk was made once: a file added now is not seen by this search.
    touch(t.at("show/f1/late.png"));
    EXPECT_EQ(search.findFile("C:\\late.png"), "");
    // A new MediaSearch walks again and finds the file, which shows that the miss above came from
    // the kept walk and not from the name or the depth.
    EXPECT_EQ(MediaSearch(t.preset()).findFile("C:\\late.png"), t.at("show/f1/late.png"));
}

TEST(ImportReport, WriteReport) {
    QTemporaryDir dir;
    // Both shared reports are cleared first, since another test in the same process may have left
    // entries in them and the whole text is compared below.
    lastImportReport() = Report{};
    lastExportReport() = Report{};
    const QString path = dir.filePath("r.json");
    writeReport(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The keys stand in alphabetical order and the file has no line break at its end. Empty lists
    // and zero counts are written, so a reader of the file finds the same keys each time.
    EXPECT_EQ(f.readAll(), "{\n  \"exportNotes\": [],\n  \"found\": [],\n  \"foundCount\": 0,\n  \"fromCache\": false,\n"
                           "  \"inputs\": 0,\n  \"missing\": [],\n  \"missingCount\": 0,\n  \"notes\": [],\n"
                           "  \"notesCount\": 0\n}");
    // The same QFile is opened again below, and opening one that is still open fails.
    f.close();
    lastImportReport().found << "a \u2192 b";
    lastExportReport().notes << "e";
    writeReport(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("\"found\": [\n    \"a \xE2\x86\x92 b\"\n  ]")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"exportNotes\": [\n    \"e\"\n  ]"));
    const QString bad = dir.filePath("no/such/r.json");
    try {
        // The folder does not exist and is not made: the write throws with the path in its text
        // and leaves nothing behind.
        writeReport(bad);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write " + bad.toStdString());
    }
    EXPECT_FALSE(QFile::exists(bad));
    lastImportReport() = Report{};
    lastExportReport() = Report{};
}
