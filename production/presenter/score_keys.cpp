// The Scoreboard Controller's key table.
#include "production/presenter/score_keys.h"

#include "app/key_names.h"

#include <QKeyEvent>

#include <array>
#include <cmath>

namespace kvn::presenter {

namespace {

// Turns a key press into a scoreboard function call by looking up its key code in a constant
// table. scoreKeyAction rejects modified keys, handles Escape, then scans the rows, where the
// first row with a matching code decides. A row whose value is a null pointer has no fixed Value,
// so shortShotValue computes it from the length the caller passes in.
struct KeyRow {
    int key;  // keyEventName's code: the digit or letter, '[' ']' '-' '=' or a Qt key
    const char* function;
    const char* value;  // "" for none
};

constexpr std::array<KeyRow, 22> kKeys{{
    {'1', "ScoreboardHomeAdd", "1"},
    {'2', "ScoreboardHomeAdd", "2"},
    {'3', "ScoreboardHomeAdd", "3"},
    {'Q', "ScoreboardHomeAdd", "-1"},
    {'8', "ScoreboardAwayAdd", "1"},
    {'9', "ScoreboardAwayAdd", "2"},
    {'0', "ScoreboardAwayAdd", "3"},
    {'P', "ScoreboardAwayAdd", "-1"},
    {Qt::Key_Space, "ScoreboardClockStartStop", ""},
    {'-', "ScoreboardClockAdjust", "-1"},
    {'=', "ScoreboardClockAdjust", "1"},
    {Qt::Key_Plus, "ScoreboardClockAdjust", "1"},
    {'[', "ScoreboardPeriodPrevious", ""},
    {Qt::Key_PageUp, "ScoreboardPeriodPrevious", ""},
    {']', "ScoreboardPeriodNext", ""},
    {Qt::Key_PageDown, "ScoreboardPeriodNext", ""},
    {'R', "ScoreboardShotClockReset", ""},
    {'T', "ScoreboardShotClockReset", nullptr},  // the short length, filled in below
    {'S', "ScoreboardSwap", ""},
    {Qt::Key_Left, "ScoreboardPossession", "Home"},
    {Qt::Key_Right, "ScoreboardPossession", "Away"},
    {Qt::Key_Down, "ScoreboardPossession", "None"},
}};

}  // namespace

std::string shortShotValue(double shotShortMs)
{
    const double seconds = std::trunc(shotShortMs / 1000);
    // Both 14000 and 14900 give "14", and -500 gives "0". The range is tested before the cast
    // because converting a double that long long cannot hold is undefined; infinities and huge
    // values end as empty text.
    return std::fabs(seconds) < 1e15 ? std::to_string(static_cast<long long>(seconds)) : "";  // NaN fails too
}

std::optional<ScoreKeyAction> scoreKeyAction(const QKeyEvent& event, double shotShortMs)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    // Tested after the modifiers, so Ctrl+Escape has no action.
    if (event.key() == Qt::Key_Escape)
        return ScoreKeyAction{ScoreKeyKind::Close, {}, {}};
    const int key = keyEventName(event);
    // The keypad's digits are keys of their own, not the digit row's.
    if (event.modifiers().testFlag(Qt::KeypadModifier) && key >= '0' && key <= '9')
        return std::nullopt;
    for (const KeyRow& row : kKeys) {
        if (row.key != key)
            continue;
        // Null and "" differ here: "" passes through as a call without Value.
        return ScoreKeyAction{ScoreKeyKind::Send, row.function, row.value ? row.value : shortShotValue(shotShortMs)};
    }
    return std::nullopt;
}

}  // namespace kvn::presenter
