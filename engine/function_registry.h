#pragma once
// One registration per named function: its name, the category editors list
// it under, its one-line help and the step that runs it, together, from the
// file that handles it. The engine's function files register from static
// initialisers, feature modules from their init through their context's
// `functions`; the catalogue (app/function_catalog.h) lists every
// registration and the dispatcher (engine/function_dispatch.cpp) runs them.
// GUI thread.
#include "model/registry.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct FunctionContext;

// Runs one call of the function; a failure is thrown as kvn::ApiError
// before anything changed.
using FunctionStep = std::function<void(FunctionContext& context)>;

// The step of a family that reads its number, letter or suffix from the
// name by hand: true when the name is the family's (also when it then did
// nothing), false for any other name.
using FamilyStep = bool (*)(FunctionContext& context);

// A name's help within a family ("Transition the Input into Overlay 3.").
using FamilyHelp = std::string (*)(std::string_view name);

struct FunctionRegistration {
    std::string name;           // as called and listed ("SetVolume")
    std::string category = {};  // where editors list it; empty: the group it is registered under
    std::string help = {};      // one line; may be empty
    FunctionStep run = {};      // empty: listed only; a call goes on to the module handlers
};

class FunctionRegistry {
public:
    // Adds `group` to the editors' group list (functionGroups) and each
    // function whose name is not known yet, compared without ASCII case: the
    // first registration of a name wins. The catalogue lists what is added.
    void add(const std::string& group, std::vector<FunctionRegistration> functions);
    // A family step for names the family takes beyond those it registers
    // (layer numbers past 10, bus letters C to G, name prefixes). The
    // dispatcher asks these, in the order added, for a name that no
    // registration runs; no two take the same name.
    void addFamily(FamilyStep step);

    // The registration of `name` without ASCII case; null when none.
    const FunctionRegistration* find(std::string_view name) const { return functions_.find(name); }
    // Every registration, in registration order.
    const std::vector<FunctionRegistration>& functions() const { return functions_.entries(); }
    const std::vector<FamilyStep>& families() const { return families_; }

private:
    Registry<FunctionRegistration, OnDuplicate::KeepFirst, NameCase::Ignore> functions_;
    std::vector<FamilyStep> families_;
};

// The registry of every named function.
FunctionRegistry& functionRegistry();

// functionRegistry().add for a static initialiser; true.
bool registerFunctions(const std::string& group, std::vector<FunctionRegistration> functions);

// The registrations of a family's listed names, each run by `step`, with
// the help `help` gives each name (none without it).
std::vector<FunctionRegistration> familyFunctions(const std::vector<std::string>& names, FamilyStep step,
                                                  FamilyHelp help = nullptr);

}  // namespace kvn
