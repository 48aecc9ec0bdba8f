// The vendor's Shortcut and InputTrigger elements: the new element against
// hand-written goldens, the key-text table both ways, the mix and MIDI
// numbering, input references and the identities that pair elements.
#include "interop/function_elements.h"

#include "model/control_settings.h"
#include "model/input_records.h"

#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// Random IDs masked so that a golden can hold them.
QString masked(QString text) {
    // The third group must start with 4 and the fourth with 8, 9, a or b, which is the shape of a
    // random version 4 UUID. The nil key of zeros does not fit, so it stays readable in the
    // goldens and a wrong input key is not masked away.
    static const QRegularExpression uuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    return text.replace(uuid, QStringLiteral("UUID"));
}

// The 23 children that both elements start with, in the order they are written. It stops before
// Delay because the trigger puts TriggerTime in front of that child, so each golden adds its own
// tail: one more child makes 24 for a shortcut, three more make 26 for a trigger.
const char* const kCommonHead =
    "<DisplayType>Default</DisplayType><ID>UUID</ID><GetInputByNumber>false</GetInputByNumber><Disabled>false</Disabled>"
    "<ControllerHidden>false</ControllerHidden><TelestratorVisible>false</TelestratorVisible><Value /><SelectedIndex>-1</SelectedIndex>"
    "<ExpandedKey>None</ExpandedKey><Key>None</Key><Function></Function><Duration>500</Duration>"
    "<Input><Key>00000000-0000-0000-0000-000000000000</Key><Number>0</Number></Input><Mix>0</Mix><ReplayChannel>Current</ReplayChannel>"
    "<MIDIChannel>0</MIDIChannel><MIDINote>0</MIDINote><MIDIValue>0</MIDIValue><MIDIValueEnabled>false</MIDIValueEnabled>"
    "<MIDIValueType>Default</MIDIValueType><JSIndex>0</JSIndex><JSButton>0</JSButton><JSPressureEnabled>false</JSPressureEnabled>";

}  // namespace

// Compares whole elements as text, so a child that is added, dropped, moved or given another
// default shows up here. An empty Value is self-closing while an empty Function has both tags, and
// the text comparison holds that difference too.
TEST(FunctionElements, NewElementsMatchTheirGoldens) {
    const XNode shortcut = functionElement("Shortcut");
    EXPECT_EQ(shortcut.children.size(), 24u);
    EXPECT_EQ(masked(compactXml(shortcut)), QString("<Shortcut>") + kCommonHead + "<Delay>0</Delay></Shortcut>");
    const XNode trigger = functionElement("InputTrigger");
    EXPECT_EQ(trigger.children.size(), 26u);
    EXPECT_EQ(masked(compactXml(trigger)),
              QString("<InputTrigger>") + kCommonHead + "<TriggerTime>0</TriggerTime><Delay>0</Delay><Trigger>OnTransitionIn</Trigger></InputTrigger>");
    // Masking hides the ID in the comparisons above, so this unmasked check is what shows that two
    // new elements do not share one.
    EXPECT_NE(shortcut.childText("ID"), functionElement("Shortcut").childText("ID"));
}

