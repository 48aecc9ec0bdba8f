// The six Macro functions, offered to every control under "Automation".
#include "model/function_registry.h"
#include "production/automation/macro_functions.h"
#include "production/automation/macros.h"

namespace kvn::automation {

namespace {

using enum FunctionParam;

// Binds function names to actions on a macro list through one constant table. macroFunctions turns
// each row into a registration whose callback goes back through runMacroFunction, which finds the
// row by name, reloads the list if needed and only then calls the row's handler. The handlers
// capture nothing, so they fit plain function pointers in a constexpr table and receive the list
// as an argument.
struct Row {
    const char* name;
    const char* help;
    FunctionParams params;
    void (*run)(Macros& list, const FunctionCall& call);
};

constexpr Row kRows[] = {
    {"MacroPlay", "Play the macro named in Value (restarts it when it is already playing).", {Value},
     [](Macros& list, const FunctionCall& call) { list.play(list.resolve(call)); }},
    {"MacroStop", "Stop the macro named in Value (empty Value = all macros).", {Value},
     [](Macros& list, const FunctionCall& call) {
         if (call.value().empty())
             list.stopAll();
         else
             list.stop(list.resolve(call));
     }},
    {"MacroStopAll", "Stop all playing macros.", {}, [](Macros& list, const FunctionCall&) { list.stopAll(); }},
    {"MacroPlayStop", "Play the macro named in Value, or stop it when it is playing.", {Value},
     [](Macros& list, const FunctionCall& call) {
         // Resolved once, so the playing test and the action that follows concern the same macro.
         const std::string id = list.resolve(call);
         if (list.isPlaying(id))
             list.stop(id);
         else
             list.play(id);
     }},
    {"MacroRecordStart",
     "Start recording functions into a macro (Value = name; existing macro is overwritten, empty = new macro).",
     {Value}, [](Macros& list, const FunctionCall& call) { list.startRecording(call.value()); }},
    {"MacroRecordStop", "Stop recording the macro.", {},
     [](Macros& list, const FunctionCall&) {
         // Without this test a stop with no recording under way would still reach stopRecording.
         if (list.recording)
             list.stopRecording();
     }},
};

}  // namespace

void runMacroFunction(Macros& list, const std::string& name, const FunctionCall& call)
{
    for (const Row& row : kRows)
        if (name == row.name) {
            // Must come before run: the handlers resolve names against the list as it stands then.
            list.reloadIfChanged();  // a settings file edited elsewhere replaces the list
            row.run(list, call);
            return;
        }
}

std::vector<FunctionRegistration> macroFunctions(Macros& list)
{
    std::vector<FunctionRegistration> registrations;
    for (const Row& row : kRows)
        registrations.push_back({.name = row.name,
                                 .help = row.help,
                                 .params = row.params,
                                 .runCall = [&list, name = std::string(row.name)](const FunctionCall& call) {
                                     // The list is held by reference and must outlive the
                                     // registrations; the name is the callback's own copy.
                                     runMacroFunction(list, name, call);
                                 }});
    return registrations;
}

}  // namespace kvn::automation
