// The settings whose value is XML: AudioBusSettingsXML, AlertsXML and
// ShortcutsXML read into our settings, written fresh, and merged into the
// file's own XML changing only what differs.
#include "interop/compound_settings.h"

#include "interop/xml_tree.h"
#include "model/app_settings.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// The reference points into what rules() hands back, so that table has to outlive the call. An
// unknown name throws, which fails the calling test at once instead of letting it run on with some
// other rule.
const Rule& compoundRule(const char* name) {
    for (const Rule& r : rules())
        if (QString::fromLatin1(r.name) == QString::fromLatin1(name)) return r;
    throw std::runtime_error(name);
}

// Wraps the fragment in an element so its top-level children can be counted. A failed parse is
// recorded as a test failure, but the caller still gets the count of whatever was read.
int childCount(const QString& fragment) {
    XNode e;
    EXPECT_TRUE(setInnerXml(fragment, e));
    return int(e.children.size());
}

// Leaves modifiers and disabled at their defaults. Local marks a shortcut as the show's own, which
// export leaves out and import keeps.
Shortcut shortcut(const char* id, const char* key, const char* fn, bool local = false) {
    Shortcut s;
    s.id = id;
    s.key = key;
    s.fn = fn;
    s.local = local;
    return s;
}

}  // namespace

TEST(CompoundSettings, AudioBuses) {
    const Rule& r = compoundRule("AudioBusSettingsXML");
    AppSettings x;
    x.audioOutputs.master.device = "default";
    // The vendor stores a pair as a zero-based index: "7 + 8" is the fourth pair, so G, the output
    // numbered 8, is written as Channel8 = 3.
    x.audioOutputs.buses.G.channels = "7 + 8";
    x.audioOutputs.buses.A.device = "";
    const QString fresh = r.exportValue(x);
    // Nine outputs, numbered 0 to 8, with three children each: 9 x 3 = 27.
    EXPECT_EQ(childCount(fresh), 27);
    EXPECT_TRUE(fresh.startsWith("<ChannelCount0>2</ChannelCount0><Channel0>0</Channel0>"
                                 "<Renderer0>Default Windows Playback Device</Renderer0>"));
    EXPECT_TRUE(fresh.contains("<Renderer2 />")) << "an empty device";
    EXPECT_TRUE(fresh.endsWith("<ChannelCount8>2</ChannelCount8><Channel8>3</Channel8><Renderer8>None</Renderer8>"));

    AppSettings in;
    // A value set beforehand shows that a device name we can't use leaves the old one alone, while
    // Channel2 in the same fragment is still taken.
    in.audioOutputs.buses.A.device = "Enabled";
    r.importValue(in, "<Renderer2>Speakers (Realtek)</Renderer2><Channel2>1</Channel2><Renderer1>None</Renderer1>"
                      "<ChannelCount3>8</ChannelCount3>", {});
    EXPECT_EQ(in.audioOutputs.buses.A.device, "Enabled") << "a Windows device is not taken";
    EXPECT_EQ(in.audioOutputs.buses.A.channels, "3 + 4");
    EXPECT_EQ(in.audioOutputs.headphones.device, "None");
    const AppSettings before = in;
    // One value is cut off and the other has mismatched tags. Both must be refused as a whole,
    // with nothing half applied.
    r.importValue(in, "<Renderer0>None", {});
    r.importValue(in, "<a></b>", {});
    EXPECT_EQ(in, before) << "ill-formed values change nothing";
    EXPECT_FALSE(r.readable("<a></b>"));
    // An empty value is a valid fragment without children, so readable tells it apart from broken
    // XML.
    EXPECT_TRUE(r.readable(""));

    // Merge: only Channel2 changes; the vendor's own children and texts stay.
    AppSettings file;
    const QString value = "<Vendor>v</Vendor>" + r.exportValue(file);
    // The value was exported before this change, so the pair of A is the one difference the merge
    // may write: index 0 becomes 1. Comparing whole strings also pins the order of the children.
    file.audioOutputs.buses.A.channels = "3 + 4";
    QString expected = value;
    expected.replace("<Channel2>0</Channel2>", "<Channel2>1</Channel2>");
    EXPECT_EQ(r.mergeValue(file, value), expected);
    // A merge into an ill-formed value builds from the children it adds.
    AppSettings defaults;
    defaults.audioOutputs.headphones.device = "";
    const QString rebuilt = r.mergeValue(defaults, "<Renderer0>");
    EXPECT_EQ(childCount(rebuilt), 18) << "Renderer and ChannelCount of each output; pairs 1 + 2 add no Channel";
    // The same empty device is written as a self-closed tag by a fresh export, so the two paths
    // differ in form here.
    EXPECT_TRUE(rebuilt.contains("<Renderer1></Renderer1>")) << "empty children keep both tags";
}

