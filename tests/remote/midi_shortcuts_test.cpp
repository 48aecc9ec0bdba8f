// MIDI and game controllers on the shortcut service, over the fake MIDI
// back end and a fake controller: what bytes mean (tables), which ports
// open, notes and controllers running shortcuts from the MIDI thread,
// learning, the device check, activator feedback, buttons and pad.
#include "engine/engine.h"
#include "model/control_settings.h"
#include "model/store.h"
#include "platform/gamepads.h"
#include "platform/midi_backend.h"
#include "remote/shortcuts/shortcuts.h"
#include "support/test_functions.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace kvn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The status byte's high half picks the kind and its low half is the channel counted from 0, so
// 0x99 is a note on channel 10 and 0xBF a controller on channel 16. A note with velocity 0 and a
// real note-off must give the same event, because the shortcut matching below tells on from off by
// the decoded event alone.
TEST(MidiMessages, Decoding)
{
    struct Case {
        Bytes bytes;
        std::optional<MidiEventInfo> event;
    };
    const Case cases[] = {
        {{0x99, 36, 127}, MidiEventInfo{"Note", 10, 36, 127, true}},
        {{0x90, 36, 0}, MidiEventInfo{"Note", 1, 36, 0, false}},
        {{0x80, 36, 64}, MidiEventInfo{"Note", 1, 36, 0, false}},  // a note-off's velocity is dropped
        {{0xBF, 7, 64}, MidiEventInfo{"ControlChange", 16, 7, 64, true}},
        {{0x90, 40}, MidiEventInfo{"Note", 1, 40, 0, false}},  // two bytes: no value
        {{0x90}, std::nullopt},
        {{0xE0, 0, 64}, std::nullopt},  // pitch bend
        {{0xC0, 5}, std::nullopt},      // program change
        {{0xA0, 36, 20}, std::nullopt},  // aftertouch
        {{0xF0, 0x7E, 0x7F, 0xF7}, std::nullopt},  // system exclusive
    };
    // The first byte labels a failing row, so each row needs at least one byte; an empty message
    // would be read out of bounds here.
    for (const Case& c : cases)
        EXPECT_EQ(decodeMidi(c.bytes), c.event) << int(c.bytes[0]);
}

// Builds a shortcut bound to MIDI. The numbers are taken as channel, then note, and for a
// controller the note argument holds the controller number. Channel 0 stands for any channel, as
// the matching table shows.
Shortcut midiShortcut(std::string key, std::string fn, std::string type, int channel, int note)
{
    Shortcut s;
    s.key = std::move(key);
    s.fn = std::move(fn);
    s.midi = MidiTrigger{channel, note, std::move(type)};
    return s;
}

