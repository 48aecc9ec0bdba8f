#pragma once
// Macros: named lists of function calls with the pause before each, kept
// machine-wide under the settings' ext key "macros", recorded from the
// functions the operator runs and played by one runner per macro. GUI thread.
#include "model/function_call.h"
#include "model/json.h"
#include "model/stored_by.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {
class Store;
}

namespace kvn::automation {

using MacroParams = std::map<std::string, std::string>;

struct MacroStep {
    std::string fn;
    std::string input;
    std::string value;
    double delay = 0;  // ms before the step runs; read clamped to 0 .. 24 h
    MacroParams params;  // never Function, Input or Value

    FunctionCall toCall() const;
    bool operator==(const MacroStep&) const = default;
};

struct Macro {
    std::string id;
    std::string name;
    bool loop = false;
    std::vector<MacroStep> steps;
    // Who from past this user stored it (a macros import, a recording of
    // their calls); its steps run as them. Edits in the Macro window keep
    // it: a rename does not make the steps this user's.
    StoredBy storedBy;

    // The sum of the positive delays, ms.
    double durationMs() const;
    bool operator==(const Macro&) const = default;
};

// What a list of macros takes of settings.json (the caps below).
struct MacroTotals {
    std::size_t macros = 0;
    std::size_t steps = 0;
    std::size_t bytes = 0;  // at most this many in settings.json

    MacroTotals& operator+=(const MacroTotals& other);
};
// A document's macros as an import's reader makes them beside the GUI
// thread, ready to be added: function names in the catalogue's spelling,
// delays repaired, each macro's stored form built (twice: the settings'
// copy and the list's own), ids and unique names still to be given.
struct MacroImport {
    std::vector<Macro> macros;
    std::vector<Json> stored;
    std::vector<Json> storedAgain;
    MacroTotals totals;  // as they are read, with empty ids
};

// One playing copy of a macro, stepped only from its single-shot timer.
class Runner : public QObject {
public:
    Runner();
    ~Runner() override;

    std::function<bool()> shouldLoop;
    Macro macro;
    int stepIndex = 0;
    int loops = 0;
    int executed = 0;
    bool finished = false;
    std::string lastError;  // "Step <n> (<fn>): <error>" of the last failed step
    QTimer timer;
    std::function<void()> changed;
    // Runs one step's call as `caller`; set by the owner.
    std::function<bool(const FunctionCall&, const Caller& caller, std::string*)> run;
    // Who the steps run as: the macro's storer's (model/stored_by.h).
    Caller caller;

    void scheduleNext();
    void step();
    void halt();  // timer stopped, finished
    bool busy() const { return executing_; }

private:
    bool executing_ = false;
};

// What the macro list reaches outside: the store whose settings keep it
// and the path that runs a step's call as its macro's caller.
struct MacrosEnv {
    Store* store = nullptr;
    std::function<bool(const FunctionCall&, const Caller& caller, std::string*)> execute;
};

class Macros : public QObject {
public:
    explicit Macros(MacrosEnv env);
    ~Macros() override;

    // The process-wide list on the process store and engine.
    static Macros& instance();

    std::vector<Macro> macros;
    std::map<std::string, std::unique_ptr<Runner>> runners;
    bool recording = false;
    std::string recordingId;
    double lastStepMs = 0;
    double recordStartMs = 0;
    int dataRevision = 0;
    int stateRevision = 0;
    JsonValue stored;  // the value of the settings key last read or written

    void load();
    // Reads the stored list again when someone else changed it; steps
    // recorded but not yet saved are written first.
    void reloadIfChanged();
    void save();
    // Adds an import's macros with new ids and unique names; `replace`
    // first clears the list. Each keeps as its storer the importer (the
    // route's client, another account whose file it is) when that is
    // past this user, else what the document says (storerRead). ApiError
    // when the list would then pass what settings.json keeps, before
    // anything changes. The work here grows with the macros of the list
    // and the import, never with their steps: the import's stored forms
    // are moved into the settings, and what the list lets go is freed on a
    // reader.
    int addImport(MacroImport import, bool replace, const Caller& importer);
    // A save within a second: a recording writes its list at most once a
    // second, as the list grows with every step.
    void saveSoon();
    Macro* findById(const std::string& id);
    Macro* findByName(const std::string& text);
    Macro* create(const std::string& name);
    void remove(const std::string& id);
    std::string newMacroName() const;
    std::string uniqueName(const std::string& name, const std::string& exceptId) const;