// Fills a trigger with values that differ from the element's defaults, compares the full document
// text, then reads the element back to show that nothing was lost.
TEST(FunctionElements, TriggersWriteTheArrayOfInputTriggerGolden) {
    XNode array;
    array.name = "ArrayOfInputTrigger";
    XNode e = functionElement("InputTrigger");
    InputTrigger t;
    t.trigger = "OnTransitionOut";
    t.function = "OverlayInput1Out";
    t.input = "k-2";
    t.duration = 1000;
    t.delay = 250.5;
    t.value = "x<y";
    // Our mixes count from 1 and the vendor's from 0, so 3 is written as Mix 2 in the golden. The
    // enabled flag is turned round in the same way: false becomes Disabled true.
    t.mix = 3;
    t.enabled = false;
    // The table gives each input key its number. The element stores both, so k-2 is written with
    // Number 2.
    putTrigger(e, t, {{"k-2", 2}});
    // The array gets a copy, so the later putTrigger calls on e leave the element that is compared
    // and read back as it is.
    array.children.push_back(e);
    const char* golden =
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n"
        "<ArrayOfInputTrigger>\r\n"
        "  <InputTrigger>\r\n"
        "    <DisplayType>Default</DisplayType>\r\n"
        "    <ID>UUID</ID>\r\n"
        "    <GetInputByNumber>false</GetInputByNumber>\r\n"
        "    <Disabled>true</Disabled>\r\n"
        "    <ControllerHidden>false</ControllerHidden>\r\n"
        "    <TelestratorVisible>false</TelestratorVisible>\r\n"
        "    <Value>x&lt;y</Value>\r\n"
        "    <SelectedIndex>-1</SelectedIndex>\r\n"
        "    <ExpandedKey>None</ExpandedKey>\r\n"
        "    <Key>None</Key>\r\n"
        "    <Function>OverlayInput1Out</Function>\r\n"
        "    <Duration>1000</Duration>\r\n"
        "    <Input>\r\n"
        "      <Key>k-2</Key>\r\n"
        "      <Number>2</Number>\r\n"
        "    </Input>\r\n"
        "    <Mix>2</Mix>\r\n"
        "    <ReplayChannel>Current</ReplayChannel>\r\n"
        "    <MIDIChannel>0</MIDIChannel>\r\n"
        "    <MIDINote>0</MIDINote>\r\n"
        "    <MIDIValue>0</MIDIValue>\r\n"
        "    <MIDIValueEnabled>false</MIDIValueEnabled>\r\n"
        "    <MIDIValueType>Default</MIDIValueType>\r\n"
        "    <JSIndex>0</JSIndex>\r\n"
        "    <JSButton>0</JSButton>\r\n"
        "    <JSPressureEnabled>false</JSPressureEnabled>\r\n"
        "    <TriggerTime>0</TriggerTime>\r\n"
        "    <Delay>250.5</Delay>\r\n"
        "    <Trigger>OnTransitionOut</Trigger>\r\n"
        "  </InputTrigger>\r\n"
        "</ArrayOfInputTrigger>";
    // toXml gives the document form, with declaration, CRLF line ends, two-space indents and no
    // line end after the last tag. compactXml, used elsewhere, has none of these.
    EXPECT_EQ(masked(toXml(array)), golden);

    // Mix 2 has to come back as 3 and Disabled true as enabled false for the two to be equal.
    // Equality holds although the element carries a random ID that t was never given.
    const InputTrigger back = readTrigger(array.children[0]);
    EXPECT_EQ(back, t);
    EXPECT_EQ(triggerIdentity(back), triggerIdentity(t));
    // Half a millisecond of delay is enough for another identity, so 250 and 250.5 are two
    // different triggers.
    InputTrigger other = t;
    other.delay = 250;
    EXPECT_NE(triggerIdentity(other), triggerIdentity(t));

    // "Self" is the nil key; a trigger on the main mix writes Mix 0 always.
    t.input = "Self";
    // The element still holds Mix 2 from the write before, so this also shows that the child is
    // set back to 0 and not merely left out. With the empty table no number is known for the
    // input, and Number becomes 0.
    t.mix = 1;
    putTrigger(e, t, {});
    EXPECT_EQ(e.findChild("Input")->childText("Key"), kNilKey);
    EXPECT_EQ(e.findChild("Input")->childText("Number"), "0");
    EXPECT_EQ(e.childText("Mix"), "0");
    // The word Self does not come back. The nil key reads as an empty input, so the two spellings
    // of the same target are not told apart after a round trip.
    EXPECT_EQ(readTrigger(e).input, "");
}

