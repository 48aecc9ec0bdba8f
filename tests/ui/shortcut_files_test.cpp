// Shortcut files and template pictures: the tolerant reader on a table of
// wrong types, the file's bytes and a round trip, the import routes (an
// importer that throws, one that names its list, files that hold nothing),
// a write that cannot happen, the five controller drawings probed at their
// points (badges, fills, legend), also at the height cap, and the Shortcut
// Templates dialog's list, Apply and "Current".
#include "app/shortcut_file_filter.h"
#include "app/shortcut_importers.h"
#include "model/control_settings.h"
#include "model/store.h"
#include "tests/ui/modal_helpers.h"
#include "ui/controls/shortcut_files.h"
#include "ui/controls/shortcut_templates.h"
#include "ui/controls/template_pictures.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace kvn {
namespace {

// Wraps the element in an array so that the list reader itself is what runs. A wrong element is
// not dropped: it must still come back as one Shortcut. The expectation does not stop the test, so
// the empty case returns a default Shortcut instead of calling front() on an empty vector.
Shortcut readOne(const char* element)
{
    const std::vector<Shortcut> read = shortcutsFromJson(Json::array({Json::parse(element)}));
    EXPECT_EQ(read.size(), 1u);
    return read.empty() ? Shortcut{} : read.front();
}

TEST(ShortcutFiles, ReaderTakesOnlyTheRightTypes)
{
    struct Case {
        const char* element;
        std::function<bool(const Shortcut&)> holds;
        const char* what;
    };
    // A wrong type falls back to the member's default, and the rows fix what counts as wrong.
    // Reals are accepted for the integers and cut toward zero, so -2.9 gives -2. 1e300 has no int
    // value and a plain cast would be undefined, so it stops at 2147483647. For midi, null leaves
    // the trigger unset, while a number still yields a trigger made of defaults.
    const Case cases[] = {
        {"3", [](const Shortcut& s) { return s.key == "None" && s.fn.empty() && s.display == "Default" && s.showInWeb; },
         "a number gives the defaults"},
        {R"({"duration":"1000"})", [](const Shortcut& s) { return s.duration == 0; }, "a text duration"},
        {R"({"duration":true})", [](const Shortcut& s) { return s.duration == 0; }, "a boolean duration"},
        {R"({"duration":2.5})", [](const Shortcut& s) { return s.duration == 2.5; }, "a real duration"},
        {R"({"mix":true})", [](const Shortcut& s) { return s.mix == 1; }, "a boolean mix"},
        {R"({"mix":-2.9})", [](const Shortcut& s) { return s.mix == -2; }, "a real truncates toward zero"},
        {R"({"mix":1e300})", [](const Shortcut& s) { return s.mix == 2147483647; }, "a huge real is held"},
        {R"({"button":2.9})", [](const Shortcut& s) { return s.button == 2; }, "a real button"},
        {R"({"button":"2"})", [](const Shortcut& s) { return !s.button; }, "a text button is not set"},
        {R"({"midi":5})", [](const Shortcut& s) { return s.midi == MidiTrigger{1, 0, "Note"}; }, "a number midi"},
        {R"({"midi":{"note":7.5,"type":3}})", [](const Shortcut& s) { return s.midi == MidiTrigger{1, 7, "Note"}; },
         "midi members by the same rules"},
        {R"({"midi":null})", [](const Shortcut& s) { return !s.midi; }, "a null midi"},
        {R"({"colour":5})", [](const Shortcut& s) { return !s.colour; }, "a number colour"},
        {R"({"modifiers":["Ctrl",1]})", [](const Shortcut& s) { return s.modifiers.empty(); }, "a mixed list"},
        {R"({"extraKeys":["4","B"]})",
         [](const Shortcut& s) { return s.extraKeys == std::vector<std::string>{"4", "B"}; }, "a list of texts"},
        {R"({"showInWeb":0,"disabled":1})", [](const Shortcut& s) { return s.showInWeb && !s.disabled; },
         "numbers are no booleans"},
        {R"({"Fn":"Cut","key":null})", [](const Shortcut& s) { return s.fn.empty() && s.key == "None"; },
         "names are case-sensitive, null is absent"},
        {R"({"id":"kept?","fn":"Cut"})", [](const Shortcut& s) { return s.id != "kept?" && s.id.size() == 36; },
         "a fresh id"},
    };
    // Each row is parsed on its own, and a failed row does not stop the later ones. The label and
    // the JSON text in the message identify it.
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds(readOne(c.element))) << c.what << ": " << c.element;
}

