#pragma once
// One registration per named function: its name, the category editors list
// it under, its one-line help, the call parameters its step reads and the
// step, together, from the file that handles it. The engine's function
// files register from static initialisers, feature modules from their init
// through their context's `functions` (app/module_context.h), the presets
// from start-up. The catalogue (app/function_catalog.h) lists what is
// registered and the dispatcher (engine/function_dispatch.cpp) runs it.
// It sits in model/ so that every folder that registers can include it.
// GUI thread.
#include "model/registry.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct FunctionCall;
struct FunctionContext;  // engine/function_context.h: a call as the engine's steps see it

// The parameters a call carries besides "Function", in the order editors
// and the palette list them.
enum class FunctionParam : std::uint8_t { Input, Value, Duration, SelectedName, SelectedIndex, Mix, Channel, Layer };

inline constexpr FunctionParam kFunctionParams[] = {
    FunctionParam::Input,        FunctionParam::Value,         FunctionParam::Duration, FunctionParam::SelectedName,
    FunctionParam::SelectedIndex, FunctionParam::Mix,          FunctionParam::Channel,  FunctionParam::Layer,
};

// The parameter's name in a call ("SelectedName").
std::string_view functionParamName(FunctionParam param);

// Which of the parameters a step reads.
class FunctionParams {
public:
    constexpr FunctionParams() = default;
    constexpr FunctionParams(std::initializer_list<FunctionParam> params)
    {
        for (const FunctionParam param : params)
            bits_ |= bit(param);
    }

