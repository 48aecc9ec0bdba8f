// The built-in catalogue, the template list and every way an id resolves,
// title files and the reload of a title input.
#include "model/input_defaults.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/title_hooks.h"
#include "support/test_env.h"
#include "title_test_tools.h"
#include "titles/title_files.h"
#include "titles/title_services.h"

#include <QDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::titles {
namespace {

using test::writeFile;

// Checks how title templates are listed, looked up, parsed from files and merged into a live
// input. Ids go through findTemplate, which can answer from the built-ins, from templates already
// registered, or by reading a title file from disk. The templates, their thumbnails and the Store
// are shared state that outlives a single test, so counts are taken relative to a starting size
// and the reload test clears its inputs at the end. File contents come from titleFile, which
// splices raw JSON text: a non-empty `extra` has to end with its own comma.
QByteArray titleFile(const std::string& extra, const std::string& layers)
{
    return QByteArray::fromStdString(R"({"format":"Kavren-title",)" + extra + R"("layers":)" + layers + "}");
}

TEST(TitleCatalogue, FiftySevenBuiltInsInOrder)
{
    const auto list = builtins();
    ASSERT_EQ(list.size(), 57u);
    EXPECT_EQ(list.front()->id, "classic-Blue");
    EXPECT_EQ(list.back()->id, "legacy-multiview");
    int stingers = 0;
    for (const auto& t : list) {
        EXPECT_EQ(t->inMs, t->stinger ? 1200 : 600) << t->id;
        // The bool adds as 0 or 1, so this counts the stingers while the line above checks their
        // longer run-in.
        stingers += t->stinger;
    }
    EXPECT_EQ(stingers, 4);
    // Searches the built-ins by exact id and bypasses findTemplate, so neither case folding nor a
    // registered file can hide a wrong id.
    auto find = [&](const std::string& id) {
        for (const auto& t : list)
            if (t->id == id)
                return t;
        // Every return in the lambda has to deduce the same type, so a miss gives an empty TplPtr
        // and not a nullptr.
        return TplPtr();
    };
    for (const char* id : {"text-text-middle-centre", "timer-timer-centre", "timer-timer-the-middle-b", "quack-WM",
                           "ticker-scrollin-title", "vert-classic-Green", "stinger-liney-Purple", "score-lineup"})
        EXPECT_TRUE(find(id)) << id;
    EXPECT_EQ(find("legacy-newshd")->fields[0].name, "Headline");
    EXPECT_EQ(find("score-lineup")->fields[5].value, "Player 5");
    EXPECT_TRUE(find("ticker-4")->ticker);
}

TEST(TitleCatalogue, PaletteAndSlugs)
{
    EXPECT_EQ(palette("WM").first, QColor("#E8E8E8"));
    EXPECT_EQ(palette("WM").second, QColor("#A0A0A0"));
    // Palette names ignore case.
    EXPECT_EQ(palette("blue"), palette("Blue"));
    EXPECT_EQ(slug("Text Middle Centre"), "text-middle-centre");
    // A run of spaces becomes one dash, and a leading dash is not trimmed.
    EXPECT_EQ(slug("  A"), "-a");
    EXPECT_EQ(slug("Timer The Middle-B"), "timer-the-middle-b");
    // The two bytes of the accented letter are dropped with no dash in their place, while the
    // underscore and the digit stay.
    EXPECT_EQ(slug("Caf\xC3\xA9 x_1"), "caf-x_1");
}

TEST(TitleList, CustomTemplatesReplaceInPlaceAndDropTheirPreviews)
{
    // The lock lives only inside this lambda, so the calls below run without this thread holding
    // it.
    const std::size_t before = [] {
        std::lock_guard lock(templateLock());
        return allTemplates().size();
    }();
    auto make = [](const std::string& id, const std::string& name) {
        auto t = std::make_shared<Tpl>();
        t->id = id;
        t->name = name;
        return t;
    };
    addCustom(make("mine", "Mine"));
    // Fills the cache under the key "mine@32x18", made of id, width and height. The built-in's
    // entry on the next line is the control that has to survive.
    templateThumbnail("mine", 32, 18);
    templateThumbnail("classic-Blue", 32, 18);
    // Same id, new name: the entry is overwritten, so two calls grow the list by one, and only the
    // thumbnails of "mine" are thrown away. Without that, the old picture would be served for the
    // new template.
    addCustom(make("mine", "Mine again"));
    std::lock_guard lock(templateLock());
    EXPECT_EQ(allTemplates().size(), before + 1);
    EXPECT_EQ(allTemplates().back()->name, "Mine again");
    EXPECT_FALSE(thumbnailCache().contains("mine@32x18"));
    EXPECT_TRUE(thumbnailCache().contains("classic-Blue@32x18"));
}

TEST(TitleResolution, IdsNamesAndCase)
{
    EXPECT_EQ(findTemplate("CLASSIC-BLUE")->id, "classic-Blue");
    EXPECT_EQ(findTemplate("Title 0- The Classic Blue")->id, "classic-Blue");
    // A path that leads to no file still resolves through its base name, here equal to a
    // built-in's name. The next line does the same with backslashes and another extension.
    EXPECT_EQ(findTemplate("/somewhere/Title 0- The Classic Green.gtzip")->id, "classic-Green");
    EXPECT_EQ(findTemplate("C:\\titles\\NewsHD.xaml")->id, "legacy-newshd");
    EXPECT_FALSE(findTemplate(""));
    EXPECT_FALSE(findTemplate("no-such-template"));
    // With the extension removed no base name is left, and that must not match anything.
    EXPECT_FALSE(findTemplate(".kavrtitle"));
    EXPECT_FALSE(findTemplate("/missing/x.gtzip"));
    EXPECT_FALSE(findTemplate("/missing/Other.xaml"));
    EXPECT_EQ(templateName("no-such-template"), "");
    // An unknown id still gives a usable state: it keeps the id it was asked for and gets a single
    // "Message.Text" field. Only an empty id is replaced, by "classic-Blue".
    const TitleState fallback = defaultTitleState("no-such-template");
    EXPECT_EQ(fallback.templateId, "no-such-template");
    ASSERT_EQ(fallback.fields.size(), 1u);
    EXPECT_EQ(fallback.fields[0].name, "Message.Text");
    EXPECT_EQ(defaultTitleState("").templateId, "classic-Blue");
    EXPECT_EQ(defaultTitleState("").tickerSpeed, 5);
}

TEST(TitleResolution, TitleFilesByCustomIdAndByPath)
{
    const QString folder = test::freshFolder(QStringLiteral("files"));
    const QString path = folder + QStringLiteral("/Lower.kavrtitle");
    // Six array entries give five fields: the bare number 5 is skipped, and the entry without a
    // type counts as text. Field names are the layer name plus a suffix set by the type, such as
    // "Logo" with ".Source" for an image.
    ASSERT_TRUE(writeFile(path, titleFile(R"("inMs":900,)", R"([{"type":"text","name":"Head","text":"Hi"},
        {"type":"image","name":"Logo","src":"logo.png"},{"type":"rect","name":"Bar"},{"type":"ticker","name":"Crawl"},
        5, {"name":"Plain","visible":false}])")));
    const std::string custom = "custom:" + path.toStdString();
    const TplPtr t = findTemplate(custom);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->id, custom);
    // The JSON holds no name, so the file's base name is used.
    EXPECT_EQ(t->name, "Lower");
    EXPECT_EQ(t->category, "Custom");
    EXPECT_EQ(t->inMs, 900);
    EXPECT_TRUE(t->ticker);
    EXPECT_EQ(t->dir, folder);
    // Has to stop the test on a mismatch, because the loop below indexes five fields.
    ASSERT_EQ(t->fields.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {
        {"Head.Text", "Hi"}, {"Logo.Source", "logo.png"}, {"Bar.Fill.Color", "#FFFFFF"}, {"Crawl.Text", ""}, {"Plain.Text", ""}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(t->fields[i].name, expected[i].first);
        EXPECT_EQ(t->fields[i].value, expected[i].second);
    }
    EXPECT_EQ(t->fields[1].type, "Image");
    EXPECT_EQ(t->fields[2].type, "Color");
    EXPECT_FALSE(t->fields[4].visible);
    QFile::remove(path);  // found again without reading the file
    // Compares pointers, so it demands the very same template object and not an equal one.
    EXPECT_EQ(findTemplate(custom), t);

    const QString other = folder + QStringLiteral("/Other.kavrtitle");
    ASSERT_TRUE(writeFile(other, titleFile("", "[]")));
    const TplPtr byPath = findTemplate(other.toStdString());
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->id, "custom:" + other.toStdString());
    const QString relative = QDir::current().relativeFilePath(other);
    // A relative spelling has to reach the object already registered under the absolute path, or
    // one file would appear as two templates.
    EXPECT_EQ(findTemplate(relative.toStdString()), byPath);
}

TEST(TitleResolution, FilesThatAreNoTitlesResolveToNothing)
{
    const QString folder = test::freshFolder(QStringLiteral("bad-files"));
    // Each entry breaks one rule: no JSON at all, a foreign format, layers as an object, a format
    // that is a number, and 200 unclosed nested arrays. The text in f is 65536 + 1 bytes long. In
    // g the padding alone is 4 MB, so the JSON around it goes over the limit.
    const std::pair<const char*, QByteArray> files[] = {
        {"/a.kavrtitle", "not json"},
        {"/b.kavrtitle", R"({"format":"Other","layers":[]})"},
        {"/c.kavrtitle", R"({"format":"Kavren-title","layers":{}})"},
        {"/d.kavrtitle", R"({"format":5,"layers":[]})"},
        {"/e.kavrtitle", QByteArray(200, '[')},
        // Too large to draw at every change: a text layer over 64 KB, a file over 4 MB.
        {"/f.kavrtitle", titleFile("", R"([{"type":"text","name":"Long","text":")" + std::string(65537, 'a') + R"("}])")},
        {"/g.kavrtitle", titleFile(R"("pad":")" + std::string(std::size_t(4) << 20, ' ') + R"(",)", "[]")},
    };
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(writeFile(folder + name, bytes));
        EXPECT_FALSE(findTemplate((folder + name).toStdString())) << name;
    }
    // The result counts the titles loaded, so a folder of rejects, an empty folder and a folder
    // that does not exist all give 0.
    EXPECT_EQ(loadStoredTitles(folder), 0);
    EXPECT_EQ(loadStoredTitles(test::freshFolder(QStringLiteral("empty"))), 0);
    EXPECT_EQ(loadStoredTitles(folder + QStringLiteral("/missing")), 0);
}

