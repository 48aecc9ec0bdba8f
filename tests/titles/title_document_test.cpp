// The designer's document: new layers and their names, the starter
// document, files read and written for editing, the recent list and the
// clipboard's layers.
#include "model/store.h"
#include "title_test_tools.h"
#include "titles/designer/title_clipboard.h"
#include "titles/designer/title_document.h"
#include "titles/designer/title_file_io.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace kvn::titles {
namespace {

// The layers hold a name and a type and nothing else, so the naming tests decide exactly which
// names are taken. The default size matches the full HD size that the file reader falls back to.
Json docWith(std::vector<std::string> names, int w = 1920, int h = 1080)
{
    Json doc = emptyTitleDocument();
    doc["width"] = w;
    doc["height"] = h;
    for (const std::string& name : names)
        doc["layers"].push_back({{"name", name}, {"type", "text"}});
    return doc;
}

TEST(JsonAccessors, WrongTypesAndNonObjectsGiveTheDefault)
{
    // The unsigned 3 must be accepted as a number just like the double 2.5, while "ns" holds the
    // text "7", which is not converted and so gives the default 9.
    const Json v = {{"n", 3u}, {"d", 2.5}, {"s", "x"}, {"b", true}, {"ns", "7"}};
    EXPECT_EQ(numberOr(v, "n", 0), 3);
    EXPECT_EQ(numberOr(v, "d", 0), 2.5);
    EXPECT_EQ(numberOr(v, "ns", 9), 9);
    EXPECT_EQ(stringOr(v, "n", "def"), "def");
    EXPECT_EQ(boolOr(v, "s", false), false);
    EXPECT_EQ(boolOr(v, "b", false), true);
    // A value that is not an object has no keys to look up, so the array gives the default 4
    // instead of throwing.
    EXPECT_EQ(numberOr(Json::array({1}), "n", 4), 4);
}

TEST(MakeLayer, PlacesEachTypeForTheDocumentSize)
{
    // Boxes are centred in the 1280 by 720 document: text of 800 by 120 lands at (1280 - 800) / 2
    // = 240 and (720 - 120) / 2 = 300. The ticker is the exception, spanning the full width from x
    // 0 at y 600. The unknown type "triangle" still gets a layer, 400 by 400, with its bare type
    // as the base of its name.
    struct Case {
        const char* type;
        double x, y, w, h;
        const char* name;
    } cases[] = {{"text", 240, 300, 800, 120, "Text1"},      {"ticker", 0, 600, 1280, 80, "Ticker1"},
                 {"rect", 340, 260, 600, 200, "Rectangle1"}, {"ellipse", 490, 210, 300, 300, "Ellipse1"},
                 {"image", 440, 160, 400, 400, "Image1"},    {"triangle", 440, 160, 400, 400, "triangle1"}};
    const Json doc = docWith({}, 1280, 720);
    for (const Case& c : cases) {
        const Json layer = makeLayer(c.type, doc);
        EXPECT_EQ(layer["type"], c.type);
        EXPECT_EQ(layer["name"], c.name) << c.type;
        // All four values are converted to double first, so it does not matter whether the layer
        // stores them as whole or floating numbers.
        EXPECT_EQ(std::vector<double>({layer["x"], layer["y"], layer["w"], layer["h"]}),
                  std::vector<double>({c.x, c.y, c.w, c.h}))
            << c.type;
        EXPECT_EQ(layer["visible"], true);
    }
    EXPECT_EQ(makeLayer("ticker", doc)["animation"], "None");
    EXPECT_EQ(makeLayer("text", doc)["animation"], "Fade");
    EXPECT_EQ(makeLayer("image", doc)["src"], "");
    EXPECT_EQ(makeLayer("text", doc)["wrap"], true);
    // The centre is rounded half away from zero.
    EXPECT_EQ(makeLayer("text", docWith({}, 801, 121))["x"], 1);
}

TEST(UniqueLayerName, StripsDotsAndCountsFromTheBase)
{
    // A taken name loses its trailing digits and the count starts again at 1, so "Item 7" becomes
    // "Item 1" and not "Item 8". Digits inside a name stay, as in "Lower3rd1". Dots are removed,
    // and a name left blank becomes "Layer", which is then counted like the others. Names
    // differing in case do not clash, so "text1" leaves "Text1" free.
    struct Case {
        std::vector<std::string> taken;
        const char* wanted;
        const char* want;
    } cases[] = {{{"Text1"}, "Text1", "Text2"},
                 {{"Bar"}, "Bar", "Bar1"},
                 {{"Item 7"}, "Item 7", "Item 1"},
                 {{"Lower3rd"}, "Lower3rd", "Lower3rd1"},
                 {{}, "Lower.Third", "LowerThird"},
                 {{}, "   ", "Layer"},
                 {{"Layer"}, " . ", "Layer1"},
                 {{"text1"}, "Text1", "Text1"},
                 {{"Text1", "Text2", "Text3"}, "Text1", "Text4"}};
    // The index -1 skips no layer, so each name in the document counts as taken.
    for (const Case& c : cases)
        EXPECT_EQ(uniqueLayerName(docWith(c.taken), c.wanted, -1), c.want) << c.wanted;
    // The skipped layer may keep its own name.
    EXPECT_EQ(uniqueLayerName(docWith({"A", "B"}), "B", 1), "B");
    // After renaming Text2 the next new text layer takes its name again.
    Json doc = docWith({});
    // Each new layer is named against the document that already holds the ones before it, which
    // gives Text1, Text2 and Text3.
    for (int i = 0; i < 3; ++i)
        doc["layers"].push_back(makeLayer("text", doc));
    EXPECT_EQ(doc["layers"][2]["name"], "Text3");
    doc["layers"][1]["name"] = "Intro";
    // The lowest free number wins, not the highest plus one: with Text1, Intro and Text3 present,
    // 2 is free.
    EXPECT_EQ(makeLayer("text", doc)["name"], "Text2");
}

TEST(StarterDocument, ThreeLayersBottomToTop)
{
    const Json doc = starterTitleDocument();
    EXPECT_EQ(doc["format"], "Kavren-title");
    EXPECT_EQ(doc["name"], "Untitled");
    ASSERT_EQ(doc["layers"].size(), 3u);
    const Json& bar = doc["layers"][0];
    const Json& description = doc["layers"][2];
    // The whole layer is compared, so a key added to or dropped from the starter bar fails here.
    // The two text layers are checked only by the values that set them apart.
    EXPECT_EQ(bar, Json::parse(R"({"name":"Bar","type":"rect","x":140,"y":790,"w":1100,"h":160,"rotation":0,
        "opacity":1,"visible":true,"fill":"#1F4FA8","stroke":"#FFFFFF","strokeWidth":0,"radius":6,
        "animation":"Wipe","delay":0})"));
    EXPECT_EQ(doc["layers"][1]["text"], "HEADLINE");
    EXPECT_EQ(doc["layers"][1]["weight"], "700");
    EXPECT_EQ(description["weight"], "500");
    EXPECT_EQ(description["colour"], "#DCE6F5");
    EXPECT_EQ(description["delay"], 0.2);
    EXPECT_EQ(emptyTitleDocument()["layers"], Json::array());
}

class TitleFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Writes the bytes into the test's own temporary folder and returns the full path. The folder
    // goes with the fixture, so tests do not see each other's files.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        test::writeFile(path, bytes);
        return path;
    }
};

