// A vendor preset against one show: the untouched round trip, inputs split
// into groups, the template, our own show embedded under its hash, keys
// that cannot be identities, the failures of reading and saving.
#include "interop/preset_document.h"

#include "interop/input_templates.h"
#include "interop/preset_template.h"
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/show_caps.h"
#include "model/store.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <set>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// The elements made with these options are pasted into a larger document, so they carry no
// declaration of their own. The round trips compare whole texts, so the layout has to be the one
// presetXml writes.
const WriteOptions kDoc{.declaration = false, .closeOnNewLine = true};

// A default element of the code with a key and a title, as the vendor writes it.
QString inputXml(int code, const QString& key, const QString& title, const QString& text = {}) {
    XNode e = templateElement(code);
    if (!text.isEmpty()) e.text = text;
    e.setAttribute(QStringLiteral("Key"), key);
    e.setAttribute(QStringLiteral("Title"), title);
    // One level down: every following line two spaces further in.
    return "  " + toXml(e, kDoc).replace("\r\n", "\r\n  ") + "\n";
}

// Seven zeros and one digit make the first group of eight, so n must lie between 0 and 9.
QString key(int n) { return QStringLiteral("0000000%1-aaaa-bbbb-cccc-dddddddddddd").arg(n); }

// The vendor's files end their lines in CR LF.
QString crlf(QString text) { return text.replace("\r\n", "\n").replace("\n", "\r\n"); }

// Main and Preview count the inputs from 0: with these values the second input is active and the
// first is in preview.
QString preset(const QString& inputs, const QString& version = QStringLiteral("9")) {
    return crlf("<XML>\n  <Version>" + version + "</Version>\n" + inputs +
                "  <State Main=\"1\" Preview=\"0\" />\n  <CategorySettings />\n  <SafeAreas>GRID 3</SafeAreas>\n</XML>");
}

// The order of the members matters: path is built from dir, so dir has to be made before it. The
// folder and the file go with the object.
struct PresetFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("show.vmix"));
    void write(const QString& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Opened without the Text flag, so the CR LF ends come back as they are in the file.
    QString read() {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
};

// No file is read at this path: it says where the preset would lie, and so where its media is
// looked for. The settings found in the document are dropped; tests that need them call
// readPresetDocument themselves.
ProductionState readText(const QString& text, Report& report) {
    AppSettings settings;
    return readPresetDocument(parsedXml(text), QStringLiteral("/tmp/show.vmix"), report, settings);
}

}  // namespace

TEST(PresetDocument, UntouchedShowIsWrittenBackAsItCame) {
    const QString text = preset(inputXml(12, key(1), "Red") + inputXml(0, key(2), "Clip") + inputXml(16, key(3), "Picture"));
    Report report;
    const ProductionState show = readText(text, report);
    ASSERT_EQ(show.inputs.size(), 3u);
    // Main="1" is the second input, so the position in the file becomes that input's key in the
    // show.
    EXPECT_EQ(show.active, key(2).toStdString());
    EXPECT_EQ(show.preview, key(1).toStdString());
    EXPECT_EQ(show.ui.safeArea, "GRID 3");
    EXPECT_EQ(report.inputs, 3);
    // The second argument false leaves out our own element, which the text did not have either.
    // Every byte is compared, line ends included.
    EXPECT_TRUE(presetXml(show, false) == text) << "untouched";

    // One change touches only its own value.
    ProductionState edited = show;
    // The show names its active input by key, and writing turns that back into a position: the
    // third input gives Main="2".
    edited.active = edited.inputs[2].key;
    EXPECT_TRUE(presetXml(edited, false) == QString(text).replace("Main=\"1\"", "Main=\"2\""));
}