TEST(MidiMessages, WhichShortcutsRunAndWithWhatValue)
{
    // These are events as decodeMidi would give them: 1-based channels, and the last flag true
    // when the value is above 0. The off event keeps channel 10 and note 36, so rows that use it
    // differ from the note-on rows in nothing but value and flag.
    const MidiEventInfo noteOn{"Note", 10, 36, 100, true}, noteOff{"Note", 10, 36, 0, false};
    const MidiEventInfo cc64{"ControlChange", 1, 7, 64, true}, cc0{"ControlChange", 1, 7, 0, false},
        cc127{"ControlChange", 1, 7, 127, true};
    // Channel 0 and note 36 would match noteOn, so the disabled flag is the one thing that can
    // stop this shortcut.
    Shortcut disabled = midiShortcut("MIDINoteOn", "Cut", "Note", 0, 36);
    disabled.disabled = true;
    struct Case {
        const char* what;
        Shortcut shortcut;
        MidiEventInfo event;
        bool runs;
        std::string value;
    };
    // A controller's 0 to 127 is scaled by what the function name contains: Fader names to 0 to
    // 255 (64 * 255 / 127 = 128.5, so 129), Volume and Zoom to 0 to 100 (64 * 100 / 127 = 50.4, so
    // 50). A name holding both Fader and Volume takes the Fader scale. Functions that take such a
    // value also run at 0, since a fader must be able to reach its bottom; a plain action like Cut
    // does not, or letting go of a button would fire it again.
    const Case cases[] = {
        {"note on", midiShortcut("MIDINoteOn", "Cut", "Note", 10, 36), noteOn, true, ""},
        {"note on, off shortcut", midiShortcut("MIDINoteOff", "Cut", "Note", 10, 36), noteOn, false, ""},
        {"velocity 0 is an off", midiShortcut("MIDINoteOff", "Cut", "Note", 10, 36), noteOff, true, ""},
        {"velocity 0, on shortcut", midiShortcut("MIDINoteOn", "Cut", "Note", 10, 36), noteOff, false, ""},
        {"another key name: on only", midiShortcut("Q", "Cut", "Note", 10, 36), noteOff, false, ""},
        {"channel 0 answers any", midiShortcut("MIDINoteOn", "Cut", "Note", 0, 36), noteOn, true, ""},
        {"channel 9 not 10", midiShortcut("MIDINoteOn", "Cut", "Note", 9, 36), noteOn, false, ""},
        {"another note", midiShortcut("MIDINoteOn", "Cut", "Note", 10, 37), noteOn, false, ""},
        {"a note shortcut, a controller", midiShortcut("MIDINoteOn", "Cut", "Note", 0, 7), cc64, false, ""},
        {"disabled", disabled, noteOn, false, ""},
        {"fader 64", midiShortcut("MIDIControlChange", "SetFader", "ControlChange", 0, 7), cc64, true, "129"},
        {"fader 127", midiShortcut("MIDIControlChange", "SetFader", "ControlChange", 0, 7), cc127, true, "255"},
        {"volume 64", midiShortcut("MIDIControlChange", "SetVolume", "ControlChange", 0, 7), cc64, true, "50"},
        {"volume 0 still runs", midiShortcut("MIDIControlChange", "SetVolume", "ControlChange", 0, 7), cc0, true,
         "0"},
        {"Fader before Volume", midiShortcut("MIDIControlChange", "SetVolumeFader", "ControlChange", 0, 7), cc64,
         true, "129"},
        {"zoom", midiShortcut("MIDIControlChange", "SetZoom", "ControlChange", 0, 7), cc127, true, "100"},
        {"cut on a controller", midiShortcut("MIDIControlChange", "Cut", "ControlChange", 0, 7), cc64, true, ""},
        {"cut on a controller at 0", midiShortcut("MIDIControlChange", "Cut", "ControlChange", 0, 7), cc0, false,
         ""},
    };
    for (const Case& c : cases) {
        const MidiRun run = midiRun(c.shortcut, c.event);
        EXPECT_EQ(run.runs, c.runs) << c.what;
        // The value matters just for a shortcut that runs, so rows that expect no run leave it
        // unchecked.
        if (run.runs)
            EXPECT_EQ(run.value, c.value) << c.what;
    }
}

// The default value of 0 means no level of its own: a Button activator then lights at the full
// 127.
Activator activator(std::string type, double value = 0)
{
    Activator a;
    a.type = std::move(type);
    a.value = value;
    return a;
}

