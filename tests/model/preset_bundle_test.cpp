// Bundles: a show with its media in one archive, unpacked beside it on open.
#include "model/json_fields.h"
#include "platform/zip_archive.h"
#include "preset_test_support.h"

#include <QDir>
#include <QTest>
#include <algorithm>

namespace kvn {

namespace {

QString makeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::writeBytes(path, content);
    return path;
}

std::vector<ZipEntryInfo> entriesOf(const QString& bundle)
{
    ZipReader zip;
    std::vector<ZipEntryInfo> out;
    if (zip.open(bundle))
        for (int i = 0; i < zip.count(); ++i)
            out.push_back(*zip.entry(i));
    return out;
}

Json bundledPreset(const QString& bundle)
{
    ZipReader zip;
    if (!zip.open(bundle))
        return {};
    for (int i = 0; i < zip.count(); ++i)
        if (zip.entry(i)->name == "preset.kavr")
            return parseJson(zip.extractToMemory(i, 1 << 24)->toStdString());
    return {};
}

// An archive holding exactly these entries.
void writeArchive(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& entries)
{
    ZipWriter zip;
    ASSERT_TRUE(zip.create(path));
    for (const auto& [name, data] : entries)
        ASSERT_TRUE(zip.addBufferDeflated(name, data));
    ASSERT_TRUE(zip.finish());
}

std::string path(const QString& p) { return p.toStdString(); }

TitleField titleField(const std::string& type, const std::string& value)
{
    TitleField field;
    field.type = type;
    field.value = value;
    return field;
}

}  // namespace

class BundleTest : public PresetsTest {
protected:
    BundleTest()
    {
        src = folder + "/src";
        intro = makeFile(src + "/intro.mp4", "intro video bytes");
        logo = makeFile(src + "/logo.png", "logo picture");
        lut = makeFile(src + "/film.cube", "LUT_3D_SIZE 2");
        QDir().mkpath(src + "/stills");
        for (int i = 0; i < 10; ++i)
            items.push_back(makeFile(src + QString("/item%1.png").arg(i), QByteArray("item ") + QByteArray::number(i)));

        ProductionState& show = store.state;
        show.inputs[0].source.path = path(intro);
        ListState& list = show.inputs[0].list.emplace();
        for (const QString& item : items)
            list.items.push_back(ListItem{path(item), true, ""});
        show.inputs[1].source.path = path(intro);  // two inputs sharing one file
        show.inputs[1].source.files = {path(logo), "https://example.com/a.png"};
        InputState extra = show.inputs[1];
        extra.key = "extra";
        extra.title = "bundle:media/evil";
        extra.source.path = path(src + "/stills");
        extra.source.files.reset();
        extra.effects.push_back(EffectState{"e1", "LUT", true, 1.0, path(lut), {}});
        extra.gt = TitleState{};
        extra.gt->fields = {titleField("Image", path(logo)), titleField("Text", path(logo)),
                            titleField("Text", "bundle:media/0_intro.mp4")};
        show.inputs.push_back(extra);
        InputState missing = show.inputs[1];
        missing.key = "missing";
        missing.source.path = path(src + "/gone.mp4");
        missing.source.files.reset();
        show.inputs.push_back(missing);
        store.renumberInputs();
        store.state.unsaved = true;
    }

    QString src, intro, logo, lut;
    std::vector<QString> items;
};