// A call saved paused, or written without a state, runs when read (a live
// input is never paused) and is written back with the State it came with;
// a clip keeps its pause.
// The file's elements no reader looks into are kept as their written
// text: the show and settings it makes, and the document it keeps for
// writing back, are those of the whole tree (every element the built-in
// template holds, and one no reader knows).
TEST(PresetDocument, ElementsNoReaderLooksIntoAreKeptAsTheirText) {
    QString text = presetTemplate();
    text.replace(QStringLiteral("</XML>"), QStringLiteral("  <Unknown a=\"1\">\n    <b>c</b>\n  </Unknown>\n</XML>"));
    // The two inputs go in right after the Version line. Their lines end partly in CR LF and
    // partly in LF, so the whole text is put through crlf() afterwards.
    text.replace(QStringLiteral("<Version>9</Version>"),
                 QStringLiteral("<Version>9</Version>\n") + inputXml(12, key(1), "Red") + inputXml(0, key(2), "Clip"));
    text = crlf(text);
    XNode kept;
    // presetKeptWritten() tells the parser which elements to keep as text. The check on "written"
    // below makes sure that this took place, since otherwise the comparison would set two whole
    // trees against each other and prove nothing. It comes before the tree is moved into the
    // reader.
    ASSERT_TRUE(parseXmlBytes(text.toUtf8(), kept, presetKeptWritten()));
    EXPECT_TRUE(kept.findChild(QStringLiteral("Unknown"))->written);
    Report keptReport, wholeReport;
    AppSettings keptSettings, wholeSettings;
    const ProductionState fromKept = readPresetDocument(std::move(kept), QStringLiteral("/tmp/show.vmix"), keptReport, keptSettings);
    const ProductionState whole = readPresetDocument(parsedXml(text), QStringLiteral("/tmp/show.vmix"), wholeReport, wholeSettings);
    ASSERT_EQ(fromKept.inputs.size(), 2u);
    EXPECT_TRUE(fromKept == whole);
    // The settings are compared in their JSON form, so a difference in any value written there
    // shows.
    Json a, b;
    to_json(a, keptSettings);
    to_json(b, wholeSettings);
    EXPECT_EQ(a, b);
    // The unknown element is found in the stored document as plain text, ready to be written back.
    EXPECT_NE(fromKept.ext.object().at("vmix").at("doc").get<std::string>().find("<Unknown a=\"1\">"), std::string::npos);
}

TEST(PresetDocument, LiveInputsRunAndKeepTheirStateAsRead) {
    // An empty state removes the attribute instead of setting it to an empty text, which gives the
    // case of an input written without a State.
    const auto withState = [](int code, const QString& k, const QString& state) {
        XNode e = templateElement(code);
        e.setAttribute(QStringLiteral("Key"), k);
        e.setAttribute(QStringLiteral("Title"), QStringLiteral("Input"));
        if (state.isEmpty())
            e.removeAttribute(QStringLiteral("State"));
        else
            e.setAttribute(QStringLiteral("State"), state);
        return "  " + toXml(e, kDoc).replace("\r\n", "\r\n  ") + "\n";
    };
    const QString text = preset(withState(6000, key(1), "1") + withState(6000, key(2), {}) + withState(0, key(3), "1"));
    Report report;
    const ProductionState show = readText(text, report);
    ASSERT_EQ(show.inputs.size(), 3u);
    EXPECT_EQ(show.inputs[0].state, "Running");
    EXPECT_EQ(show.inputs[1].state, "Running");
    EXPECT_EQ(show.inputs[2].state, "Paused");
    // The first input is Running in the show but came with State="1". Nobody changed it since, so
    // the text it came with is written, and the second input still has no State at all.
    EXPECT_TRUE(presetXml(show, false) == text) << "the States as read";
}

TEST(PresetDocument, InputsSplitByAnotherElementAreWrittenAsOneGroup) {
    // ZoomManager stands between the two inputs. On writing, the group takes the place of the
    // first input and whatever stood between follows it, so ZoomManager moves behind B.
    const QString text = crlf("<XML>\n  <Version>9</Version>\n" + inputXml(12, key(1), "A") + "  <ZoomManager />\n" +
                              inputXml(12, key(2), "B") + "  <State Main=\"0\" Preview=\"1\" />\n</XML>");
    Report report;
    const XNode written = parsedXml(presetXml(readText(text, report), false));
    QStringList names;
    for (const XNode& c : written.children) names << c.name;
    EXPECT_EQ(names, QStringList({"Version", "Input", "Input", "ZoomManager", "State"}));
}