// Each test gets its own temporary folder and an empty importer registry. The list of imported
// templates is shared by the whole process, so the fixture has to empty that one itself.
class ShortcutFileRoutes : public ::testing::Test {
protected:
    // Without this, an imported name such as "Current (2)" would survive into the next test, shift
    // its counted names and add rows to the dialog's list.
    ~ShortcutFileRoutes() override { importedTemplates().clear(); }

    // Returning destroys the local QFile, which flushes and closes it, so the caller can read the
    // path at once. Writing the same name again replaces the old contents, which the table of bad
    // files relies on.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    ShortcutImporterRegistry importers;
};

// The list goes through text, disk and reader, and must come back equal except for its id. The
// expectations on the text fix the layout, so a change of key order or number format shows up even
// when the reader could still cope with it.
TEST_F(ShortcutFileRoutes, TheFileAndItsRoundTrip)
{
    Shortcut s = newShortcut();
    s.id = "id-1";
    s.key = "F1";
    s.fn = "Fade";
    s.duration = 1000;
    s.title = "Fondu é";
    // The third member is a function that makes the list when called. It holds its own copy of s,
    // so the list does not depend on the local variable.
    const Template current{"Current", "Keyboard", [s] { return std::vector<Shortcut>{s}; }};
    const std::string text = shortcutFileText(current, "Stream Deck 15");
    // These 50 characters fix the two-space indent and put "display" before "format". The value is
    // the second argument, "Stream Deck 15", and not the template's own "Keyboard". In the same
    // way the name "Current" is not written but replaced by "Exported Shortcuts".
    EXPECT_EQ(text.substr(0, 50), "{\n  \"display\": \"Stream Deck 15\",\n  \"format\": \"Kavr");
    EXPECT_NE(text.find("\"name\": \"Exported Shortcuts\""), std::string::npos);
    EXPECT_NE(text.find("\"duration\": 1000.0,"), std::string::npos);
    EXPECT_NE(text.find("\"title\": \"Fondu é\""), std::string::npos) << "UTF-8 as it is";
    EXPECT_EQ(text.find("\"colour\""), std::string::npos) << "unset members are left out";
    EXPECT_EQ(text.back(), '}');

    const QString path = dir.filePath("out.json");
    // The result is an error, so false means that the file was written.
    EXPECT_FALSE(writeTemplateFile(path, text));
    // The mask keeps the user, group and other digits of Qt's permission flags and drops the
    // separate owner digit, 0x7000. Exactly read and write for the user must remain.
    EXPECT_EQ(QFile::permissions(path) & 0x0777, QFile::ReadUser | QFile::WriteUser)
        << "this user's alone, none of the group or others";
    const TemplateRead back = readTemplateFile(path, importers);
    // The file states its own display, so the kind need not be worked out from the template's
    // name.
    EXPECT_FALSE(back.kindFromName);
    ASSERT_TRUE(back.read) << back.error.toStdString();
    EXPECT_EQ(back.read->name, "Exported Shortcuts");
    EXPECT_EQ(back.read->display, "Stream Deck 15");
    std::vector<Shortcut> list = back.read->shortcuts();
    ASSERT_EQ(list.size(), 1u);
    // Reading hands out a new id. Once the old id is put back, one comparison covers all the other
    // members.
    EXPECT_NE(list[0].id, "id-1");
    list[0].id = s.id;
    EXPECT_EQ(list[0], s);

    // A place that cannot be written: the error, and the old file intact.
    EXPECT_TRUE(writeTemplateFile(dir.filePath("no-such-folder/x.json"), text));
    // The old file itself remains writable. What is taken away is the right to create entries in
    // its folder, and that alone must make the write fail.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Tries the restriction before relying on it, because permissions do not bind every user. The
    // temporary QFile closes at the end of the statement.
    const bool unwritable = !QFile(dir.filePath("probe")).open(QIODevice::WriteOnly);
    if (unwritable) {  // root may write anywhere
        EXPECT_TRUE(writeTemplateFile(path, "{}"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), text);
    }
    // The folder must be writable again before the fixture goes, or QTemporaryDir could not remove
    // the files in it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ShortcutFileRoutes, FilesThatHoldNoShortcutsAndNames)
{
    struct Case {
        const char* bytes;
        const char* error;  // empty: read
    };
    // An empty list, a missing one and an object in its place share one message. A bare text fails
    // with the JSON library's type error, and trailing characters fail as a parse error. A bare
    // array is accepted: having no name or display, it takes "list" from the file name and the
    // kind "Keyboard".
    const Case cases[] = {
        {R"({"shortcuts":[]})", "No shortcuts found in file"},
        {R"({"name":"x"})", "No shortcuts found in file"},
        {R"({"shortcuts":{"fn":"Cut"}})", "No shortcuts found in file"},
        {R"("text")", "type_error"},
        {R"([{"fn":"Cut"}] x)", "parse"},
        {R"([{"fn":"Cut"},{"fn":"Fade"}])", ""},
    };
    for (const Case& c : cases) {
        const TemplateRead read = readTemplateFile(write("list.json", c.bytes), importers);
        // An empty expected text ends at its first character, so this test picks the rows that
        // must fail.
        if (*c.error)
            EXPECT_TRUE(!read.read && read.error.contains(c.error)) << c.bytes << ": " << read.error.toStdString();
        else
            EXPECT_TRUE(read.read && read.read->name == "list" && read.read->display == "Keyboard") << c.bytes;
    }
    // Nested past the reader's cap: an error, not a crash.
    const QByteArray deep = QByteArray(kMaxJsonDepth + 10, '[') + QByteArray(kMaxJsonDepth + 10, ']');
    // The brackets balance, so the text is valid JSON and depth is the one ground for refusing it.
    EXPECT_FALSE(readTemplateFile(write("deep.json", deep), importers).read);

    // "Current" is taken: the names count up; a wrong-case kind is Keyboard.
    const QString named = write("t.kavrshortcuts", R"({"name":"Current","display":"keyboard","shortcuts":[1]})");
    // The same file is imported twice. The first import takes "Current (2)", which pushes the
    // second on to "Current (3)". The file's single element is the number 1, yet it counts as a
    // shortcut of defaults, so the file is not refused as empty.
    for (const char* expected : {"Current (2)", "Current (3)"}) {
        TemplateRead read = readTemplateFile(named, importers);
        ASSERT_TRUE(read.read);
        EXPECT_EQ(read.read->display, "Keyboard");
        // The move may leave the template hollow, so its display is checked before this line.
        EXPECT_EQ(addImportedTemplate(std::move(*read.read), read.kindFromName), expected);
    }
    // Nothing of this name was imported here: the names of built-in templates count as taken too.
    EXPECT_EQ(uniqueTemplateName("Stream Deck 15"), "Stream Deck 15 (2)");

    // A huge list imports whole (only its picture is capped).
    QByteArray huge = "[";
    // Every element but the first brings its own leading comma, which keeps the array valid.
    for (int i = 0; i < 100000; ++i)
        huge += i ? R"(,{"key":"F1","fn":"Cut"})" : R"({"key":"F1","fn":"Cut"})";
    const TemplateRead big = readTemplateFile(write("big.json", huge + "]"), importers);
    ASSERT_TRUE(big.read);
    EXPECT_EQ(big.read->shortcuts().size(), 100000u);
}

TEST_F(ShortcutFileRoutes, ImportersClaimTheirEndings)
{
    // The importer decides by file name alone, so the files can be empty. It is registered for
    // "xml" and must also be given "bad.XML", so endings match without regard to case. It reports
    // a name through the pointer, which it checks first.
    importers.add({{"xml"}, "Other (*.xml)", [](const QString& path, QString* name) {
                       if (path.endsWith("bad.XML"))
                           throw std::runtime_error("Not an other file: line 1");
                       Shortcut s = newShortcut();
                       s.key = "MIDINoteOn";
                       s.midi = MidiTrigger{1, 3, "Note"};
                       if (path.endsWith("named.xml") && name)
                           *name = "My stream deck";
                       // Builds two copies of s, which therefore share one id, or none for
                       // "empty.xml". An empty result is no exception, but must still end in the
                       // "No shortcuts found" error.
                       return std::vector<Shortcut>(path.endsWith("empty.xml") ? 0 : 2, s);
                   }});
    // The first entry joins the endings of the own filter and of every importer. The separate
    // filters follow, with all files last.
    EXPECT_EQ(shortcutFileFilter(importers, "Own (*.json)"),
              "All Shortcut Files (*.json *.xml);;Own (*.json);;Other (*.xml);;All Files (*)");
    const TemplateRead bad = readTemplateFile(write("bad.XML", ""), importers);
    EXPECT_EQ(bad.error, "Not an other file: line 1");
    EXPECT_EQ(readTemplateFile(write("empty.xml", ""), importers).error, "No shortcuts found in file");
    TemplateRead named = readTemplateFile(write("named.xml", ""), importers);
    // An importer gives no display, so the kind is left to be guessed when the template is added.
    // "My stream deck" leads to "Stream Deck 15" by its name, while "pads" says nothing and the
    // MIDI notes in the list decide.
    ASSERT_TRUE(named.read && named.kindFromName);
    EXPECT_EQ(addImportedTemplate(std::move(*named.read), true), "My stream deck");
    EXPECT_EQ(importedTemplates().back().display, "Stream Deck 15");
    TemplateRead notes = readTemplateFile(write("pads.xml", ""), importers);
    ASSERT_TRUE(notes.read);
    EXPECT_EQ(addImportedTemplate(std::move(*notes.read), true), "pads");
    EXPECT_EQ(importedTemplates().back().display, "X-keys / MIDI Note");
    // Two calls of the same template must give different ids, so applying it twice cannot put
    // equal ids into the settings.
    const std::vector<Shortcut> a = importedTemplates().back().shortcuts(), b = importedTemplates().back().shortcuts();
    EXPECT_NE(a[0].id, b[0].id);
    // With neither a telling name nor any shortcuts, the guess falls back to the keyboard.
    EXPECT_EQ(guessTemplateKind("x", {}), "Keyboard");
}

// The picture's pixel at logical (x, y).
QColor at(const QImage& image, double x, double y) { return image.pixelColor(int(2 * x), int(2 * y)); }

// Compares red, green and blue one by one and ignores alpha. With the default tolerance a wanted
// red of 11 accepts up to 21, which leaves room for blended edges.
bool near(const QColor& seen, const char* hex, int tolerance = 10)
{
    const QColor want(hex);
    return std::abs(seen.red() - want.red()) <= tolerance && std::abs(seen.green() - want.green()) <= tolerance &&
           std::abs(seen.blue() - want.blue()) <= tolerance;
}

Shortcut keyed(std::string key, std::vector<std::string> modifiers = {})
{
    Shortcut s = newShortcut();
    s.key = std::move(key);
    s.modifiers = std::move(modifiers);
    s.fn = "Cut";
    return s;
}

Shortcut noted(std::string key, int note)
{
    Shortcut s = keyed(std::move(key));
    s.midi = MidiTrigger{1, note, key == "MIDIControlChange" ? "ControlChange" : "Note"};
    return s;
}

TEST(TemplatePictures, FiveDrawingsAtTheirPoints)
{
    const int w = 1000;
    // Keyboard: F1 and Ctrl+F1 share F1's key, which shows the smaller number.
    const QImage keyboard = drawTemplate({keyed("Q"), keyed("F1", {"Ctrl"}), keyed("F1")}, "Keyboard", w, {});
    // One key unit: the width less a margin of 10 on each side, over 22.5 units, so 980 / 22.5 is
    // about 43.6. The row is 6.5 units high in all, about 283, and with 20 more the legend starts
    // at 303.
    const double u = (w - 20) / 22.5;
    const int top = int(std::lround(6.5 * u)) + 20;
    // Three shortcuts fill one legend row of 18, giving 303 + 18 + 30 = 351 logical pixels. The
    // image holds twice that, 702, because its device pixel ratio is 2.
    EXPECT_EQ(keyboard.size(), QSize(2 * w, 2 * (top + 18 + 30)));
    EXPECT_EQ(keyboard.devicePixelRatio(), 2);
    const double f1 = 10 + 2 * u;  // Esc and a gap of one unit
    // The probes lie 4 pixels inside a key's corner, where its badge is painted. Here that is x =
    // 101, since F1 starts at about 97.
    EXPECT_TRUE(near(at(keyboard, f1 + 4, 14), "#0B7A0B")) << "F1's badge";
    EXPECT_TRUE(near(at(keyboard, 10 + 4, 14), "#FBFBFB", 20)) << "Esc has none";
    EXPECT_TRUE(near(at(keyboard, 10 + 1.5 * u + 4, 10 + 2.5 * u + 4), "#0B7A0B")) << "Q's badge";
    EXPECT_TRUE(near(at(keyboard, 14, top + 14 + 4), "#0B7A0B")) << "the legend's first badge";

    // Stream Deck: a title in place of the function, on a dark numbered key.
    Shortcut titled = keyed("F13");
    titled.title = "Camera One Wide";
    const QImage deck = drawTemplate({titled, keyed("F15", {"Shift"})}, "Stream Deck 15", w, {});
    // The block of keys is 368 wide and centred, so its left edge is at 316.
    const double x0 = (w - 368) / 2.0;
    EXPECT_TRUE(near(at(deck, x0 + 4, 34), "#0B7A0B")) << "F13's badge";
    EXPECT_TRUE(near(at(deck, x0 + 60, 36), "#1D3A1D")) << "a numbered key";
    EXPECT_TRUE(near(at(deck, x0 + 76 + 60, 36), "#202326")) << "F14 is not used";
    // Shift moves a key twelve places on: F15 is the third key, Shift+F15 the fifteenth. Index 14
    // in rows of five is column 4, row 2, with 76 pixels from one key to the next.
    EXPECT_TRUE(near(at(deck, x0 + 4 * 76 + 4, 30 + 2 * 76 + 4), "#0B7A0B")) << "Shift+F15's badge";
    EXPECT_TRUE(near(at(deck, x0 - 10, 20), "#111111")) << "the body";

    // Game controller: button 2 numbered; its blue dot; the Up pad.
    Shortcut button = keyed("JoystickButtonDown");
    // The button's number travels as text in extraKeys.
    button.extraKeys = {"2"};
    const QImage pad = drawTemplate({button, keyed("JoystickPadUp")}, "Joystick / XBOX Controller", w, {});
    EXPECT_TRUE(near(at(pad, 260 + 104 + 23, 50 + 40), "#1E88E5")) << "button 2's dot";
    EXPECT_TRUE(near(at(pad, 104 + 4, 42 + 4), "#0B7A0B")) << "the Up pad's badge";
    EXPECT_TRUE(near(at(pad, 30, 100), "#EDEDED")) << "the body";

    // APC Mini: note 56 top left, note 0 bottom left, fader CC 48.
    const QImage apc = drawTemplate({noted("MIDINoteOn", 56), noted("MIDIControlChange", 48)}, "AKAI APC Mini", w, {});
    EXPECT_TRUE(near(at(apc, 30 + 4, 14 + 4), "#0B7A0B")) << "note 56";
    // Rows lie 38 apart and note 0 is seven rows below note 56. Requiring no badge here catches a
    // drawing that is upside down.
    EXPECT_FALSE(near(at(apc, 30 + 4, 14 + 38 * 7 + 4), "#0B7A0B")) << "note 0";
    EXPECT_TRUE(near(at(apc, 36 + 4, 386 + 4), "#0B7A0B")) << "CC 48's knob";
    EXPECT_EQ(apc.height(), 2 * (470 + 18 + 30));

    // Grids: note 30 widens the note grid to 16 by 2; a controller grid is 2 rows.
    const QImage notes = drawTemplate({noted("MIDINoteOn", 30)}, "X-keys / MIDI Note", w, {});
    // Two rows of 46, a gap of 30, one legend row of 18 and 30 below make 170, doubled to 340.
    EXPECT_EQ(notes.height(), 2 * (2 * 46 + 30 + 18 + 30));
    const double cell = (w - 40) / 16.0;
    // 30 = 1 * 16 + 14. With cells 60 wide the probe is at x = 20 + 840 + 4 = 864.
    EXPECT_TRUE(near(at(notes, 20 + 14 * cell + 4, 14 + 46 + 4), "#0B7A0B")) << "note 30 in row 1, column 14";
    const QImage small = drawTemplate({noted("MIDINoteOn", 23)}, "X-keys / MIDI Note", w, {});
    EXPECT_EQ(small.height(), 2 * (4 * 46 + 30 + 18 + 30));
    const QImage controllers = drawTemplate({}, "MIDI ControlChange", w, {});
    // Without shortcuts the legend has no rows, hence the 0 in the sum.
    EXPECT_EQ(controllers.height(), 2 * (2 * 46 + 30 + 0 + 30));
}

TEST(TemplatePictures, LegendColumnsAndTheHeightCap)
{
    const int w = 700;
    std::vector<Shortcut> four = {keyed("A"), keyed("B"), keyed("C"), keyed("A")};
    // A kind that is not known is drawn as the note grid, four rows high here because no shortcut
    // carries a note.
    const QImage image = drawTemplate(four, "Note grid of anything else", w, {});
    const int top = 4 * 46 + 30;
    // Four entries over three columns need two rows each. The legend fills downward first, so two
    // columns take everything and the third stays white.
    const double column = (w - 20) / 3.0;
    // Sorted by number: A, A (rows 0 and 1 of column 0), then B, C in column 1.
    EXPECT_TRUE(near(at(image, 14, top + 14 + 4), "#0B7A0B"));
    EXPECT_TRUE(near(at(image, 14, top + 32 + 4), "#0B7A0B"));
    EXPECT_TRUE(near(at(image, 10 + column + 4, top + 32 + 4), "#0B7A0B"));
    EXPECT_TRUE(near(at(image, 10 + 2 * column + 4, top + 14 + 4), "#FFFFFF")) << "no third column";

    // About 33,334 legend rows of 18 would need some 600,000 logical pixels. The height must stop
    // at the cap instead.
    std::vector<Shortcut> many(100000, keyed("F1"));
    const QImage capped = drawTemplate(many, "Keyboard", 560, {});
    EXPECT_EQ(capped.height(), 2 * kMaxTemplatePictureHeight);
}

// Gives the first row whose text matches exactly, or -1 when there is none.
int rowOf(const QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == name)
            return i;
    return -1;
}