TEST(MidiMessages, ActivatorLevels)
{
    struct Case {
        Activator activator;
        std::string value;
        int level;
    };
    // A Button is on or off: on sends the activator's own value with the fraction cut (5.9 gives
    // 5) and at most 127, while 0 or NaN gives 127. A Fader scales the event value: 0.5 * 127 =
    // 63.5, sent as 64, with results held to 0 to 127. Text is read as a leading number, so "
    // 0.5x" counts as 0.5, and text without one, or "nan", gives 0. Infinite and huge values are
    // in the table because converting them to an integer before limiting them would be undefined.
    const Case cases[] = {
        {activator("Button"), "True", 127},   {activator("Button"), "true", 127},
        {activator("Button"), "1", 127},      {activator("Button"), "2.5", 127},
        {activator("Button"), "0", 0},        {activator("Button"), "false", 0},
        {activator("Button"), "0.00", 0},     {activator("Button"), "", 0},
        {activator("Button", 5), "1", 5},     {activator("Button", 200), "1", 127},
        {activator("Button", 5.9), "1", 5},   {activator("Button", NAN), "1", 127},
        {activator("Button", 1e300), "1", 127}, {activator("Button"), "nan", 0},
        {activator("Fader"), "0.5", 64},      {activator("Fader"), "1.2", 127},
        {activator("Fader"), "-0.3", 0},      {activator("Fader"), "abc", 0},
        {activator("Fader"), " 0.5x", 64},    {activator("Fader"), "nan", 0},
        {activator("Fader"), "inf", 127},     {activator("Fader"), "1e300", 127},
        {activator("Behringer CMD Encoder Ring"), "0.5", 64},
        {activator("Behringer CMD Pitch Meter"), "1", 127},
    };
    // The quotes round the value make an empty or padded text visible in a failure message.
    for (const Case& c : cases)
        EXPECT_EQ(activatorLevel(c.activator, c.value), c.level) << c.activator.type << " " << c.activator.value
                                                                 << " '" << c.value << "'";
}

TEST(MidiMessages, MessagesAndButtons)
{
    using Message = std::array<std::uint8_t, 3>;
    // Channel 0 goes out as channel 1, since a message must carry some channel; other channels are
    // sent less one, so 10 becomes 0x99.
    EXPECT_EQ(midiMessage("Note", 0, 36, 127), (Message{0x90, 36, 127}));
    EXPECT_EQ(midiMessage("Note", 10, 36, 0), (Message{0x99, 36, 0}));
    // The value is limited rather than masked: 200 becomes 127, where masking to seven bits would
    // give 72.
    EXPECT_EQ(midiMessage("ControlChange", 10, 7, 200), (Message{0xB9, 7, 127}));
    // The note number is masked to seven bits instead, 164 - 128 = 36, and the negative value is
    // raised to 0. Neither data byte may have its top bit set, or a device would take it for a
    // status byte.
    EXPECT_EQ(midiMessage("note", 1, 164, -5), (Message{0xB0, 36, 0}));  // misspelt: a controller

    Shortcut s;
    s.button = 2;
    EXPECT_EQ(joystickButtonOf(s), 2);
    s.extraKeys = {"5"};
    EXPECT_EQ(joystickButtonOf(s), 5) << "the first extra key wins";
    // A number too large to hold means no button at all; it does not fall back to button 2. Text
    // that is no number, such as "A" below, does fall back.
    s.extraKeys = {"99999999999"};
    EXPECT_EQ(joystickButtonOf(s), std::nullopt);
    s.extraKeys = {"A"};
    EXPECT_EQ(joystickButtonOf(s), 2);
    s.button.reset();
    // With neither a button nor a usable extra key, the answer is button 0.
    EXPECT_EQ(joystickButtonOf(s), 0);

    // The system puts client names and numbers round the port name, so the match has to work
    // inside a longer text. Both directions matter: a service that opened its own output as an
    // input would hear itself.
    EXPECT_TRUE(isOwnMidiPort("RtMidi Input Client:Kavren Shortcuts 128:0"));
    EXPECT_TRUE(isOwnMidiPort("Midi Through:Midi Through Port-0 14:0"));
    EXPECT_FALSE(isOwnMidiPort("nanoKONTROL2:nanoKONTROL2 MIDI 1 20:0"));
}

// Controllers whose slots the test sets.
class FakeGamepads : public GamepadBackend {
public:
    // Returns a copy of the same slots until the test changes them, so polling twice without a
    // change looks like a button held down.
    GamepadSlots poll() override { return slots; }
    GamepadSlots slots;
};

