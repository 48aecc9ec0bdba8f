// The macro list: its stored form under the settings' ext key "macros", the
// list operations, the import and export of macros files and the params
// text. The JSON form of one macro is macros_file.cpp's.
#include "app/function_catalog.h"
#include "model/api_error.h"
#include "model/free_beside.h"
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

Json storedForm(const std::vector<Macro>& macros)
{
    Json list = Json::array();
    for (const Macro& macro : macros)
        list.push_back(macroJson(macro));
    return {{"macros", std::move(list)}};
}

}  // namespace

// Params under an empty key or under Function, Input or Value are left out, so that those three
// come from the step's own fields alone.
FunctionCall MacroStep::toCall() const
{
    FunctionCall call = makeFunctionCall(fn, input, value);
    for (const auto& [key, text] : params)
        if (!key.empty() && !isMainParam(key))
            call.params[key] = text;
    return call;
}

// The time one pass waits in all, with a negative delay counted as 0: delays of 0, 250 and -5 give
// 250. Runner::scheduleNext uses it to tell a loop that is too short.
double Macro::durationMs() const
{
    double total = 0;
    for (const MacroStep& step : steps)
        total += std::max(0.0, step.delay);
    return total;
}

// Replaces the list by what the settings hold and would drop steps not saved yet, which is why
// reloadIfChanged saves first. An array element that is no object still becomes a macro, an empty
// one with a new id.
void Macros::load()
{
    extWatch_ = store().settings.ext.watch();
    const Json value = settingsExt(store(), kExtKey);
    std::vector<Macro> list;
    // Ids made here are not in the stored form yet, nor is a bare array.
    storedHoldsIds_ = value.is_object() || value.is_null();
    if (const Json* array = macroArray(value))
        for (const Json& element : *array) {
            Macro macro = macroFromJson(element);
            if (macro.id.empty()) {
                macro.id = makeUuid();
                // Makes addImport save the list before it appends to the stored form, which does
                // not have this id yet.
                storedHoldsIds_ = false;
            }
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
    // Only this list writes its member in place: while the settings' ext is
    // the one last seen here, the member is what this list stored, and no
    // comparison of every step runs at each settings change.
    const JsonValue& ext = store().settings.ext;
    if (ext.is(extWatch_))
        return;
    extWatch_ = ext.watch();
    const auto member = ext.object().find(kExtKey);
    // The ext changed, but perhaps in another member: the list is loaded only when its own
    // differs. A missing member counts as unchanged only while stored is null too.
    if (member == ext.object().end() ? stored.isNull() : *member == stored.get())
        return;
    load();
    ++stateRevision;
}

void Macros::saveSoon()
{
    // A running timer is not started again: the save comes about a second after the first change,
    // even while new steps keep arriving.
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
    // The list's own copy first: the settings' change is announced at once,
    // and this list must then find them the same.
    stored = JsonValue(object);
    storedHoldsIds_ = true;
    Json replaced;
    store().patchSettings([&](AppSettings& settings) {
        replaced = std::exchange(settings.ext.editObject()[kExtKey], std::move(object));
        // Taken after the edit, so that reloadIfChanged knows this ext as its own and does not
        // load the list just written.
        extWatch_ = settings.ext.watch();
    });
    freeBeside(std::move(replaced));
}

// The pointer goes into the macros vector, so it holds only until a macro is added or removed or
// the list is loaded again.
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

// The macro with exceptId does not count, so it can keep its own name. With "Intro" and "intro
// (2)" in the list, "Intro" becomes "Intro (3)".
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
    MacroTotals totals = totalsOf(macros);
    totals += totalsOf(macro);
    // Checked on totals that already include the new macro and before it is added, so a refusal
    // leaves the list as it was.
    if (const std::string past = pastKeptMacros(totals); !past.empty())
        throw ApiError(past);
    macros.push_back(std::move(macro));
    save();
    return &macros.back();
}