TEST(PresetDocument, ShowWithoutVendorDocumentStartsFromTheTemplate) {
    ProductionState show;
    // Without inputs the template's ZoomManager follows directly on Version, with no Input element
    // between, as the opening text below expects.
    show.inputs.clear();
    const QString text = presetXml(show, true);
    EXPECT_TRUE(text.startsWith(crlf("<XML>\n  <Version>9</Version>\n  <ZoomManager />\n  <State "))) << text.left(120).toStdString();
    const XNode root = parsedXml(text);
    const XNode& own = root.children.back();
    EXPECT_EQ(own.name, "Kavren");
    EXPECT_EQ(own.attributes.at(0).first, "Version");
    EXPECT_EQ(own.attribute("Version"), "1.0.39");
    // The hash is taken over the document without our own element, since it could not cover the
    // element that carries it. Taking the last child away and hashing the rest has to give the
    // same value.
    XNode rest = root;
    rest.children.pop_back();
    EXPECT_EQ(own.attribute("Hash"), presetHash(rest));
    // The hash is 40 characters long with its letters in lower case.
    EXPECT_EQ(own.attribute("Hash"), own.attribute("Hash").toLower());
    EXPECT_EQ(own.attribute("Hash").size(), 40);
    // The template's repeated blocks are filled in.
    EXPECT_FALSE(text.contains(u'@'));
    const XNode* fullscreen2 = root.findChild("OutputFormat")->findChild("OutputsFullscreen2");
    // Three values are joined into one text so that a single comparison checks them all.
    EXPECT_EQ(fullscreen2->childText("Mix") + "/" + fullscreen2->childText("Display") + "/" + fullscreen2->childText("Overlay15"), "2/40/1");
    EXPECT_EQ(root.findChild("MultiViewSettings2")->childText("InputMapping15"), "15");
    const XNode* dynamic = root.findChild("DynamicSettings")->findChild("Dynamic");
    // Asserted because the lines below reach for the eighth child by index.
    ASSERT_EQ(dynamic->children.size(), 8u);
    EXPECT_EQ(dynamic->children[7].name, "DynamicValue");
    EXPECT_FALSE(dynamic->children[7].selfClosing) << "an open/close pair";
    EXPECT_EQ(root.findChild("OutputFormat")->findChild("OutputsExternal2")->childText("ExternalFrameRateInterlaced"), "1");
}

TEST(PresetDocument, CategoryNamedLikeItsColourIsWrittenEmptyWithBothTags) {
    Report report;
    ProductionState show = readText(preset(inputXml(12, key(1), "A")), report);
    // Index 1 belongs to Red and index 2 to Green. A name equal to its colour says nothing new, so
    // no element is added for it where the document has none.
    show.categoryNames[1] = "Red";
    show.categoryNames[2] = "Cams";
    const QString text = presetXml(show, false);
    EXPECT_TRUE(text.contains("<Green.Text>Cams</Green.Text>")) << text.toStdString();
    EXPECT_FALSE(text.contains("Red.Text")) << "unchanged: already the colour";
    // Now the element is brought into the document by a real name and read back. Setting the name
    // to the colour afterwards does not remove the element but empties it, and an emptied one is
    // written with both tags, the closing one on its own line.
    show.categoryNames[1] = "Mine";
    ProductionState back = readText(presetXml(show, false), report);
    back.categoryNames[1] = "Red";
    EXPECT_TRUE(presetXml(back, false).contains(crlf("<Red.Text>\n    </Red.Text>"))) << presetXml(back, false).toStdString();
}