// The service runs here against fake devices, with two probe functions standing in for real ones.
// MIDI is injected, ran() delivers it and reports which probes were called, and sentTo() shows
// what went back to a device.
class MidiService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is kept so the tests can plug, inject and inspect, but the service owns
        // the object once setMidiBackend has taken it; do not delete it here.
        midi = new FakeMidiBackend;
        // The ports to be skipped sit between the two real ones, so a mix-up between a port's
        // place in the system's list and its place among the opened ports would show. All are
        // plugged before init, which opens them.
        midi->plug({"Midi Through:Midi Through Port-0 14:0"});
        midi->plug({"pads"});
        midi->plug({"RtMidi Output Client:Kavren Activators 129:0"});
        midi->plug({"faders"});
        service.setMidiBackend(std::unique_ptr<MidiBackend>(midi));
        service.setGamepadBackend(&pads);
        // Both back ends must be set before this call, or init would work without the fakes.
        service.init(engine);
    }
    // Replaces the whole list, so shortcuts from an earlier call do not linger.
    void use(std::vector<Shortcut> list)
    {
        store.patchSettings([&](AppSettings& settings) { settings.shortcuts = std::move(list); });
    }
    // Runs the waiting events and lists the probe calls as "name=value" in call order. It empties
    // the list, so each result covers just the calls since the previous one, and an empty text
    // means nothing ran.
    std::string ran()
    {
        QCoreApplication::processEvents();  // the posted MIDI events
        std::string out;
        for (const FunctionCall& call : calls)
            out += (out.empty() ? "" : " ") + call.function() + "=" + call.value();
        calls.clear();
        return out;
    }
    std::vector<Bytes> sentTo(const std::string& device)
    {
        std::vector<Bytes> out;
        // Keeps the order of sending and clears nothing, so results grow over a test and later
        // checks compare against the earlier size.
        for (const auto& [name, bytes] : midi->sent())
            if (name == device)
                out.push_back(bytes);
        return out;
    }

    // The order of these members matters: the engine is built on the store, and the service comes
    // after the pads it points to, so it is destroyed before them.
    Store store;
    Engine engine{store};
    FakeMidiBackend* midi = nullptr;  // the service's
    FakeGamepads pads;
    Shortcuts service;
    std::vector<FunctionCall> calls;
    // Declared last because its lambdas write into calls through this; it is destroyed first,
    // while the list still exists.
    test::ScopedFunctions probe{{
        {.name = "ProbeNote", .runCall = [this](const FunctionCall& call) { calls.push_back(call); }},
        {.name = "ProbeVolume", .runCall = [this](const FunctionCall& call) { calls.push_back(call); }},
    }};
};

TEST_F(MidiService, EveryPortButItsOwnAndThePassThrough)
{
    EXPECT_EQ(service.midiInputNames(), (QStringList{"pads", "faders"}));
    EXPECT_EQ(service.midiOutputNames(), (QStringList{"pads", "faders"}));
    EXPECT_EQ(midi->openInputs(), 2);

    // An opening error on the second port keeps the first.
    midi->failOpeningAt(3);
    // Created after SetUp, so the opening done by init is not counted and the 1 below belongs to
    // the rescan.
    QSignalSpy changed(&service, &Shortcuts::devicesChanged);
    service.rescanMidi();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(service.midiOutputNames(), (QStringList{"pads"}));
    // The failed output does not cost the device its input: faders can still be heard although
    // nothing can be sent to it.
    EXPECT_EQ(service.midiInputNames(), (QStringList{"pads", "faders"}));
}