TEST(CompoundSettings, Alerts) {
    const Rule& r = compoundRule("AlertsXML");
    struct Level { const char* text; double db; };
    // VolumeLevel is a linear gain. 0.5 gives 20 x log10(0.5) = -6.0206, rounded to -6.02. Zero
    // and negative gains land on the floor of -100, while text that is no finite number gives -20.
    for (const Level& l : {Level{"1", 0}, Level{"0", -100}, Level{"-3", -100}, Level{"0.5", -6.02}, Level{"x", -20},
                           Level{"1e400", -20}, Level{"NaN", -20}}) {
        AppSettings x;
        // Neither a floor nor a fallback, so a level that was skipped would show up as 3.
        x.alerts.volumeDb = 3;
        r.importValue(x, QString("<VolumeLevel>%1</VolumeLevel>").arg(l.text), {});
        EXPECT_DOUBLE_EQ(x.alerts.volumeDb, l.db) << l.text;
        EXPECT_EQ(x.alerts.volumeSeconds, 5) << "a missing VolumeSeconds";
    }
    AppSettings x;
    r.importValue(x, "<VolumeEnabled>1</VolumeEnabled><VolumeLevel>0.25</VolumeLevel><VolumeSeconds>2.5</VolumeSeconds>"
                     "<FTBEnabled>1</FTBEnabled><RecordingEnabled>true</RecordingEnabled>", {});
    EXPECT_TRUE(x.alerts.volume && x.alerts.ftb && x.alerts.noRecording);
    EXPECT_DOUBLE_EQ(x.alerts.volumeDb, -12.04);
    // Rounding to two decimals loses a little: 0.25 reads as -12.04 dB, and 10^(-12.04/20) is
    // 0.2500345. This drift is why a merge keeps the file's text when the value still matches.
    EXPECT_EQ(r.exportValue(x), "<VolumeEnabled>1</VolumeEnabled><VolumeLevel>0.2500345</VolumeLevel>"
                                "<VolumeSeconds>2.5</VolumeSeconds><FTBEnabled>1</FTBEnabled><RecordingEnabled>1</RecordingEnabled>");
    const AppSettings before = x;
    r.importValue(x, "not xml <", {});
    EXPECT_EQ(x, before);
    // Below the floor of -100 the gain is written as a plain 0, not as a tiny fraction.
    x.alerts.volumeDb = -150;
    EXPECT_TRUE(r.exportValue(x).contains("<VolumeLevel>0</VolumeLevel>"));

    // Merge: the file's texts stay where they read as ours.
    AppSettings m;
    m.alerts.volumeDb = -6.02;
    m.alerts.volumeSeconds = 5;
    // 0.50000 reads as -6.02 and 5.0000001 counts as 5, so both texts stay. Children the file
    // lacks are added after its own, in export order.
    EXPECT_EQ(r.mergeValue(m, "<VolumeLevel>0.50000</VolumeLevel><VolumeSeconds>5.0000001</VolumeSeconds><X>kept</X>"),
              "<VolumeLevel>0.50000</VolumeLevel><VolumeSeconds>5.0000001</VolumeSeconds><X>kept</X>"
              "<VolumeEnabled>0</VolumeEnabled><FTBEnabled>0</FTBEnabled><RecordingEnabled>0</RecordingEnabled>");
    // -20 dB is a gain of 0.1, which no longer matches the text, so it is replaced where it
    // stands.
    m.alerts.volumeDb = -20;
    EXPECT_TRUE(r.mergeValue(m, "<VolumeLevel>0.50000</VolumeLevel>").startsWith("<VolumeLevel>0.1</VolumeLevel>"));
}

