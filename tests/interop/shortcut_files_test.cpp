// Scripts of a preset, and shortcut templates of every kind read into
// shortcuts bound to the show in the store.
#include "interop/shortcut_files.h"

#include "model/app_settings.h"
#include "model/control_settings.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// The multi-argument arg() fills all places in one pass, so a percent sign in an argument would
// not be taken for a place. Every line has the same ID x, which lets the tests see whether reading
// gives out new ids.
QString shortcutLine(const char* fn, const char* key = "00000000-0000-0000-0000-000000000000", const char* number = "0") {
    return QStringLiteral("<Shortcut><Key>F1</Key><Function>%1</Function><Input><Key>%2</Key><Number>%3</Number></Input>"
                          "<ID>x</ID></Shortcut>")
        .arg(QLatin1String(fn), QLatin1String(key), QLatin1String(number));
}

// Owns the temporary folder, which is deleted with this object, so it has to live as long as the
// paths that write() returns are in use. The file is closed when write() returns and can be read
// at once.
struct TemplateFile {
    QTemporaryDir dir;
    QString write(const QString& name, const QString& text) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
};

// Catches only std::runtime_error: an exception of another kind passes through and fails the test.
// An empty result means that the template was read without an error.
std::string errorOf(const QString& path) {
    try {
        readShortcutTemplate(path, nullptr);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

}  // namespace

TEST(ShortcutFiles, ScriptsWithTitleAndCode) {
    // The entry uses Title and Code in an element S, not the Script, Name and Text that new
    // entries get, and has a child Kept that no script field stands for.
    XNode list = parsedXml("<ArrayOfScript><S><Title>Intro</Title><Code>Cut</Code><Kept>1</Kept></S></ArrayOfScript>");
    std::vector<UserScript> scripts;
    // The last argument becomes the local flag of each script read, which marks it as belonging to
    // the show.
    readScripts(list, scripts, true);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].name, "Intro");
    EXPECT_EQ(scripts[0].code, "Cut");
    EXPECT_TRUE(scripts[0].local);
    const QString before = compactXml(list);
    writeScripts(list, scripts);
    EXPECT_EQ(compactXml(list), before) << "unchanged: not rebuilt";
    // A change goes into the element the entry already uses, so Code is rewritten while S, Title
    // and Kept stay. A script without an entry in the list is appended in the Script, Name and
    // Text form.
    scripts[0].code = "Fade";
    scripts.push_back({.id = "n", .name = "New", .code = "Stinger1"});
    writeScripts(list, scripts);
    EXPECT_EQ(compactXml(list), "<ArrayOfScript><S><Title>Intro</Title><Code>Fade</Code><Kept>1</Kept></S>"
                                "<Script><Name>New</Name><Text>Stinger1</Text></Script></ArrayOfScript>");
}

TEST(ShortcutFiles, TemplateKindsAndTheirNames) {
    TemplateFile files;
    QString name;
    const auto tpl = readShortcutTemplate(
        files.write("a.vMixShortcutTemplate", "<ShortcutsTemplate><Name>Desk</Name><Shortcuts>" + shortcutLine("Cut") + shortcutLine("Fade") +
                                                  "</Shortcuts></ShortcutsTemplate>"),
        &name);
    EXPECT_EQ(name, "Desk");
    ASSERT_EQ(tpl.size(), 2u);
    // Both shortcuts have the ID x in the file. Taking it over would give two shortcuts the same
    // id, so each one gets its own.
    EXPECT_NE(tpl[0].id, "x") << "a fresh id";
    EXPECT_NE(tpl[0].id, tpl[1].id);
    EXPECT_EQ(tpl[1].fn, "Fade");
    // A bare list has no Name element, so the name comes from the file name without its extension,
    // and it replaces the "Desk" still in the variable.
    EXPECT_EQ(readShortcutTemplate(files.write("bare.xml", "<ArrayOfShortcut>" + shortcutLine("Cut") + "</ArrayOfShortcut>"), &name).size(), 1u);
    EXPECT_EQ(name, "bare");
    // A shortcut list without shortcuts is a valid template with nothing in it. Only a file that
    // has no such list at all is an error, as BadTemplates shows.
    EXPECT_TRUE(readShortcutTemplate(files.write("none.xml", "<ArrayOfShortcut><Other /></ArrayOfShortcut>"), nullptr).empty());
}

TEST(ShortcutFiles, BadTemplates) {
    TemplateFile files;
    // Only the start is compared, because the message goes on after the colon with what was wrong.
    EXPECT_EQ(errorOf(files.write("x.xml", "not xml")).rfind("Not a vMix file: ", 0), 0u);
    EXPECT_EQ(errorOf(files.write("y.xml", "<Something />")), "No vMix shortcuts found in this file");
    EXPECT_EQ(errorOf(files.write("p.vmix", "<XML><Version>9</Version></XML>")), "No vMix shortcuts found in this file");
    EXPECT_EQ(errorOf(files.dir.filePath("gone.xml")).rfind("Unable to open ", 0), 0u);
    // A settings file in capitals is still one (and this one is not).
    const QString upper = files.write("U.CONFIG", "<configuration />");
    // This message comes from the settings reader, which proves that the extension was matched
    // ignoring case. Read as an ordinary template, the file would give "No vMix shortcuts found in
    // this file".
    EXPECT_EQ(errorOf(upper), "Not a vMix settings file: " + upper.toStdString() + " has no vMix.My.MySettings section in its userSettings");
}

