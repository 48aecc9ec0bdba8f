// Settings import and export on real files: an import followed by an export
// gives the file back byte for byte; a change rewrites only its value.
#include "interop/settings_transfer.h"

#include "interop/user_config.h"
#include "model/app_settings.h"
#include "model/json.h"
#include "model/transition_records.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// Builds one setting element in the exact form the import reads: name before serializeAs, one
// space between them, CRLF line ends. The value goes in raw, so callers pass the whole value
// element with its text already escaped, as in s&amp;cret.
QByteArray entry(const char* name, const char* value, const char* kind = "String") {
    return QByteArray("            <setting name=\"") + name + "\" serializeAs=\"" + kind + "\">\r\n                " + value +
           "\r\n            </setting>\r\n";
}

// The vendor's document around `entries`, as its files hold them.
QByteArray document(const QByteArray& entries) {
    // The nesting matters: the import looks for the vMix.My.MySettings section directly in
    // userSettings and refuses entries found elsewhere. There is no BOM and no XML declaration
    // here; smallConfig covers those.
    return "<configuration>\r\n<userSettings>\r\n<vMix.My.MySettings>\r\n" + entries +
           "</vMix.My.MySettings>\r\n</userSettings>\r\n</configuration>\r\n";
}

// Nine entries, several spelled in a way the settings do not keep: 5E+02 is read as 500 and Lime
// as #00FF00. An export that wrote its own spelling for unchanged values would fail the byte
// comparison.
QByteArray smallConfig(bool bom) {
    // The UTF-8 byte order mark has to come before the XML declaration, so it starts the text.
    QByteArray text = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<configuration>\r\n    <userSettings>\r\n        <vMix.My.MySettings>\r\n";
    text += entry("WebServerPort", "<value>8090</value>");
    text += entry("WebServerEnabled", "<value>true</value>");
    text += entry("WebServerPassword", "<value>s&amp;cret</value>");
    text += entry("DefaultAudioDelay", "<value>5E+02</value>");
    text += entry("PreviewColour", "<value>Lime</value>");
    text += entry("ActiveColour", "<value>#ff8c00</value>");
    // An empty value in its self-closing form. Writing it back as an open and a close tag would
    // mean the same in XML but would not be the same bytes.
    text += entry("WebServerUsername", "<value />");
    // A list setting, which has kind Xml and holds real child elements instead of escaped text.
    // Its inner line breaks and indentation must survive the export too.
    text += entry("BlockedFilters", "<value>\r\n                    <ArrayOfString>\r\n                        <string>One</string>\r\n"
                                    "                        <string>Two</string>\r\n                    </ArrayOfString>\r\n                </value>", "Xml");
    // The one entry without an equivalent, hence "8 of 9" in the import's note. The spaces around
    // its text show that unknown values are kept untrimmed.
    text += entry("SomethingElse", "<value>  kept as it is  </value>");
    text += "        </vMix.My.MySettings>\r\n    </userSettings>\r\n</configuration>\r\n";
    return text;
}

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns
// one. After a failed open the result is empty, so the caller's comparison fails as well.
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A failed ASSERT leaves only this helper, not the test that called it. Opening with WriteOnly
// truncates, so a path can be used again, and the QFile destructor flushes and closes before the
// import reads the file.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Turns a thrown error into text that can be compared. The fixed "(no error)" makes a call that
// did not throw show up as a plain mismatch. Catching std::exception takes in the JSON library's
// errors as well as the import's and export's own.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(SettingsTransfer, ImportThenExportGivesTheFileBack) {
    QTemporaryDir dir;
    // Both passes use the same paths, so the second one exports over a file that begins with a BOM
    // and must leave none of it behind.
    for (bool bom : {true, false}) {
        const QString in = dir.filePath("small.config"), out = dir.filePath("out.config");
        write(in, smallConfig(bom));
        AppSettings settings;
        Report report;
        importSettings(in, settings, &report);
        EXPECT_EQ(settings.web.port, 8090);
        EXPECT_TRUE(settings.web.enabled);
        EXPECT_EQ(settings.web.password, "s&cret");
        EXPECT_EQ(settings.audio.defaultDelay, 500);
        EXPECT_EQ(settings.display.previewColour, "#00FF00");
        EXPECT_EQ(settings.decoders.blocked, (std::vector<std::string>{"One", "Two"}));
        // The import records the file's form under vmixConfig in ext. The export works from that
        // record, so the settings object alone carries what is needed to give the file back.
        EXPECT_EQ(settings.ext.get().at("vmixConfig").at("bom"), bom);
        // Stops the test here if there are no notes, since front() on an empty list is undefined.
        ASSERT_FALSE(report.notes.isEmpty());
        EXPECT_EQ(report.notes.named().front(), "8 of 9 vMix settings have an Kavren equivalent; the others are kept for export");

        exportSettings(out, settings);
        EXPECT_EQ(readAll(out), smallConfig(bom));
        // The exported file holds the web server password as readable text, so neither group nor
        // others may have read permission on it.
        EXPECT_EQ(QFile::permissions(out) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // One value changes after the import. The expected bytes are the original with a single
        // replacement, so 5E+02, Lime and the unknown entry must again come out as the file
        // spelled them.
        settings.web.port = 9000;
        exportSettings(out, settings);
        QByteArray expected = smallConfig(bom);
        expected.replace("<value>8090</value>", "<value>9000</value>");
        EXPECT_EQ(readAll(out), expected);
    }
}