TEST(PresetDocument, OwnShowIsUsedOnlyUnderAMatchingHash) {
    PresetFile file;
    Report report;
    ProductionState show = readText(preset(inputXml(12, key(1), "A") + inputXml(12, key(2), "B")), report);
    // Renamed after reading, so the saved file has to carry the new title in the vendor's elements
    // and in our own.
    show.inputs[0].title = "Renamed";
    savePreset(file.path, show);
    const QString saved = file.read();
    EXPECT_TRUE(saved.startsWith("<XML>"));

    // The left side of && runs first, so fromCache is looked at only after importPreset has filled
    // the report.
    EXPECT_TRUE(importPreset(file.path, &report, true).inputs.size() == 2 && report.fromCache);
    // The import also leaves its report in the shared place, not only in the one passed in.
    EXPECT_TRUE(lastImportReport().fromCache);
    importPreset(file.path, &report, false);
    EXPECT_FALSE(report.fromCache) << "not allowed: converted";

    struct Case {
        const char* what;
        QString text;
    };
    // Our element is the last child of the root, so its Hash is read from there.
    const QString hash = parsedXml(saved).children.back().attribute("Hash");
    QString array = saved;
    // Cuts the file right after our element's opening tag and puts another body in. The vendor's
    // elements and the Hash stay as saved, so the hash still matches and only the body can be the
    // cause of the fallback.
    const int start = array.lastIndexOf("\">") + 2;
    array = array.left(start) + "[1, 2]</Kavren>\n</XML>";
    // The order of the last two entries matters: replace() changes the array text in place, and by
    // then the entry before it already holds its own copy with "[1, 2]".
    const std::vector<Case> cases{
        {"one vendor attribute edited", QString(saved).replace("Title=\"B\"", "Title=\"C\"")},
        {"wrong hash", QString(saved).replace(hash, QString(40, '0'))},
        {"a JSON array", array},
        {"not JSON", array.replace("[1, 2]", "{oops")},
    };
    for (const Case& c : cases) {
        file.write(c.text);
        // None of these throws: our element is passed over and the vendor's elements are
        // converted, which still gives both inputs.
        const ProductionState read = importPreset(file.path, &report, true);
        EXPECT_FALSE(report.fromCache) << c.what;
        EXPECT_EQ(read.inputs.size(), 2u) << c.what;
    }
}

TEST(PresetDocument, KeysThatCannotBeIdentitiesAreReplaced) {
    // Two inputs share one key, and the third has a key made of digits alone.
    const QString text = preset(inputXml(12, key(1), "A") + inputXml(12, key(1), "Again") + inputXml(12, "2", "Digits"));
    Report report;
    const ProductionState show = readText(text, report);
    std::set<std::string> keys;
    for (const InputState& in : show.inputs) keys.insert(in.key);
    // A set drops duplicates, so three entries mean that the second input got a key of its own.
    // The first to hold a key keeps it.
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(show.inputs[0].key, key(1).toStdString());
    EXPECT_NE(show.inputs[2].key, "2");
    // One note for each key replaced: the second input's and the third's.
    EXPECT_EQ(report.notes.named().filter("key").size(), 2) << report.notes.named().join("\n").toStdString();
    // The kept elements are stored by key. Under the keys of the file the first two would share
    // one entry and one element would be lost.
    const Json& stored = show.ext.object().at("vmix").at("inputs");
    EXPECT_EQ(stored.size(), 3u) << "each input keeps its own element";
}

TEST(PresetDocument, BadFilesFailWithTheirTexts) {
    PresetFile file;
    struct Case {
        const char* what;
        QString text;
        const char* error;  // empty: reads, with a note
    };
    const std::vector<Case> cases{
        {"not XML", "this is no XML", "Not a valid vMix preset: "},
        {"another root", "<Foo><Version>9</Version></Foo>", "Not a vMix preset (root element is not <XML>)"},
        {"version 8", preset({}, "8"), ""},
    };
    for (const Case& c : cases) {
        file.write(c.text);
        Report report;
        try {
            importPreset(file.path, &report, true);
            EXPECT_STREQ(c.error, "") << c.what;
            EXPECT_TRUE(report.notes.named().join('\n').contains("Preset version 8")) << c.what;
        } catch (const std::exception& e) {
            // Only the start is compared because the parser's own words follow after "Not a valid
            // vMix preset: ".
            EXPECT_TRUE(std::string(e.what()).starts_with(c.error)) << c.what << ": " << e.what();
            // Every text starts with an empty one, so the check above would pass if the case that
            // should read threw instead. This one catches that.
            EXPECT_STRNE(c.error, "") << c.what;
        }
    }
}