    constexpr bool has(FunctionParam param) const { return (bits_ & bit(param)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr FunctionParams operator+(FunctionParams other) const { return fromBits(bits_ | other.bits_); }
    constexpr bool operator==(const FunctionParams&) const = default;
    // The parameters held, in the order of kFunctionParams.
    std::vector<FunctionParam> list() const;

private:
    static constexpr std::uint8_t bit(FunctionParam param) { return std::uint8_t(1u << unsigned(param)); }
    static constexpr FunctionParams fromBits(unsigned bits)
    {
        FunctionParams params;
        params.bits_ = std::uint8_t(bits);
        return params;
    }
    std::uint8_t bits_ = 0;
};

// The step of a function of the engine or of a feature above it: the call
// with what the dispatcher read of it. A failure is thrown as
// kvn::ApiError before anything changed.
using FunctionStep = std::function<void(FunctionContext& context)>;
// The step of a function of a module below the engine (sources/, model/),
// which reaches the engine through its context's EngineHost: the call with
// "Function" in the catalogue's spelling and "Input", when it names an
// input, that input's key. Failures as for FunctionStep.
using CallStep = std::function<void(const FunctionCall& call)>;

// The step of a family that reads its number, letter or suffix from the
// name by hand: true when the name is the family's (also when it then did
// nothing), false for any other name.
using FamilyStep = bool (*)(FunctionContext& context);
// A module's family step, on the call as a CallStep gets it.
using CallFamilyStep = std::function<bool(const FunctionCall& call)>;

// A name's help within a family ("Transition the Input into Overlay 3.").
using FamilyHelp = std::string (*)(std::string_view name);

// What a registration is to the catalogue and to later ones of its name.
enum class FunctionRole : std::uint8_t {
    Listed,   // in the catalogue; a later registration of the name is dropped
    StandIn,  // in the catalogue, answering for a module this program does not have: a later registration of the
              // name takes over its step, parameters and (when it has one) help; the name keeps its place and category
    Hidden,   // never listed (test commands "__…"); called only in its exact spelling
};

// Who may run a function (app/call_gate.h decides by it).
enum class FunctionReach : std::uint8_t {
    Anywhere,   // every control: the main window, shortcuts, macros, scripts, the network APIs
    LocalOnly,  // only this computer's own window (main window, dialogs, the palette): never an outside call
};

// How a call uses a file its parameters name.
enum class FileAccess : std::uint8_t {
    Read,   // an input, a preset or an import reads it
    Write,  // the step writes it (an export, a report, a still)
};

// One file a call would read or write, as its step takes it: a path or,
// for a read, a file address ("AddInput"'s path, "BrowserNavigate"'s page),
// relative paths anchored as the step anchors them. A caller from another
// computer or account may name none in a private folder, and write only
// where app/call_gate.h allows.
struct FileUse {
    FileAccess access = FileAccess::Read;
    std::string path;
    // A write's own folder, where the step puts the files it is given bare
    // names for ("ListExport"'s list export folder); empty: none.
    std::string ownFolder = {};
};
using FilesUsed = std::function<std::vector<FileUse>(const FunctionCall& call)>;
// Each of `files` as read.
std::vector<FileUse> filesRead(std::vector<std::string> files);
// The FilesUsed of a Value that is a file read, a relative one in the
// program's working folder ("ListAdd", "OpenPreset"), of one that is an
// address or an absolute path ("BrowserNavigate": a file only as
// "file:…"; "SetImage", whose relative pictures its step judges), and of
// one that is a file written, a relative one in the working folder
// ("SavePreset").
std::vector<FileUse> valueFileRead(const FunctionCall& call);
std::vector<FileUse> valueAddressRead(const FunctionCall& call);
std::vector<FileUse> valueFileWritten(const FunctionCall& call);

struct FunctionRegistration {
    std::string name;            // as called and listed ("SetVolume")
    std::string category = {};   // where editors list it; empty: the group it is registered under
    std::string help = {};       // one line; may be empty
    FunctionParams params = {};  // the call parameters the step reads
    FunctionStep run = {};       // the step: this one (engine/ and above) ...
    CallStep runCall = {};       // ... or this one (below the engine)
    FunctionRole role = FunctionRole::Listed;
    FunctionReach reach = FunctionReach::Anywhere;
    FilesUsed files = {};  // empty: the call reads and writes no file it names
};

class FunctionRegistry {
public:
    // Adds `group` to the editors' group list (functionGroups) and each
    // function whose name is not known yet, compared without ASCII case:
    // the first registration of a name wins, except over a stand-in. One
    // without a step is dropped with a warning: nothing is listed that no
    // step runs.
    void add(const std::string& group, std::vector<FunctionRegistration> functions);
    // A family step for names a family takes beyond those it registers
    // (layer numbers past 10, bus letters C to G, name prefixes). The
    // dispatcher asks the families in the order added, the engine's (added
    // at static initialisation) before the modules'; no two take a name.
    void addFamily(FamilyStep step);
    void addFamily(CallFamilyStep step);
    // A stand-in family, asked after every other: the names of the built-in
    // vocabulary beyond the listed ones, as no module takes them.
    void addStandInFamily(FamilyStep step);

    // The registration of `name` without ASCII case; null when none.
    const FunctionRegistration* find(std::string_view name) const { return functions_.find(name); }
    // Every registration, in registration order (a stand-in that a module
    // took over keeps its place).
    const std::vector<FunctionRegistration>& functions() const { return functions_.entries(); }
    // One family: the engine's kind or a module's.
    struct Family {
        FamilyStep step = nullptr;
        CallFamilyStep callStep = {};
    };
    const std::vector<Family>& families() const { return families_; }
    const std::vector<FamilyStep>& standInFamilies() const { return standIns_; }
    // Grows with every change, so that readers of the registrations (the
    // catalogue) know when to read them again.
    std::uint64_t revision() const { return revision_; }
    // Takes a registration out (a test's own, before it restores what it replaced).
    bool remove(std::string_view name);

private:
    // add() keeps the first of a name itself; Replace lets a module's
    // registration take a stand-in's place in the order.
    Registry<FunctionRegistration, OnDuplicate::Replace, NameCase::Ignore> functions_;
    std::vector<Family> families_;
    std::vector<FamilyStep> standIns_;
    std::uint64_t revision_ = 0;
};

// `function` with the files its calls name.
FunctionRegistration withFiles(FunctionRegistration function, FilesUsed files);

// The program's registry of every named function.
FunctionRegistry& functionRegistry();

// functionRegistry().add for a static initialiser; true.
bool registerFunctions(const std::string& group, std::vector<FunctionRegistration> functions);

// The registrations of a family's listed names, each run by `step`, reading
// `params`, with the help `help` gives each name (none without it).
std::vector<FunctionRegistration> familyFunctions(const std::vector<std::string>& names, FamilyStep step,
                                                  FunctionParams params, FamilyHelp help = nullptr);

}  // namespace kvn