TEST_F(MidiService, NotesAndControllersFromTheMidiThreadRunShortcuts)
{
    Shortcut note = midiShortcut("MIDINoteOn", "ProbeNote", "Note", 10, 36);
    // A note gives no value of its own, so the one stored in the shortcut is passed on, hence
    // "own" in the result. The controller's scaled value reaches ProbeVolume as 50.
    note.value = "own";
    use({note, midiShortcut("MIDIControlChange", "ProbeVolume", "ControlChange", 0, 7)});
    // Injecting from a second thread imitates a MIDI driver's callback. Of the five messages two
    // may run something: 0x98 is on the wrong channel, 0xE0 is not decoded, and the last has no
    // controller number. 0xB3 is channel 4, which the shortcut's channel 0 accepts.
    std::thread device([this] {
        midi->inject("pads", {0x99, 36, 127});
        midi->inject("pads", {0x98, 36, 127});  // channel 9
        midi->inject("faders", {0xB3, 7, 64});
        midi->inject("faders", {0xE0, 7, 64});  // pitch bend
        midi->inject("faders", {0xB3});
    });
    // Joining first guarantees that all events are posted before ran() processes them, and that
    // the thread is not left running if a check fails.
    device.join();
    EXPECT_EQ(ran(), "ProbeNote=own ProbeVolume=50");

    store.patchSettings([](AppSettings& settings) { settings.options.controlSurface = false; });
    midi->inject("pads", {0x99, 36, 127});
    EXPECT_EQ(ran(), "") << "controlSurface off";
    std::vector<MidiEventInfo> learned;
    // Set while controlSurface is off, to show that the switch stops shortcuts but not learning.
    service.setLearnHandler([&](const MidiEventInfo& event) { learned.push_back(event); });
    midi->inject("pads", {0x99, 36, 127});
    QCoreApplication::processEvents();
    EXPECT_EQ(learned, (std::vector<MidiEventInfo>{{"Note", 10, 36, 127, true}})) << "learning still works";

    store.patchSettings([](AppSettings& settings) { settings.options.controlSurface = true; });
    // A handler takes one message and is then done, so it has to be set again here. Of the two
    // identical notes that follow, the first goes to the handler and the second to the shortcut.
    service.setLearnHandler([&](const MidiEventInfo& event) { learned.push_back(event); });
    midi->inject("pads", {0x99, 36, 127});
    midi->inject("pads", {0x99, 36, 127});
    EXPECT_EQ(ran(), "ProbeNote=own") << "the learned message runs nothing, the next one runs";
    // One message from each of the two times a handler was set; a third would mean the handler had
    // stayed in place.
    EXPECT_EQ(learned.size(), 2u);
}

TEST_F(MidiService, TheDeviceCheckReopensOnlyOnAChange)
{
    QSignalSpy changed(&service, &Shortcuts::devicesChanged);
    // Four ports are plugged but two are open, so comparing the raw list with the open ports would
    // report a change on each check and reopen the devices again and again.
    service.checkMidiDevices();
    EXPECT_EQ(changed.count(), 0) << "its own ports and the pass-through do not count as a change";
    midi->unplug("pads");
    service.checkMidiDevices();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(service.midiInputNames(), (QStringList{"faders"}));
    // The device really is back, so the unchanged count below comes from the option and not from a
    // lack of changes.
    midi->plug({"pads"});
    store.patchSettings([](AppSettings& settings) { settings.options.controllerPnP = false; });
    service.checkMidiDevices();
    EXPECT_EQ(changed.count(), 1) << "controllerPnP off";
}