// Each row is parsed, and where a written text is given the result is composed again. The written
// form is the key first, then the modifiers in their stored order, with our Ctrl spelled Control.
TEST(FunctionElements, KeyTextTableBothWays) {
    struct Case {
        const char* text;
        const char* key;
        std::vector<std::string> modifiers;
        const char* written;  // what putShortcut composes for that key; null: not this text
    };
    // Commas separate parts in any order, and a repeated modifier is kept twice. Plus signs split
    // Ctrl+Shift+F5 into modifiers and a key, but Control+Add stays one key name, so a parser that
    // split at every plus would break that row.
    const Case cases[] = {
        {"F1, Shift, Control", "F1", {"Shift", "Ctrl"}, "F1, Shift, Control"},
        {"Ctrl+Shift+F5", "F5", {"Ctrl", "Shift"}, nullptr},
        {"Control+Add, Alt", "Control+Add", {"Alt"}, "Control+Add, Alt"},
        {"None", "", {}, "None"},
        {"", "", {}, nullptr},
        {"D1, Control, Alt", "D1", {"Ctrl", "Alt"}, "D1, Control, Alt"},
        {"Shift, Shift, A", "A", {"Shift", "Shift"}, nullptr},
        {"shift, F2", "F2", {}, nullptr},  // case matters: "shift" is a key, then F2 replaces it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string key;
        // Starting with a leftover modifier shows that parseKeyText replaces the list. If it only
        // appended, the None row would come back with "stale" in it.
        std::vector<std::string> modifiers{"stale"};
        parseKeyText(c.text, key, modifiers);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(modifiers, c.modifiers);
        // Rows without a written text are read-only forms: they parse, but putShortcut would
        // compose a different text for the same key, so only the first half of the check applies.
        if (!c.written) continue;
        XNode e = functionElement("Shortcut");
        Shortcut sc;
        sc.key = key;
        sc.modifiers = modifiers;
        putShortcut(e, sc, {});
        EXPECT_EQ(e.childText("Key"), c.written);
    }
}

TEST(FunctionElements, ReadingAShortcut) {
    // Nearly every child here needs a fallback: an empty ID, a Key of None beside a filled
    // ExpandedKey, a duration that is no number, a capitalised True, the nil input key beside a
    // number, a colour name and an empty display type.
    XNode e = parsedXml(
        "<Shortcut><ID></ID><Key>None</Key><ExpandedKey>F2, Alt</ExpandedKey><Function>Fade</Function>"
        "<Value>v</Value><Duration>abc</Duration><Mix>1</Mix><ControllerHidden>True</ControllerHidden>"
        "<Input><Key>00000000-0000-0000-0000-000000000000</Key><Number>3</Number></Input>"
        "<Title></Title><Colour>Lime</Colour><DisplayType></DisplayType></Shortcut>");
    // Reading goes from number to key, the opposite direction to the table the put functions take,
    // and the number is looked up as text.
    const InputKeyTable table{{"3", "key-3"}};
    Shortcut sc = readShortcut(e, &table);
    // Key says None, so the text is taken from ExpandedKey and split there into F2 and Alt.
    EXPECT_EQ(sc.key, "F2");
    EXPECT_EQ(sc.modifiers, (std::vector<std::string>{"Alt"}));
    EXPECT_EQ(sc.fn, "Fade");
    EXPECT_EQ(sc.duration, 0);
    EXPECT_EQ(sc.mix, 2);
    // The flag is stored the other way round: ControllerHidden True means not shown in the web,
    // and the capital T must not matter.
    EXPECT_FALSE(sc.showInWeb);
    // The nil key names no input, so Number 3 is looked up in the table. Without a table there is
    // nothing to look in and the input stays empty, as the last check on this element shows.
    EXPECT_EQ(sc.input, "key-3");
    EXPECT_EQ(sc.colour, "#00FF00");
    EXPECT_EQ(sc.display, "Default");
    EXPECT_FALSE(sc.midi);
    EXPECT_EQ(sc.id.size(), 36u);
    EXPECT_NE(readShortcut(e, &table).id, sc.id) << "an empty ID reads as a fresh one each time";
    EXPECT_EQ(readShortcut(e, nullptr).input, "") << "the nil key without a table";

    // Mix and MIDI numbers, also far out of range.
    struct Mix { const char* text; int mix; };
    // A positive number gains one, so 1 reads as mix 2, while 0, negative numbers and text that is
    // no number read as 0. The largest int must not wrap to a negative mix when one is added, and
    // a number too long for an int ends at the same limit.
    for (const Mix& m : {Mix{"0", 0}, Mix{"-1", 0}, Mix{"x", 0}, Mix{"1", 2}, Mix{"2147483647", 2147483647},
                         Mix{"99999999999", 2147483647}}) {
        e.setChildText("Mix", m.text);
        EXPECT_EQ(readShortcut(e, nullptr).mix, m.mix) << m.text;
    }
    struct Midi { const char* key; const char* channel; const char* note; int outChannel; const char* outKey; const char* type; };
    // The channel gains one and is held to 1 to 16, so 20 and 99 give 16 and the smallest int
    // gives 1. Beside a Key of None, a channel or a note other than 0 is enough to make it a MIDI
    // shortcut, and the key then reads as MIDINoteOn. With both at 0 it is the MIDI key name that
    // decides.
    for (const Midi& m : {Midi{"None", "0", "36", 1, "MIDINoteOn", "Note"}, Midi{"None", "20", "0", 16, "MIDINoteOn", "Note"},
                          Midi{"None", "99", "1", 16, "MIDINoteOn", "Note"},
                          Midi{"MIDIControlChange", "0", "0", 1, "MIDIControlChange", "ControlChange"},
                          Midi{"None", "-2147483648", "5", 1, "MIDINoteOn", "Note"}}) {
        e.setChildText("Key", m.key);
        // The element still holds "F2, Alt" from the first read, and ExpandedKey is used when Key
        // is None, so it has to be cleared for the rows to test the MIDI path.
        e.setChildText("ExpandedKey", "None");
        e.setChildText("MIDIChannel", m.channel);
        e.setChildText("MIDINote", m.note);
        const Shortcut read = readShortcut(e, nullptr);
        // An assertion that stops the test, because the next line dereferences the optional.
        ASSERT_TRUE(read.midi) << m.channel;
        EXPECT_EQ(read.midi->channel, m.outChannel) << m.channel;
        EXPECT_EQ(read.key, m.outKey);
        EXPECT_EQ(read.midi->type, m.type);
    }
    // 1e400 does not fit a double and nan is no usable number. Both must give 0: a NaN is unequal
    // even to itself, so a shortcut holding one would compare as changed every time.
    EXPECT_EQ(readShortcut(parsedXml("<Shortcut><Duration>1e400</Duration></Shortcut>"), nullptr).duration, 0);
    EXPECT_EQ(readShortcut(parsedXml("<Shortcut><Duration>nan</Duration></Shortcut>"), nullptr).duration, 0);
}