TEST(CompoundSettings, Shortcuts) {
    const Rule& r = compoundRule("ShortcutsXML");
    AppSettings x;
    // The only shortcut is local, so the export is a root without children.
    x.shortcuts = {shortcut("l", "F1", "Cut", true)};
    EXPECT_EQ(r.exportValue(x), "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<ArrayOfShortcut xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" />");

    const QString doc = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<ArrayOfShortcut>"
                        "<Shortcut><ID>a</ID><Key>Ctrl+Shift+F5</Key><Function>Fade</Function></Shortcut>"
                        "<Shortcut><ID>b</ID><Key>F1, Shift, Control</Key><Function>Cut</Function><Disabled>true</Disabled></Shortcut>"
                        "</ArrayOfShortcut>";
    // Not local, so the import replaces it: two read from the document plus the local one make
    // three.
    x.shortcuts.push_back(shortcut("m", "F2", "Fade"));
    r.importValue(x, doc, {});
    ASSERT_EQ(x.shortcuts.size(), 3u);
    // Both notations, "Ctrl+Shift+F5" and "F1, Shift, Control", mix key and modifiers in one text.
    // The import splits them into a key and a list.
    EXPECT_EQ(x.shortcuts[0].key, "F5");
    EXPECT_EQ(x.shortcuts[0].modifiers, (std::vector<std::string>{"Ctrl", "Shift"}));
    EXPECT_TRUE(x.shortcuts[1].disabled);
    EXPECT_EQ(x.shortcuts[2].id, "l") << "the show's own shortcuts stay behind";

    // A utf-8 declaration or none reads the same; blank and ill-formed text changes nothing.
    for (QString other : {QString(doc).replace("utf-16", "utf-8"), doc.mid(doc.indexOf('\n') + 1)}) {
        // Starts without shortcuts, so a count of two proves that the document was read and not
        // refused over its declaration.
        AppSettings y;
        r.importValue(y, other, {});
        EXPECT_EQ(y.shortcuts.size(), 2u) << other.left(40).toStdString();
    }
    const AppSettings before = x;
    // Blank text is no list at all and is ignored, unlike the empty root further down, which is a
    // valid list of none and clears the machine's shortcuts.
    r.importValue(x, "  ", {});
    r.importValue(x, "<ArrayOfShortcut><Shortcut></Oops></ArrayOfShortcut>", {});
    EXPECT_EQ(x, before);
    EXPECT_FALSE(r.readable("<ArrayOfShortcut><Shortcut></Oops></ArrayOfShortcut>"));
    r.importValue(x, "<ArrayOfShortcut />", {});
    ASSERT_EQ(x.shortcuts.size(), 1u) << "no Shortcut elements: the machine's shortcuts go";

    // Merge: the file's root and a disabled vendor shortcut stay; one change rewrites its element only.
    AppSettings m;
    r.importValue(m, doc, {});
    // Drops b from our side while the file still has it. Because b is disabled there, the merge
    // must not take its absence for a deletion.
    const std::vector<Shortcut> live = {m.shortcuts[0]};
    m.shortcuts = live;
    m.shortcuts[0].fn = "Merge";
    const QString merged = r.mergeValue(m, doc);
    XNode root;
    ASSERT_TRUE(parseXml(merged, root));
    // The file's root had no namespace attributes, and the merge must not add those of a fresh
    // export.
    EXPECT_TRUE(root.attributes.isEmpty());
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].childText("Function"), "Merge");
    // Only the function changed, so the key keeps the vendor's notation although the model holds
    // "F5" and its modifiers apart.
    EXPECT_EQ(root.children[0].childText("Key"), "Ctrl+Shift+F5");
    EXPECT_EQ(root.children[1].childText("ID"), "b");
    // With no readable document to merge into, the result is a fresh one, recognisable by its
    // namespace attributes.
    EXPECT_TRUE(r.mergeValue(m, "junk <").contains("<ArrayOfShortcut xmlns:xsd="));
}
