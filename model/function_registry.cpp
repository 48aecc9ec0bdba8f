/*
 * Collects the program's named functions in one registry and works out which files a call would
 * touch. Registrations arrive through add(), which settles who owns a name before storing it,
 * while family steps are kept in lists of their own, in the order added. Each stored or removed
 * registration moves the revision on, which is how readers notice a change. The file helpers only
 * compute paths from a call's Value; they open nothing.
 */
#include "model/function_registry.h"

#include "model/function_call.h"
#include "model/media_path.h"
#include "model/option_tables.h"
#include "model/text.h"

#include <QDir>
#include <QtGlobal>

namespace kvn {

std::vector<FileUse> filesRead(std::vector<std::string> files)
{
    std::vector<FileUse> uses;
    uses.reserve(files.size());
    for (std::string& file : files)
        uses.push_back({.access = FileAccess::Read, .path = std::move(file)});
    return uses;
}

// As written and trimmed: the steps differ.
std::vector<FileUse> valueFileRead(const FunctionCall& call)
{
    const QString folder = QDir::currentPath();
    // Two entries come back even when trimming changes nothing, so a caller that checks them
    // judges both readings of a Value such as " a.mp4".
    return filesRead(
        {anchoredMediaPath(call.value(), folder), anchoredMediaPath(std::string(trimmed(call.value())), folder)});
}

// The Value is passed on unanchored, and an empty one still gives one entry, with an empty path.
std::vector<FileUse> valueAddressRead(const FunctionCall& call) { return filesRead({call.value()}); }

// As written: the steps that write it do not trim it.
std::vector<FileUse> valueFileWritten(const FunctionCall& call)
{
    // An empty Value names no file; made absolute, it would turn into the working folder itself.
    if (call.value().empty())
        return {};
    return {{.access = FileAccess::Write,
             .path = QDir::current().absoluteFilePath(QString::fromStdString(call.value())).toStdString()}};
}

FunctionRegistration withFiles(FunctionRegistration function, FilesUsed files)
{
    function.files = std::move(files);
    return function;
}

std::string_view functionParamName(FunctionParam param)
{
    switch (param) {
    case FunctionParam::Input:
        return "Input";
    case FunctionParam::Value:
        return "Value";
    case FunctionParam::Duration:
        return "Duration";
    case FunctionParam::SelectedName:
        return "SelectedName";
    case FunctionParam::SelectedIndex:
        return "SelectedIndex";
    case FunctionParam::Mix:
        return "Mix";
    case FunctionParam::Channel:
        return "Channel";
    case FunctionParam::Layer:
        return "Layer";
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new parameter has no name here.
    return {};
}

std::vector<FunctionParam> FunctionParams::list() const
{
    std::vector<FunctionParam> out;
    // Walking kFunctionParams rather than the bits fixes the order, so a parameter missing from
    // that array would never be listed.
    for (const FunctionParam param : kFunctionParams)
        if (has(param))
            out.push_back(param);
    return out;
}

void FunctionRegistry::add(const std::string& group, std::vector<FunctionRegistration> functions)
{
    addFunctionGroup(group);
    for (FunctionRegistration& function : functions) {
        if (!function.run && !function.runCall) {
            qWarning("function %s registered without a step: not listed", function.name.c_str());
            continue;
        }
        if (function.category.empty())
            function.category = group;
        const FunctionRegistration* known = functions_.find(function.name);
        if (known && (known->role != FunctionRole::StandIn || function.role == FunctionRole::StandIn))
            continue;
        if (known) {
            // The module's step answers now; the name stays where editors know it.
            FunctionRegistration taken = *known;
            taken.params = function.params;
            taken.run = std::move(function.run);
            taken.runCall = std::move(function.runCall);
            if (!function.help.empty())
                taken.help = std::move(function.help);
            taken.role = FunctionRole::Listed;
            taken.reach = function.reach;
            taken.files = std::move(function.files);
            function = std::move(taken);
        }
        functions_.add(std::move(function));
        // Counts stored registrations, not calls: a group of three with one already known adds
        // two.
        ++revision_;
    }
}

void FunctionRegistry::addFamily(FamilyStep step) { families_.push_back({.step = step}); }

void FunctionRegistry::addFamily(CallFamilyStep step) { families_.push_back({.callStep = std::move(step)}); }

void FunctionRegistry::addStandInFamily(FamilyStep step) { standIns_.push_back(step); }

bool FunctionRegistry::remove(std::string_view name)
{
    if (!functions_.remove(name))
        return false;
    ++revision_;
    return true;
}

FunctionRegistry& functionRegistry()
{
    // Built on first use, so static initialisers in other source files can register in whatever
    // order they run.
    static FunctionRegistry registry;
    return registry;
}

bool registerFunctions(const std::string& group, std::vector<FunctionRegistration> functions)
{
    functionRegistry().add(group, std::move(functions));
    // The constant result gives a static initialiser a value to store, so the call can run at
    // namespace scope; it does not tell whether a function was kept.
    return true;
}

std::vector<FunctionRegistration> familyFunctions(const std::vector<std::string>& names, FamilyStep step,
                                                  FunctionParams params, FamilyHelp help)
{
    std::vector<FunctionRegistration> out;
    out.reserve(names.size());
    // The step's answer is dropped in the wrapper below, since a listed name is already known to
    // be the family's. Each name gets its own registration around the same step.
    for (const std::string& name : names)
        out.push_back({.name = name,
                       .help = help ? help(name) : std::string(),
                       .params = params,
                       .run = [step](FunctionContext& context) { step(context); }});
    return out;
}

}  // namespace kvn
