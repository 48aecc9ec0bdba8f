// The macro list: its stored form under the settings' ext key "macros", the
// list operations, the macros file and the params text.
#include "app/function_catalog.h"
#include "model/api_error.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "model/text.h"
#include "model/uuid.h"
#include "production/automation/macros.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace kvn::automation {

namespace {

constexpr const char* kExtKey = "macros";
constexpr double kMaxDelayMs = 24.0 * 3600 * 1000;

bool isMainParam(const std::string& key)
{
    return key == "Function" || key == "Input" || key == "Value";
}

// Any JSON number, kept to 0 .. 24 h so that no timer gets an out-of-range wait.
double delayFrom(const Json& value)
{
    const double delay = value.get<double>();
    if (!(delay > 0))
        return 0;
    return std::min(delay, kMaxDelayMs);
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

const Json* macroArray(const Json& value)
{
    if (value.is_array())
        return &value;
    if (value.is_object())
        if (const auto it = value.find("macros"); it != value.end() && it->is_array())
            return &*it;
    return nullptr;
}

Json storedForm(const std::vector<Macro>& macros)
{
    Json list = Json::array();
    for (const Macro& macro : macros)
        list.push_back(macroJson(macro));
    return {{"macros", list}};
}

}  // namespace

FunctionCall MacroStep::toCall() const
{
    FunctionCall call = makeFunctionCall(fn, input, value);
    for (const auto& [key, text] : params)
        if (!key.empty() && !isMainParam(key))
            call.params[key] = text;
    return call;
}

double Macro::durationMs() const
{
    double total = 0;
    for (const MacroStep& step : steps)
        total += std::max(0.0, step.delay);
    return total;
}

Json macroJson(const Macro& macro)
{
    Json steps = Json::array();
    for (const MacroStep& step : macro.steps)
        steps.push_back(stepJson(step));
    return {{"id", macro.id}, {"loop", macro.loop}, {"name", macro.name}, {"steps", steps}};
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
    return macro;
}

void Macros::load()
{
    const Json value = settingsExt(store(), kExtKey);
    std::vector<Macro> list;
    if (const Json* array = macroArray(value))
        for (const Json& element : *array) {
            Macro macro = macroFromJson(element);
            if (macro.id.empty())
                macro.id = makeUuid();
            list.push_back(std::move(macro));
        }
    stored = value;
    macros = std::move(list);
    ++dataRevision;
}

void Macros::reloadIfChanged()
{
    if (saveTimer_.isActive())
        save();
    if (settingsExt(store(), kExtKey) == stored.get())
        return;
    load();
    ++stateRevision;
}

void Macros::saveSoon()
{
    if (!saveTimer_.isActive())
        saveTimer_.start();
}

void Macros::save()
{
    saveTimer_.stop();
    Json object = storedForm(macros);
    ++dataRevision;
    if (object == stored.get())
        return;
    setSettingsExt(store(), kExtKey, object);
    stored = JsonValue(std::move(object));
}

Macro* Macros::findById(const std::string& id)
{
    const auto it = std::find_if(macros.begin(), macros.end(), [&](const Macro& m) { return m.id == id; });
    return it == macros.end() ? nullptr : &*it;
}

Macro* Macros::findByName(const std::string& text)
{
    const std::string wanted = lower(trimmed(text));
    const auto it = std::find_if(macros.begin(), macros.end(), [&](const Macro& m) { return lower(m.name) == wanted; });
    return it == macros.end() ? nullptr : &*it;
}

std::string Macros::newMacroName() const
{
    for (std::size_t n = macros.size() + 1;; ++n) {
        const std::string candidate = "Macro " + std::to_string(n);
        const std::string key = lower(trimmed(candidate));
        if (std::none_of(macros.begin(), macros.end(), [&](const Macro& m) { return lower(m.name) == key; }))
            return candidate;
    }
}

std::string Macros::uniqueName(const std::string& name, const std::string& exceptId) const
{
    const auto taken = [&](const std::string& candidate) {
        return std::any_of(macros.begin(), macros.end(), [&](const Macro& m) {
            return m.id != exceptId && equalsIgnoreCase(m.name, candidate);
        });
    };
    if (!taken(name))
        return name;
    for (int n = 2;; ++n) {
        const std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!taken(candidate))
            return candidate;
    }
}

Macro* Macros::create(const std::string& name)
{
    Macro macro;
    macro.id = makeUuid();
    macro.name = uniqueName(name.empty() ? newMacroName() : name, {});
    macros.push_back(std::move(macro));
    save();
    return &macros.back();
}

void Macros::remove(const std::string& id)
{
    if (const auto it = runners.find(id); it != runners.end()) {
        it->second->halt();
        std::unique_ptr<Runner> runner = std::move(it->second);
        runners.erase(it);
        dropRunner(std::move(runner));
    }
    if (recording && recordingId == id)
        recording = false;
    std::erase_if(macros, [&](const Macro& m) { return m.id == id; });
    save();
    ++stateRevision;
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
    const Json document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded())
        throw ApiError("Not valid JSON");
    return document;
}

