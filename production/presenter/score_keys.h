#pragma once
// The Scoreboard Controller's keyboard map: which Scoreboard function (and
// Value) a key press sends to the controlled input. Keys follow their place
// on the keyboard, not the character the layout prints. GUI thread.
#include <optional>
#include <string>

class QKeyEvent;

namespace kvn::presenter {

enum class ScoreKeyKind { Send, Close };

struct ScoreKeyAction {
    ScoreKeyKind kind = ScoreKeyKind::Send;
    std::string function;  // empty for Close
    std::string value;     // "" for a call without Value
};

// The action of a key press, or none: keys outside the map and any key with
// Ctrl, Alt or Meta (Shift is allowed). Digits count on the digit row only;
// keypad digits have no action. T sends `shotShortMs` in whole seconds,
// truncated towards zero.
std::optional<ScoreKeyAction> scoreKeyAction(const QKeyEvent& event, double shotShortMs);

// The Value that resets the shot clock to its short length (T, and the
// controller's short button): whole seconds truncated towards zero; empty
// (the full length) when `shotShortMs` is not a finite number.
std::string shortShotValue(double shotShortMs);

}  // namespace kvn::presenter
