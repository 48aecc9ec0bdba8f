/*
 * Compares the inputs of a stored JSON document with the key-to-title map of the current show and
 * returns the result as lines of text. The document is untrusted in shape, so each read goes
 * through a type check and falls back to an empty text, 0 or no inputs. The two maps give the
 * gone, added and renamed lines, while the closing list walks the stored array in its own order.
 */
#include "ui/workspace/history_difference.h"

#include "model/input_state.h"
#include "model/production_state.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace kvn::workspace {

namespace {

constexpr int kListedInputs = 60;

std::string textOf(const Json& object, const char* name)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

long long numberOf(const Json& object, const char* name)
{
    if (!object.is_object())
        return 0;
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        return 0;
    if (!it->is_number_float())
        return it->get<long long>();
    const double value = it->get<double>();
    // Casting a double that long long can't hold is undefined, so larger values give 0, as does
    // NaN, for which both comparisons are false. 3.7 gives 3.
    return value > -9e18 && value < 9e18 ? static_cast<long long>(value) : 0;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

InputTitles inputTitles(const ProductionState& show)
{
    InputTitles titles;
    for (const InputState& input : show.inputs)
        titles[input.key] = input.title;
    return titles;
}

QString describeDifference(const Json& document, const InputTitles& current)
{
    const Json* show = &document;
    // A "state" member is followed whatever its type; if it is not an object, inputs stays null
    // and the version counts as having none.
    if (document.is_object())
        if (const auto state = document.find("state"); state != document.end())
            show = &*state;
    const Json* inputs = nullptr;
    if (show->is_object())
        if (const auto found = show->find("inputs"); found != show->end() && found->is_array())
            inputs = &*found;

    // Entries with equal keys share one slot and the last title wins, so the count below is of
    // distinct keys.
    InputTitles then;
    if (inputs)
        for (const Json& input : *inputs)
            then[textOf(input, "key")] = textOf(input, "title");

    QStringList lines;
    lines << QStringLiteral("Inputs in this version: %1 (now %2)").arg(then.size()).arg(current.size());
    for (const auto& [key, title] : then)
        if (!current.count(key))
            lines << QStringLiteral("  \u2212 not in the current production: ") + q(title);
    for (const auto& [key, title] : current)
        if (!then.count(key))
            lines << QStringLiteral("  + added since: ") + q(title);
    for (const auto& [key, title] : then)
        if (const auto it = current.find(key); it != current.end() && it->second != title)
            lines << QStringLiteral("  ~ renamed: %1 \u2192 %2").arg(q(title), q(it->second));
    lines << QString();
    if (inputs) {
        int listed = 0;
        for (const Json& input : *inputs) {
            if (listed == kListedInputs) {
                lines << QStringLiteral("  \u2026");
                break;
            }
            lines << QStringLiteral("%1. %2  (%3)").arg(numberOf(input, "number")).arg(q(textOf(input, "title")),
                                                                                      q(textOf(input, "type")));
            ++listed;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace kvn::workspace
