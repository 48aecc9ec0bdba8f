// One macro as JSON, as the settings keep it and the macros files carry it,
// and a macros file's text read within the caps of an import. Pure
// functions of the JSON: any thread.
#include "model/api_error.h"
#include "model/json.h"
#include "production/automation/macros.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn::automation {

namespace {

// Any JSON number, kept to 0 .. 24 h so that no timer gets an out-of-range wait.
double delayFrom(const Json& value)
{
    const double delay = value.get<double>();
    if (!(delay > 0))
        return 0;
    return std::min(delay, kMaxStepDelayMs);
}

template <class T>
void readString(const Json& object, const char* key, T& field)
{
    const auto it = object.find(key);
    if (it != object.end() && it->is_string())
        field = it->template get<std::string>();
}

MacroStep stepFromJson(const Json& object)
{
    MacroStep step;
    if (!object.is_object())
        return step;
    readString(object, "fn", step.fn);
    readString(object, "input", step.input);
    readString(object, "value", step.value);
    if (const auto it = object.find("delay"); it != object.end() && it->is_number())
        step.delay = delayFrom(*it);
    if (const auto it = object.find("params"); it != object.end() && it->is_object()) {
        MacroParams params;
        bool allText = true;
        for (const auto& [key, value] : it->items()) {
            if (!value.is_string()) {
                allText = false;
                break;
            }
            if (!isMainParam(key))
                params[key] = value.get<std::string>();
        }
        if (allText)
            step.params = std::move(params);
    }
    return step;
}

Json stepJson(const MacroStep& step)
{
    Json params = Json::object();
    for (const auto& [key, value] : step.params)
        params[key] = value;
    return {{"delay", double(step.delay)}, {"fn", step.fn}, {"input", step.input}, {"params", params},
            {"value", step.value}};
}

}  // namespace

bool isMainParam(std::string_view key)
{
    return key == "Function" || key == "Input" || key == "Value";
}

const Json* macroArray(const Json& value)
{
    if (value.is_array())
        return &value;
    if (value.is_object())
        if (const auto it = value.find("macros"); it != value.end() && it->is_array())
            return &*it;
    return nullptr;
}

Json macroJson(const Macro& macro)
{
    Json steps = Json::array();
    for (const MacroStep& step : macro.steps)
        steps.push_back(stepJson(step));
    Json form = {{"id", macro.id}, {"loop", macro.loop}, {"name", macro.name}, {"steps", std::move(steps)}};
    putStoredBy(form, macro.storedBy);
    return form;
}

Macro macroFromJson(const Json& object)
{
    Macro macro;
    if (!object.is_object())
        return macro;
    readString(object, "id", macro.id);
    readString(object, "name", macro.name);
    if (const auto it = object.find("loop"); it != object.end() && it->is_boolean())
        macro.loop = it->get<bool>();
    if (const auto it = object.find("steps"); it != object.end() && it->is_array())
        for (const Json& step : *it)
            macro.steps.push_back(stepFromJson(step));
    macro.storedBy = storedByOf(object);
    return macro;
}

namespace {

// What a step, a params entry and a macro take in settings.json besides
// their texts: keys, indentation at their depth there, a delay written as
// the longest double. Checked against the writer in the tests.
constexpr std::size_t kStepFrameBytes = 190;
constexpr std::size_t kParamFrameBytes = 40;
constexpr std::size_t kMacroFrameBytes = 200;
constexpr std::size_t kStoredByFrameBytes = 90;

std::string megabytes(std::size_t bytes)
{
    return std::to_string((bytes + (std::size_t(1) << 20) - 1) >> 20) + " MB";
}

}  // namespace

MacroTotals& MacroTotals::operator+=(const MacroTotals& other)
{
    macros += other.macros;
    steps += other.steps;
    bytes += other.bytes;
    return *this;
}

MacroTotals totalsOf(const MacroStep& step)
{
    MacroTotals totals{.steps = 1,
                       .bytes = kStepFrameBytes + jsonEscapedSize(step.fn) + jsonEscapedSize(step.input) +
                                jsonEscapedSize(step.value)};
    for (const auto& [key, value] : step.params)
        totals.bytes += kParamFrameBytes + jsonEscapedSize(key) + jsonEscapedSize(value);
    return totals;
}

std::size_t keptBytes(const StoredBy& storer)
{
    return storer ? kStoredByFrameBytes + jsonEscapedSize(storer->peer) : 0;
}

MacroTotals totalsOf(const Macro& macro)
{
    MacroTotals totals{.macros = 1, .bytes = kMacroFrameBytes + jsonEscapedSize(macro.id) + jsonEscapedSize(macro.name)};
    totals.bytes += keptBytes(macro.storedBy);
    for (const MacroStep& step : macro.steps)
        totals += totalsOf(step);
    return totals;
}

MacroTotals totalsOf(const std::vector<Macro>& macros)
{
    MacroTotals totals;
    for (const Macro& macro : macros)
        totals += totalsOf(macro);
    return totals;
}

std::string pastKeptMacros(const MacroTotals& totals)
{
    if (totals.macros > std::size_t(kMostKeptMacros))
        return "The macros would number " + std::to_string(totals.macros) + ": settings.json keeps at most " +
               std::to_string(kMostKeptMacros);
    if (totals.steps > std::size_t(kMostKeptSteps))
        return "The macros would hold " + std::to_string(totals.steps) + " steps: settings.json keeps at most " +
               std::to_string(kMostKeptSteps);
    if (totals.bytes > kMostKeptMacroBytes)
        return "The macros would take " + megabytes(totals.bytes) + " of settings.json: they may take at most " +
               megabytes(kMostKeptMacroBytes);
    return {};
}

namespace {

// Counts the objects of a document as it is read, stopping past `most`
// (a SAX pass: nlohmann's parse callback takes time growing with the
// square of an array of objects).
struct ObjectCount : nlohmann::json_sax<Json> {
    explicit ObjectCount(std::size_t most) : most(most) {}
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++objects <= most; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        malformed = true;
        return false;
    }
    std::size_t most;
    std::size_t objects = 0;
    bool malformed = false;
};

}  // namespace

Json parseMacrosDocument(std::string_view text)
{
    if (qint64(text.size()) > kMaxMacrosFileBytes)
        throw ApiError("A macros document takes at most " + std::to_string(kMaxMacrosFileBytes >> 20) + " MB");
    // Every macro, step and params object is an object: past their caps the
    // document is refused before it is built.
    constexpr std::size_t kMostObjects = 1 + kMostImportedMacros + 2 * std::size_t(kMostImportedSteps);
    ObjectCount count(kMostObjects);
    if (!Json::sax_parse(text.begin(), text.end(), &count) && !count.malformed)
        throw ApiError("Too many macros or steps: one import takes at most " + std::to_string(kMostImportedMacros) +
                       " macros and " + std::to_string(kMostImportedSteps) + " steps");
    try {
        return parseJson(text);
    } catch (const Json::exception&) {
        throw ApiError("Not valid JSON");
    } catch (const std::exception& e) {  // nested past the reader's depth
        throw ApiError(std::string("Not valid JSON: ") + e.what());
    }
}

}  // namespace kvn::automation