TEST_F(BundleTest, WritesStoredMediaInNameOrderThenThePreset)
{
    const QString bundle = folder + "/Show.kavrz";
    presets.save(bundle);
    EXPECT_FALSE(store.state.unsaved);
    EXPECT_EQ(store.state.presetName, "Show");
    EXPECT_EQ(store.settings.recentPresets.front(), path(bundle));
    EXPECT_EQ(test::fileMode(bundle), 0600);

    const std::vector<ZipEntryInfo> entries = entriesOf(bundle);
    ASSERT_EQ(entries.size(), 16u);  // intro, 10 items, intro again, logo, LUT, title image; preset
    std::vector<std::string> names;
    for (const ZipEntryInfo& e : entries)
        names.push_back(e.name);
    EXPECT_EQ(names.back(), "preset.kavr");
    EXPECT_EQ(entries.back().method, ZipMethod::Deflated);
    names.pop_back();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "media in ascending byte order of their names";
    EXPECT_EQ(names[0], "media/0_intro.mp4");
    EXPECT_EQ(names[1], "media/10_item9.png");
    EXPECT_EQ(names[2], "media/11_intro.mp4");
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        EXPECT_EQ(entries[i].method, ZipMethod::Stored) << entries[i].name;

    const Json state = bundledPreset(bundle)["state"];
    EXPECT_FALSE(bundledPreset(bundle).contains("unsaved"));
    const Json& inputs = state["inputs"];
    EXPECT_EQ(inputs[0]["source"]["path"], "bundle:media/0_intro.mp4");
    EXPECT_EQ(inputs[0]["list"]["items"][9]["path"], "bundle:media/10_item9.png");
    EXPECT_EQ(inputs[1]["source"]["path"], "bundle:media/11_intro.mp4");
    EXPECT_EQ(inputs[1]["source"]["files"], (Json{"bundle:media/12_logo.png", "https://example.com/a.png"}));
    EXPECT_EQ(inputs[2]["source"]["path"], path(src + "/stills")) << "a folder is no media file";
    EXPECT_EQ(inputs[2]["effects"][0]["file"], "bundle:media/13_film.cube");
    EXPECT_EQ(inputs[2]["gt"]["fields"][0]["value"], "bundle:media/14_logo.png");
    EXPECT_EQ(inputs[2]["gt"]["fields"][1]["value"], path(logo)) << "only image fields are media";
    EXPECT_EQ(inputs[3]["source"]["path"], path(src + "/gone.mp4"));
    EXPECT_EQ(store.state.inputs[0].source.path, path(intro)) << "the show in memory is unchanged";
}

// An open asked for after a save reads the saved file, however long the
// save takes beside the GUI thread (a bundle copies its media).
TEST_F(BundleTest, AnOpenAfterASaveBesideReadsTheSavedBundle)
{
    makeFile(intro, QByteArray(48 << 20, 'v'));
    store.patch([](ProductionState& s) { s.inputs[0].title = "Saved, then opened"; }, true);
    std::string saved, opened;
    presets.saveBeside(folder + "/Show.kavrz", [&](const std::string* error) { saved = error ? *error : "saved"; });
    presets.openBeside(folder + "/Show.kavrz", false,
                       [&](const std::string* error, const PresetOpened&) { opened = error ? *error : "opened"; });
    QTRY_VERIFY_WITH_TIMEOUT(!opened.empty(), 20000);
    EXPECT_EQ(opened, "opened");
    EXPECT_EQ(saved, "saved");
    EXPECT_EQ(store.state.inputs[0].title, "Saved, then opened");
    EXPECT_EQ(store.state.presetName, "Show");
}

TEST_F(BundleTest, OpensOnAnotherMachineAndSavesBackInPlace)
{
    presets.save(folder + "/Show.kavrz");
    const QString moved = test::freshFolder("elsewhere") + "/Show.kavrz";
    ASSERT_TRUE(QFile::rename(folder + "/Show.kavrz", moved));
    QDir(src).removeRecursively();

    presets.open(moved, false);
    const QString media = QFileInfo(moved).absolutePath() + "/Show_media";
    const ProductionState& show = store.state;
    EXPECT_EQ(show.presetPath, path(moved));
    EXPECT_EQ(show.presetName, "Show");
    EXPECT_FALSE(show.unsaved);
    EXPECT_EQ(show.inputs[0].source.path, path(media + "/0_intro.mp4"));
    EXPECT_EQ(test::fileBytes(media + "/0_intro.mp4"), "intro video bytes");
    EXPECT_EQ(test::fileBytes(media + "/11_intro.mp4"), "intro video bytes");
    EXPECT_EQ(show.inputs[0].list->items[3].path, path(media + "/4_item3.png"));
    EXPECT_EQ(test::fileBytes(media + "/4_item3.png"), "item 3");
    EXPECT_EQ(show.inputs[1].source.files->at(1), "https://example.com/a.png");
    EXPECT_EQ(show.inputs[2].effects[0].file, path(media + "/13_film.cube"));
    EXPECT_EQ(show.inputs[2].gt->fields[0].value, path(media + "/14_logo.png"));
    EXPECT_EQ(show.inputs[2].title, "bundle:media/evil") << "only media references are rewritten";
    EXPECT_EQ(show.inputs[2].gt->fields[2].value, "bundle:media/0_intro.mp4");
    EXPECT_EQ(store.settings.recentPresets.front(), path(moved));

    presets.save(moved);
    EXPECT_EQ(entriesOf(moved).size(), 16u) << "every file collected again, now from the media folder";
    EXPECT_EQ(bundledPreset(moved)["state"]["inputs"][0]["source"]["path"], "bundle:media/0_0_intro.mp4");
}

