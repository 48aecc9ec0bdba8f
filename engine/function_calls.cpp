// Named functions as far as the engine hands them on: the module handlers in
// the order they registered, the first that takes a call wins. The preset
// service reaches the engine through its PresetHost.
#include "engine/engine.h"

#include "model/api_error.h"

#include <QtGlobal>

namespace kvn {

class Engine::Host final : public PresetHost {
public:
    explicit Host(Engine& engine) : engine_(engine) {}

    bool tryExecute(const FunctionCall& call) override { return engine_.tryExecute(call); }
    void stopAllSources() override { engine_.stopAllSources(); }
    void syncSources() override { engine_.syncSources(); }
    void applyMixConfig() override { engine_.applyMixConfig(); }
    void appendFunctionHandler(FunctionHandler handler) override { engine_.appendFunctionHandler(std::move(handler)); }

private:
    Engine& engine_;
};

PresetHost& Engine::presetHost()
{
    if (!host_)
        host_ = std::make_unique<Host>(*this);
    return *host_;
}

void Engine::appendFunctionHandler(FunctionHandler handler) { functionHandlers_.push_back(std::move(handler)); }

void Engine::appendFunctionObserver(FunctionObserver observer) { functionObservers_.push_back(std::move(observer)); }

// GUI thread.
std::string Engine::execute(const FunctionCall& call)
{
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(callDepth_);
    const std::string name = call.function();
    bool handled = false;
    // A handler may register another: walk by index.
    for (std::size_t i = 0; i < functionHandlers_.size() && !handled; ++i) {
        const FunctionHandler handler = functionHandlers_[i];
        handled = handler(name, call);
    }
    if (!handled)
        throw ApiError("Function not found: " + name);
    if (callDepth_ == 1) {
        for (std::size_t i = 0; i < functionObservers_.size(); ++i) {
            const FunctionObserver observer = functionObservers_[i];
            observer(call);
        }
    }
    return {};
}

bool Engine::tryExecute(const FunctionCall& call)
{
    try {
        execute(call);
        return true;
    } catch (const std::exception& e) {
        qWarning("function \"%s\" failed: %s", call.function().c_str(), e.what());
        return false;
    }
}

}  // namespace kvn
