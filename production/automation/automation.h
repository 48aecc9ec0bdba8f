#pragma once
// What the automation features share: the input choosers' texts, dB
// conversions, the monotonic clock, the function names, the input level
// probe, the reference a recorded step keeps for an input, the call path
// through which automation runs functions, and the scripted drivers' hooks.
// GUI thread.
#include <QString>
#include <QStringList>

#include "app/call_gate.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

class QWidget;

namespace kvn {
class DialogRegistry;
class Engine;
class Store;
struct FunctionCall;
struct FunctionRegistration;
}  // namespace kvn

namespace kvn::automation {

// "(none)" for an empty key, "<number> <title>" for an input, else "(missing)".
QString inputLabel(const Store& store, const std::string& key);
// True when an input has exactly this (non-empty) key.
bool inputExists(const Store& store, const std::string& key);
// Changes whenever an input is added, removed, moved, renumbered or retitled.
std::string inputsSignature(const Store& store);
// The text a recorded step keeps for an Input: the input's title when no
// other input bears it (ignoring case), else its key; unresolved as given.
std::string recordedInputRef(const Store& store, const std::string& value);
// The input's louder pre-fader peak (linear) from the engine's meters; 0
// for an unknown key or while no audio engine runs.
double inputLevel(Engine& engine, const std::string& key);

QString dbText(double db, int decimals);
double dbToGain(double db);
double gainToDb(double gain);

// Milliseconds of a process-wide monotonic clock, with the fraction.
double nowMs();
// Replaces the clock (tests); an empty function restores the steady one.
void setNowMsSource(std::function<double()> source);

// A parameterless named function of an automation feature.
struct NamedFunctionRow {
    const char* name;
    const char* help;
};
// One registration per row; each call hands the row's name to `run`.
std::vector<FunctionRegistration> namedFunctions(std::span<const NamedFunctionRow> rows,
                                                 const std::function<void(const std::string& name)>& run);

// The catalogue's names, without repeats, sorted ignoring case.
QStringList functionNames();

// Runs the call on `engine` by tryExecute with the automation call depth
// raised, so the macro recorder ignores it; a call that does not come from
// a window of this computer passes the call gate as coming from `source`
// (app/call_gate.h; a stored action's steps as its storer's,
// model/stored_by.h). Never throws.
bool execute(Engine& engine, const FunctionCall& call, const Caller& source, std::string* error = nullptr);
// The same on the process engine.
bool execute(const FunctionCall& call, const Caller& source, std::string* error = nullptr);
// True while a call made through execute is under way.
bool inAutomationCall();
// Raises the automation call depth for its lifetime (execute's own guard).
class AutomationCall {
public:
    AutomationCall();
    ~AutomationCall();
    AutomationCall(const AutomationCall&) = delete;
    AutomationCall& operator=(const AutomationCall&) = delete;
};

// The first visible top-level widget that is, or holds, a widget of that
// object name; null when none.
QWidget* findVisibleWidget(const QString& objectName);
// "click:<name>" entries: clicks the named button when it is visible.
void registerClickHooks(DialogRegistry& dialogs, const std::vector<QString>& objectNames);
// "select:<name>#<i>" entries for i below count: selects row i of the named
// table or makes item i of the named list current.
void registerSelectHooks(DialogRegistry& dialogs, const QString& objectName, int count);

}  // namespace kvn::automation
