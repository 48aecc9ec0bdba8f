/*
 * Moves the rundown between its JSON form and the structs, and supplies ids and transition choices
 * for them. Reading goes from the document through segments to steps, with the read helpers
 * overwriting a field only when its key holds the right type, so the struct defaults stand for
 * whatever is missing. Writing takes the same path with the same keys. Reading leaves missing ids
 * empty, and giveIds fills them in a separate pass.
 */
#include "production/showctl/rundown_data.h"

#include "model/option_tables.h"

#include <QRandomGenerator>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvn::showctl {

namespace {

const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void readText(const Json& object, const char* key, std::string& field)
{
    if (const Json* v = member(object, key); v && v->is_string())
        field = v->get<std::string>();
}

void readBool(const Json& object, const char* key, bool& field)
{
    if (const Json* v = member(object, key); v && v->is_boolean())
        field = v->get<bool>();
}

// A number clamped to [low, high]; a stored 1e300 becomes `high`, never a
// value whose conversion to an integer is undefined.
void readNumber(const Json& object, const char* key, double low, double high, double& field)
{
    if (const Json* v = member(object, key); v && v->is_number()) {
        const double number = v->get<double>();
        // std::clamp would return a NaN as it is, so a number that isn't finite leaves the field
        // alone.
        if (std::isfinite(number))
            field = std::clamp(number, low, high);
    }
}

void readInt(const Json& object, const char* key, int low, int high, int& field)
{
    // Starting from the field keeps its value when the key is missing. The clamp comes before the
    // cast, which drops fractions: for a delay, 2.9 gives 2 and 1e300 gives 86400000.
    double number = field;
    readNumber(object, key, low, high, number);
    field = int(number);
}

Step stepFromJson(const Json& value)
{
    // An entry that is no object still becomes a step; its empty function has it skipped.
    Step step;
    if (!value.is_object())
        return step;
    readText(value, "function", step.function);
    readText(value, "input", step.input);
    readText(value, "value", step.value);
    readInt(value, "delay", 0, kMaxStepDelayMs, step.delay);
    return step;
}

Segment segmentFromJson(const Json& value)
{
    Segment s;
    if (!value.is_object())
        return s;
    readText(value, "id", s.id);
    readText(value, "name", s.name);
    readNumber(value, "duration", 0, kMaxDurationSeconds, s.duration);
    readText(value, "notes", s.notes);
    readText(value, "colour", s.colour);
    readText(value, "input", s.input);
    readText(value, "transition", s.transition);
    readNumber(value, "transitionDuration", 0, kMaxTransitionMs, s.transitionDuration);
    // Wider than the channels 1 to 8, so that a stored 12 stays 12, meaning none, instead of being
    // clamped to channel 8.
    readInt(value, "overlay", -1, 1000, s.overlay);
    readText(value, "overlayInput", s.overlayInput);
    readBool(value, "overlayOut", s.overlayOut);
    if (const Json* steps = member(value, "steps"); steps && steps->is_array())
        for (const Json& step : *steps)
            s.steps.push_back(stepFromJson(step));
    readBool(value, "autoAdvance", s.autoAdvance);
    s.storedBy = storedByOf(value);
    return s;
}

Json stepToJson(const Step& step)
{
    Json j = Json::object();
    j["function"] = step.function;
    j["input"] = step.input;
    j["value"] = step.value;
    j["delay"] = step.delay;
    return j;
}

// Writes the keys segmentFromJson reads; a new field needs a line in both, or it is lost when the
// document is stored and read.
Json segmentToJson(const Segment& s)
{
    Json steps = Json::array();
    for (const Step& step : s.steps)
        steps.push_back(stepToJson(step));
    Json j = Json::object();
    j["id"] = s.id;
    j["name"] = s.name;
    j["duration"] = s.duration;
    j["notes"] = s.notes;
    j["colour"] = s.colour;
    j["input"] = s.input;
    j["transition"] = s.transition;
    j["transitionDuration"] = s.transitionDuration;
    j["overlay"] = s.overlay;
    j["overlayInput"] = s.overlayInput;
    j["overlayOut"] = s.overlayOut;
    j["steps"] = std::move(steps);
    j["autoAdvance"] = s.autoAdvance;
    putStoredBy(j, s.storedBy);
    return j;
}

}  // namespace

RundownData rundownFromJson(const Json& value)
{
    RundownData data;
    if (!value.is_object())
        return data;
    readText(value, "title", data.title);
    if (const Json* segments = member(value, "segments"); segments && segments->is_array())
        for (const Json& segment : *segments)
            data.segments.push_back(segmentFromJson(segment));
    return data;
}

Json rundownToJson(const RundownData& data)
{
    Json segments = Json::array();
    for (const Segment& s : data.segments)
        segments.push_back(segmentToJson(s));
    Json j = Json::object();
    j["title"] = data.title;
    j["segments"] = std::move(segments);
    return j;
}

// Ids already present stay, so segments keep their identity; the result tells the caller whether
// the data changed.
bool giveIds(RundownData& data)
{
    bool given = false;
    for (Segment& s : data.segments) {
        if (s.id.empty()) {
            s.id = newId();
            given = true;
        }
    }
    return given;
}

std::string newId()
{
    // The shift leaves 48 bits, which take at most ten digits in base 36.
    std::uint64_t bits = QRandomGenerator::global()->generate64() >> 16;
    std::string text;
    // Digits come out lowest first and go in at the front: 71 gives 'z', then '1', so "1z".
    // Testing at the end makes 0 give "0" and not an empty id, which would count as missing.
    do {
        const int digit = int(bits % 36);
        text.insert(text.begin(), char(digit < 10 ? '0' + digit : 'a' + digit - 10));
        bits /= 36;
    } while (bits != 0);
    return text;
}

const std::vector<TransitionChoice>& transitionChoices()
{
    static const std::vector<TransitionChoice> choices = [] {
        std::vector<TransitionChoice> list = {{"Cut", "Cut"}, {"Fade", "Fade"}};
        for (int n = 1; n <= 4; ++n)
            list.push_back({"Transition " + std::to_string(n), "Transition" + std::to_string(n)});
        list.push_back({"Preview only", "Preview"});
        // Cut and Fade already head the list and would appear twice.
        for (const std::string_view effect : transitionEffects)
            if (effect != "Cut" && effect != "Fade")
                list.push_back({std::string(effect), std::string(effect)});
        for (int n = 1; n <= 8; ++n)
            list.push_back({"Stinger " + std::to_string(n), "Stinger" + std::to_string(n)});
        return list;
    }();
    return choices;
}

// Matches the stored value with its case, unlike the CSV reader: "Preview" gives "Preview only",
// while "preview" comes back as it is.
std::string transitionLabel(const std::string& value)
{
    for (const TransitionChoice& choice : transitionChoices())
        if (choice.value == value)
            return choice.label;
    return value;
}

}  // namespace kvn::showctl