// Bound to the store's show, or (as a worker reads it) to a copy of its
// inputs while the store's show has none.
TEST(ShortcutFiles, PresetTemplatesBindToTheCurrentShow) {
    // The store is one object shared by the whole test process, so its state is saved here and put
    // back before the checks.
    Store& store = Store::instance();
    const ProductionState saved = store.state;
    std::vector<InputState> inputs;
    for (const char* title : {"One", "Two", "Cam"}) {
        InputState in;
        in.key = std::string("k-") + title;
        in.title = title;
        // The size before the push plus one gives the numbers 1 to 3, so the show has k-One, k-Two
        // and k-Cam in that order.
        in.number = int(inputs.size()) + 1;
        inputs.push_back(in);
    }
    TemplateFile files;
    // The file numbers its inputs by position, not as the show does: its second is k-One, which is
    // number 1 in the show. A shortcut for number 2 must therefore give k-One and not k-Two.
    const QString preset = "<XML><Input Key=\"aaaaaaaa-0000-0000-0000-000000000001\" Title=\"Other\" />"
                           "<Input Key=\"k-One\" Title=\"X\" /><Input Key=\"aaaaaaaa-0000-0000-0000-000000000003\" Title=\"Cam\" />"
                           "<Input Key=\"aaaaaaaa-0000-0000-0000-000000000004\" Title=\"Gone\" />"
                           "<Input Title=\"NoKey\" />"
                           "<Shortcuts><ArrayOfShortcut>" +
                           shortcutLine("Cut", "k-One") + shortcutLine("Cut", "aaaaaaaa-0000-0000-0000-000000000003") +
                           shortcutLine("Cut", "aaaaaaaa-0000-0000-0000-000000000004") + shortcutLine("Cut", "00000000-0000-0000-0000-000000000000", "2") +
                           shortcutLine("Cut", "00000000-0000-0000-0000-000000000000", "-1") + shortcutLine("Fade") + "</ArrayOfShortcut></Shortcuts></XML>";
    const QString path = files.write("show.vmix", preset);
    store.state.inputs = inputs;
    const auto fromStore = readShortcutTemplate(path, nullptr);
    // With the store emptied, the second read can find its matches only in the inputs passed to
    // it.
    store.state.inputs.clear();
    const auto fromCopy = readShortcutTemplate(path, nullptr, inputs);
    // Restored before the assertions: a failing ASSERT leaves the test at once and would hand the
    // changed state on to later tests.
    store.state = saved;
    for (const auto* read : {&fromStore, &fromCopy}) {
        ASSERT_EQ(read->size(), 6u);
        EXPECT_EQ((*read)[0].input, "k-One") << "same key";
        // The key in the file is unknown to the show, so the title decides: "Cam" is the title of
        // k-Cam.
        EXPECT_EQ((*read)[1].input, "k-Cam") << "same title";
        // Neither key nor title of "Gone" exists in the show. What remains is its position in the
        // file, the fourth input.
        EXPECT_EQ((*read)[2].input, "4") << "neither: its number";
        EXPECT_EQ((*read)[3].input, "k-One") << "the file's input 2 is k-One";
        EXPECT_EQ((*read)[4].input, "") << "a negative number";
        EXPECT_EQ((*read)[5].input, "") << "no input, though the file has an input without a key";
    }
}

TEST(ShortcutFiles, OpeningAPresetReplacesOnlyTheShowsOwnEntries) {
    AppSettings settings;
    // The local flag decides what goes: "old" belongs to the previous show and is replaced, while
    // "machine" has no flag and stays.
    settings.shortcuts = {{.id = "machine", .fn = "Fade"}, {.id = "old", .fn = "Cut", .local = true}};
    settings.scripts = {{.id = "s", .name = "Old", .local = true}};
    const XNode root = parsedXml("<XML><Shortcuts><ArrayOfShortcut>" + shortcutLine("Stinger1", "00000000-0000-0000-0000-000000000000", "1") +
                                 "</ArrayOfShortcut></Shortcuts><Scripting><ArrayOfScript><Script><Name>New</Name></Script></ArrayOfScript>"
                                 "</Scripting></XML>");
    // The map leads from input numbers in the file to keys, so the shortcut's number 1 becomes
    // key-1. The machine's own shortcuts keep their place at the front and those of the preset
    // follow, marked local.
    readPresetLists(root, {{"1", "key-1"}}, settings);
    ASSERT_EQ(settings.shortcuts.size(), 2u);
    EXPECT_EQ(settings.shortcuts[0].id, "machine");
    EXPECT_EQ(settings.shortcuts[1].fn, "Stinger1");
    EXPECT_EQ(settings.shortcuts[1].input, "key-1");
    EXPECT_TRUE(settings.shortcuts[1].local);
    ASSERT_EQ(settings.scripts.size(), 1u);
    EXPECT_EQ(settings.scripts[0].name, "New");
}

TEST(ShortcutFiles, SettingsFileInCapitals) {
    TemplateFile files;
    const QString list = "<ArrayOfShortcut>" + shortcutLine("Cut") + "</ArrayOfShortcut>";
    // ShortcutsXML is a String setting, so its list is stored as escaped text within the value.
    // Without escapeText the list would be child elements of the value instead.
    const QString path = files.write("USER.CONFIG", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<configuration>\r\n<userSettings>\r\n"
                                                    "<vMix.My.MySettings>\r\n<setting name=\"ShortcutsXML\" serializeAs=\"String\">\r\n<value>" +
                                                    escapeText(list) + "</value>\r\n</setting>\r\n</vMix.My.MySettings>\r\n</userSettings>\r\n</configuration>");
    QString name;
    const auto read = readShortcutTemplate(path, &name);
    // A settings file gives this fixed name, not its file name as a bare list does.
    EXPECT_EQ(name, "vMix Settings");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].fn, "Cut");
    // Shortcuts from a settings file belong to the machine, so they are not marked as the show's
    // own.
    EXPECT_FALSE(read[0].local);
}
