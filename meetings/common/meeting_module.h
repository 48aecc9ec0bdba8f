#pragma once
// One meeting module at run time: its table, its input bindings, its
// service (made once by ensureService, gone at the application's end), and
// the setup, function and state operations every module offers. A module
// keeps one of these for the program's life (kvn::jitsi::jitsiModule()).
// GUI thread, except the bindings (input_binding.h).
#include "meetings/common/input_binding.h"
#include "meetings/common/meeting_service.h"
#include "meetings/common/module_table.h"
#include "model/function_registry.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {
struct FunctionCall;
struct HttpReply;
class Store;
}

namespace kvn::meeting {

class MeetingModule {
public:
    explicit MeetingModule(ModuleTable table, Store* store = nullptr);

    const ModuleTable& table() const { return table_; }
    BindingRegistry& bindings() { return bindings_; }
    Store& store() const;

    // The setup (meeting_setup.h), in the production.
    std::vector<std::string> moduleInputs() const;
    // That input's setup, else the first module input's that has one, else the defaults.
    MeetingSetup loadSetup(const std::string& inputKey) const;
    // One structural patch: every module input gets the setup under
    // "meeting" and, when it has none, a "resolution". Then the running
    // meeting of the same link takes it, or the service joins when asked.
    void saveSetup(const MeetingSetup& setup, bool joinNow);
    // loadSetup, the change, stored as saveSetup does; never joins.
    void updateSetup(const std::string& inputKey, const std::function<void(MeetingSetup&)>& change);
    // One structural patch of one key of that input's params.
    void setParam(const std::string& inputKey, const std::string& name, const Json& value);
    void selectParticipant(const std::string& inputKey, const std::string& name);

    // The service: made once; at the application's end it is forgotten,
    // then deleted. `timers` for tests; `ports` the return feed's
    // (engineReturnPorts of the process engine).
    Service* ensureService(OneShotMaker timers = {}, ReturnPorts ports = {});
    Service* service() const { return service_; }
    // Ends the service now (the application's end; tests).
    void dropService();
    void join();
    void leave();
    void setMuted(bool muted);
    MeetingStatus statusSnapshot() const;
    std::uint64_t changeCount() const;
    std::vector<MeetingParticipant> participants() const;
    // The participant the input shows; an empty record when none.
    MeetingParticipant shownParticipant(const std::string& inputKey) const;

    // The six functions (catalogue entries with their steps).
    std::vector<FunctionRegistration> functions();
    // The input a function means: "Input" when it names a module input,
    // else the first module input; ApiError texts.noInput without one.
    std::string targetInput(const FunctionCall& call) const;
    // The state document of the route.
    Json stateDocument() const;
    HttpReply stateReply() const;

private:
    ModuleTable table_;
    Store* store_;
    BindingRegistry bindings_;
    Service* service_ = nullptr;
};

// The module of a table, made on first use for the program's life
// (kvn::teams::teamsModule() is moduleOf<teamsTable>()).
template <ModuleTable (*table)()>
MeetingModule& moduleOf()
{
    static MeetingModule module(table());
    return module;
}

// The input source of one module: a MeetingSource on that module's
// bindings (kvn::teams::TeamsSource is ModuleSource<teamsModule>).
template <MeetingModule& (*module)()>
class ModuleSource : public MeetingSource {
public:
    explicit ModuleSource(const InputState& input) : MeetingSource(input, module().bindings()) {}
};

// The status line of a status (the text member).
QString statusText(const MeetingStatus& status, const ModuleTable& table);

}  // namespace kvn::meeting