TEST_F(MidiService, ActivatorsSendTheEngineStateToEveryOutput)
{
    // Answers input 2 alone and lights a range: notes 36 to 37 give two messages per event. The
    // control kind is left at its default, which sends notes.
    Activator program;
    program.event = "Input";
    program.input = "2";
    program.noteFrom = 36;
    program.noteTo = 37;
    program.channel = 10;
    // Names no input, so it answers all of them, and no channel, so it sends on channel 1 (0xB0).
    Activator any;
    any.event = "InputPreview";
    any.control = "ControlChange";
    any.noteFrom = 40;
    any.noteTo = 30;  // below: noteFrom alone
    any.type = "Fader";
    store.patchSettings([&](AppSettings& settings) { settings.activators = {program, any}; });
    store.patch(
        [](ProductionState& show) {
            show.inputs.clear();
            for (int n = 1; n <= 3; ++n) {
                InputState input;
                // The keys differ from the numbers, so finding "2" proves the lookup by number
                // that the activator relies on.
                input.key = "k" + std::to_string(n);
                input.number = n;
                show.inputs.push_back(input);
            }
        },
        true);
    ASSERT_NE(store.findInput("2"), nullptr);

    service.refreshActivators();
    EXPECT_TRUE(midi->sent().empty()) << "nothing published yet";

    service.activatorEvent("Input", 2, "1");
    service.activatorEvent("Input", 3, "1");  // another input
    service.activatorEvent("InputPreview", 3, "0.5");
    // From the first event, 0x99 with notes 36 and 37 at 127; from the third, controller 40 at 0.5
    // * 127, rounded to 64. The second event adds nothing.
    const std::vector<Bytes> expected = {{0x99, 36, 127}, {0x99, 37, 127}, {0xB0, 40, 64}};
    EXPECT_EQ(sentTo("pads"), expected);
    EXPECT_EQ(sentTo("faders"), expected);

    // A preset made elsewhere: its own (local) activators wait for the leave.
    store.patchSettings([&](AppSettings& settings) { settings.activators[1].local = true; });
    store.patch([](ProductionState& show) { show.activatorsHeld = true; }, false);
    service.activatorEvent("Input", 2, "1");
    service.activatorEvent("InputPreview", 3, "0.5");
    // The two extra messages are notes 36 and 37 of the activator that is not local. The local
    // fader one would have added a third.
    EXPECT_EQ(sentTo("pads").size(), expected.size() + 2) << "only the machine's own activator sent";
}

TEST_F(MidiService, ButtonsAndThePad)
{
    // Leaves the button unset, which counts as button 0, so the two button shortcuts made this way
    // answer button A.
    const auto joystick = [](std::string key, std::string value) {
        Shortcut s;
        s.key = std::move(key);
        s.fn = "ProbeNote";
        s.value = std::move(value);
        return s;
    };
    // The extra key 5 outranks button 0, so pressing A must not run this one. If the order were
    // reversed, "5 down" would appear beside "A down".
    Shortcut five = joystick("JoystickButtonDown", "5 down");
    five.extraKeys = {"5"};
    five.button = 0;
    const Shortcut down = joystick("JoystickButtonDown", "A down"), up = joystick("JoystickButtonUp", "A up"),
                   pad = joystick("JoystickPadUp", "up"), centre = joystick("JoystickPadCenter", "centre");
    use({down, up, five, pad, centre});

    pads.slots[1] = PadReading{.buttons = pad::A};
    // Each poll is compared with the one before it, so shortcuts run on changes. The first poll
    // sees A go down, and the second sees no difference.
    service.pollControllers();
    service.pollControllers();  // held: once
    EXPECT_EQ(ran(), "ProbeNote=A down");
    pads.slots[1] = PadReading{};
    service.pollControllers();
    EXPECT_EQ(ran(), "ProbeNote=A up");
    pads.slots[1] = PadReading{.buttons = pad::Up};
    service.pollControllers();
    // Letting the pad go is an event of its own, the centre, and not a repeat of the direction.
    pads.slots[1] = PadReading{};
    service.pollControllers();
    EXPECT_EQ(ran(), "ProbeNote=up ProbeNote=centre");

    std::vector<std::string> learned;
    service.setKeyLearnHandler([&](const std::string& key, const std::vector<std::string>&) { learned.push_back(key); });
    // A button and a stick in the same reading give two keys, the button first. The stick at its
    // far left counts as the pad's left, and the button's number is added after a colon. The empty
    // reading that follows adds neither a button-up nor a centre to the list.
    pads.slots[3] = PadReading{.buttons = pad::Y, .leftX = -32768};
    service.pollControllers();
    pads.slots[3] = PadReading{};
    service.pollControllers();
    EXPECT_EQ(learned, (std::vector<std::string>{"JoystickButtonDown:3", "JoystickPadLeft"}));
    EXPECT_EQ(ran(), "") << "learning runs nothing";
}

}  // namespace
}  // namespace kvn
