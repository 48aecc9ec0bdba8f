// The scan's records: which classes are effects, the records as JSON with
// their tolerance for what others wrote, the scan cache file, and the
// module information file of a bundle.
#include "audio/vst/scan_cache.h"
#include "audio/vst/scan_records.h"
#include "audio/vst/scanner.h"
#include "model/folders.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::vst {

namespace {
using nlohmann::json;

// A good record with nearly every field set, so that one lost on the way through JSON or the cache
// file shows in a comparison. The error stays empty, as it does for a module that was read.
ModuleRecord sample()
{
    ModuleRecord r;
    r.path = "/usr/lib/vst3/Echo.vst3";
    r.mtime = 1700000000;
    r.ok = true;
    r.method = kMethodChild;
    r.classes = {{"Echo", "Maker", "ABCDEF0123456789ABCDEF0123456789", "Audio Module Class", "Fx|Delay", "2.1", "VST 3.7"}};
    return r;
}

// Makes the folders on the way and replaces any earlier text, so a loop can write one case after
// another to the same path.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A missing file and an empty one both give an empty array.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

TEST(EffectClass, ProcessorsUnlessOnlyAnInstrument)
{
    // The category must match exactly. A processor is left out only when its sub-categories name
    // Instrument without Fx, so "Fx|Instrument" and an empty text both count as effects.
    const struct {
        const char* category;
        const char* subCategories;
        bool effect;
    } cases[] = {
        {"Audio Module Class", "", true},
        {"Audio Module Class", "Fx|Dynamics", true},
        {"Audio Module Class", "Instrument|Synth", false},
        {"Audio Module Class", "Fx|Instrument", true},
        {"Audio Module Class", "instrument", true},  // plain, case-sensitive tests
        {"Component Controller Class", "Fx", false},
        {"audio module class", "Fx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isEffectClass({"n", "v", "u", c.category, c.subCategories, "", ""}), c.effect)
            << c.category << " / " << c.subCategories;
}

TEST(ScanRecords, JsonRoundTripsAndWrongTypesMakeARecordUnusable)
{
    EXPECT_EQ(recordFromJson(recordJson(sample())), sample());
    EXPECT_EQ(recordFromJson(json::object()), ModuleRecord{}) << "every key has a default";
    // `classes` that is no array is read as no classes, while an array with a bad entry, as in the
    // texts below, makes the whole record unusable.
    const json partial = {{"path", "/p.vst3"}, {"ok", true}, {"classes", "not an array"}};
    ASSERT_TRUE(recordFromJson(partial));
    EXPECT_TRUE(recordFromJson(partial)->classes.empty());

    // Types are not converted: 1 is no boolean, 1.5 is no time, and a null is not the same as a
    // missing key, which would get its default.
    for (const char* text : {R"({"path": 5})", R"({"mtime": "1"})", R"({"mtime": 1.5})", R"({"ok": 1})",
                             R"({"error": null})", R"({"classes": [{"name": 3}]})", R"({"classes": [7]})",
                             R"([1, 2])"})
        EXPECT_FALSE(recordFromJson(json::parse(text))) << text;
}

TEST(ScanCache, SavesAtomicallyAndReadsOnlyWhatIsUsable)
{
    // The cache goes into a folder of the test's own, so the user's real one is neither read nor
    // overwritten.
    setDataFolderOverride(kvn::test::freshFolder("cache-data"));
    const QString path = dataFolder() + "/vst3-cache.json";
    EXPECT_TRUE(loadScanCache().empty()) << "no file";

    // Failures are cached like successes, which saves starting a child for a broken module on
    // every pass.
    ModuleRecord failed;
    failed.path = "/p/Broken.vst3";
    failed.mtime = 5;
    failed.error = "The plugin crashed while scanning";
    failed.method = kMethodChild;
    saveScanCache({sample(), failed});
    const QByteArray text = read(path);
    EXPECT_TRUE(text.startsWith("{\n \"modules\": [\n  {\n   \"classes\": [")) << text.left(60).constData()
                                                                            << " (one space a level, keys in order)";
    EXPECT_EQ(loadScanCache(), (std::vector<ModuleRecord>{sample(), failed}));
    // The saved file must be the only trace: no temporary file may remain beside it under either
    // kind of name.
    EXPECT_TRUE(QDir(dataFolder()).entryList({"*.tmp", "vst3-cache.json.*"}, QDir::Files | QDir::Hidden).isEmpty());

    // A file whose outer shape is wrong gives no records, while a bad entry costs only itself: of
    // the four in the last case two remain. The version is not checked, as 2 and a missing one are
    // both read.
    const struct {
        const char* text;
        std::size_t records;
    } files[] = {
        {"not json {", 0},
        {R"([])", 0},
        {R"({"version": 1})", 0},
        {R"({"version": 1, "modules": {}})", 0},
        {R"({"version": 2, "modules": [{"path": "/a.vst3", "ok": true}]})", 1},
        {R"({"modules": [{"path": "/a.vst3"}, {"path": 3}, "x", {"path": "/b.vst3", "mtime": 9}]})", 2},
    };
    for (const auto& f : files) {
        write(path, f.text);
        EXPECT_EQ(loadScanCache().size(), f.records) << f.text;
    }

    // A cache that cannot be written (its name taken by a folder): nothing
    // is written, nothing is left behind.
    QFile::remove(path);
    QDir().mkpath(path);
    saveScanCache({sample()});
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(ScanCache, ARecordStandsForItsModuleWhilePathAndTimeAreTheSame)
{
    const std::vector<ModuleRecord> cache{sample()};
    // The result points into the vector passed in, so it is valid only while that vector lives and
    // is not changed.
    EXPECT_EQ(cachedRecord(cache, sample().path, sample().mtime), &cache[0]);
    EXPECT_EQ(cachedRecord(cache, sample().path, sample().mtime + 1), nullptr);
    // Paths are compared as text, so the same folder with a slash at its end is a different
    // module.
    EXPECT_EQ(cachedRecord(cache, sample().path + "/", sample().mtime), nullptr);
}

TEST(ModuleInfo, DescribesABundleFromItsFileWithComments)
{
    const QString bundle = kvn::test::freshFolder("info") + "/Echo.vst3";
    // The text has comments, which strict JSON does not allow, so the reader has to accept them.
    write(bundle + "/Contents/Resources/moduleinfo.json", read(KVN_TEST_DATA "/moduleinfo_commented.json"));
    ModuleRecord record;
    record.path = bundle.toStdString();
    ASSERT_TRUE(readModuleInfo(record.path, record));
    EXPECT_TRUE(record.ok);
    EXPECT_EQ(record.method, "moduleinfo");
    EXPECT_EQ(record.classes,
              (std::vector<ClassRecord>{
                  {"Echo", "Class Vendor", "ABCDEF0123456789ABCDEF0123456789", "Audio Module Class", "Fx|Delay", "2.1",
                   "VST 3.7.9"},
                  {"Echo Controller", "Factory Vendor", "abcdef0123456789abcdef0123456780",
                   "Component Controller Class", "", "", ""}}))
        << "the id kept as written, the empty one left out";
}

TEST(ModuleInfo, AnUnusableFileLeavesTheRecordForTheChild)
{
    const QString bundle = kvn::test::freshFolder("info-bad") + "/Echo.vst3";
    // One flaw spoils the whole file: a wrong type in a single class or in the factory's vendor
    // means that no part of it is used, even when the list of classes itself is in order.
    const char* files[] = {
        "",
        "not json",
        R"([{"CID": "AB"}])",
        R"({"Name": "No classes"})",
        R"({"Classes": {"CID": "AB"}})",
        R"({"Classes": [42]})",
        R"({"Classes": [{"CID": 12}]})",
        R"({"Classes": [{"CID": "AB", "Sub Categories": "Fx"}]})",
        R"({"Classes": [{"CID": "AB", "Sub Categories": ["Fx", 3]}]})",
        R"({"Factory Info": {"Vendor": false}, "Classes": []})",
    };
    for (const char* text : files) {
        write(bundle + "/Contents/Resources/moduleinfo.json", text);
        ModuleRecord record;
        // A text put there beforehand shows that a failed read leaves the record as it was, so the
        // caller can pass the same record on to another way of scanning.
        record.error = "untouched";
        EXPECT_FALSE(readModuleInfo(bundle.toStdString(), record)) << text;
        EXPECT_EQ(record.error, "untouched");
    }
    ModuleRecord record;
    // A bundle that does not exist is the same plain refusal as one with a bad file.
    EXPECT_FALSE(readModuleInfo((bundle + "/missing.vst3").toStdString(), record));
}

}  // namespace kvn::vst
