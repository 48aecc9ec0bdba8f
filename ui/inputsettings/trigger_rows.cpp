/*
 * Converts triggers between their stored form and what the Triggers tab shows. triggerRowTexts
 * makes the table's strings, naming targets through the store, while triggerFrom goes the other
 * way from the editor row, whose target is already the stored form and not the shown name. No
 * state is kept.
 */
#include "ui/inputsettings/trigger_rows.h"

#include "model/input_records.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/inputsettings/source_texts.h"

namespace kvn {

namespace {

// Six significant digits: 500 stays "500" and 1500.5 stays "1500.5", but 1234567 becomes
// "1.23457e+06".
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

}  // namespace

QString triggerInputText(const std::string& input, const Store& store)
{
    if (input.empty() || input == "Self")
        return QStringLiteral("Self");
    if (input == "0")
        return QStringLiteral("Preview");
    if (input == "-1")
        return QStringLiteral("Output");
    if (const InputState* found = store.findInput(input))
        return QStringLiteral("%1 %2").arg(found->number).arg(QString::fromStdString(found->title));
    return QString::fromStdString(input);
}

TriggerRowTexts triggerRowTexts(const InputTrigger& trigger, const Store& store)
{
    // The order is a contract with the table: entry i is shown in column i + 1.
    return {QString::fromStdString(trigger.trigger), QString::fromStdString(trigger.function),
            triggerInputText(trigger.input, store),  number(trigger.duration),
            number(trigger.delay),                   QString::fromStdString(trigger.value),
            QString::number(trigger.mix)};
}

InputTrigger triggerFrom(const TriggerEditor& editor)
{
    // The mix becomes 0 when its text is not a number.
    return InputTrigger{.trigger = editor.trigger.toStdString(),
                        .function = editor.function.trimmed().toStdString(),
                        .input = editor.input.toStdString(),
                        .duration = double(editor.duration),
                        .delay = double(editor.delay),
                        .value = editor.value.toStdString(),
                        .mix = editor.mix.toInt(),
                        .enabled = true};
}

int editorMilliseconds(double stored)
{
    // Negative numbers and NaN show as 0, and 700000 as 600000.
    return wholeNumberIn(stored, 0, kTriggerLongestMs, 0);
}

}  // namespace kvn