// The documents inside an input's attributes count as what they hold:
// past a cap the open is refused with its number and the input.
TEST(PresetDocument, NestedDocumentsPastTheCapsAreRefused) {
    PresetFile file;
    const auto repeated = [](const QString& element, int count) { return element.repeated(count); };
    // The number is padded to eight digits, so keys stay well formed beyond 9, which the key()
    // helper above cannot do. The nested document is set as an attribute value and escaped when
    // the element is written.
    const auto input = [&](int code, int n, const QString& attribute, const QString& doc) {
        XNode e = templateElement(code);
        e.setAttribute(QStringLiteral("Key"), QStringLiteral("%1-aaaa-bbbb-cccc-dddddddddddd").arg(n, 8, 10, QChar('0')));
        e.setAttribute(QStringLiteral("Title"), QStringLiteral("In %1").arg(n));
        if (!attribute.isEmpty()) e.setAttribute(attribute, doc);
        return "  " + toXml(e, kDoc) + "\r\n";
    };
    // One past the cap for an input and exactly at it: the second list is allowed, and serves
    // below to reach the cap of the whole show.
    const QString triggers1001 = "<ArrayOfInputTrigger>" + repeated("<InputTrigger />", 1001) + "</ArrayOfInputTrigger>";
    const QString triggers1000 = "<ArrayOfInputTrigger>" + repeated("<InputTrigger />", 1000) + "</ArrayOfInputTrigger>";
    // A single trigger with 600000 elements in it. It passes the count of triggers, and alone it
    // also stays below the million elements a file may hold; two of them go past it.
    const QString deepTrigger = "<ArrayOfInputTrigger><InputTrigger>" + repeated("<x />", 600000) + "</InputTrigger></ArrayOfInputTrigger>";
    QString show21;
    // Each of the 21 inputs is within its own cap, but 21 times 1000 is 21000, past the 20000 for
    // a show. The twentieth input only just reaches the cap, so the message names the
    // twenty-first.
    for (int n = 1; n <= 21; ++n) show21 += input(100, n, "Triggers", triggers1000);
    QStringList lines;
    // The loop includes kMostListItems itself, so the list has one line more than a show may hold:
    // 250001.
    for (int i = 0; i <= int(kMostListItems); ++i) lines << QStringLiteral("/m/%1.mp4|%1.mp4|0|0|True|False").arg(i);
    // Each pair is the inputs of a preset and the reason the open must give. The 66 positions make
    // 65 layers, as one entry of the list is not counted as a layer.
    const std::pair<QString, std::string> cases[] = {
        {input(100, 1, {}, {}) + input(100, 2, "Triggers", triggers1001),
         R"(input 2 "In 2" holds 1001 triggers; an input holds at most 1000)"},
        {show21, R"(the show holds 21000 triggers; a show holds at most 20000 (reached in input 21 "In 21"))"},
        {input(100, 1, "PositionsExtended", "<ArrayOfMatrixPosition>" + repeated("<MatrixPosition />", 66) + "</ArrayOfMatrixPosition>"),
         R"(input 1 "In 1" holds 65 layers; an input holds at most 64)"},
        {input(14, 1, "Videos", lines.join("\r\n")),
         R"(input 1 "In 1" takes the show's List items to 250001; the Lists of a show hold at most 250000)"},
        // One budget for the file and every document in it.
        {input(100, 1, "Triggers", deepTrigger) + input(100, 2, "Triggers", deepTrigger),
         R"(the file holds more than 1000000 XML elements (reached in input 2 "In 2"))"},
        {input(100, 1, "PositionsExtended", "<ArrayOfMatrixPosition><MatrixPosition>" + repeated("<x />", 1000001) + "</MatrixPosition></ArrayOfMatrixPosition>"),
         R"(the file holds more than 1000000 XML elements (reached in input 1 "In 1"))"},
    };
    for (const auto& [inputs, why] : cases) {
        file.write(preset(inputs));
        try {
            readPreset(file.path, AppSettings(), true);
            ADD_FAILURE() << why << ": read";
        } catch (const std::exception& e) {
            // The whole text is compared, so the counts, the input's number and its title have to
            // be right as well.
            EXPECT_EQ(e.what(), "Unable to open " + file.path.toStdString() + ": " + why);
        }
    }
    // The counterpart to the refusals: 1000 triggers in one input and a document of 600000
    // elements in the other stay under every cap at once.
    file.write(preset(input(100, 1, "Triggers", triggers1000) + input(100, 2, "Triggers", deepTrigger)));
    EXPECT_EQ(readPreset(file.path, AppSettings(), true).show.inputs[0].triggers.size(), 1000u) << "within the caps";
}