TEST(SettingsTransfer, ExportWithoutImportWritesTheBuiltInDocument) {
    QTemporaryDir dir;
    AppSettings settings;
    const QString out = dir.filePath("fresh.config");
    // Nothing was imported, so ext holds no document to edit and the export starts from the
    // built-in template. The 235 entries expected below are the number user_config_test counts in
    // that template.
    exportSettings(out, settings);
    const QByteArray bytes = readAll(out);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<configuration>\r\n"));
    const SettingMap map = parseUserConfig(QString::fromUtf8(bytes));
    EXPECT_EQ(map.size(), 235u);
    EXPECT_EQ(settingValue(map, "WebServerPort"), QString::number(settings.web.port));
    // A second settings object reads the new file, which shows that the import accepts a document
    // the export made from scratch.
    AppSettings back;
    importSettings(out, back);
    EXPECT_EQ(back.web.port, settings.web.port);
    EXPECT_EQ(back.display.frameRate, settings.display.frameRate);
}

TEST(SettingsTransfer, BadFilesAndNotes) {
    QTemporaryDir dir;
    AppSettings settings;
    const QString none = dir.filePath("none.config");
    EXPECT_EQ(errorOf([&] { importSettings(none, settings); }), "Unable to open " + none.toStdString());
    const QString other = dir.filePath("other.config");
    // Both entries stand in the right section but miss the fixed form: the first has its
    // attributes swapped, the second has two spaces between them. The document check therefore
    // passes, and the error is about missing settings, not about the kind of file.
    write(other, document("<setting serializeAs=\"String\" name=\"A\"><value>1</value></setting>"
                          "<setting name=\"B\"  serializeAs=\"String\"><value>1</value></setting>"));
    EXPECT_EQ(errorOf([&] { importSettings(other, settings); }), "No settings found in the vMix settings file");

    // All three entries count as having an equivalent, even those whose value is then not taken
    // over: the count is about known names, not about applied values.
    write(other, document(entry("StoragePath", "<value>C:\\Rec</value>") +
                          entry("AudioRendererMaster", "<value>Speakers (Realtek)</value>") +
                          entry("AudioRendererHeadphones", "<value>None</value>")));
    Report report;
    // Kept from before the import, because the Windows path must leave the folder exactly as it
    // was.
    const std::string folder = settings.recording.folder;
    importSettings(other, settings, &report);
    EXPECT_EQ(settings.recording.folder, folder);
    // The whole list is compared, so order and absence count too: the summary comes first, and the
    // headphones set to None add no note.
    EXPECT_EQ(report.notes, (QStringList{"3 of 3 vMix settings have an Kavren equivalent; the others are kept for export",
                                         "Storage path C:\\Rec is a Windows folder: Kavren keeps its own recording folder",
                                         "AudioRendererMaster \"Speakers (Realtek)\" is a Windows device: Kavren keeps its own device"}));

    // A target that cannot be written leaves the old file as it was.
    const QString target = dir.filePath("sub/out.config");
    // The folder sub is never created, so the file cannot be opened for writing there. The message
    // says save where the import's says open.
    EXPECT_EQ(errorOf([&] { exportSettings(target, settings); }), "Unable to save " + target.toStdString());
    EXPECT_FALSE(QFile::exists(target));
    // A kept text that is no string is the JSON library's type error; nothing is written.
    settings.ext.editObject()["vmixConfig"] = Json{{"text", 5}};
    // The library puts its own prefix around this message, so the test searches for the telling
    // part instead of comparing the whole text.
    EXPECT_NE(errorOf([&] { exportSettings(dir.filePath("x.config"), settings); }).find("type must be string"), std::string::npos);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.config")));
    EXPECT_EQ(jsonStringArray({"a", "\"b\""}), R"(["a","\"b\""])");
}