TEST(FunctionElements, WritingAShortcutTouchesOnlyWhatDiffers) {
    // The element lacks several usual children, spells its duration 500.0 and carries a child we
    // do not know. Each of these would show a rewrite that goes beyond the real differences.
    XNode e = parsedXml(
        "<Shortcut><ID>a</ID><Key>S, Shift, Control</Key><Function>Cut</Function><Duration>500.0</Duration>"
        "<Vendor>kept</Vendor><Input><Key>k</Key><Number>0</Number></Input></Shortcut>");
    Shortcut sc = readShortcut(e, nullptr);
    EXPECT_EQ(sc.modifiers, (std::vector<std::string>{"Shift", "Ctrl"}));
    // Meta and Shift in this order stand for the same keys as "Shift, Control", so the Key text
    // has to stay letter for letter, without being reordered.
    sc.modifiers = {"Meta", "Shift"};  // our Meta is the vendor's Control
    const XNode before = e;
    putShortcut(e, sc, {{"k", 0}});
    XNode expected = before;
    // These five children are missing from the element and are added with their defaults. The
    // comparison is of text, so their order counts as well. Naming std::pair once is enough for
    // the type of the whole list.
    for (auto [name, text] : {std::pair{"DisplayType", "Default"}, {"GetInputByNumber", "false"}, {"ControllerHidden", "false"},
                              {"Disabled", "false"}, {"Value", ""}})
        expected.setChildText(name, text);
    EXPECT_EQ(compactXml(e), compactXml(expected)) << "Key, Duration and the vendor's child stay; no Mix is added";

    sc.mix = 1;
    sc.key = "T";
    // The shortcut still has its Meta and Shift modifiers here, yet the Key is written as a bare
    // T, because modifiers are not written once a MIDI trigger is set. Channel 1 becomes 0 in the
    // element.
    sc.midi = MidiTrigger{.channel = 1, .note = 36};
    putShortcut(e, sc, {});
    EXPECT_EQ(e.childText("Key"), "T") << "no modifiers beside MIDI";
    EXPECT_EQ(e.childText("MIDIChannel"), "0");
    EXPECT_EQ(e.childText("MIDINote"), "36");
    // Mix 1 is the main mix, which a missing Mix child already means, so none is created. Mix 3
    // below needs the child, and from then on the child stays.
    EXPECT_FALSE(e.findChild("Mix"));
    sc.mix = 3;
    sc.midi->channel = 10;
    putShortcut(e, sc, {});
    EXPECT_EQ(e.childText("Mix"), "2");
    EXPECT_EQ(e.childText("MIDIChannel"), "9");
    sc.mix = 1;
    putShortcut(e, sc, {});
    EXPECT_EQ(e.childText("Mix"), "0") << "an existing Mix goes back to the main mix";
    // Two things do not survive the round trip: Mix 0 reads as mix 0 and not as 1, and the
    // modifiers were never written beside the MIDI trigger. Everything else must be equal, so the
    // expected value is sc with just those two changed.
    EXPECT_EQ(readShortcut(e, nullptr), [&] { Shortcut r = sc; r.mix = 0; r.modifiers.clear(); return r; }());

    // Without a Function child: read as none, written behind the others.
    XNode bare = parsedXml("<Shortcut><Key>F3</Key></Shortcut>");
    Shortcut none = readShortcut(bare, nullptr);
    EXPECT_EQ(none.fn, "");
    none.fn = "Cut";
    putShortcut(bare, none, {});
    EXPECT_EQ(bare.childText("Function"), "Cut");
    EXPECT_EQ(bare.children.front().name, "Key");
}