    void play(const std::string& id);
    void stop(const std::string& id);
    void stopAll();
    bool isPlaying(const std::string& id) const;
    Runner* runnerFor(const std::string& id) const;
    int playingCount() const;
    // The recorded macro is its starter's (the store's asker), and a
    // call from past this user recorded into it makes it that caller's.
    void startRecording(const std::string& name);
    void stopRecording();
    // The id of the macro the call's Value names; ApiError otherwise.
    std::string resolve(const FunctionCall& call);
    // The recorder: every outermost call that ran.
    void onFunctionCalled(const FunctionCall& call);

    Store& store() const { return *env_.store; }

private:
    // Destroys a runner now, or once the step it is running returns.
    void dropRunner(std::unique_ptr<Runner> runner);

    // Makes `forms` the stored form (with `replace`) or adds them to it, in
    // the settings and in `stored` alike, which hold the list's form before;
    // what they replace goes to `freed`.
    void storeForms(std::vector<Json> forms, std::vector<Json> formsAgain, bool replace, std::vector<Json>& freed);

    MacrosEnv env_;
    QTimer saveTimer_;
    JsonValue::Watch extWatch_;  // the settings' ext as last read or written here
    bool storedHoldsIds_ = false;  // `stored` is the list's form but for later edits
    MacroTotals recordedTotals_;  // of the list while a recording grows it
};

// A step's delay is held to 0 .. 24 h, so that no timer gets an
// out-of-range wait.
inline constexpr double kMaxStepDelayMs = 24.0 * 3600 * 1000;
// "Function", "Input" and "Value": the parameters a step keeps in fields
// of their own, never in its params.
bool isMainParam(std::string_view key);
// The array of macro objects of a stored value or a macros file: the value
// itself, or its member "macros"; null for anything else.
const Json* macroArray(const Json& value);
// The macro as the stored form and the macros file write it.
Json macroJson(const Macro& macro);
// A macro object read field by field; wrong types keep the defaults.
Macro macroFromJson(const Json& object);

// What one import takes at most: a macros file (or a request body) beyond
// these is refused whole, before anything changes.
inline constexpr qint64 kMaxMacrosFileBytes = qint64(8) << 20;
inline constexpr int kMostImportedMacros = 1000;
inline constexpr int kMostMacroSteps = 10000;        // in one macro
inline constexpr int kMostImportedSteps = 100000;    // in all the macros of one import

// What the macro list may hold in all: its share of settings.json, which
// keeps it (docs/limits.md). An import, a new macro or a recorded step past
// it is refused with the reason, so that the file stays within its reader's
// cap. Bytes are counted as the file writes them, texts escaped.
inline constexpr int kMostKeptMacros = 10000;
inline constexpr int kMostKeptSteps = 100000;
inline constexpr std::size_t kMostKeptMacroBytes = std::size_t(20) << 20;

MacroTotals totalsOf(const MacroStep& step);
// What a macro's storer adds to its bytes.
std::size_t keptBytes(const StoredBy& storer);
MacroTotals totalsOf(const Macro& macro);
MacroTotals totalsOf(const std::vector<Macro>& macros);
// Why a list of these totals cannot be kept; empty when it can.
std::string pastKeptMacros(const MacroTotals& totals);

// A macros file's text as JSON, refused (ApiError) past the byte cap, when
// it is no JSON, or once it holds more objects than the caps let an import
// take: parsing stops there, so that a document of millions of steps costs
// no more than the caps. Any thread.
Json parseMacrosDocument(std::string_view text);
// The macros of a document (a macros file, an array, or one macro object)
// read for Macros::addImport. ApiError "Not an Kavren macros file", or the
// cap of one import it goes past. Any thread.
MacroImport readMacroImport(const Json& document);
// A macros file's text read for Macros::addImport (parseMacrosDocument,
// then readMacroImport); the document is freed on a reader, a piece at a
// time (model/free_beside.h), whatever the outcome. Any thread.
MacroImport readMacrosText(std::string_view text);
// Both at once: the document's macros added to the list as `importer`'s.
// GUI thread.
int importMacros(Macros& list, const Json& document, bool replace, const Caller& importer = {});
Json exportMacros(const Macros& list);
// "key=value" pairs joined by "&", keys in order.
QString formatParams(const MacroParams& params);
MacroParams parseParams(const QString& text);

// The steps table's editable columns, in table order after "#".
enum class StepField { Delay = 1, Function, Input, Value, Params };
// Stores an edited cell's text: a delay as whole milliseconds (0 for
// negative or non-numeric text), a function in the catalogue's spelling,
// params parsed.
void setStepField(MacroStep& step, StepField field, const QString& text);

// {"macros", "recording", "recordingName", "running"} for the web route.
Json macrosStatus(const Macros& list);

}  // namespace kvn::automation