TEST(SettingsTransfer, TransitionSlotsAndCompoundValues) {
    QTemporaryDir dir;
    const QString in = dir.filePath("c.config"), out = dir.filePath("out.config");
    // Once decoded, this value is a row of sibling elements with no root around them, so it is not
    // a complete XML document by itself. The cmdFade elements give the first slot its effect
    // number 2 and its duration 750.
    const QByteArray effects =
        "<value>&lt;cmdFade.TransitionEffect&gt;2&lt;/cmdFade.TransitionEffect&gt;&lt;cmdFade.Duration&gt;750&lt;/cmdFade.Duration&gt;"
        "&lt;cmdFade.Stinger&gt;0&lt;/cmdFade.Stinger&gt;&lt;cmdMixFade.Duration&gt;5&lt;/cmdMixFade.Duration&gt;</value>";
    // The AlertsXML text opens VolumeLevel and never closes it. The fault lies inside an escaped
    // value, so the outer document stays well-formed and the other settings are still imported.
    QByteArray text = document(entry("EffectSettings", effects.constData()) +
                               entry("AlertsXML", "<value>&lt;VolumeLevel&gt;0.5</value>") +
                               entry("ShortcutsXML", "<value>&lt;ArrayOfShortcut&gt;&lt;Shortcut&gt;&lt;Key&gt;F1&lt;/Key&gt;&lt;/Shortcut&gt;&lt;/ArrayOfShortcut&gt;</value>"));
    write(in, text);
    AppSettings settings;
    // Set before the import, so that a partly applied AlertsXML would show as a changed volume.
    settings.alerts.volumeDb = -3;
    TransitionSlots slots{{"Fade", 500}, {"Zoom", 500}};
    Report report;
    importSettings(in, settings, &report, &slots);
    // The import updates the slots in place. Effect number 2 becomes Wipe and 750 replaces 500 in
    // the first slot; the second stays at Zoom and 500, although the value also holds a
    // cmdMixFade.Duration of 5.
    EXPECT_EQ(slots, (TransitionSlots{{"Wipe", 750}, {"Zoom", 500}}));
    EXPECT_EQ(settings.alerts.volumeDb, -3) << "an ill-formed AlertsXML keeps the alerts";
    EXPECT_TRUE(report.notes.named().contains("AlertsXML is not well-formed XML: Kavren keeps its own settings")) << report.notes.named().join("|").toStdString();
    ASSERT_EQ(settings.shortcuts.size(), 1u);
    EXPECT_EQ(settings.shortcuts[0].key, "F1");

    // Unchanged slots and settings give the file back; a changed slot rewrites EffectSettings only.
    exportSettings(out, settings, &slots);
    EXPECT_EQ(readAll(out), text);
    // Zoom is written as effect number 1 where the file had 2 for Wipe. Only that number may
    // change; the duration and the other cmd elements in the same value stay.
    slots[0].effect = "Zoom";
    exportSettings(out, settings, &slots);
    QByteArray expected = text;
    expected.replace("&lt;cmdFade.TransitionEffect&gt;2&lt;", "&lt;cmdFade.TransitionEffect&gt;1&lt;");
    EXPECT_EQ(readAll(out), expected);
    // The result has the file's 2 again, not the 1 just written to the same path: each export
    // edits the text kept at the import, never the previous output.
    exportSettings(out, settings);
    EXPECT_EQ(readAll(out), text) << "without slots EffectSettings stays";
}

