// The shortcut service on the real engine and store: which shortcuts a key
// runs, with which parameters, their chains, the failure toast, and which
// key presses reach them at all.
#include "app/startup_hooks.h"
#include "engine/engine.h"
#include "model/api_error.h"
#include "model/control_settings.h"
#include "model/store.h"
#include "platform/midi_backend.h"
#include "remote/shortcuts/shortcuts.h"
#include "support/test_functions.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kvn {
namespace {

Shortcut shortcut(std::string key, std::string value, std::vector<std::string> modifiers = {})
{
    Shortcut s;
    s.key = std::move(key);
    s.fn = "Probe";
    s.value = std::move(value);
    s.modifiers = std::move(modifiers);
    return s;
}

// Keys go through the real store and engine, while the functions they run are doubles. The
// declaration order matters: `engine` takes `store`, and `probe`, whose handler writes to `calls`,
// is destroyed before `calls`.
class ShortcutService : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.setMidiBackend(std::make_unique<FakeMidiBackend>());
        service.setGamepadBackend(nullptr);
        service.init(engine);
        toasts = &shown;
        // The lambda captures nothing and finds the running test's list through the static
        // `toasts`. TearDown takes the hook out again, since that pointer would otherwise outlive
        // `shown`.
        startupHooks().showToast = [](const QString& text, int) { toasts->push_back(text); };
    }
    void TearDown() override { startupHooks().showToast = nullptr; }

    void use(std::vector<Shortcut> list)
    {
        store.patchSettings([&](AppSettings& settings) { settings.shortcuts = std::move(list); });
    }
    // The Values the probe ran with, joined by spaces.
    std::string ran() const
    {
        // Two calls with "first" and "second" give "first second". Calls whose Value is empty give
        // the same "" as no call at all, so a test that has to notice a call needs a Value with
        // text, or must look at `calls`.
        std::string out;
        for (const FunctionCall& call : calls)
            out += (out.empty() ? "" : " ") + call.value();
        return out;
    }

    Store store;
    Engine engine{store};
    Shortcuts service;
    std::vector<FunctionCall> calls;
    test::ScopedFunctions probe{{
        {.name = "Probe", .runCall = [this](const FunctionCall& call) { calls.push_back(call); }},
        {.name = "Broken", .runCall = [](const FunctionCall&) { throw ApiError("no such input"); }},
    }};
    std::vector<QString> shown;
    static inline std::vector<QString>* toasts = nullptr;
};

// The pressed modifiers must match a shortcut's own set exactly, so plain S leaves the Shift entry
// alone. Disabled entries, entries with a MIDI trigger and the key "s" in lower case stay silent
// for "S".
TEST_F(ShortcutService, AKeyRunsEveryMatchingShortcutInListOrder)
{
    Shortcut disabled = shortcut("S", "disabled");
    disabled.disabled = true;
    Shortcut midi = shortcut("S", "midi");
    midi.midi = MidiTrigger{};
    use({shortcut("S", "first"), shortcut("S", "shift", {"Shift"}), disabled, midi, shortcut("S", "second"),
         shortcut("S", "meta", {"Meta"}), shortcut("S", "shift-ctrl", {"Shift", "Ctrl"}),
         shortcut("s", "lower")});
    // Ctrl and Meta stand for each other in both directions: a pressed Ctrl runs the "Meta" entry,
    // and a pressed Shift+Meta runs the one stored as Shift+Ctrl. The order of the modifiers has
    // no effect. With no match, as for Alt, triggerKey returns false.
    const std::tuple<std::vector<std::string>, bool, const char*> cases[] = {
        {{}, true, "first second"},
        {{"Shift"}, true, "shift"},
        {{"Ctrl"}, true, "meta"},
        {{"Ctrl", "Shift"}, true, "shift-ctrl"},
        {{"Shift", "Meta"}, true, "shift-ctrl"},
        {{"Alt"}, false, ""},
    };
    for (const auto& [modifiers, matched, values] : cases) {
        calls.clear();
        EXPECT_EQ(service.triggerKey("S", modifiers), matched) << values;
        EXPECT_EQ(ran(), values);
    }
}

