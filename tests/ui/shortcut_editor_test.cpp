// The shortcut editor on a store of its own: a new shortcut and OK's
// warning, editing in place, a record deleted meanwhile, Cancel, stored
// values the controls cannot show, controller keys and the key capture
// through a shortcut service of the test's own, and the rules beside the
// dialog (modifier order, extra keys, countdown presets).
#include "app/key_names.h"
#include "model/input_defaults.h"
#include "model/store.h"
#include "remote/shortcuts/shortcuts.h"
#include "tests/ui/modal_helpers.h"
#include "ui/controls/select_function.h"
#include "ui/controls/shortcut_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Sets the fields by which the tests tell shortcuts apart. The others keep the defaults of
// Shortcut, and a test fills in more where it needs to.
Shortcut record(std::string id, std::string key, std::string fn)
{
    Shortcut s;
    s.id = std::move(id);
    s.key = std::move(key);
    s.fn = std::move(fn);
    return s;
}

// Keeps the list's order, so one comparison shows a moved, lost or doubled record.
std::vector<std::string> shortcutIds(const std::vector<Shortcut>& list)
{
    std::vector<std::string> out;
    for (const Shortcut& s : list)
        out.push_back(s.id);
    return out;
}

QStringList listTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The tests hold their editors in local pointers, which are gone before the fixture's store and
// service. That order matters because the editors are built on both.
class ShortcutEditorTest : public ::testing::Test {
protected:
    ShortcutEditorTest()
    {
        store.setSettingsSaveDelay(60000);
        store.patch(
            [](ProductionState& state) {
                // The second input is a Mix, which gives the editor's mix list its "2  Studio"
                // row.
                state.inputs = {makeInputState("Colour", 1, "Red"), makeInputState("Mix", 2, "Studio")};
                state.inputs[0].key = "key-red";
                state.inputs[1].key = "key-studio";
            },
            true);
        store.patchSettings([](AppSettings& s) {
            // Later checks rely on these ids and their order, and on "b" having Fade, a function
            // that takes a mix.
            s.shortcuts = {record("a", "F1", "Cut"), record("b", "F2", "Fade"), record("c", "F3", "Cut")};
        });
    }
    ~ShortcutEditorTest() override
    {
        // Ends a key capture that a failed test may have left running, while the service still
        // exists.
        service.setKeyLearnHandler({});
        test::settleAndDelete();
    }

    // The editor of `id`, shown, for a test that drives its controls.
    std::unique_ptr<ShortcutEditor> open(const std::string& id)
    {
        // Without a parent the returned pointer is the sole owner. The dialog is shown rather than
        // run modally, so the test goes on and can drive it, and isVisible() on its controls means
        // something, being false for children of a hidden dialog.
        auto editor = std::make_unique<ShortcutEditor>(nullptr, store, service, id);
        editor->show();
        return editor;
    }

    Store store;
    Shortcuts service;
};