TEST(ShortcutTemplatesDialog, CurrentFirstApplyAndTheQuestion)
{
    Store store;
    // Holds back the saving of settings well beyond the time the test takes.
    store.setSettingsSaveDelay(60000);
    ShortcutImporterRegistry importers;
    ShortcutTemplatesDialog dialog(nullptr, store, importers);
    dialog.show();
    test::settle();
    EXPECT_EQ(dialog.list->item(0)->text(), "Current");
    // "Current" and the six built-in templates. The count holds as long as no imported template is
    // left over from another test.
    EXPECT_EQ(dialog.list->count(), 7);
    EXPECT_EQ(dialog.list->item(1)->text(), "Audio AKAI APC Mini") << "the others by name";
    EXPECT_FALSE(dialog.applyButton->isEnabled());
    EXPECT_EQ(dialog.count->text(), "0 shortcuts");
    // Called directly, past the disabled button, so the method's own refusal is what is tested.
    dialog.apply();  // Current: nothing
    EXPECT_TRUE(store.settings.shortcuts.empty());

    dialog.list->setCurrentRow(rowOf(dialog.list, "X-Keys 24"));
    EXPECT_EQ(dialog.displayAs->currentText(), "X-keys / MIDI Note");
    EXPECT_TRUE(dialog.applyButton->isEnabled());
    EXPECT_EQ(dialog.count->text(), "24 shortcuts");
    // Kept before the kind changes, because picture() gives the new drawing afterwards.
    const int gridHeight = dialog.picture().height();
    dialog.displayAs->setCurrentText("AKAI APC Mini");  // only the picture changes
    EXPECT_NE(dialog.picture().height(), gridHeight);
    // Choosing another drawing does not write back into the template, so what apply() adds is
    // unaffected.
    EXPECT_EQ(dialog.selected().display, "X-keys / MIDI Note");

    dialog.apply();  // into the empty list: no question
    ASSERT_EQ(store.settings.shortcuts.size(), 24u);
    QString asked;
    // The answer must be arranged before apply(), which does not return while its question is
    // open.
    test::whenModal([&asked](QWidget* modal) {
        asked = modal->windowTitle();
        test::press(modal, "Append");
    });
    dialog.apply();
    EXPECT_EQ(asked, "Shortcut Templates");
    ASSERT_EQ(store.settings.shortcuts.size(), 48u);
    // Element 24 is the second copy of element 0, and it must have an id of its own.
    EXPECT_NE(store.settings.shortcuts[0].id, store.settings.shortcuts[24].id);
    test::whenModal([](QWidget* modal) { test::press(modal, "Cancel"); });
    dialog.apply();
    EXPECT_EQ(store.settings.shortcuts.size(), 48u);

    // "Current" follows the settings while it is selected.
    dialog.list->setCurrentRow(0);
    // Selecting a row resets the drawing to that template's kind, so the earlier choice of "AKAI
    // APC Mini" does not stick.
    EXPECT_EQ(dialog.displayAs->currentText(), "Keyboard");
    EXPECT_EQ(dialog.count->text(), "48 shortcuts");
    // The list is cut without selecting anything again, so the dialog has to notice the change in
    // the store by itself.
    store.patchSettings([](AppSettings& s) { s.shortcuts.resize(3); });
    EXPECT_EQ(dialog.count->text(), "3 shortcuts");
    test::closeToasts();
}