TEST(TitleResolution, AFileWithABuiltInIdReplacesIt)
{
    const QString folder = test::freshFolder(QStringLiteral("replace"));
    // The id inside the file decides what is replaced; the file name "x" plays no part.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/x.kavrtitle"),
                          titleFile(R"("id":"omb-Yellow","name":"Yellow Box",)", R"([{"type":"rect"}])")));
    EXPECT_EQ(loadStoredTitles(folder), 1);
    EXPECT_EQ(findTemplate("omb-Yellow")->name, "Yellow Box");
    EXPECT_TRUE(findTemplate("omb-Yellow")->fromFile);
}

TEST(TitleReload, MergesFieldsKeepingWhatTheOperatorChanged)
{
    const QString path = test::freshFolder(QStringLiteral("reload")) + QStringLiteral("/show.kavrtitle");
    ASSERT_TRUE(writeFile(path, titleFile("", R"([{"name":"A","text":"a0"},{"name":"B","text":"b0"},{"name":"C","text":"c0"}])")));
    const std::string id = "custom:" + path.toStdString();
    Store& store = Store::instance();
    store.patch(
        [&](ProductionState& state) {
            InputState input = makeInputState("Title", 1, "T");
            input.key = "title-key";
            input.gt = defaultTitleState(id);
            // Makes A differ from its template default "a0", which marks it as changed by hand. B
            // and C keep their defaults.
            input.gt->fields[0].value = "changed";
            state.inputs = {input};
        },
        true);
    ASSERT_EQ(store.inputByKey("title-key")->gt->fields.size(), 3u);
    // The new version drops C and adds D. A keeps "changed", B still held the old default "b0" and
    // so moves on to "b1", and D arrives with its own default, which again makes three fields.
    ASSERT_TRUE(writeFile(path, titleFile("", R"([{"name":"A","text":"a1"},{"name":"B","text":"b1"},{"name":"D","text":"d1"}])")));
    TitleHooks hooks;
    std::vector<std::string> refreshed;
    hooks.install(kTitleDataRefresh, [&](const std::string& key) { refreshed.push_back(key); });
    reloadTitleInput(store, "title-key", hooks);
    EXPECT_EQ(refreshed, std::vector<std::string>{"title-key"}) << "the data sources refresh what feeds its fields";
    const auto& fields = store.inputByKey("title-key")->gt->fields;
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].value, "changed");
    EXPECT_EQ(fields[1].value, "b1");
    EXPECT_EQ(fields[2].name, "D.Text");
    EXPECT_EQ(fields[2].value, "d1");
    // The registered template is read again as well, so inputs made later start from the new
    // defaults.
    EXPECT_EQ(findTemplate(id)->fields[1].value, "b1");

    QFile::remove(path);  // a deleted file: the input stays as it was
    // Uses empty hooks, so the recorded list below reflects only the unknown key that follows.
    reloadTitleInput(store, "title-key", TitleHooks{});
    EXPECT_EQ(store.inputByKey("title-key")->gt->fields.size(), 3u);
    reloadTitleInput(store, "no-such-input", hooks);
    EXPECT_EQ(refreshed.size(), 1u) << "no input, nothing to refresh";
    // The Store is a process-wide instance, so the input is removed before other tests use it.
    store.patch([](ProductionState& state) { state.inputs.clear(); }, true);
}

}  // namespace
}  // namespace kvn::titles
