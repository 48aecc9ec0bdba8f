/*
 * Adapts the engine to the EngineHost interface by passing calls on to the engine's store, pacer,
 * sources, input list, mix and devices. The adapter holds only a reference to the engine and keeps
 * no state of its own. The one call with logic of its own installs a hook in the engine that turns
 * a module's view names into view kinds.
 */
#include "engine/module_host.h"

#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/frame_pacer.h"
#include "engine/input_list.h"
#include "engine/view_names.h"
#include "model/input_state.h"

namespace kvn {
namespace {

class ModuleHost final : public EngineHost {
public:
    explicit ModuleHost(Engine& engine) : engine_(engine) {}

    Store& store() override { return engine_.store(); }
    QObject* context() override { return &engine_; }
    double frameRate() const override { return engine_.pacer().frameRate(); }
    std::int64_t frameCounter() const override { return std::int64_t(engine_.pacer().tickCount()); }
    InputState* resolveInput(const std::string& text, bool emptyMeansPreview) override
    {
        return engine_.resolveInput(text, emptyMeansPreview);
    }
    bool tryExecute(const FunctionCall& call, std::string* error) override { return engine_.tryExecute(call, error); }
    Source* sourceFor(const std::string& key) override { return engine_.sources().sourceFor(key); }
    void syncSources() override { engine_.sources().syncSources(); }
    // Hands back the key and not the stored input: a reference into the show's input vector could
    // dangle after the next add or removal.
    std::string addInput(const std::string& type, const InputSource& source, const std::string& title,
                         const std::function<void(InputState&)>& init) override
    {
        return engine_.inputList().addInput(type, source, title, init).key;
    }
    void applyMixConfig() override { engine_.audioMix().applyMixConfig(); }
    Caller caller() const override { return engine_.caller(); }
    AudioTapHost* audioTaps() override { return engine_.devices().audioEngine(); }
    void setInputViewNames(InputViewNames viewName) override
    {
        // An empty function uninstalls the hook.
        if (!viewName) {
            engine_.hooks().inputViewHook = {};
            return;
        }
        // The hook is stored in the engine and can outlive this host, so it captures the engine
        // pointer and not `this`.
        Engine* engine = &engine_;
        engine_.hooks().inputViewHook = [engine, viewName = std::move(viewName)](
                                            const InputState& input) -> std::optional<ViewKind> {
            const std::string name = viewName(input);
            // An empty name means the module has no view for this input, which the hook reports as
            // no value.
            if (name.empty())
                return std::nullopt;
            const Store& store = engine->store();
            // Built afresh on each call, so the name is resolved against the inputs and settings
            // of that moment.
            const ViewNameContext names{
                store.settings, store.state.inputs,
                [&store](const std::string& text) -> const InputState* { return store.findInput(text); },
                [engine](const std::string& text) { return engine->resolveMix(text); }};
            return viewKindFor(names, name, 0);
        };
    }

private:
    Engine& engine_;
};

}  // namespace

std::unique_ptr<EngineHost> makeEngineHost(Engine& engine) { return std::make_unique<ModuleHost>(engine); }

}  // namespace kvn
