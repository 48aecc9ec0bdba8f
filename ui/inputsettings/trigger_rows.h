#pragma once
// What the Triggers tab's table shows of a trigger, and the trigger its
// editor row makes. Triggers come from presets, so any text and number is
// taken.
#include <QString>

#include <array>
#include <string>

namespace kvn {

class Store;
struct InputTrigger;

// The target as the table names it: "Self" (empty or "Self"), "Preview"
// ("0"), "Output" ("-1"), "<number> <title>" of the input the text names,
// else the text itself.
QString triggerInputText(const std::string& input, const Store& store);
// Columns 1 to 7: trigger, function, input, duration, delay, value, mix.
using TriggerRowTexts = std::array<QString, 7>;
TriggerRowTexts triggerRowTexts(const InputTrigger& trigger, const Store& store);

// The longest duration and delay the editor row offers, in ms.
inline constexpr int kTriggerLongestMs = 600000;

// The editor row's fields as the user left them.
struct TriggerEditor {
    QString trigger;
    QString function;
    QString input;  // the entry's data: "Self", "0", "-1" or an input key
    int duration = 0;
    int delay = 0;
    QString value;
    QString mix;
};
// The trigger the row asks for (the function trimmed, enabled).
InputTrigger triggerFrom(const TriggerEditor& editor);
// A stored duration or delay as the editor's spin boxes show it.
int editorMilliseconds(double stored);

}  // namespace kvn
