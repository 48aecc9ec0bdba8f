#pragma once
// The "presenter" module: the Scoreboard input's functions (group
// "Scoreboard"), its web route "scoreboard" with the scorekeeper page, the
// quick-edit rows' reading of a scoreboard, the Teleprompter's registrations
// (prompt_register.h), and the parameter supply that gives every Scoreboard
// and Teleprompter input a full record. The record and its rules are
// in score_model.h, the clocks and editScore in score_clocks.h, the
// functions in score_functions.h, the state document and route in
// score_route.h. GUI thread.
namespace kvn {
class Store;
}

namespace kvn::presenter {

// Gives every Scoreboard input whose `params` is missing, no object or an
// empty object the Basketball defaults, and every such Teleprompter input
// the defaults with the default script, in one value patch; true when it
// patched. The module runs it at init and after every store change.
bool ensureDefaults(Store& store);

}  // namespace kvn::presenter