// The identity is what pairs a shortcut with an element whose ID differs, so it must ignore what
// does not change the call and react to what does.
TEST(FunctionElements, IdentitiesAndPairing) {
    Shortcut a;
    a.id = "1";
    a.key = "F1";
    a.modifiers = {"Shift", "Ctrl"};
    a.fn = "Cut";
    a.mix = 1;
    // b differs from a in ID, title, colour, the order of its modifiers and mix 0 in place of 1.
    // None of these may reach the identity.
    Shortcut b = a;
    b.id = "2";
    b.title = "other";
    b.colour = "#FF0000";
    b.modifiers = {"Ctrl", "Shift"};
    b.mix = 0;
    EXPECT_EQ(shortcutIdentity(a), shortcutIdentity(b));
    // The identity is a JSON array as text. The modifiers are sorted, so Shift, Ctrl and Ctrl,
    // Shift give the same string. The whole text is pinned, so a field added for shortcuts like
    // this one shows up here.
    EXPECT_EQ(shortcutIdentity(a), R"(["F1",["Ctrl","Shift"],"Cut","","",0.0,false,true,"Default",null,false,0])");
    b.disabled = true;
    EXPECT_NE(shortcutIdentity(a), shortcutIdentity(b));

    // Paired by ID, then by identity; the vendor's disabled ones stay behind ours.
    XNode array = parsedXml(
        "<ArrayOfShortcut>"
        "<Shortcut><ID>old</ID><Key>F1, Shift, Control</Key><Function>Cut</Function><Extra>1</Extra></Shortcut>"
        "<Shortcut><ID>off</ID><Key>F9</Key><Disabled>true</Disabled><Function>Fade</Function></Shortcut>"
        "<Shortcut><ID>gone</ID><Key>F3</Key><Function>Fade</Function></Shortcut>"
        "<Note />"
        "</ArrayOfShortcut>");
    Shortcut c;
    c.id = "new";
    c.key = "F4";
    c.fn = "Stinger1";
    // The result follows the order of the list. The paired element takes over ID 1, c gets a
    // complete new element with 24 children, the disabled element moves to the end, and "gone" and
    // the Note are dropped.
    putShortcuts(array, {a, c}, {}, nullptr);
    ASSERT_EQ(array.children.size(), 3u);
    EXPECT_EQ(array.children[0].childText("ID"), "1");
    EXPECT_EQ(array.children[0].childText("Extra"), "1") << "the identity-paired element keeps the vendor's child";
    EXPECT_EQ(array.children[1].childText("ID"), "new");
    EXPECT_EQ(array.children[1].children.size(), 24u);
    EXPECT_EQ(array.children[2].childText("ID"), "off");

    // Standing for exactly these shortcuts already: nothing changes.
    XNode same = array;
    std::vector<Shortcut> read;
    // The list read here includes the disabled shortcut. Putting it back must pair that one with
    // its own element and not keep it a second time as one of the vendor's leftovers.
    readShortcuts(same, read, nullptr, true);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[0].local);
    putShortcuts(same, read, {}, nullptr);
    EXPECT_EQ(compactXml(same), compactXml(array));
    putShortcuts(same, {}, {}, nullptr);
    ASSERT_EQ(same.children.size(), 1u) << "only the disabled one is left";
}

