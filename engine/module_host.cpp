#include "engine/module_host.h"

#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "engine/function_registry.h"

namespace kvn {
namespace {

class ModuleHost final : public EngineHost {
public:
    explicit ModuleHost(Engine& engine) : engine_(engine) {}

    Store& store() override { return engine_.store(); }
    QObject* context() override { return &engine_; }
    double frameRate() const override { return engine_.frameRate(); }
    std::int64_t frameCounter() const override { return std::int64_t(engine_.pacer().tickCount()); }
    InputState* resolveInput(const std::string& text, bool emptyMeansPreview) override
    {
        return engine_.resolveInput(text, emptyMeansPreview);
    }
    bool tryExecute(const FunctionCall& call, std::string* error) override { return engine_.tryExecute(call, error); }
    Source* sourceFor(const std::string& key) override { return engine_.sourceFor(key); }
    void syncSources() override { engine_.syncSources(); }
    void applyMixConfig() override { engine_.applyMixConfig(); }
    void listFunctions(const std::string& group, const std::vector<FunctionInfo>& functions) override
    {
        // Listed only: a call goes on to the module function handlers.
        std::vector<FunctionRegistration> listed;
        listed.reserve(functions.size());
        for (const FunctionInfo& info : functions)
            listed.push_back({.name = info.name, .category = info.category, .help = info.description});
        functionRegistry().add(group, std::move(listed));
    }

private:
    Engine& engine_;
};

}  // namespace

std::unique_ptr<EngineHost> makeEngineHost(Engine& engine) { return std::make_unique<ModuleHost>(engine); }

}  // namespace kvn
