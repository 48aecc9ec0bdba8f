// The control editors' pieces: reference texts of function names (one per
// family, the catalogue's precedence, names nothing knows), control keys and
// display names, LED kinds with their value tables and the "Select Value"
// picker, the Select Function dialog's lists, the Find Control window's
// handlers, and the MIDI Devices window over the fake MIDI back end.
#include "app/function_catalog.h"
#include "model/control_settings.h"
#include "model/option_tables.h"
#include "platform/midi_backend.h"
#include "remote/shortcuts/shortcuts.h"
#include "ui/controls/control_names.h"
#include "ui/controls/find_control.h"
#include "ui/controls/function_reference.h"
#include "ui/controls/led_values.h"
#include "ui/controls/midi_devices.h"
#include "ui/controls/select_function.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace kvn {
namespace {

// True if either source has help for the name: the catalogue's own description or
// functionDescription. An entry with an empty description does not end the search.
bool catalogueDescribes(const std::string& name)
{
    for (const FunctionInfo& info : functionCatalog())
        if (info.name == name && !info.description.empty())
            return true;
    return !functionDescription(name).empty();
}

TEST(FunctionReference, NamesNothingDescribes)
{
    // Names whose text has to be worked out from their parts, because there is no help to look up.
    // Numbers and letters inside a name end up in the sentence.
    struct Case {
        const char* name;
        const char* text;
    };
    // Several names fit more than one pattern, and the narrower one must win. MuteLightOnOff is
    // read by its OnOff ending and not as an Off, SetFancyOn by its On and not as a value to set,
    // and SetLayer123 as Layer 12 followed by 3. A name that fits no pattern is split into words
    // and given a full stop; an empty one stays empty.
    const Case cases[] = {
        {"", ""},
        {"fade", "fade."},
        {"QuickFlip", "Quick Flip."},
        {"Stinger9", "Transition the Preview Input (or the specified Input) to the Output using Stinger 9."},
        {"Transition5", "Perform Transition 5 (as configured in the main window) with the Preview Input."},
        {"SetTransitionDuration7", "Set the duration of Transition 7 in milliseconds (Value)."},
        {"SetTransitionEffect7", "Set the effect of Transition 7. Value = effect name (e.g. Fade, Zoom, Wipe)."},
        {"OverlayInput9Off", "Turn Overlay 9 off immediately (no transition)."},
        {"OverlayInput9Last", "Toggle the last used Input on Overlay 9."},
        {"OverlayInput9Zoom", "Zoom Overlay 9 (Picture in Picture) to full screen and back."},
        {"PreviewOverlayInput9", "Toggle the Input on Overlay 9 in the Preview window."},
        {"StartStopSRTOutput", "Start or stop SRT Output (Value = output number, blank for all)."},
        {"Effect9", "Toggle Effect 9 of the Input on or off."},
        {"Effect9Off", "Turn Effect 9 of the Input off."},
        {"SetEffect9Strength", "Set the strength of Effect 9 of the Input. Value = 0 to 1."},
        {"SetDynamicInput9", "Set Dynamic Input 9. Value = Input number, name or key."},
        {"SetDynamicValue9", "Set Dynamic Value 9 (Value)."},
        {"SetBusGVolumeFade", "Fade the volume of Bus G. Value = volume,milliseconds."},
        {"SetVolumeBusMixerM", "Set the Input send level to the Master 0-100 (Value)."},
        {"SetVolumeChannelMixer33", "Set the volume of channel 33 of the Input channel mixer 0-100 (Value)."},
        {"SetVolumeChannel2", "Set the volume of audio channel 2 of the Input 0-100 (Value)."},
        {"SetGainChannel2", "Set the gain of audio channel 2 of the Input in dB 0-24 (Value)."},
        {"SetLayer123", "Set 3 of Layer 12 of the Input (Value)."},
        {"SetLayer12PanXY", "Set Pan XY of Layer 12 of the Input (Value)."},
        {"SetCCGammaRGBMax", "Colour Correction: set Gamma RGB Max of the Input (Value)."},
        {"ReplayDCamera9", "Instant Replay: switch channel D to Camera 9."},
        {"ReplayCamera9", "Instant Replay: switch the selected channel to Camera 9."},
        {"ReplayJumpAround", "Instant Replay: jump around."},
        {"PTZSpinAround", "PTZ camera: spin around."},
        {"DataSourceSkipRow", "Data Source: skip row. Value = Data Source name,Table name."},
        {"BrowserScrollDown", "Web Browser Input: scroll down."},
        {"NDIStartRecordingNow", "NDI Input: start recording now."},
        {"VideoCallRingBell", "Video Call Input: ring bell."},
        {"ListShuffleAll", "List Input: shuffle all."},
        {"MuteLightOnOff", "Toggle mute light on or off."},
        {"SetFancyOn", "Turn set fancy on."},
        {"SetFancyOff", "Turn set fancy off."},
        {"SetFrameDelayX", "Set frame delay x (Value)."},
    };
    for (const Case& c : cases) {
        // Guards the case itself: once a name has help, its text comes from there and the pattern
        // would go untested.
        ASSERT_FALSE(catalogueDescribes(c.name)) << c.name << " is described: pick another name";
        EXPECT_EQ(functionReferenceText(c.name).toStdString(), c.text) << c.name;
    }
}

TEST(FunctionReference, CatalogueTableAndTransitionsInOrder)
{
    // Wherever the catalogue has help, it wins over every other step.
    for (const char* name : {"Fade", "CutDirect", "Stinger3", "SetVolume"})
        if (catalogueDescribes(name))
            EXPECT_EQ(functionReferenceText(name).toStdString(), functionDescription(name)) << name;
    ASSERT_FALSE(catalogueDescribes("BusXSolo"));
    // This sentence belongs to this very name, where X stands for the bus that the value gives; it
    // is not built from the name's words.
    EXPECT_EQ(functionReferenceText("BusXSolo"), "Toggle Solo of a Bus. Value = A to G.");
    EXPECT_EQ(transitionNames().size(), 19u);
    // A new word starts at a capital after a small letter or digit, and at the last capital of a
    // run when a small letter follows: RGBLevel2Max splits before L and M. A digit stays with the
    // word before it, so Transition2 is left whole.
    EXPECT_EQ(prettifyFunctionName("RGBLevel2Max"), "RGB Level2 Max");
    EXPECT_EQ(prettifyFunctionName("NDIOutput"), "NDI Output");
    EXPECT_EQ(prettifyFunctionName("Transition2"), "Transition2");
    // Every catalogue name gets a sentence.
    for (const FunctionInfo& info : functionCatalog())
        EXPECT_FALSE(functionReferenceText(info.name).isEmpty()) << info.name;
}

// Takes its arguments by value and moves them in, so the cases below can pass plain lists.
Shortcut shortcutOf(std::string key, std::vector<std::string> modifiers = {}, std::vector<std::string> extra = {})
{
    Shortcut s;
    s.key = std::move(key);
    s.modifiers = std::move(modifiers);
    s.extraKeys = std::move(extra);
    return s;
}

Shortcut midiOf(std::string key, int channel, int note)
{
    Shortcut s = shortcutOf(std::move(key));
    s.midi = MidiTrigger{channel, note, key == "MIDIControlChange" ? "ControlChange" : "Note"};
    return s;
}

TEST(ControlNames, KeysAndTexts)
{
    // Two views of one control: the key says which controls count as the same, and the text is
    // what the operator reads.
    struct Case {
        Shortcut shortcut;
        const char* key;
        const char* text;
    };
    // The key drops what does not identify the control. Note 36 on and off share note:36 whatever
    // the channel, left Shift becomes ShiftKey, Return becomes Enter, and modifiers are put in
    // alphabetical order. The text keeps these details but puts Ctrl first. Without MIDI data the
    // number is -1, and a joystick button with a missing or unreadable number is 0.
    const Case cases[] = {
        {shortcutOf("MIDINoteOn"), "note:-1", "MIDINoteOn"},
        {shortcutOf("MIDIControlChange"), "cc:-1", "MIDIControlChange"},
        {midiOf("MIDIControlChange", 2, 7), "cc:7", "MIDI CC 7 (Ch 2)"},
        {midiOf("MIDINoteOn", 0, 36), "note:36", "MIDI Note 36"},
        {midiOf("MIDINoteOff", 10, 36), "note:36", "MIDI Note Off 36 (Ch 10)"},
        {shortcutOf("LShiftKey", {"Shift", "Ctrl"}), "key:Ctrl+Shift+ShiftKey", "Ctrl + Shift + LShiftKey"},
        {shortcutOf("A"), "key:A", "A"},
        {shortcutOf("Return"), "key:Enter", "Return"},
        {shortcutOf("OemPlus", {"Alt", "Ctrl"}), "key:Alt+Ctrl+OemPlus", "Ctrl + Alt + ="},
        {shortcutOf("JoystickButtonDown", {}, {"12"}), "btn:12", "Joystick Button 12"},
        {shortcutOf("JoystickButtonDown", {}, {"x12"}), "btn:0", "Joystick Button 0"},
        {shortcutOf("JoystickButtonDown"), "btn:0", "Joystick Button 0"},
        {shortcutOf("JoystickButtonUp", {}, {"3"}), "btn:3", "Joystick Button 3 Up"},
        {shortcutOf("JoystickPadUpRight"), "pad:UpRight", "Pad Up Right"},
        {shortcutOf(""), "key:", ""},  // a control with no key
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controlKey(c.shortcut).toStdString(), c.key) << c.shortcut.key;
        EXPECT_EQ(controlText(c.shortcut).toStdString(), c.text) << c.shortcut.key;
    }
    // D0 is a digit key and loses its letter, but D10 is no such key and passes through unchanged,
    // as does any name without a shorter form, such as F5.
    const std::pair<const char*, const char*> names[] = {
        {"D0", "0"},     {"NumPad0", "Num 0"}, {"D10", "D10"},   {"OemPipe", "\\"},  {"Oemcomma", ","},
        {"Escape", "Esc"}, {"F5", "F5"},       {"JoystickPadCenter", "Pad Center"}, {"Multiply", "Num *"},
    };
    for (const auto& [key, display] : names)
        EXPECT_EQ(keyDisplayName(key).toStdString(), display) << key;
}

