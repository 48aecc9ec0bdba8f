// The Scoreboard Controller's key table on synthetic and X11-coded presses.
#include "production/presenter/score_keys.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace kvn::presenter {
namespace {

// The scan code and keysym go into the event's native fields. Left at 0 they describe a synthetic
// press, for which the table can only go by the Qt key.
QKeyEvent press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint32 scanCode = 0, quint32 keysym = 0)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, scanCode, keysym, 0);
}

// Flattens the result to one string so that a table row can hold it: "none" for no action, "close"
// for the closing key, otherwise the function name followed by a blank and the Value if there is
// one.
std::string sent(const QKeyEvent& event, double shotShortMs = 14000)
{
    const std::optional<ScoreKeyAction> action = scoreKeyAction(event, shotShortMs);
    if (!action)
        return "none";
    if (action->kind == ScoreKeyKind::Close)
        return "close";
    return action->function + (action->value.empty() ? "" : " " + action->value);
}

TEST(ScoreKeys, TableOfKeys)
{
    // Each row is a press without native codes. Rows that expect "none" matter as much as the
    // others, since a key with no action must stay free for other uses.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    } cases[] = {
        {Qt::Key_1, Qt::NoModifier, "ScoreboardHomeAdd 1"},
        {Qt::Key_2, Qt::NoModifier, "ScoreboardHomeAdd 2"},
        {Qt::Key_3, Qt::NoModifier, "ScoreboardHomeAdd 3"},
        {Qt::Key_Q, Qt::NoModifier, "ScoreboardHomeAdd -1"},
        {Qt::Key_8, Qt::NoModifier, "ScoreboardAwayAdd 1"},
        {Qt::Key_9, Qt::NoModifier, "ScoreboardAwayAdd 2"},
        {Qt::Key_0, Qt::NoModifier, "ScoreboardAwayAdd 3"},
        {Qt::Key_P, Qt::NoModifier, "ScoreboardAwayAdd -1"},
        {Qt::Key_Space, Qt::NoModifier, "ScoreboardClockStartStop"},
        {Qt::Key_Minus, Qt::NoModifier, "ScoreboardClockAdjust -1"},
        {Qt::Key_Equal, Qt::NoModifier, "ScoreboardClockAdjust 1"},
        {Qt::Key_Plus, Qt::ShiftModifier, "ScoreboardClockAdjust 1"},
        {Qt::Key_BracketLeft, Qt::NoModifier, "ScoreboardPeriodPrevious"},
        {Qt::Key_PageUp, Qt::NoModifier, "ScoreboardPeriodPrevious"},
        {Qt::Key_BracketRight, Qt::NoModifier, "ScoreboardPeriodNext"},
        {Qt::Key_PageDown, Qt::NoModifier, "ScoreboardPeriodNext"},
        {Qt::Key_R, Qt::NoModifier, "ScoreboardShotClockReset"},
        {Qt::Key_T, Qt::NoModifier, "ScoreboardShotClockReset 14"},
        {Qt::Key_S, Qt::NoModifier, "ScoreboardSwap"},
        {Qt::Key_Left, Qt::NoModifier, "ScoreboardPossession Home"},
        {Qt::Key_Right, Qt::NoModifier, "ScoreboardPossession Away"},
        {Qt::Key_Down, Qt::NoModifier, "ScoreboardPossession None"},
        {Qt::Key_Escape, Qt::NoModifier, "close"},
        // Shift is allowed: "!" is the 1 key, "P" stays P.
        {Qt::Key_Exclam, Qt::ShiftModifier, "ScoreboardHomeAdd 1"},
        {Qt::Key_P, Qt::ShiftModifier, "ScoreboardAwayAdd -1"},
        // Ctrl, Alt and Meta leave the key to the dialog.
        {Qt::Key_1, Qt::ControlModifier, "none"},
        {Qt::Key_1, Qt::AltModifier, "none"},
        {Qt::Key_Space, Qt::MetaModifier, "none"},
        {Qt::Key_Escape, Qt::ControlModifier, "none"},
        // Keys without a function, the keypad's digits among them.
        {Qt::Key_Up, Qt::NoModifier, "none"},
        {Qt::Key_A, Qt::NoModifier, "none"},
        {Qt::Key_1, Qt::KeypadModifier, "none"},
        {Qt::Key_F1, Qt::NoModifier, "none"},
    };
    // Uses the default short shot length of 14000 ms, which is where the 14 in the T row comes
    // from.
    for (const auto& c : cases)
        EXPECT_EQ(sent(press(c.key, c.modifiers)), c.expected) << c.key << " " << c.modifiers.toInt();
}

TEST(ScoreKeys, KeysFollowTheirPlaceUnderOtherLayouts)
{
    // A Russian layout: the Q key types "й" (keysym 0x6ca, X11 key code 24),
    // the P key "з" (0x6da, 33); a French layout's top row types "&" on the 1 key (10).
    EXPECT_EQ(sent(press(0x0439, Qt::NoModifier, 24, 0x6ca)), "ScoreboardHomeAdd -1");
    // The Qt key is a Cyrillic letter the table has no entry for, so the physical key decides:
    // code 33 is where P sits.
    EXPECT_EQ(sent(press(0x0437, Qt::NoModifier, 33, 0x6da)), "ScoreboardAwayAdd -1");
    // The Qt key is the ampersand, yet key code 10 makes it the 1 key, without Shift being held.
    EXPECT_EQ(sent(press(Qt::Key_Ampersand, Qt::NoModifier, 10, '&')), "ScoreboardHomeAdd 1");
    // Finding a key by its place does not get round the modifier rule: with Ctrl held, the same
    // key that took a point off above does nothing.
    EXPECT_EQ(sent(press(0x0439, Qt::ControlModifier, 24, 0x6ca)), "none");
}

TEST(ScoreKeys, ShortShotLengthInWholeSeconds)
{
    // Milliseconds are cut to whole seconds, not rounded: 14999 gives 14, and 900 gives 0.
    EXPECT_EQ(sent(press(Qt::Key_T), 14999), "ScoreboardShotClockReset 14");
    EXPECT_EQ(sent(press(Qt::Key_T), 900), "ScoreboardShotClockReset 0");
    // Cutting goes toward zero, so -1.5 s becomes -1, not -2. The negative number is passed on,
    // and ScoreboardShotClockReset refuses it with an error.
    EXPECT_EQ(sent(press(Qt::Key_T), -1500), "ScoreboardShotClockReset -1");
    // Too large for a whole number of seconds, so the Value is left out. The function then resets
    // to the full shot length.
    EXPECT_EQ(sent(press(Qt::Key_T), 1e300), "ScoreboardShotClockReset");
}

}  // namespace
}  // namespace kvn::presenter