TEST_F(TitleFiles, ReadingRejectsWhatIsNoTitleAndMendsSizesAndName)
{
    // In turn: a format differing only in case, an array at the root, layers that are an object, a
    // format that is a number, and text that is no JSON. Each is refused as a whole instead of
    // being mended.
    for (const char* bad : {R"({"format":"kavren-title","layers":[]})", R"([{"format":"Kavren-title"}])",
                            R"({"format":"Kavren-title","layers":{}})", R"({"format":1,"layers":[]})", "not json"})
        EXPECT_FALSE(readDesignerTitle(file("bad.kavrtitle", bad))) << bad;
    EXPECT_FALSE(readDesignerTitle(dir.filePath("missing.kavrtitle")));
    // Sizes of zero or less are replaced by 1920 and 1080. The missing name comes from the file
    // name up to its last dot, so "Lower Third.v2" keeps its inner dot. A key the reader does not
    // know is passed through.
    const auto doc = readDesignerTitle(file(
        "Lower Third.v2.kavrtitle", R"({"format":"Kavren-title","width":0,"height":-5,"layers":[],"x-own":{"k":1}})"));
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["width"], 1920);
    EXPECT_EQ((*doc)["height"], 1080);
    EXPECT_EQ((*doc)["name"], "Lower Third.v2");
    EXPECT_EQ((*doc)["x-own"], Json({{"k", 1}}));
}