TEST(PresetDocument, NamesAndTitleTextsPastTheirCapsAreCut) {
    // A name of 3 KB in two-byte letters: cut to 1 KB between letters, in
    // the show and in the element kept for writing back; a file past the
    // reader's cap is refused unread.
    const QString name = QString(1536, QChar(0x00E9));
    Report report;
    const ProductionState show = readText(preset(inputXml(100, key(1), name)), report);
    ASSERT_EQ(show.inputs.size(), 1u);
    // The title is a std::string, so its size is in bytes and not in letters.
    EXPECT_EQ(show.inputs[0].title.size(), 1024u);
    EXPECT_EQ(QString::fromStdString(show.inputs[0].title), QString(512, QChar(0x00E9)));
    EXPECT_TRUE(report.notes.named().join('\n').contains("Input 1: its name is longer than 1 KB and was cut"));
    // The kept elements are searched as well, because writing back starts from them and would
    // otherwise bring the whole name into the file again.
    const std::string kept = show.ext.object().at("vmix").at("inputs").dump();
    EXPECT_EQ(kept.find(name.toStdString()), std::string::npos) << "the whole name is not kept";

    PresetFile file;
    QFile big(file.path);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sets the length without writing any content, one byte past the cap. The content could not be
    // read as a preset, so the message about the size shows that the size was looked at first.
    big.resize(kMaxVendorPresetBytes + 1);
    big.close();
    try {
        importPreset(file.path, &report, true);
        ADD_FAILURE() << "read past the cap";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Unable to open " + file.path + ": the file is larger than 64 MB");
    }
}

TEST(PresetDocument, FailedSaveLeavesTheOldFile) {
    PresetFile file;
    file.write("old");
    ProductionState show;
    EXPECT_THROW(savePreset(file.dir.filePath("missing/show.vmix"), show), std::runtime_error);
    // The save is repeated because EXPECT_THROW tells the type of the error but does not give
    // access to its text.
    try {
        savePreset(file.dir.filePath("missing/show.vmix"), show);
    } catch (const std::exception& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Unable to save "));
    }
    // A folder in the file's place: the write cannot land, the file stays.
    QDir(file.dir.path()).mkdir("taken.vmix");
    EXPECT_THROW(savePreset(file.dir.filePath("taken.vmix"), show), std::runtime_error);
    EXPECT_EQ(file.read(), "old");
}

TEST(PresetDocument, WronglyTypedRecordFallsBackToTheTemplateAndDefaults) {
    Report report;
    ProductionState show = readText(preset(inputXml(12, key(1), "A")), report);
    // The record has two parts: "doc", the vendor document without its inputs, and "inputs", the
    // kept element of each input by key. Each case spoils one of them and leaves the other as it
    // was read.
    Json& record = show.ext.editObject()["vmix"];
    struct Case {
        const char* what;
        Json doc, inputs;
        // Whether the whole document has to come from the template. Only a spoilt doc does that; a
        // spoilt inputs part costs no more than the kept elements.
        bool fromTemplate;
    };
    const std::vector<Case> cases{
        {"doc a number", 5, record.at("inputs"), true},
        {"doc another root", "<Foo />", record.at("inputs"), true},
        {"inputs an array", record.at("doc"), Json::array(), false},
        {"an entry's xml a number", record.at("doc"), Json{{key(1).toStdString(), {{"xml", 5}}}}, false},
    };
    for (const Case& c : cases) {
        ProductionState edited = show;
        edited.ext.editObject()["vmix"] = Json{{"doc", c.doc}, {"inputs", c.inputs}};
        const XNode root = parsedXml(presetXml(edited, false));
        // The small preset this test reads has no StreamingSettings, so the element is there only
        // if the template was used.
        EXPECT_EQ(root.findChild("StreamingSettings") != nullptr, c.fromTemplate) << c.what;
        const XNode* in = root.findChild("Input");
        ASSERT_TRUE(in) << c.what;
        // Key and Title come from the show, so the input is written with both even when its kept
        // element cannot be used.
        EXPECT_EQ(in->attribute("Key"), key(1)) << c.what;
        EXPECT_EQ(in->attribute("Title"), "A") << c.what;
    }
}

