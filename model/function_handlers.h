#pragma once
// The module function handlers of an engine: the list the engine offers
// calls it makes itself to whichever module answers them, where no taker is
// no error (the plug-in calls "__PluginShow" and "__PluginToggle" of the
// audio strips, for a plug-in host). Named functions are registrations
// (model/function_registry.h), not handlers. Module inits add theirs
// through their context's functionHandlers. GUI thread.
#include "model/function_call.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kvn {

// A module function handler: true when the call's name is its own (also when
// it then did nothing); failures are thrown as kvn::ApiError.
using FunctionHandler = std::function<bool(const std::string& name, const FunctionCall& call)>;

class FunctionHandlers {
public:
    // Appends `handler`; never removed.
    void add(FunctionHandler handler);
    // Asks each handler in order until one takes the call; false when none
    // does. A handler may add another while it runs; what a handler throws
    // passes through.
    bool offer(const std::string& name, const FunctionCall& call) const;
    std::size_t size() const { return handlers_.size(); }

private:
    std::vector<FunctionHandler> handlers_;
};

}  // namespace kvn
