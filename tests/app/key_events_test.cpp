// Key names of key events: the X11 codes of real presses, synthetic events
// without them, the keypad, and the layout-free key code.
#include "app/key_names.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// A press as the X server delivers it (key code `scanCode`, keysym
// `keysym`), or without native codes (0, 0) as synthetic events come.
struct Press {
    int key;
    Qt::KeyboardModifiers modifiers;
    // Both stay 0 for a synthetic press, which tells the code under test that it has only the Qt
    // key to go by.
    quint32 scanCode = 0;
    quint32 keysym = 0;
};

Press nativePress(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode, quint32 keysym)
{
    return {qtKey, modifiers, scanCode, keysym};
}

Press syntheticPress(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return {qtKey, modifiers}; }

// The final 0 is the native modifiers, which these tests leave unset.
QKeyEvent eventOf(const Press& p) { return QKeyEvent(QEvent::KeyPress, p.key, p.modifiers, p.scanCode, p.keysym, 0); }

TEST(KeyEvents, NativeCodesNameTheKeyWhateverTheLayoutPrints)
{
    // A Latin letter keysym wins over the key's position: code 24 gives Q with 'q' but A with 'a'.
    // When the keysym is no Latin letter, as with 0x6ca, the position decides and the answer is Q
    // again. A shifted digit is named by its key, so '!' on code 10 is D1 with 49. Keypad and
    // function keys have a name but the number 0, and Shift alone has neither.
    const std::tuple<Press, const char*, int> cases[] = {
        {nativePress(Qt::Key_Q, Qt::NoModifier, 24, 'q'), "Q", 81},
        {nativePress(0x419, Qt::NoModifier, 24, 0x6ca), "Q", 81},  // Cyrillic short i on the Q key
        {nativePress(Qt::Key_A, Qt::NoModifier, 24, 'a'), "A", 65},   // a French layout's A on that key
        {nativePress(Qt::Key_Exclam, Qt::ShiftModifier, 10, '!'), "D1", 49},
        {nativePress(Qt::Key_Comma, Qt::NoModifier, 59, ','), "Oemcomma", 188},
        {nativePress(Qt::Key_Minus, Qt::NoModifier, 20, '-'), "OemMinus", 189},
        {nativePress(Qt::Key_BracketRight, Qt::NoModifier, 35, ']'), "OemCloseBrackets", 221},
        {nativePress(Qt::Key_5, Qt::KeypadModifier, 84, 0xffb5), "NumPad5", 0},
        {nativePress(Qt::Key_Enter, Qt::KeypadModifier, 104, 0xff8d), "Enter", 0},
        {nativePress(Qt::Key_Plus, Qt::KeypadModifier, 86, 0xffab), "Add", 0},
        {nativePress(Qt::Key_F5, Qt::NoModifier, 71, 0xffc2), "F5", 0},
        {nativePress(Qt::Key_Shift, Qt::ShiftModifier, 50, 0xffe1), "", 0},
        {syntheticPress(Qt::Key_Exclam, Qt::ShiftModifier), "D1", 0},
        {syntheticPress(Qt::Key_Backtab, Qt::ShiftModifier), "Tab", 0},
        {syntheticPress(Qt::Key_5), "D5", 0},
    };
    for (const auto& [press, name, vk] : cases) {
        const QKeyEvent event = eventOf(press);
        EXPECT_EQ(keyName(event), name) << name;
        // The number needs native codes: Key_Exclam gives 49 in the native row and 0 in the
        // synthetic one, though both are named D1.
        EXPECT_EQ(nativeVk(event), vk) << name;
    }
}

TEST(KeyEvents, QtKeyNamesTable)
{
    // Without native codes a symbol is traced back to its key on a US layout, so '(' gives D9 and
    // '<' gives Oemcomma. The keypad modifier separates NumPad0 from D0 and Multiply from D8.
    // Names stop at F24, and modifiers and letters outside A to Z give an empty name.
    const std::tuple<int, Qt::KeyboardModifiers, const char*> cases[] = {
        {Qt::Key_Z, Qt::NoModifier, "Z"},
        {Qt::Key_0, Qt::KeypadModifier, "NumPad0"},
        {Qt::Key_0, Qt::NoModifier, "D0"},
        {Qt::Key_ParenLeft, Qt::NoModifier, "D9"},
        {Qt::Key_Asterisk, Qt::NoModifier, "D8"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "Multiply"},
        {Qt::Key_Slash, Qt::KeypadModifier, "Divide"},
        {Qt::Key_Question, Qt::NoModifier, "OemQuestion"},
        {Qt::Key_Less, Qt::NoModifier, "Oemcomma"},
        {Qt::Key_Bar, Qt::NoModifier, "OemPipe"},
        {Qt::Key_AsciiTilde, Qt::NoModifier, "OemTilde"},
        {Qt::Key_Backspace, Qt::NoModifier, "Back"},
        {Qt::Key_Print, Qt::NoModifier, "PrintScreen"},
        {Qt::Key_ScrollLock, Qt::NoModifier, "Scroll"},
        {Qt::Key_Menu, Qt::NoModifier, "Apps"},
        {Qt::Key_F24, Qt::NoModifier, "F24"},
        {Qt::Key_F25, Qt::NoModifier, ""},
        {Qt::Key_MediaTogglePlayPause, Qt::NoModifier, "MediaPlayPause"},
        {Qt::Key_MediaPrevious, Qt::NoModifier, "MediaPreviousTrack"},
        {Qt::Key_Control, Qt::ControlModifier, ""},
        {0x416, Qt::NoModifier, ""},  // a letter outside A to Z
    };
    for (const auto& [key, modifiers, name] : cases)
        EXPECT_EQ(qtKeyName(key, modifiers), name) << name;
}

TEST(KeyEvents, ModifierListsAndTheLayoutFreeCode)
{
    // Meta is listed as Ctrl, the keypad flag is dropped, and the order is fixed whatever the
    // input.
    EXPECT_EQ(modifierNames(Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier | Qt::KeypadModifier),
              (std::vector<std::string>{"Ctrl", "Shift", "Alt"}));
    // Meta and Ctrl together leave a single Ctrl, moved ahead of Shift.
    EXPECT_EQ(normaliseKeys({"Shift", "Meta", "Ctrl"}), (std::vector<std::string>{"Ctrl", "Shift"}));
    EXPECT_EQ(normaliseKeys({}), std::vector<std::string>{});
    // Here the result is a key code with Shift undone, so '{' gives '[' and '_' gives '-'. Keypad
    // 5 and the digit 5 share one code, unlike their names.
    const std::pair<Press, int> cases[] = {
        {syntheticPress(Qt::Key_Exclam, Qt::ShiftModifier), '1'},
        {syntheticPress(Qt::Key_5, Qt::KeypadModifier), Qt::Key_5},
        {syntheticPress(Qt::Key_F1), Qt::Key_F1},
        {syntheticPress(Qt::Key_Comma), Qt::Key_Comma},
        {syntheticPress(Qt::Key_BraceLeft, Qt::ShiftModifier), '['},
        {syntheticPress(Qt::Key_Underscore, Qt::ShiftModifier), '-'},
        {nativePress(0x421, Qt::ControlModifier, 54, 0x6e3), 'C'},  // Cyrillic es on the C key
    };
    for (const auto& [press, code] : cases)
        EXPECT_EQ(keyEventName(eventOf(press)), code) << code;
}

}  // namespace
}  // namespace kvn
