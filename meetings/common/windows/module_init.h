#pragma once
// The init every meeting module runs, in this order: the source factory of
// its input type, its service (on the engine's return ports), its windows
// and menus (registerUi), the six functions in the group "Input", its
// route with the state document, then its inputs already in the show
// (loaded before the factory existed) made again. GUI thread, once.
#include "app/module_registry.h"
#include "model/input_kinds.h"

#include <memory>

namespace kvn {
struct ModuleContext;
}

namespace kvn::meeting {

struct ModuleUi;

void initMeetingModule(const ModuleContext& context, ModuleUi& ui, SourceMaker makeSource);

// With the module's source class.
template <class ModuleSource>
void initMeetingModule(const ModuleContext& context, ModuleUi& ui)
{
    initMeetingModule(context, ui,
                      [](const InputState& input) -> std::unique_ptr<Source> { return std::make_unique<ModuleSource>(input); });
}

}  // namespace kvn::meeting

// Registers the meeting module `name` (KVN_MODULE) with initMeetingModule
// as its init, over its source class and its windows (a function giving
// its ModuleUi). At the top level of the module's file:
//   KVN_MEETING_MODULE(60, teams, teams::TeamsSource, teams::teamsUi)
#define KVN_MEETING_MODULE(priority, name, SourceClass, moduleUi)        \
    namespace kvn {                                                      \
    KVN_MODULE(priority, name)                                           \
    void kvn_module_init_##name(const ModuleContext& context)            \
    {                                                                    \
        ::kvn::meeting::initMeetingModule<SourceClass>(context, moduleUi()); \
    }                                                                    \
    }