namespace {

// The names the list holds, without ASCII case, so that every name of an
// import is made unique in constant time: the next number tried for each
// name is remembered.
class NameBook {
public:
    explicit NameBook(const std::vector<Macro>& macros)
    {
        for (const Macro& macro : macros)
            taken_.insert(lower(macro.name));
    }

    // Macros::uniqueName with no id left out.
    std::string unique(const std::string& name)
    {
        std::string candidate = name;
        if (taken_.count(lower(candidate))) {
            int& n = next_.try_emplace(lower(name), 2).first->second;
            do
                candidate = name + " (" + std::to_string(n++) + ")";
            while (taken_.count(lower(candidate)));
        }
        taken_.insert(lower(candidate));
        return candidate;
    }
    // Macros::newMacroName for a list of `count` macros.
    std::string fresh(std::size_t count)
    {
        std::size_t& n = nextDefault_;
        n = std::max(n, count + 1);
        while (taken_.count(lower(trimmed("Macro " + std::to_string(n)))))
            ++n;
        return "Macro " + std::to_string(n);
    }

private:
    std::unordered_set<std::string> taken_;
    std::unordered_map<std::string, int> next_;
    std::size_t nextDefault_ = 0;
};

}  // namespace

int importMacros(Macros& list, const Json& document, bool replace)
{
    std::vector<const Json*> candidates;
    if (const Json* array = macroArray(document)) {
        for (const Json& element : *array)
            if (element.is_object())
                candidates.push_back(&element);
    } else if (document.is_object() && document.contains("steps")) {
        candidates.push_back(&document);
    } else {
        throw ApiError("Not an Kavren macros file");
    }
    if (candidates.size() > std::size_t(kMostImportedMacros))
        throw ApiError("Too many macros: " + std::to_string(candidates.size()) + " (one import takes at most " +
                       std::to_string(kMostImportedMacros) + ")");
    std::size_t allSteps = 0;
    for (const Json* candidate : candidates) {
        const auto steps = candidate->find("steps");
        const std::size_t count = steps != candidate->end() && steps->is_array() ? steps->size() : 0;
        if (count > std::size_t(kMostMacroSteps))
            throw ApiError("Too many steps in one macro: " + std::to_string(count) + " (at most " +
                           std::to_string(kMostMacroSteps) + ")");
        allSteps += count;
    }
    if (allSteps > std::size_t(kMostImportedSteps))
        throw ApiError("Too many steps: " + std::to_string(allSteps) + " (one import takes at most " +
                       std::to_string(kMostImportedSteps) + ")");
    if (replace) {
        for (auto& [id, runner] : list.runners)
            runner->halt();
        if (list.recording)
            list.stopRecording();
        for (auto& [id, runner] : std::exchange(list.runners, {}))
            runner.release()->deleteLater();
        list.macros.clear();
    }
    NameBook names(list.macros);
    list.macros.reserve(list.macros.size() + candidates.size());
    int added = 0;
    for (const Json* candidate : candidates) {
        Macro macro = macroFromJson(*candidate);
        macro.id = makeUuid();
        macro.name = names.unique(macro.name.empty() ? names.fresh(list.macros.size()) : macro.name);
        for (MacroStep& step : macro.steps) {
            step.fn = canonicalFunctionName(step.fn);
            if (!(step.delay > 0))
                step.delay = 0;
        }
        list.macros.push_back(std::move(macro));
        ++added;
    }
    list.save();
    ++list.stateRevision;
    return added;
}

Json exportMacros(const Macros& list)
{
    Json document = storedForm(list.macros);
    document["Kavren"] = "macros";
    document["version"] = 1;
    return document;
}

QString formatParams(const MacroParams& params)
{
    QStringList parts;
    for (const auto& [key, value] : params)
        parts << QString::fromStdString(key + "=" + value);
    return parts.join(QLatin1Char('&'));
}

MacroParams parseParams(const QString& text)
{
    MacroParams params;
    for (const QString& part : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString key = (equals < 0 ? part : part.left(equals)).trimmed();
        const QString value = equals < 0 ? QString() : part.mid(equals + 1).trimmed();
        if (key.isEmpty())
            continue;
        const std::string name = key.toStdString();
        if (equalsIgnoreCase(name, "Function") || equalsIgnoreCase(name, "Input") || equalsIgnoreCase(name, "Value"))
            continue;
        params[name] = value.toStdString();
    }
    return params;
}

void setStepField(MacroStep& step, StepField field, const QString& text)
{
    switch (field) {
    case StepField::Delay: {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        step.delay = ok && value > 0 ? std::min(std::round(value), kMaxDelayMs) : 0;
        break;
    }
    case StepField::Function:
        step.fn = canonicalFunctionName(text.trimmed().toStdString());
        break;
    case StepField::Input:
        step.input = text.trimmed().toStdString();
        break;
    case StepField::Value:
        step.value = text.trimmed().toStdString();
        break;
    case StepField::Params:
        step.params = parseParams(text);
        break;
    }
}

}  // namespace kvn::automation