TEST_F(ShortcutEditorTest, NewShortcutWarnsWithoutAFunctionThenAppends)
{
    // An id that is not in the store is treated like an empty one: both open as a new shortcut
    // with the default values.
    for (const char* id : {"", "no-such-id"}) {
        auto editor = open(id);
        EXPECT_EQ(editor->windowTitle(), "Add Shortcut") << id;
        EXPECT_EQ(editor->keyList->currentText(), "A");
        EXPECT_EQ(editor->durationBox->value(), 1000);
        EXPECT_EQ(editor->displayList->currentText(), "Default");
        EXPECT_TRUE(editor->webBox->isChecked());
        // The new shortcut has its id before OK is pressed, and the record appended further down
        // must carry the same one.
        EXPECT_EQ(editor->draft().shortcut.id.size(), 36u);
    }
    const std::vector<Shortcut> before = store.settings.shortcuts;
    auto editor = open("");
    QString warning;
    test::whenModal([&warning](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            warning = box->windowTitle() + ": " + box->text();
        test::press(modal, "OK");
    });
    editor->confirm();
    EXPECT_EQ(warning, "Add Shortcut: Please select a Function.");
    EXPECT_TRUE(editor->isVisible());
    // A QDialog that has not finished already reports Rejected, so it takes the check of
    // isVisible() as well to show that the dialog was kept open.
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_EQ(store.settings.shortcuts, before);

    // The Function button through the Select Function dialog, then OK.
    test::whenModal([](QWidget* modal) {
        auto* picker = qobject_cast<SelectFunctionDialog*>(modal);
        const QList<QListWidgetItem*> rows =
            picker ? picker->names->findItems("Cut", Qt::MatchExactly) : QList<QListWidgetItem*>();
        // A wrong dialog and a missing "Cut" both end here with an empty list. Cancel is pressed
        // even so, because a modal dialog left open would hang the test.
        if (rows.isEmpty()) {
            ADD_FAILURE() << "no Select Function dialog with Cut";
            return test::press(modal, "Cancel");
        }
        picker->names->setCurrentItem(rows.front());
        picker->confirm();
    });
    editor->functionButton->click();
    EXPECT_EQ(editor->functionButton->text(), QString::fromUtf8("Cut   \u25BE"));
    editor->confirm();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    ASSERT_EQ(store.settings.shortcuts.size(), 4u);
    const Shortcut& added = store.settings.shortcuts.back();
    EXPECT_EQ(added.id, editor->draft().shortcut.id);
    EXPECT_EQ(added.key, "A");
    EXPECT_EQ(added.fn, "Cut");
    EXPECT_EQ(added.duration, 1000);
}