void Macros::remove(const std::string& id)
{
    if (const auto it = runners.find(id); it != runners.end()) {
        it->second->halt();
        // A macro may be removed from within one of its own steps: the runner is taken out of the
        // map first, and dropRunner then settles when it can be deleted.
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
            // The counter belongs to the name asked for and outlives the call. Three macros called
            // "Intro" on an empty list become "Intro", "Intro (2)" and "Intro (3)", and the third
            // starts at 3 without trying 2 again.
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
        // The number never goes back, so defaults found taken are not tried again. Nothing is
        // booked here: addImport passes the name through unique(), which does that.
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

// Takes three shapes: a bare array, an object with a "macros" array, or a single macro known by
// its "steps". The candidates point into the document, which must stay as it is until the macros
// are built.
MacroImport readMacroImport(const Json& document)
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
    // Both step caps are checked on the array sizes alone, before a single macro is built. A
    // "steps" that is no array counts as 0, just as macroFromJson ignores it.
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
    MacroImport read;
    read.macros.reserve(candidates.size());
    read.stored.reserve(candidates.size());
    for (const Json* candidate : candidates) {
        Macro macro = macroFromJson(*candidate);
        // The ids of the file are not kept, so one file can be imported twice without a clash;
        // addImport gives each macro a new one.
        macro.id.clear();
        for (MacroStep& step : macro.steps) {
            step.fn = canonicalFunctionName(step.fn);
            if (!(step.delay > 0))
                step.delay = 0;
        }
        read.totals += totalsOf(macro);
        read.stored.push_back(macroJson(macro));
        read.macros.push_back(std::move(macro));
    }
    // Two sets of forms are needed, since storeForms moves one into the settings and the other
    // into this list's own stored value.
    read.storedAgain = read.stored;
    return read;
}

MacroImport readMacrosText(std::string_view text)
{
    Json document = parseMacrosDocument(text);
    try {
        MacroImport read = readMacroImport(document);
        freeBeside(std::move(document));
        return read;
    } catch (...) {
        freeBeside(std::move(document));
        throw;
    }
}

namespace {

// The stored form's macro list in `member`, made one when it is none;
// what it held before goes to `freed` when `fresh`.
Json& storedList(Json& member, bool fresh, std::vector<Json>& freed)
{
    if (!fresh && member.is_object())
        if (const auto it = member.find("macros"); it != member.end() && it->is_array())
            return *it;
    // Reached for a replacing import and for a member of another shape. addImport has saved a bare
    // array in the object form by then, so its macros are not let go here.
    freed.push_back(std::exchange(member, Json{{"macros", Json::array()}}));
    return member["macros"];
}

void appendForms(Json& list, std::vector<Json>& forms)
{
    for (Json& form : forms)
        list.push_back(std::move(form));
}

}  // namespace

// Appends the new forms in place, where save() would build the form of the whole list. As there,
// the list's own copy changes before the settings announce theirs.
void Macros::storeForms(std::vector<Json> forms, std::vector<Json> formsAgain, bool replace, std::vector<Json>& freed)
{
    appendForms(storedList(stored.edit(), replace, freed), formsAgain);
    store().patchSettings([&](AppSettings& settings) {
        Json& ext = settings.ext.editObject();
        appendForms(storedList(ext[kExtKey], replace, freed), forms);
        extWatch_ = settings.ext.watch();
    });
    ++dataRevision;
}

int Macros::addImport(MacroImport import, bool replace, const Caller& importer)
{
    // What the import leaves and the list lets go is freed on a reader.
    const auto freeRest = [&import] {
        freeBeside(std::move(import.macros));
        freeBeside(std::move(import.stored));
        freeBeside(std::move(import.storedAgain));
    };
    // A list that is not its stored form yet (a recording's steps, ids made
    // as it was read) is saved first, so that the import's forms are added
    // to what the list holds.
    if (saveTimer_.isActive() || !storedHoldsIds_)
        save();
    const std::vector<Macro> none;
    const std::vector<Macro>& kept = replace ? none : macros;
    NameBook names(kept);
    MacroTotals totals = totalsOf(kept);
    totals += import.totals;
    for (std::size_t i = 0; i < import.macros.size(); ++i) {
        Macro& macro = import.macros[i];
        // readMacroImport counted this macro with its name and storer as read, so their share is
        // exchanged for that of the final ones. "Intro" becoming "Intro (2)" adds 4 bytes, and the
        // new id comes on top.
        const std::size_t before = jsonEscapedSize(macro.name) + keptBytes(macro.storedBy);
        macro.id = makeUuid();
        macro.name = names.unique(macro.name.empty() ? names.fresh(kept.size() + i) : macro.name);
        macro.storedBy = storerRead(macro.storedBy, importer);
        totals.bytes += jsonEscapedSize(macro.id) + jsonEscapedSize(macro.name) + keptBytes(macro.storedBy) - before;
    }
    // The caps are checked before runners, recording and macros are touched, so a refused import
    // does not leave a half-replaced list.
    if (const std::string past = pastKeptMacros(totals); !past.empty()) {
        freeRest();
        throw ApiError(past);
    }
    if (replace) {
        for (auto& [id, runner] : runners)
            runner->halt();
        if (recording)
            stopRecording();
        // The map is emptied before the runners go, and deleteLater puts their end off to the
        // event loop, because this import may itself run inside a step of one of them.
        for (auto& [id, runner] : std::exchange(runners, {}))
            runner.release()->deleteLater();
        freeBeside(std::exchange(macros, {}));
    }
    // The forms were made before the final id, name and storer were known. Index i means the same
    // macro in all three vectors.
    for (std::size_t i = 0; i < import.macros.size(); ++i)
        for (std::vector<Json>* forms : {&import.stored, &import.storedAgain}) {
            (*forms)[i]["id"] = import.macros[i].id;
            (*forms)[i]["name"] = import.macros[i].name;
            putStoredBy((*forms)[i], import.macros[i].storedBy);
        }
    const int added = int(import.macros.size());
    macros.insert(macros.end(), std::make_move_iterator(import.macros.begin()), std::make_move_iterator(import.macros.end()));
    std::vector<Json> replaced;
    storeForms(std::move(import.stored), std::move(import.storedAgain), replace, replaced);
    for (Json& form : replaced)
        freeBeside(std::move(form));
    ++stateRevision;
    freeRest();
    return added;
}

int importMacros(Macros& list, const Json& document, bool replace, const Caller& importer)
{
    return list.addImport(readMacroImport(document), replace, importer);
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

// Reads what formatParams writes, and looser text: "a = 1&&b&=3&a=2" gives a the value 2, since a
// later entry replaces an earlier one, and b an empty value; the part without a key is dropped.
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
        // These have fields of their own in the step, so they are dropped however they are cased,
        // "input" as well as "Input".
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
        // Text that is no number and a number not above 0 both give 0; "250.6" gives 251, and a
        // longer wait is cut to kMaxStepDelayMs.
        step.delay = ok && value > 0 ? std::min(std::round(value), kMaxStepDelayMs) : 0;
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