TEST_F(TitleFiles, WritingKeepsUnknownKeysAndLeavesAReadOnlyFileWhole)
{
    Json doc = starterTitleDocument();
    // The writer puts its own format mark in the file whatever the document says. Without that,
    // the reader would refuse the file on the next opening.
    doc["format"] = "old";
    doc["x-own"] = {1, 2};
    const QString path = dir.filePath("news.kavrtitle");
    ASSERT_TRUE(writeTitleFile(doc, path));
    const auto back = readDesignerTitle(path);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["x-own"], Json({1, 2}));
    EXPECT_EQ((*back)["format"], "Kavren-title");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    EXPECT_TRUE(text.startsWith("{\n  \"format\""));

    const QString locked = file("locked.kavrtitle", "old text");
    // With write permission taken away the save has to report failure, and the old content must
    // still be there in full, neither emptied nor half written.
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    EXPECT_FALSE(writeTitleFile(doc, locked));
    QFile l(locked);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_EQ(l.readAll(), "old text");
    // The writer does not create missing folders; it returns false.
    EXPECT_FALSE(writeTitleFile(doc, dir.filePath("no/such/folder/x.kavrtitle")));
}

TEST_F(TitleFiles, SaveAsProposesASafeNameInTheFolder)
{
    const QString folder = dir.path();
    auto named = [](const char* name) { return Json{{"name", name}}; };
    // The colon and the slash each become an underscore while the blanks stay, so "News: 5/6"
    // turns into "News_ 5_6". An unreplaced slash would point into a subfolder.
    EXPECT_EQ(proposedTitlePath(named("News: 5/6"), {}, folder), folder + "/News_ 5_6.kavrtitle");
    EXPECT_EQ(proposedTitlePath(named("  "), {}, folder), folder + "/Untitled.kavrtitle");
    EXPECT_EQ(proposedTitlePath(Json::object(), {}, folder), folder + "/Untitled.kavrtitle");
    // A document that already has a path is offered that path again, and neither its name nor the
    // folder counts.
    EXPECT_EQ(proposedTitlePath(named("A"), "/x/b.kavrtitle", folder), "/x/b.kavrtitle");
}

TEST_F(TitleFiles, RecentListIsNewestFirstOfTenDistinctExistingFiles)
{
    Store store;
    QStringList paths;
    // Eleven files are one more than the list holds, so adding them in order pushes out the first.
    // They must exist on disk, since missing files are not listed.
    for (int i = 0; i < 11; ++i)
        paths << file(QString("t%1.kavrtitle").arg(i), "{}");
    for (const QString& p : paths)
        addRecentTitle(store, p);
    QStringList recent = recentTitles(store);
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), paths[10]);
    EXPECT_FALSE(recent.contains(paths[0]));
    // Another spelling of a listed file moves that entry to the top.
    addRecentTitle(store, dir.path() + "/./t3.kavrtitle");
    recent = recentTitles(store);
    EXPECT_EQ(recent.size(), 10);
    EXPECT_TRUE(sameTitlePath(recent.first(), paths[3]));
    EXPECT_EQ(std::count_if(recent.begin(), recent.end(), [&](const QString& p) { return sameTitlePath(p, paths[3]); }),
              1);
    // A deleted file is not listed and leaves the stored list at the next write.
    QFile::remove(paths[5]);
    // Reading only filters the deleted file out. The next write stores the filtered list: ten
    // entries less t5 are nine, and t6 merely moves to the front.
    EXPECT_FALSE(recentTitles(store).contains(paths[5]));
    addRecentTitle(store, paths[6]);
    const Json stored = store.settings.ext.get()["titleDesigner"]["recent"];
    EXPECT_EQ(stored.size(), 9u);
    EXPECT_EQ(stored[0], paths[6].toStdString());
    setRecentTitles(store, {});
    EXPECT_TRUE(recentTitles(store).isEmpty());
}

TEST_F(TitleFiles, SamePathComparesCanonicalFormsCaseSensitively)
{
    const QString a = file("Show.kavrtitle", "{}");
    const QString b = file("show.kavrtitle", "{}");
    EXPECT_FALSE(sameTitlePath(a, b));
    EXPECT_TRUE(sameTitlePath(a, dir.path() + "/../" + QDir(dir.path()).dirName() + "/Show.kavrtitle"));
    // Neither spelling names an existing file here. Qt gives an empty canonical path for a missing
    // file, so the comparison needs another way to normalise a path about to be saved for the
    // first time.
    EXPECT_TRUE(sameTitlePath(dir.filePath("new.kavrtitle"), dir.path() + "/./new.kavrtitle"));
    EXPECT_FALSE(sameTitlePath({}, a));
}