TEST(PresetDocument, SettingsElementsKeepTheirTextsWhileTheValuesAgree) {
    const QString text = crlf(
        "<XML>\n  <Version>9</Version>\n  <Alerts>\n    <VolumeEnabled>1</VolumeEnabled>\n    <VolumeLevel>0.1</VolumeLevel>\n"
        "    <VolumeSeconds>5</VolumeSeconds>\n    <FTBEnabled>0</FTBEnabled>\n    <RecordingEnabled>0</RecordingEnabled>\n  </Alerts>\n"
        "  <OutputFormat OutputSize=\"1280x720\" OutputFrameRate=\"400000\" OutputFrameRateInterlaced=\"False\" />\n</XML>");
    Report report;
    AppSettings settings;
    const ProductionState show = readPresetDocument(parsedXml(text), "/tmp/show.vmix", report, settings);
    EXPECT_TRUE(settings.alerts.volume);
    // The level in the file is an amplitude: 20 times log10 of 0.1 is -20 dB.
    EXPECT_NEAR(settings.alerts.volumeDb, -20, 0.01);
    EXPECT_EQ(settings.display.outputSize, "1280x720");

    Store& store = Store::instance();
    // The store is shared by the whole process, so its settings are copied here and put back at
    // the end for the tests that follow.
    const AppSettings saved = store.settings;
    // presetXml without a settings argument writes those of the store. The imported values have to
    // be there first, or they would differ from the file's and its texts would be replaced.
    applyImportedSettings(settings, store.settings);
    // 0.005 dB more turns an amplitude of 0.1 into about 0.10006, which still counts as the same
    // value.
    store.settings.alerts.volumeDb += 0.005;  // within the written precision
    EXPECT_TRUE(presetXml(show, false) == text) << "unchanged values keep their texts";
    // -6 dB is an amplitude of about 0.5, so the old text no longer fits and must go.
    store.settings.alerts.volumeDb = -6;
    store.settings.display.outputSize = "1920x1080";
    const QString changed = presetXml(show, false);
    EXPECT_TRUE(changed.contains("OutputSize=\"1920x1080\"")) << changed.toStdString();
    EXPECT_FALSE(changed.contains("<VolumeLevel>0.1</VolumeLevel>")) << changed.toStdString();
    store.settings = saved;
}

TEST(PresetDocument, PresetAtTheRootFolderReadsInBoundedTime) {
    // The search for a missing file walks the preset's folder: "/" is a
    // folder like any other, bounded by the walk's limits.
    Report report;
    AppSettings settings;
    // The fourth argument of inputXml sets the element's text, here the path of a clip. The file
    // lies directly in "/", so the search for it starts at the root. It is not found and ends up
    // in the missing list with its path unchanged.
    const ProductionState show =
        readPresetDocument(parsedXml(preset(inputXml(0, key(1), "Gone", "C:\\nowhere\\zz-no-such-clip.mp4"))),
                           "/show.vmix", report, settings);
    ASSERT_EQ(show.inputs.size(), 1u);
    EXPECT_EQ(report.missing, QStringList{"C:\\nowhere\\zz-no-such-clip.mp4"});
}