// Answers the file dialog with `path`, then gives "<title>: <text>" of the
// warning that follows (waiting while the file is read beside the GUI thread).
QString warningAfterFileDialog(const QString& path, const std::function<void()>& act)
{
    QString warning, title;
    // Set up before act() runs, since the file dialog takes over the event loop. Both strings are
    // filled in later through these pointers, so they must live until the wait is over.
    test::chooseFile(path, &warning, false, &title);
    act();
    // Waits at most 1000 times 10 ms, about ten seconds. qWait keeps events running, without which
    // the result of the read could not arrive. If no warning comes, the empty return makes the
    // caller's comparison fail.
    for (int i = 0; i < 1000 && warning.isEmpty(); ++i)
        QTest::qWait(10);
    return warning.isEmpty() ? QString() : title + ": " + warning;
}

TEST(ShortcutTemplatesDialog, FailedImportAndExportAreWarnedAbout)
{
    QTemporaryDir dir;
    Store store;
    store.setSettingsSaveDelay(60000);
    ShortcutImporterRegistry importers;
    // The return type is spelled out because a body that only throws would be deduced as void.
    importers.add({{"oth"}, "Other (*.oth)", [](const QString&, QString*) -> std::vector<Shortcut> {
                       throw std::runtime_error("Not an other file: line 3");
                   }});
    ShortcutTemplatesDialog dialog(nullptr, store, importers);
    dialog.show();
    const QString bad = dir.filePath("bad.oth");
    // Creates an empty file so that there is something to choose. The importer throws before
    // looking at it.
    QFile(bad).open(QIODevice::WriteOnly);
    EXPECT_EQ(warningAfterFileDialog(bad, [&] { dialog.importFile(); }),
              "Import: Unable to import shortcuts: Not an other file: line 3");
    // A failed import must leave no trace in the dialog, in the shared list or in the settings.
    EXPECT_EQ(dialog.list->count(), 7) << "nothing listed";
    EXPECT_TRUE(importedTemplates().empty());
    EXPECT_TRUE(store.settings.shortcuts.empty());

    const QString nowhere = dir.filePath("no-such-folder/out.json");
    const QString warning = warningAfterFileDialog(nowhere, [&] { dialog.exportSelected(); });
    // The start of the message and the path are fixed, but not the reason after the colon, whose
    // wording depends on the system.
    EXPECT_TRUE(warning.startsWith("Export Shortcuts: Unable to write ") &&
                warning.contains("/no-such-folder/out.json: "))
        << warning.toStdString();
    EXPECT_FALSE(test::toasts().contains("Shortcuts exported"));
}

}  // namespace
}  // namespace kvn