// Only the vendor's settings document is read as one: entries a caller
// placed inside another file (an as-run export, a preset, a list) are text
// of that file, wherever they stand in it.
TEST(SettingsTransfer, OnlyTheSettingsDocumentIsRead) {
    QTemporaryDir dir;
    const QByteArray entries = entry("WebServerPassword", "<value>x</value>") + entry("WebServerLANOnly", "<value>False</value>");
    // Each case pairs a file with the text expected right after its path. In cut.config,
    // chopped(20) removes the 18 characters of the closing configuration line and the line end
    // before it, so the root is never closed. second.config has a second root element, which XML
    // does not allow.
    const struct {
        const char* name;
        QByteArray bytes;
        std::string why;
    } cases[] = {
        {"marker.edl", "TITLE: Markers\r\n001  AX V C 00:00:01:00\r\n* " + document(entries), " is not well-formed XML"},
        {"preset.vmix", "<XML><Version>9</Version>" + document(entries) + "</XML>", " has the root element <XML>, not <configuration>"},
        {"other.config", "<configuration><appSettings>" + entries + "</appSettings></configuration>",
         " has no vMix.My.MySettings section in its userSettings"},
        {"deeper.config", "<configuration><userSettings><x>" + entries + "</x></userSettings></configuration>",
         " has no vMix.My.MySettings section in its userSettings"},
        {"cut.config", document(entries).chopped(20), " is not well-formed XML"},
        {"second.config", document(entries) + "<configuration />", " is not well-formed XML"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        write(path, c.bytes);
        // Fresh settings for each file, so the comparison with the defaults below proves that a
        // refused file changed nothing, not even the password its entries carry.
        AppSettings settings;
        const std::string error = errorOf([&] { importSettings(path, settings); });
        // rfind with position 0 returns 0 only if the error starts with this text. What follows
        // the prefix is left open.
        EXPECT_EQ(error.rfind("Not a vMix settings file: " + path.toStdString() + c.why, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(settings, AppSettings()) << c.name;
    }
}

// What the judge of the settings is told: the vendor settings whose rules
// changed a guarded setting, each once and in table order, and whose file
// it is.
TEST(SettingsTransfer, ImportNamesTheGuardedSettingsItChanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("guarded.config");
    // The file has WebServerPort before StoragePath, yet the expected list starts with
    // StoragePath: the order comes from the import's table, not from the file. The path /srv/rec
    // is no Windows folder, so it is taken over, unlike C:\Rec in the test of notes.
    write(path, document(entry("WebServerPort", "<value>9000</value>") + entry("StoragePath", "<value>/srv/rec</value>") +
                         entry("WebServerPassword", "<value>x</value>") + entry("Theme", "<value>Light</value>") +
                         entry("WebServerLANOnly", "<value>True</value>") + entry("APISecurityEnabled", "<value>False</value>")));
    AppSettings settings;
    ImportFacts facts;
    // The report and the slots are both optional, and null leaves them out without affecting the
    // facts.
    importSettings(path, settings, nullptr, nullptr, &facts);
    EXPECT_EQ(facts.guarded,
              (std::vector<std::string>{"StoragePath", "WebServerPort", "WebServerPassword", "APISecurityEnabled"}))
        << "WebServerLANOnly is as the settings have it already; the theme is no guarded setting";
    EXPECT_FALSE(facts.othersFile);
    EXPECT_EQ(settings.web.port, 9000);
}