TEST_F(TitleFiles, CopiedLayerCarriesAbsolutePictureAndText)
{
    // The relative source is resolved against the folder passed in. The copy can then be pasted
    // into a document stored elsewhere and still find its picture.
    const Json image = {{"type", "image"}, {"name", "Logo"}, {"src", "logo.png"}};
    std::unique_ptr<QMimeData> data(layerClipboardData(image, dir.path()));
    // The clipboard type holds an array even for a single layer, hence the index 0.
    const Json copied = Json::parse(data->data(kTitleLayersMime).toStdString());
    EXPECT_EQ(copied[0]["src"], dir.filePath("logo.png").toStdString());
    EXPECT_FALSE(data->hasText());
    std::unique_ptr<QMimeData> text(layerClipboardData({{"type", "text"}, {"text", "Hi"}}, {}));
    EXPECT_EQ(text->text(), "Hi");
}

TEST_F(TitleFiles, PasteNamesAndOffsetsCopiesAndFallsBackToFilesThenText)
{
    Json doc = docWith({});
    doc["layers"].push_back(makeLayer("text", doc));
    std::unique_ptr<QMimeData> copy(layerClipboardData(doc["layers"][0], {}));
    // The clipboard is read again for each paste, against the document as it has grown. The second
    // copy therefore becomes Text3 and lands 40 from the original, not 20 on top of the first
    // copy.
    for (int i = 0; i < 2; ++i)
        insertPastedLayers(doc, layersFromClipboard(copy.get(), doc), int(doc["layers"].size()));
    ASSERT_EQ(doc["layers"].size(), 3u);
    EXPECT_EQ(doc["layers"][1]["name"], "Text2");
    EXPECT_EQ(doc["layers"][2]["name"], "Text3");
    EXPECT_EQ(doc["layers"][2]["x"].get<double>() - doc["layers"][0]["x"].get<double>(), 40);

    // Not JSON in the layers type: the files, then the text.
    QMimeData mixed;
    mixed.setData(kTitleLayersMime, "{broken");
    test::solidPng(dir.filePath("wide.png"), Qt::red, 200, 100);
    test::solidPng(dir.filePath("tall.PNG"), Qt::red, 50, 100);
    // Three files give two pictures: notes.txt is passed over by its ending, and the upper-case
    // ending of tall.PNG is accepted. As the files yield layers, the text set below is not used.
    mixed.setUrls({QUrl::fromLocalFile(dir.filePath("wide.png")), QUrl::fromLocalFile(dir.filePath("notes.txt")),
                   QUrl::fromLocalFile(dir.filePath("tall.PNG"))});
    mixed.setText("ignored");
    const std::vector<Json> pictures = layersFromClipboard(&mixed, doc);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]["name"], "wide");
    // Pictures are scaled to fit a 400 by 400 box with their proportions kept, also upwards: 200
    // by 100 becomes 400 by 200, and 50 by 100 becomes 200 wide.
    EXPECT_EQ(pictures[0]["w"], 400);
    EXPECT_EQ(pictures[0]["h"], 200);
    EXPECT_EQ(pictures[1]["w"], 200);
    // Inserted at index 1, the two pictures take places 1 and 2, and the returned index is that of
    // the last one.
    const int last = insertPastedLayers(doc, pictures, 1);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(doc["layers"][2]["x"].get<double>() - doc["layers"][1]["x"].get<double>(), 20);

    QMimeData text;
    // This is valid JSON, but neither a number nor an object without a type makes a layer. The
    // plain text is used instead, trimmed at both ends.
    text.setData(kTitleLayersMime, "[1, {\"name\":\"x\"}]");
    text.setText("  Breaking news \n");
    const std::vector<Json> typed = layersFromClipboard(&text, doc);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0]["text"], "Breaking news");
    QMimeData picture;
    // Bare image data has no file that a layer's source could name, so nothing is pasted.
    picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_TRUE(layersFromClipboard(&picture, doc).empty());
}

}  // namespace
}  // namespace kvn::titles