TEST_F(ShortcutService, AHeldShowsOwnShortcutsRunNothingUntilAllowed)
{
    Shortcut own = shortcut("F7", "the show's");
    // `local` marks the shortcut as the show's own. While `shortcutsHeld` is set it is passed
    // over, but another shortcut on the same key still runs and the key still counts as matched.
    own.local = true;
    use({own, shortcut("F7", "the machine's")});
    store.patch([](ProductionState& show) { show.shortcutsHeld = true; }, false);
    EXPECT_TRUE(service.triggerKey("F7", {}));
    EXPECT_EQ(ran(), "the machine's");
    store.patch([](ProductionState& show) { show.shortcutsHeld = false; }, false);
    calls.clear();
    service.triggerKey("F7", {});
    EXPECT_EQ(ran(), "the show's the machine's");
}

// A and B name each other, so only the depth limit ends the chain. The pressed key runs "a", and
// the four levels after it run b, a, b, a, which makes "a b a b a".
TEST_F(ShortcutService, ExtraKeysChainFourLevelsDeepAtMost)
{
    Shortcut a = shortcut("A", "a");
    // The extra key "3" does not run the shortcut stored under the key "3": "button" turns up in
    // neither result. The empty extra key adds nothing either.
    a.extraKeys = {"B", "3", ""};
    Shortcut b = shortcut("B", "b");
    b.extraKeys = {"A"};
    Shortcut f = shortcut("F5", "f5");
    f.extraKeys = {"F6", "3"};
    use({a, b, f, shortcut("F6", "f6"), shortcut("3", "button")});
    EXPECT_TRUE(service.triggerKey("A", {}));
    EXPECT_EQ(ran(), "a b a b a");
    calls.clear();
    EXPECT_TRUE(service.triggerKey("F5", {}));
    EXPECT_EQ(ran(), "f5 f6");
    calls.clear();
    // "KeyPress" from a shortcut counts as a level too.
    Shortcut loop = shortcut("L", "l");
    loop.fn = "KeyPress";
    loop.value = "L";
    // This handler goes back into triggerKey from inside a running shortcut, so the depth has to
    // be carried across nested calls and not just along `extraKeys`.
    test::ScopedFunctions keyPress(
        {{.name = "KeyPress", .runCall = [this](const FunctionCall& call) {
              calls.push_back(call);
              service.triggerKey(call.value(), {});
          }}});
    use({loop});
    EXPECT_TRUE(service.triggerKey("L", {}));
    // One call for the pressed key and four for the levels below it.
    EXPECT_EQ(calls.size(), 5u);
}

// run() takes the shortcut directly, so an empty key is no obstacle. An empty second argument
// means the stored Value, and any other text replaces it for that call.
TEST_F(ShortcutService, RunPassesDurationMixAndTheValueOverride)
{
    Shortcut s = shortcut("", "stored");
    s.input = "Camera 1";
    // The fraction is cut off, not rounded: 1500.7 is passed as "1500".
    s.duration = 1500.7;
    // The parameter counts mixes from 0 and the field from 1, so 3 becomes "2". Mix 1 is the
    // default and, like a duration of 0, is left out of the parameters altogether.
    s.mix = 3;
    service.run(s, "");
    s.mix = 1;
    s.duration = 0;
    service.run(s, "given");
    s.disabled = true;
    service.run(s, "");
    // The third run leaves no call, because `disabled` holds for a direct run as well as for a
    // key.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].params, (std::map<std::string, std::string, std::less<>>{
                                   {"Duration", "1500"}, {"Function", "Probe"}, {"Input", "Camera 1"},
                                   {"Mix", "2"}, {"Value", "stored"}}));
    EXPECT_EQ(calls[1].params, (std::map<std::string, std::string, std::less<>>{
                                   {"Function", "Probe"}, {"Input", "Camera 1"}, {"Value", "given"}}));
}