TEST(FunctionElements, InputReferences) {
    const InputKeyTable table{{"3", "key-3"}};
    struct Case { const char* xml; const InputKeyTable* table; const char* key; };
    // A real key wins over the number unless GetInputByNumber is true. An empty key and the nil
    // key both fall back to the number, and a number missing from the table gives no input. In the
    // last row there is no table, so the stored key is used even though the flag asks for the
    // number.
    const Case cases[] = {
        {"<S />", &table, ""},
        {"<S><Input><Key></Key><Number>3</Number></Input></S>", &table, "key-3"},
        {"<S><Input><Key>00000000-0000-0000-0000-000000000000</Key><Number>4</Number></Input></S>", &table, ""},
        {"<S><Input><Key>abc</Key><Number>3</Number></Input></S>", &table, "abc"},
        {"<S><GetInputByNumber>true</GetInputByNumber><Input><Key>abc</Key><Number>3</Number></Input></S>", &table, "key-3"},
        {"<S><GetInputByNumber>true</GetInputByNumber><Input><Key>abc</Key><Number>3</Number></Input></S>", nullptr, "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(inputReference(parsedXml(c.xml), c.table), c.key) << c.xml;

    XNode e = parsedXml("<S><Input><Key>k</Key><Number>7</Number><Other /></Input></S>");
    // Key and number already agree, so nothing changes. Clearing the input below sets both fields
    // back, and the unknown child inside Input stays in either case.
    putInputReference(e, "k", {{"k", 7}});
    EXPECT_EQ(compactXml(e), "<S><Input><Key>k</Key><Number>7</Number><Other /></Input></S>");
    putInputReference(e, "", {});
    EXPECT_EQ(compactXml(e), "<S><Input><Key>00000000-0000-0000-0000-000000000000</Key><Number>0</Number><Other /></Input></S>");
}

// Who from past this user stored a call survives the vendor's elements (a
// settings file or template written for the LAN and imported again in the
// window): kept in an element of our own, gone once the call is this
// user's, and another account's when it does not read.
TEST(FunctionElements, AStorerFromElsewhereStaysWithTheElement) {
    const Caller lan{.origin = CallOrigin::Tcp, .peer = "10.0.0.2"};
    Shortcut shortcut;
    shortcut.key = "F9";
    shortcut.fn = "SavePreset";
    shortcut.value = "/opt/x.kavr";
    shortcut.storedBy = lan;
    XNode e = functionElement("Shortcut");
    putShortcut(e, shortcut, {});
    EXPECT_EQ(readShortcut(e, nullptr).storedBy, StoredBy(lan));
    Shortcut mine = shortcut;
    // An empty storedBy stands for this user's own call. The identity has to see the difference,
    // or an element with the old storer would count as up to date.
    mine.storedBy.reset();
    EXPECT_NE(shortcutIdentity(mine), shortcutIdentity(shortcut)) << "a changed storer is written again";
    putShortcut(e, mine, {});
    EXPECT_EQ(e.findChild("KavrenStoredBy"), nullptr);
    EXPECT_EQ(readShortcut(e, nullptr).storedBy, std::nullopt);

    InputTrigger trigger{.trigger = "OnTransitionIn", .function = "SavePreset", .storedBy = lan};
    XNode t = functionElement("InputTrigger");
    putTrigger(t, trigger, {});
    EXPECT_EQ(readTrigger(t), trigger);
    // The texts fail at different stages: nothing to parse, no JSON, JSON that is no object, and
    // an object that still names no usable caller. None of them may read as an empty storer,
    // because that would turn the call into this user's own.
    for (const char* unreadable : {"", "not json", "[1]", "{\"way\":\"Kavren\"}"}) {
        t.setChildText("KavrenStoredBy", unreadable);
        EXPECT_EQ(readTrigger(t).storedBy, StoredBy(Caller{.origin = CallOrigin::OthersFile})) << unreadable;
    }
}