TEST(LedValues, KindsAndTables)
{
    ASSERT_EQ(ledKinds().size(), 14u);
    // The order of the kinds is checked as well as their number, since callers can reach them by
    // index.
    EXPECT_EQ(ledKinds()[5], "AKAI APC40 MKII LED");
    struct Case {
        const char* kind;
        std::size_t count;
        int firstValue;
        const char* firstColour;
        int lastValue;
    };
    // Novation LED Button has eight values between 12 and 60, so a position in the list is not the
    // value to send. A kind that is not known, in wrong case or empty, gets the same 128 values as
    // Button LED.
    const Case cases[] = {
        {"Off", 1, 0, "#ffffff", 0},
        {"Button LED", 128, 0, "#333333", 127},
        {"AKAI APCmini Square LED", 7, 0, "#333333", 6},
        {"AKAI APCmini Circle LED", 3, 0, "#333333", 2},
        {"Behringer CMD LED Button", 3, 0, "#333333", 2},
        {"Novation LED Button", 8, 12, "#333333", 60},
        {"Novation Launchpad MK2 LED", 128, 0, "#000000", 127},
        {"off", 128, 0, "#333333", 127},  // no such kind: the ramp
        {"", 128, 0, "#333333", 127},
    };
    for (const Case& c : cases) {
        const std::vector<LedValue> values = ledValues(c.kind);
        // Stops here on a wrong count, because front() and back() below must not be called on an
        // empty list.
        ASSERT_EQ(values.size(), c.count) << c.kind;
        EXPECT_EQ(values.front().value, c.firstValue) << c.kind;
        EXPECT_EQ(values.front().colour.name().toStdString(), c.firstColour) << c.kind;
        EXPECT_EQ(values.back().value, c.lastValue) << c.kind;
    }
    const std::vector<LedValue> palette = ledValues("AKAI APC40 MKII LED");
    EXPECT_EQ(palette[4].name, "Light Red");
    EXPECT_EQ(palette[63].name, "Darker Amber");
    // Names repeat within the palette with different colours, so a name alone does not identify a
    // value.
    EXPECT_EQ(palette[20].name, palette[24].name);
    EXPECT_NE(palette[20].colour, palette[24].colour);
    // QColor compares the colour model as well as the numbers, so the palette has to hold this
    // entry in HSL; the same red made from RGB would not be equal.
    EXPECT_EQ(palette[5].colour, QColor::fromHslF(0, 1, 0.5));
    const std::vector<LedValue> ramp = ledValues("Button LED");
    // From value 1 to 127 the lightness climbs from 0.123 to 0.50, about 0.003 a step. Value 0
    // stands apart: its #333333 has a lightness of 51 / 255 = 0.2, brighter than value 1.
    EXPECT_NEAR(ramp[127].colour.lightnessF(), 0.50, 0.01);
    EXPECT_NEAR(ramp[1].colour.lightnessF(), 0.123, 0.01);

    struct Text {
        const char* kind;
        int value;
        const char* text;
    };
    // A value is shown with its name where it has one and as the bare number otherwise, even if
    // the kind does not list it, like 14 or 999. Button LED's 0 reads just Off, while Novation's
    // 12 keeps its number beside the same word.
    const Text texts[] = {
        {"Button LED", 64, "64"},   {"Button LED", 127, "127 On"}, {"Button LED", 0, "Off"},
        {"Novation LED Button", 12, "12 Off"}, {"Novation LED Button", 14, "14"},
        {"AKAI APC40 MKII LED", 0, "0 Black"}, {"AKAI APC40 MKII LED", 100, "100"},
        {"AKAI APCmini Square LED", 3, "3 Red"}, {"Button LED", 999, "999"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(ledValueText(t.kind, t.value).toStdString(), t.text) << t.kind << " " << t.value;
    EXPECT_TRUE(isFaderKind("Behringer CMD Pitch Meter"));
    // The kind has to match by its full name; the word fader is not enough.
    EXPECT_FALSE(isFaderKind("fader"));
    EXPECT_FALSE(isFaderKind("Behringer CMD LED Button"));
}

// The picker open on the next turn of the loop, answered by `answer`.
std::optional<int> pickWith(const std::string& kind, int value, std::function<void(QDialog&)> answer)
{
    // selectLedValue blocks in its own event loop until the dialog closes, so the answer is queued
    // before the call and runs inside that loop. Each answer therefore has to end by pressing OK
    // or Cancel.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
    return selectLedValue(nullptr, kind, value);
}

// Finds a button by its exact text, and gives null if the dialog has none.
QPushButton* button(QDialog& dialog, const QString& text)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST(LedValues, PickerLayoutAndAnswers)
{
    // Both kinds have 128 values but different layouts, so the kind decides and not just the
    // count: the palette, whose values have names, gets three columns that scroll, and the ramp
    // gets eight.
    const LedPickerLayout palette = ledPickerLayout("AKAI APC40 MKII LED", 128);
    EXPECT_TRUE(palette.compact && palette.scrolls);
    EXPECT_EQ(palette.columns, 3);
    EXPECT_EQ(palette.width, 360);
    EXPECT_EQ(palette.height, 520);
    const LedPickerLayout ramp = ledPickerLayout("Button LED", 128);
    EXPECT_FALSE(ramp.compact);
    EXPECT_EQ(ramp.columns, 8);
    EXPECT_EQ(ledPickerLayout("AKAI APCmini Circle LED", 3).columns, 3);
    EXPECT_EQ(ledPickerLayout("AKAI APCmini Square LED", 7).columns, 3);

    // A value not in the list comes back unchanged on OK, and no button is marked.
    EXPECT_EQ(pickWith("Novation LED Button", 14,
                       [](QDialog& d) {
                           // #0087FF is the border of the selected button, so none may have it
                           // while the value is not in the list.
                           for (QPushButton* b : d.findChildren<QPushButton*>())
                               EXPECT_FALSE(b->styleSheet().contains("#0087FF")) << b->text().toStdString();
                           button(d, "OK")->click();
                       }),
              14);
    // A click selects without closing; OK returns it; the click restyles.
    // The program's sheet gives buttons a minimum height.
    qApp->setStyleSheet("QPushButton{min-height:18px;padding:1px 7px;}");
    EXPECT_EQ(pickWith("AKAI APCmini Square LED", 0,
                       [](QDialog& d) {
                           QPushButton* red = button(d, "3 Red");
                           ASSERT_NE(red, nullptr);
                           red->click();
                           EXPECT_TRUE(d.isVisible());
                           EXPECT_EQ(red->styleSheet().toStdString(),  // lightness 0.553: black text
                                     "QPushButton{background:#e53935;color:#000000;border:2px solid #0087FF;font-size:10px;}");
                           // Off was the selected button when the dialog opened with 0. The click
                           // has to restyle it too, or two buttons would look selected.
                           EXPECT_TRUE(button(d, "Off")->styleSheet().contains("1px solid #333"));
                           // The application sheet's minimum height does not win over the fixed one.
                           EXPECT_EQ(red->minimumHeight(), 34);
                           EXPECT_EQ(red->maximumHeight(), 34);
                           button(d, "OK")->click();
                       }),
              3);
    // The style sheet belongs to the whole application, so it is removed again before other tests
    // create widgets.
    qApp->setStyleSheet({});
    // Cancel returns no value at all, not the 5 passed in, so a caller can tell it from OK without
    // a change.
    EXPECT_EQ(pickWith("Button LED", 5, [](QDialog& d) { button(d, "Cancel")->click(); }), std::nullopt);
}

// The texts in list order, so that a whole list can be compared at once.
QStringList rows(const QListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

TEST(SelectFunction, GroupsFilterAndChoice)
{
    SelectFunctionDialog dialog(nullptr, "");
    EXPECT_EQ(dialog.groups->count(), int(functionGroups().size()));
    EXPECT_EQ(dialog.names->item(0)->text(), "Fade");
    // The list begins with the 19 transition names, at 0 to 18, so Cut comes right after them.
    EXPECT_EQ(dialog.names->item(19)->text(), "Cut");

    // Spaces around the search text and its case do not count: this filters by "vol".
    dialog.search->setText("  VOL ");
    QStringList expected;
    // The expected rows are worked out from the full list in its own order, so the test still
    // holds when functions are added.
    for (const std::string& name : functionsInCategory("All"))
        if (QString::fromStdString(name).toLower().contains("vol"))
            expected << QString::fromStdString(name);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(rows(*dialog.names), expected);
    EXPECT_EQ(dialog.count->text(), QString("%1 functions").arg(expected.size()));

    // OK with nothing chosen stays open.
    dialog.show();
    dialog.confirm();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.wasAccepted());

    dialog.names->setCurrentRow(0);
    // Making a row current is enough to choose it and show its text; no click or confirmation is
    // needed.
    EXPECT_EQ(dialog.chosen(), expected.front().toStdString());
    EXPECT_EQ(dialog.description->toPlainText(), functionReferenceText(dialog.chosen()));

    // A filter that keeps nothing: one disabled row, which chooses nothing.
    const std::string before = dialog.chosen();
    // Changing the group fills the list anew, and the choice made before has to survive that as
    // well as the filter below.
    dialog.groups->setCurrentRow(2);
    ASSERT_EQ(dialog.groups->currentItem()->text(), "Audio");
    dialog.search->setText("zzzz");
    ASSERT_EQ(dialog.names->count(), 1);
    EXPECT_EQ(dialog.names->item(0)->text(), "No matching functions");
    // With no flags the row is disabled and cannot be selected by hand.
    EXPECT_EQ(dialog.names->item(0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(dialog.count->text(), "0 functions in Audio");
    // setCurrentRow still makes a disabled row current, so the dialog itself must refuse the
    // placeholder; otherwise its text would be taken as a function name.
    dialog.names->setCurrentRow(0);
    EXPECT_EQ(dialog.chosen(), before);
    // The chosen name, no longer listed, is still what OK gives.
    dialog.confirm();
    EXPECT_TRUE(dialog.wasAccepted());
    EXPECT_EQ(dialog.chosen(), before);
}

TEST(SelectFunction, NamePassedInAndEmptyGroup)
{
    SelectFunctionDialog dialog(nullptr, "NoSuchThing");
    // A name the dialog does not list still gets a description, built from its words.
    EXPECT_EQ(dialog.description->toPlainText(), "No Such Thing.");
    // A group with no functions lists the placeholder alone.
    addFunctionGroup("EmptyTestGroup");
    SelectFunctionDialog fresh(nullptr, "Fade");
    ASSERT_EQ(fresh.names->currentItem()->text(), "Fade");
    const auto empty = fresh.groups->findItems("EmptyTestGroup", Qt::MatchExactly);
    // Checked first, because front() on an empty list is not allowed.
    ASSERT_EQ(empty.size(), 1);
    fresh.groups->setCurrentItem(empty.front());
    EXPECT_EQ(rows(*fresh.names), QStringList{"No matching functions"});
    EXPECT_EQ(fresh.count->text(), "0 functions in EmptyTestGroup");
    fresh.confirm();
    // The function passed in counts as chosen from the start, so OK gives it even though the
    // current group does not list it.
    EXPECT_EQ(fresh.chosen(), "Fade");
}

TEST(FindControl, KeysButtonsMidiAndLateEvents)
{
    // The window listens to the program's one shared service, so the controls are sent through
    // that and not through a separate object.
    Shortcuts& service = *Shortcuts::instance();
    // Held by a pointer so that the test can destroy the window while a message is still waiting.
    // The false asks for any control; true would limit it to MIDI.
    auto window = std::make_unique<FindControlWindow>(nullptr, false);
    window->armKeys();
    window->armMidi();
    EXPECT_FALSE(window->okButton->isEnabled());

    service.joystickButton(3, true);  // the handler stays installed for controllers
    ASSERT_TRUE(window->found());
    EXPECT_EQ(window->found()->key, "JoystickButtonDown");
    EXPECT_EQ(window->found()->button, 3);
    EXPECT_EQ(window->status->text(), "Joystick Button 3");
    EXPECT_TRUE(window->okButton->isEnabled());

    // Each new control replaces the one before, so the last one moved is what OK would take.
    window->takeKey("A", {"Ctrl", "Shift"});
    EXPECT_EQ(window->status->text(), "Ctrl + Shift + A");
    window->takeKey("JoystickButtonDown:", {});  // too short for a button
    // With nothing after the colon there is no button number to read, so the text is kept as an
    // ordinary key.
    EXPECT_EQ(window->found()->key, "JoystickButtonDown:");

    service.handleMidi({"ControlChange", 1, 7, 127, true});
    EXPECT_EQ(window->found()->key, "JoystickButtonDown:");  // queued, not yet taken
    QCoreApplication::processEvents();
    EXPECT_EQ(window->status->text(), "MIDI ControlChange 7 (Channel 1, value 127)");
    EXPECT_TRUE(window->found()->fromMidi);
    EXPECT_EQ(window->found()->event.value, 127);
    service.handleMidi({"Note", 10, 36, 0, false});  // armed again
    QCoreApplication::processEvents();
    // Only a control change shows its value; a note shows its number and channel, and one with
    // value 0 is taken like any other.
    EXPECT_EQ(window->status->text(), "MIDI Note 36 (Channel 10)");

    // A message queued as the window goes is dropped.
    service.handleMidi({"Note", 10, 40, 100, true});
    // The queued message is delivered only by the next line, when its window no longer exists.
    // Getting past that without a crash is the whole check.
    window.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST(FindControl, MidiOnlyArmsNoKeysAndCancelReturnsNothing)
{
    // findControl blocks until its window closes, so the steps are queued first and run inside it.
    QTimer::singleShot(0, [] {
        auto* window = qobject_cast<FindControlWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        Shortcuts::instance()->joystickButton(2, true);  // no key handler: not taken
        EXPECT_FALSE(window->found());
        // A control has been found by the time the window is cancelled, so this shows that
        // cancelling throws it away and does not return it.
        window->takeMidi({"Note", 1, 36, 100, true});
        window->reject();
    });
    EXPECT_EQ(findControl(nullptr, true), std::nullopt);
    // Both handlers were removed: a MIDI message would run shortcuts again.
    QTimer::singleShot(0, [] {
        auto* window = qobject_cast<FindControlWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        window->takeKey("F5", {"Ctrl"});
        window->okButton->click();
    });
    int calls = 0;
    LearnedControl learned;
    // Also blocks: when it returns, the window has closed and the callback has run, so the count
    // can be read at once.
    learnControl(false, [&](const LearnedControl& control) {
        ++calls;
        // Copied out, because the reference is only sure to be valid during the callback.
        learned = control;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(learned.key, "F5");
    EXPECT_EQ(learned.modifiers, std::vector<std::string>{"Ctrl"});
}

TEST(MidiDevices, FollowsPluggedDevices)
{
    auto fake = std::make_unique<FakeMidiBackend>();
    // The service takes over the fake below, but the object itself does not move, so this
    // reference stays good for plugging devices as long as the service keeps it.
    FakeMidiBackend& devices = *fake;
    // A service of its own, so that the shared one keeps its back end. It is declared before the
    // window and so outlives it.
    Shortcuts service;
    service.setMidiBackend(std::move(fake));
    MidiDevicesWindow window(nullptr, service);
    EXPECT_EQ(window.inputs->count(), 0);
    // isHidden is asked because the window is never shown: isVisible would be false for the label
    // in either case.
    EXPECT_FALSE(window.none->isHidden());

    devices.plug({"Pad Controller", true, true});
    // The lists are checked only after a rescan, which has the service look at the back end again.
    service.rescanMidi();
    EXPECT_EQ(rows(*window.inputs), QStringList{"Pad Controller"});
    EXPECT_EQ(rows(*window.outputs), QStringList{"Pad Controller"});
    EXPECT_TRUE(window.none->isHidden());

    devices.unplug("Pad Controller");
    // The two flags are input and output, so this device appears in the output list only.
    devices.plug({"Lights Only", false, true});
    service.rescanMidi();
    EXPECT_EQ(window.inputs->count(), 0);
    EXPECT_EQ(rows(*window.outputs), QStringList{"Lights Only"});
    // One output is enough to keep the note about missing devices hidden; it returns only when
    // both lists are empty.
    EXPECT_TRUE(window.none->isHidden());

    devices.unplug("Lights Only");
    service.rescanMidi();
    EXPECT_EQ(window.outputs->count(), 0);
    EXPECT_FALSE(window.none->isHidden());
}

}  // namespace
}  // namespace kvn