// The secrets a vendor preset holds stay in the show (sealed in our files),
// never in the vendor document it keeps (a backup server's, which the show
// has no place for, is lost). A file written for a caller from
// elsewhere holds none of them in the vendor's elements (each left empty,
// none removed); our own element keeps them sealed, so the file opened
// here gives them back.
TEST(PresetDocument, SecretsAreLeftOutOfTheVendorElementsForACallerFromElsewhere) {
    // Like inputXml, but it sets one attribute that holds a secret in place of a title.
    const auto element = [](int code, const QString& k, const char* attribute, const char* value) {
        XNode e = templateElement(code);
        e.setAttribute(QStringLiteral("Key"), k);
        e.setAttribute(QLatin1String(attribute), QLatin1String(value));
        return "  " + toXml(e, kDoc).replace("\r\n", "\r\n  ") + "\n";
    };
    // A show without a vendor document is written from the template, which supplies the streaming
    // settings. They are a document inside a text, so their tags appear escaped and the
    // replacements look for "&lt;" forms.
    QString text = presetXml(ProductionState{}, false);
    text.replace("&lt;Stream /&gt;", "&lt;Stream&gt;file-key&lt;/Stream&gt;")
        .replace("&lt;BackupPassword /&gt;", "&lt;BackupPassword&gt;backup-password&lt;/BackupPassword&gt;");
    text.replace("</XML>", element(6000, key(1), "VideoCallKey", "call-password") +
                               element(10000, key(2), "SRTPassPhrase", "srt-passphrase") + "</XML>");
    Report report;
    ProductionState show = readText(text, report);
    ASSERT_EQ(show.inputs.size(), 2u);
    ASSERT_EQ(show.inputs[0].source.call->password, "call-password");
    ASSERT_EQ(show.streamingDestinations.at(0).key, "file-key");
    // Everything the show keeps for writing back is turned into one text and searched, so it does
    // not matter which element a secret might have stayed in. The show itself still holds the
    // first three, as the checks above read two of them.
    const std::string kept = show.ext.get().dump();
    for (const char* secret : {"call-password", "srt-passphrase", "file-key", "backup-password"})
        EXPECT_EQ(kept.find(secret), std::string::npos) << secret << " in the kept document";
    EXPECT_TRUE(report.notes.named().contains(
        "The backup servers' passwords and keys of the streaming destinations are not kept"))
        << "the show has no place for it: lost, and said so";

    const AppSettings settings;
    const QString own = presetXml(show, settings, true, report);
    // The backup password is not in this list: it was already dropped on reading and cannot be
    // written again.
    for (const char* secret : {"call-password", "srt-passphrase", "file-key"})
        EXPECT_TRUE(own.contains(QLatin1String(secret))) << secret << " in this user's own file";

    const QString elsewhere = presetXml(show, settings, true, report, SecretsWritten::LeftOut);
    // Our own element comes last, so all before it is the vendor's part. The whole file is
    // searched for the secrets in plain form, since ours holds them sealed, while the emptied
    // attributes are looked for in the vendor's part alone.
    const QString vendor = elsewhere.left(elsewhere.lastIndexOf("<Kavren "));
    for (const char* secret : {"call-password", "srt-passphrase", "file-key", "backup-password"})
        EXPECT_FALSE(elsewhere.contains(QLatin1String(secret))) << secret;
    EXPECT_TRUE(vendor.contains("VideoCallKey=\"\"") && vendor.contains("SRTPassPhrase=\"\""));
    // The emptied element keeps both of its tags, unlike the self-closing form the template had.
    EXPECT_TRUE(vendor.contains("&lt;Stream&gt;&lt;/Stream&gt;")) << "left out, not removed";
    // This note stands first although reading had already left one in the same report. value(0)
    // gives an empty text if there is no note at all, so the check would fail instead of reading
    // past the end.
    EXPECT_EQ(report.notes.named().value(0).left(40), "Saved for a caller from elsewhere: the s");

    PresetFile file;
    file.write(elsewhere);
    const ProductionState back = importPreset(file.path, &report, true);
    // The secrets were emptied before the hash was taken, so it matches the file as written and
    // our own show is used. If it did not match, the vendor's elements would be converted and the
    // values below would be empty.
    EXPECT_TRUE(report.fromCache);
    ASSERT_EQ(back.inputs.size(), 2u);
    EXPECT_EQ(back.inputs[0].source.call->password, "call-password");
    EXPECT_EQ(back.inputs[1].source.srt->passphrase, "srt-passphrase");
    EXPECT_EQ(back.streamingDestinations.at(0).key, "file-key");
}
