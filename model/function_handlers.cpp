#include "model/function_handlers.h"

namespace kvn {

void FunctionHandlers::add(FunctionHandler handler) { handlers_.push_back(std::move(handler)); }

bool FunctionHandlers::offer(const std::string& name, const FunctionCall& call) const
{
    // Walk by index on a copy: a handler may add another, which moves the list.
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        const FunctionHandler handler = handlers_[i];
        if (handler(name, call))
            return true;
    }
    return false;
}

}  // namespace kvn