TEST_F(BundleTest, BadBundlesLeaveTheShowAlone)
{
    const ProductionState before = store.state;
    const QString notZip = makeFile(folder + "/text.kavrz", "just text");
    EXPECT_EQ(test::errorOf([&] { presets.open(notZip, false); }), "Not a valid Kavren bundle");
    EXPECT_FALSE(QFileInfo::exists(folder + "/text_media")) << "nothing unpacked";

    const QString noPreset = folder + "/empty.kavrz";
    writeArchive(noPreset, {{"media/a.png", "a"}, {"other.txt", "ignored"}});
    EXPECT_EQ(test::errorOf([&] { presets.open(noPreset, false); }), "Bundle has no preset");
    EXPECT_EQ(test::fileBytes(folder + "/empty_media/a.png"), "a") << "media already unpacked stay";

    const QString emptyPreset = folder + "/blank.kavrz";
    writeArchive(emptyPreset, {{"preset.kavr", ""}});
    EXPECT_EQ(test::errorOf([&] { presets.open(emptyPreset, false); }), "Bundle has no preset");

    const QString array = folder + "/array.kavrz";
    writeArchive(array, {{"preset.kavr", "[\"secret-key\"]"}});
    EXPECT_EQ(test::errorOf([&] { presets.open(array, false); }), "Unable to open " + path(array) + ": not a preset document");

    EXPECT_EQ(store.state, before);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(BundleTest, EntriesThatWouldLeaveTheMediaFolderAreRefused)
{
    const QString outside = test::freshFolder("outside");
    const QString bundle = outside + "/inner/Evil.kavrz";
    QDir().mkpath(outside + "/inner");
    writeArchive(bundle, {{"media/../../x.txt", "escaped"},
                          {"media/..\\..\\y.txt", "escaped"},
                          {"media/..", "escaped"},
                          {"media//etc/z.txt", "escaped"},
                          {"media/sub/ok.png", "fine"},
                          {"../w.txt", "escaped"},
                          {"preset.kavr", R"({"inputs": [{"source": {"path": "bundle:media/sub/ok.png"}},
                                                         {"source": {"path": "bundle:media/../../x.txt"}}]})"}});
    presets.open(bundle, false);
    const QString media = outside + "/inner/Evil_media";
    EXPECT_EQ(QDir(media).entryList(QDir::Files | QDir::NoDotAndDotDot).join(' ').toStdString(), "ok.png");
    for (const char* escaped : {"/x.txt", "/y.txt", "/w.txt", "/inner/x.txt", "/inner/w.txt", "/z.txt"})
        EXPECT_FALSE(QFileInfo::exists(outside + escaped)) << escaped;
    EXPECT_EQ(store.state.inputs[0].source.path, path(media + "/ok.png"));
    EXPECT_EQ(store.state.inputs[1].source.path, path(media + "/x.txt")) << "a reference names a file in the folder only";
}

TEST_F(BundleTest, FailedBundleWriteIsAnError)
{
    const QString target = folder + "/Taken.kavrz";
    QDir().mkpath(target + "/keep");  // a folder where the bundle would go
    const std::string taken = test::errorOf([&] { presets.save(target); });
    EXPECT_TRUE(taken.starts_with("Unable to save " + target.toStdString() + ": ")) << taken;
    EXPECT_TRUE(QFileInfo(target + "/keep").isDir());
    EXPECT_TRUE(store.state.unsaved) << "the show is still unsaved";
    EXPECT_NE(store.state.presetPath, path(target));
    EXPECT_TRUE(store.settings.recentPresets.empty());
    const std::string missing = test::errorOf([&] { presets.save(folder + "/missing/Show.kavrz"); });
    EXPECT_TRUE(missing.starts_with("Unable to save " + (folder + "/missing/Show.kavrz").toStdString() + ": ")) << missing;
    QStringList left = QDir(folder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left.join(' ').toStdString(), "Taken.kavrz src") << "no temporary left behind";
}

}  // namespace kvn