TEST_F(ShortcutEditorTest, EditingKeepsThePlaceCancelAndDeletionMoveNothing)
{
    auto editor = open("b");
    EXPECT_EQ(editor->windowTitle(), "Edit Shortcut");
    // Typed as key events, which raise the line edit's textEdited signal as a user's typing does.
    // setText() would not.
    QTest::keyClicks(editor->titleField, "Wide");
    editor->confirm();
    EXPECT_EQ(shortcutIds(store.settings.shortcuts), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(store.settings.shortcuts[1].title, "Wide");

    const std::vector<Shortcut> before = store.settings.shortcuts;
    // The new editor is built before the assignment destroys the old one, so two of them exist for
    // a moment.
    editor = open("c");
    QTest::keyClicks(editor->titleField, "Lost");
    editor->altBox->click();
    editor->reject();
    EXPECT_EQ(store.settings.shortcuts, before);

    // Removed while the dialog is open: OK appends it, the others stay put.
    editor = open("a");
    // Takes away "a", which the open editor still holds as its draft. On OK no record with that id
    // is found, so it goes to the end: b, c, a.
    store.patchSettings([](AppSettings& s) { s.shortcuts.erase(s.shortcuts.begin()); });
    editor->confirm();
    EXPECT_EQ(shortcutIds(store.settings.shortcuts), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(ShortcutEditorTest, StoredValuesTheControlsCannotShowAreKept)
{
    Shortcut odd = record("odd", "NoSuchKey", "Cut");
    odd.display = "Weird";
    odd.input = "Nobody";
    odd.duration = 5000000;
    // Meta is read as Ctrl: the Ctrl box shows checked, and OK stores Ctrl and Shift.
    odd.modifiers = {"Shift", "Meta"};
    Shortcut midi = record("midi", "MIDINoteOn", "Cut");
    // The channel and number lie beyond what the controls show, and the type contradicts the key
    // MIDINoteOn.
    midi.midi = MidiTrigger{99, 200, "ControlChange"};
    midi.modifiers = {"Ctrl"};
    store.patchSettings([&](AppSettings& s) { s.shortcuts = {odd, midi}; });

    auto editor = open("odd");
    EXPECT_EQ(editor->keyList->currentText(), "NoSuchKey");
    EXPECT_EQ(editor->targetList->currentText(), "Nobody");
    // The box limits 5000000 to its maximum of 3600000. OK must still keep 5000000, as a control
    // that nobody touched may not write its shown value back.
    EXPECT_EQ(editor->durationBox->value(), 3600000);
    EXPECT_TRUE(editor->ctrlBox->isChecked() && editor->shiftBox->isChecked());
    for (QWidget* control : std::initializer_list<QWidget*>{editor->colourButton, editor->imageField,
                                                            editor->browseButton, editor->thumbnailNote})
        EXPECT_FALSE(control->isVisible());
    editor->confirm();
    const Shortcut& keptOdd = store.settings.shortcuts[0];
    EXPECT_EQ(keptOdd.key, "NoSuchKey");
    EXPECT_EQ(keptOdd.display, "Weird");
    EXPECT_EQ(keptOdd.input, "Nobody");
    EXPECT_EQ(keptOdd.duration, 5000000);
    EXPECT_EQ(keptOdd.modifiers, (std::vector<std::string>{"Ctrl", "Shift"}));

    editor = open("midi");
    EXPECT_TRUE(editor->midiRow->isVisible());
    EXPECT_FALSE(editor->modifierRow->isVisible());
    EXPECT_EQ(editor->channelList->currentIndex(), -1);
    EXPECT_EQ(editor->numberBox->value(), 127);
    EXPECT_EQ(editor->numberLabel->text(), "Note");
    editor->confirm();
    const Shortcut& keptMidi = store.settings.shortcuts[1];
    // The type follows from the key, so "ControlChange" becomes "Note". 99 and 200 are kept
    // although the controls showed no row and 127. The stored Ctrl is dropped, since the modifier
    // row is hidden for MIDI keys.
    EXPECT_EQ(keptMidi.midi, (MidiTrigger{99, 200, "Note"}));
    EXPECT_TRUE(keptMidi.modifiers.empty());
}

TEST_F(ShortcutEditorTest, ControllerKeysAndTheirButtonNumber)
{
    Shortcut pad = record("pad", "JoystickButtonDown", "Cut");
    // With a joystick key the first extra key is the button number as text: "3" goes to the button
    // box and "Space" to the list. OK joins them again with the number in front.
    pad.extraKeys = {"3", "Space"};
    Shortcut keyboard = record("kb", "B", "Cut");
    // On a keyboard key a number has no meaning as a button, so "7" is not listed. OK then stores
    // "C" alone and drops the MIDI trigger.
    keyboard.extraKeys = {"7", "C"};
    keyboard.midi = MidiTrigger{1, 5, "Note"};
    store.patchSettings([&](AppSettings& s) { s.shortcuts = {pad, keyboard}; });

    auto editor = open("pad");
    EXPECT_EQ(editor->buttonBox->value(), 3);
    EXPECT_TRUE(editor->buttonRow->isVisible());
    EXPECT_FALSE(editor->modifierRow->isVisible());
    EXPECT_EQ(listTexts(editor->extraKeyView), QStringList{"Space"});
    editor->confirm();
    EXPECT_EQ(store.settings.shortcuts[0].extraKeys, (std::vector<std::string>{"3", "Space"}));

    editor = open("kb");
    EXPECT_EQ(listTexts(editor->extraKeyView), QStringList{"C"});
    editor->confirm();
    EXPECT_EQ(store.settings.shortcuts[1].extraKeys, (std::vector<std::string>{"C"}));
    EXPECT_FALSE(store.settings.shortcuts[1].midi);

    // A MIDI key chosen in the list shows the MIDI row; NoteOff stores "Note".
    editor = open("kb");
    editor->keyList->setCurrentText("MIDIControlChange");
    // Qt raises textActivated for a user's choice and not for setCurrentText(), so the signal is
    // sent by hand to reach the editor.
    Q_EMIT editor->keyList->textActivated("MIDIControlChange");
    EXPECT_EQ(editor->numberLabel->text(), "Control");
    Q_EMIT editor->keyList->textActivated("MIDINoteOff");
    editor->numberBox->setValue(60);
    // Row and channel agree here: row 10 is stored as channel 10.
    editor->channelList->setCurrentIndex(10);
    Q_EMIT editor->channelList->activated(10);
    editor->confirm();
    EXPECT_EQ(store.settings.shortcuts[1].midi, (MidiTrigger{10, 60, "Note"}));
}

TEST_F(ShortcutEditorTest, KeyCaptureTakesOneControlAndGivesTheHandlerBack)
{
    auto editor = open("a");
    editor->captureButton->click();
    EXPECT_TRUE(editor->captureButton->property("on").toBool());
    EXPECT_EQ(editor->captureButton->text(), "Press a key...");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    // The event goes straight to the service's filter, so the test needs no keyboard focus. True
    // means that the key was consumed and does not reach the button.
    EXPECT_TRUE(service.eventFilter(editor->captureButton, &press));
    EXPECT_EQ(editor->draft().shortcut.key, "F5");
    EXPECT_EQ(editor->draft().shortcut.modifiers, (std::vector<std::string>{"Ctrl", "Shift"}));
    EXPECT_FALSE(editor->captureButton->property("on").toBool());
    EXPECT_EQ(editor->captureButton->text(), "Click to press a key");

    // A gamepad button: the service leaves its handler, the editor ends it.
    editor->captureButton->click();
    service.joystickButton(4, true);
    EXPECT_EQ(editor->draft().shortcut.key, "JoystickButtonDown");
    EXPECT_EQ(editor->buttonBox->value(), 4);
    EXPECT_TRUE(editor->buttonRow->isVisible());
    EXPECT_FALSE(editor->modifierRow->isVisible());
    // The capture ended with button 4, so neither button 5 nor the typed x may change the draft.
    // False from the filter lets the x go on to the title field.
    service.joystickButton(5, true);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_FALSE(service.eventFilter(editor->titleField, &typed));
    EXPECT_EQ(editor->draft().button, 4);
    editor->confirm();
    // The button number is stored as text. Ctrl and Shift, captured with F5 before, are dropped
    // because a controller key has no modifiers.
    EXPECT_EQ(store.settings.shortcuts[0].extraKeys, (std::vector<std::string>{"4"}));
    EXPECT_TRUE(store.settings.shortcuts[0].modifiers.empty());

    // Two clicks, or closing while listening, leave no handler.
    editor = open("b");
    editor->captureButton->click();
    editor->captureButton->click();
    // The second click ended the capture, so the same key press now passes through the filter.
    EXPECT_FALSE(service.eventFilter(editor->captureButton, &press));
    editor->captureButton->click();
    editor->reject();
    EXPECT_FALSE(service.eventFilter(editor->captureButton, &press));
    // reject() hides the dialog without destroying it, so the draft can still be read. Neither
    // press of F5 was taken, and the key is still "F2".
    EXPECT_EQ(editor->draft().shortcut.key, "F2");
}

TEST_F(ShortcutEditorTest, ModifiersMixExtraKeysAndCountdownPresets)
{
    store.patchSettings([](AppSettings& s) { s.shortcuts[0].fn = "SetVolume"; });
    auto editor = open("a");
    editor->altBox->click();
    editor->ctrlBox->click();
    editor->shiftBox->click();
    // Clicked as Alt, Ctrl, Shift but kept in a fixed order, whatever the order of the clicks.
    EXPECT_EQ(editor->draft().shortcut.modifiers, (std::vector<std::string>{"Ctrl", "Shift", "Alt"}));

    // Mix: hidden and stored as 0 for a function without one.
    EXPECT_FALSE(editor->mixList->isVisible());
    editor->mixList->setCurrentIndex(2);
    Q_EMIT editor->mixList->activated(2);
    editor->confirm();
    EXPECT_EQ(store.settings.shortcuts[0].mix, 0);
    editor = open("b");  // Fade
    EXPECT_TRUE(editor->mixList->isVisible());
    EXPECT_EQ(editor->mixList->itemText(1), "2  Studio");
    // A mix is stored by its input number and not by its row: row 1 is input 2 and stores 2, while
    // row 0 stores 0.
    Q_EMIT editor->mixList->activated(1);
    editor->confirm();
    EXPECT_EQ(store.settings.shortcuts[1].mix, 2);
    editor = open("b");
    Q_EMIT editor->mixList->activated(0);
    editor->confirm();
    EXPECT_EQ(store.settings.shortcuts[1].mix, 0);

    // Extra keys: None, a listed key and Remove without a row change nothing.
    editor = open("c");
    for (const char* key : {"None", "B", "B", "Space"}) {
        editor->extraKeyList->setCurrentText(key);
        test::press(editor.get(), "Add");
    }
    EXPECT_EQ(listTexts(editor->extraKeyView), (QStringList{"B", "Space"}));
    // Row -1 clears the selection, so Remove has nothing to act on.
    editor->extraKeyView->setCurrentRow(-1);
    test::press(editor.get(), "Remove");
    EXPECT_EQ(editor->extraKeyView->count(), 2);
    editor->extraKeyView->setCurrentRow(0);
    test::press(editor.get(), "Remove");
    EXPECT_EQ(listTexts(editor->extraKeyView), QStringList{"Space"});

    // Countdown presets: shown for SetCountdown; the title only when empty.
    EXPECT_FALSE(editor->presetsButton->isVisible());
    store.patchSettings([](AppSettings& s) { s.shortcuts[2].fn = "SetCountdown"; });
    // Opened anew because the editor on screen works on its own draft and would not show the
    // function just stored.
    editor = open("c");
    EXPECT_TRUE(editor->presetsButton->isVisible());
    const std::vector<CountdownPreset>& presets = countdownPresets();
    ASSERT_EQ(presets.size(), 16u);
    EXPECT_EQ(presets.front().text, "1 min  (00:01:00)");
    EXPECT_EQ(presets.back().text, "60 min  (01:00:00)");
    editor->choosePreset(14);
    EXPECT_EQ(editor->valueField->text(), "00:45:00");
    EXPECT_EQ(editor->titleField->text(), "Countdown 45 min");
    // The title was filled by the preset before, yet it counts as filled like a typed one. The
    // value moves on to "00:01:00" and the title stays.
    editor->choosePreset(0);
    EXPECT_EQ(editor->valueField->text(), "00:01:00");
    EXPECT_EQ(editor->titleField->text(), "Countdown 45 min");
}

TEST_F(ShortcutEditorTest, TypingIsNotUndoneByARefresh)
{
    auto editor = open("a");
    // A widget has the focus only while its window is active, and a test cannot count on the
    // window system to activate it.
    QApplication::setActiveWindow(editor.get());
    editor->valueField->setFocus();
    QTest::keyClicks(editor->valueField, "12");
    ASSERT_TRUE(editor->valueField->hasFocus());
    // The refresh fills controls from the draft while the value field has the focus. The colour
    // button appearing shows that it ran, and "12" must survive in both the field and the draft.
    Q_EMIT editor->displayList->textActivated("Colour");  // runs a refresh
    EXPECT_TRUE(editor->colourButton->isVisible());
    EXPECT_EQ(editor->valueField->text(), "12");
    EXPECT_EQ(editor->draft().shortcut.value, "12");
}

TEST(ShortcutEditing, KeyListAndModifierOrder)
{
    EXPECT_EQ(shortcutKeyChoices(), keyNames());  // the controller names are there already
    struct Case {
        std::vector<std::string> before;
        const char* name;
        bool on;
        std::vector<std::string> after;
    };
    // The rows show one fixed order: Ctrl, Shift, Alt, Meta, Win. In the third, Win moves from the
    // front to the end when Shift is added. In the last, switching Ctrl off removes both of its
    // copies.
    const Case cases[] = {
        {{}, "Alt", true, {"Alt"}},
        {{"Alt"}, "Ctrl", true, {"Ctrl", "Alt"}},
        {{"Win", "Alt", "Meta"}, "Shift", true, {"Shift", "Alt", "Meta", "Win"}},
        {{"Ctrl", "Shift", "Ctrl"}, "Ctrl", false, {"Shift"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toggledModifier(c.before, c.name, c.on), c.after) << c.name;
    // Names are compared with their case, so "midinoteon" is no MIDI key. "JoystickPadUp" below
    // shows that the prefix alone does not make a joystick key.
    EXPECT_TRUE(isMidiKey("MIDINoteOff") && !isMidiKey("midinoteon") && isJoystickKey("JoystickButtonUp"));
    EXPECT_FALSE(isJoystickKey("JoystickPadUp"));
}

}  // namespace
}  // namespace kvn