// Ten failures in quick succession must not flood the operator: the first one is shown and the
// nine that follow within the interval are dropped.
TEST_F(ShortcutService, FailuresShowOneToastInOneAndAHalfSeconds)
{
    Shortcut broken = shortcut("F9", "");
    broken.fn = "Broken";
    Shortcut midi = broken;
    midi.key.clear();
    // The shortcut without a key fails first, so the one toast shown must carry its label, "MIDI",
    // where the key's name would stand. A toast naming F9 would mean that the wrong failure got
    // through.
    for (int n = 0; n < 10; ++n)
        service.run(n == 0 ? midi : broken, "");
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("Shortcut MIDI: Broken \u2014 no such input"));
}

// A window as the main window is to the service, with a button and a line edit.
struct ShortcutWindow {
    ShortcutWindow(bool takesShortcuts)
    {
        // The service tells by this property whether a window's keys may run shortcuts. The tests
        // also build windows with false, to stand for the program's other windows.
        window.setProperty("kvnShortcuts", takesShortcuts);
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("Go"), &window);
        line = new QLineEdit(&window);
        layout->addWidget(button);
        layout->addWidget(line);
        window.show();
        // Activation comes before the focus, since a widget holds the keyboard focus only in the
        // active window. Each new ShortcutWindow thus takes the activation from the one made
        // before it.
        QApplication::setActiveWindow(&window);
        button->setFocus();
    }
    QWidget window;
    QPushButton* button;
    QLineEdit* line;
};

// Each block takes away one condition for a key to run a shortcut: a fresh press, a focus outside
// text entry, no modal dialog, and a window that takes shortcuts.
TEST_F(ShortcutService, KeysReachShortcutsOnlyWhereNothingElseWantsThem)
{
    use({shortcut("Q", "q"), shortcut("D1", "one", {"Shift"}), shortcut("F2", "f2", {"Shift"})});
    ShortcutWindow main(true);
    QTest::keyClick(main.button, Qt::Key_Q);
    QTest::keyClick(main.button, Qt::Key_Exclam, Qt::ShiftModifier);  // Shift+1, synthetic: no native code
    EXPECT_EQ(ran(), "q one");

    calls.clear();
    // A press without a release, followed by an event flagged as auto-repeat, is what a held key
    // sends. Only the press may run the shortcut.
    QTest::keyEvent(QTest::Press, main.button, Qt::Key_Q, Qt::NoModifier, -1);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(main.button, &repeat);
    main.line->setFocus();
    QTest::keyClick(main.line, Qt::Key_Q);
    EXPECT_EQ(ran(), "q");  // held keys once, text entry keeps its keys
    EXPECT_EQ(main.line->text(), QStringLiteral("q"));

    calls.clear();
    // With the focus back on the button, text entry can't be what stops the next key, so the empty
    // result is down to the dialog.
    main.button->setFocus();
    QDialog modal(&main.window);
    modal.setModal(true);
    modal.show();
    QTest::keyClick(main.button, Qt::Key_Q);
    // The dialog goes before the next window is tried, which leaves the window's property as the
    // only reason for its key to run nothing.
    modal.hide();
    ShortcutWindow other(false);
    QTest::keyClick(other.button, Qt::Key_Q);
    EXPECT_EQ(ran(), "");
}

// Learning has to pass over a modifier pressed alone, or Shift+F2 could never be learned. The next
// full key goes to the handler instead of its shortcut, and the handler serves for that one key
// only.
TEST_F(ShortcutService, ALearningEditorTakesTheNextRealKey)
{
    use({shortcut("F2", "f2", {"Shift"})});
    ShortcutWindow other(false);  // learning works in any window
    std::vector<std::string> learned;
    service.setKeyLearnHandler([&](const std::string& key, const std::vector<std::string>& modifiers) {
        learned.push_back(key);
        learned.insert(learned.end(), modifiers.begin(), modifiers.end());
    });
    QTest::keyClick(other.button, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(learned.empty());
    // This window does take shortcuts, and Shift+F2 has one. That nothing runs on the first press
    // therefore shows that learning used up the key.
    ShortcutWindow main(true);
    QTest::keyClick(main.button, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(learned, (std::vector<std::string>{"F2", "Shift"}));
    EXPECT_EQ(ran(), "");
    QTest::keyClick(main.button, Qt::Key_F2, Qt::ShiftModifier);  // learning is over
    EXPECT_EQ(ran(), "f2");
}

}  // namespace
}  // namespace kvn
