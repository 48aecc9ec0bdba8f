// Running named functions: every call that reaches the program runs here,
// on the GUI thread, through the dispatcher (engine/function_dispatch.cpp),
// its texts made well-formed UTF-8 first; only the outermost call of a nest
// reaches the function-call observers.
// Also the steps every function shares: the mix, the input and the input
// patch a call names.
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/input_patch.h"
#include "engine/running_sources.h"

#include "app/function_catalog.h"
#include "app/write_judge.h"
#include "model/function_registry.h"
#include "model/api_error.h"
#include "model/store.h"
#include "model/text.h"

#include <QtGlobal>
#include <utility>

namespace kvn {

namespace {

// Deep enough for macros that run macros, shallow enough that a trigger or
// macro calling itself fails long before the stack does.
constexpr int kMaxCallDepth = 32;

}  // namespace

class Engine::Host final : public PresetHost {
public:
    explicit Host(Engine& engine) : engine_(engine) {}

    bool tryExecute(const FunctionCall& call) override { return engine_.tryExecute(call); }
    void answer(const std::string& text) override { engine_.answer(text); }
    Caller caller() const override { return engine_.caller(); }
    HeldFile holdWrittenFile(const QString& path) override
    {
        return holdCallFile(engine_.store(), engine_.caller(), {.access = FileAccess::Write, .path = path.toStdString()});
    }
    void stopAllSources() override { engine_.stopAllSources(); }
    void syncSources() override { engine_.sources().syncSources(); }
    void applyMixConfig() override { engine_.audioMix().applyMixConfig(); }
    bool pluginSlotLoadsAsScanned(const PluginSlot& slot) override
    {
        const auto& check = engine_.hooks().pluginSlotLoadsAsScanned;
        return check && check(slot);
    }

private:
    Engine& engine_;
};

PresetHost& Engine::presetHost()
{
    if (!host_)
        host_ = std::make_unique<Host>(*this);
    return *host_;
}

// GUI thread.
std::string Engine::execute(const FunctionCall& incoming)
{
    // Every road into a function passes here, so no step (and no observer:
    // a recorded macro, the as-run log) ever holds a text a save cannot write.
    FunctionCall repaired;
    const FunctionCall& call = withValidUtf8(incoming, repaired);
    // A call made by a call from outside is judged as that one was.
    if (callDepth_ > 0 && source_.origin != CallOrigin::Local)
        if (std::optional<std::string> refused = callRefusal(call, source_, store_->settings, store_->writeSetters))
            throw ApiError(*refused);
    if (callDepth_ >= kMaxCallDepth)
        throw ApiError("Function calls nested too deeply: " + call.function());
    struct Depth {
        int& depth;
        std::string& answer;
        std::string outer;
        Depth(int& d, std::string& a) : depth(d), answer(a), outer(std::exchange(a, {})) { ++depth; }
        ~Depth()
        {
            --depth;
            answer = std::move(outer);
        }
    } depth(callDepth_, answer_);
    std::string result = executeImpl(call);
    if (result.empty())
        result = std::move(answer_);
    const std::vector<EngineHooks::FunctionObserver>& observers = hooks_.functionObservers;
    if (callDepth_ == 1 && !observers.empty()) {
        FunctionCall copy = call;
        copy.params["Function"] = canonicalFunctionName(call.function());
        // An observer may append another: walk by index.
        for (std::size_t i = 0; i < observers.size(); ++i) {
            const EngineHooks::FunctionObserver observer = observers[i];
            observer(copy);
        }
    }
    return result;
}

std::string Engine::execute(const FunctionCall& call, const Caller& source)
{
    if (std::optional<std::string> refused = callRefusal(call, source, store_->settings, store_->writeSetters))
        throw ApiError(*refused);
    const Caller outer = std::exchange(source_, source);
    // The settings the call changes are asked by its caller.
    const Store::Asking asking(*store_, source);
    // What the call set that the program later writes to is kept with its
    // caller, whether the call succeeded or not.
    struct Restore {
        Caller& now;
        const Caller& before;
        Store& store;
        const std::set<std::string> placesBefore = writtenPlaces(store.settings, store.state);
        ~Restore()
        {
            store.writeSetters.recordNew(placesBefore, writtenPlaces(store.settings, store.state), now);
            now = before;
        }
    } restore{source_, outer, *store_};
    return execute(call);
}

void Engine::answer(std::string text)
{
    if (callDepth_ > 0)
        answer_ = std::move(text);
}

bool Engine::tryExecute(const FunctionCall& call, const Caller& source, std::string* error)
{
    try {
        execute(call, source);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        qWarning("function \"%s\" failed: %s", call.function().c_str(), e.what());
        return false;
    }
}

bool Engine::tryExecute(const FunctionCall& call, std::string* error)
{
    try {
        execute(call);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        qWarning("function \"%s\" failed: %s", call.function().c_str(), e.what());
        return false;
    }
}

std::string Engine::resolveMix(const std::string& text) const
{
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos)
        return kMainMix;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-')
        negative = text[at++] == '-';
    long long n = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && n <= 1000000; ++at)
        n = n * 10 + (text[at] - '0');
    if (negative || n <= 0)
        return kMainMix;
    for (const InputState& input : store_->state.inputs)
        if (input.isMix() && --n == 0)
            return input.key;
    return kMainMix;
}

InputState* Engine::resolveInput(const std::string& text, bool previewWhenEmpty)
{
    ProductionState& show = store_->state;
    const auto byKey = [&](const std::optional<std::string>& key) -> InputState* {
        return key ? store_->inputByKey(*key) : nullptr;
    };
    const std::string t(trimmed(text));
    if (t.empty())
        return previewWhenEmpty ? byKey(show.preview) : nullptr;
    const std::string l = lower(t);
    if (l.size() == 8 && l.starts_with("dynamic") && l[7] >= '1' && l[7] <= '4') {
        const std::size_t slot = std::size_t(l[7] - '1');
        return slot < show.dynamic.input.size() ? byKey(show.dynamic.input[slot]) : nullptr;
    }
    if (t == "0" || l == "preview")
        return byKey(show.preview);
    if (t == "-1" || l == "output" || l == "active")
        return byKey(show.active);
    return store_->findInput(t);
}

void Engine::patchInput(const std::string& key, const std::function<void(InputState&)>& change, bool structural)
{
    patchInputByKey(*store_, key, change, structural);
}

std::string FunctionContext::targetKey() const
{
    if (!inputKey.empty())
        return inputKey;
    if (call.input().empty())
        if (const InputState* preview = engine.resolveInput({}, true))
            return preview->key;
    throw ApiError("Input not found");
}

InputState& FunctionContext::target() const
{
    InputState* input = engine.store().inputByKey(targetKey());
    if (!input)
        throw ApiError("Input not found");
    return *input;
}

std::string FunctionContext::dispatch(const FunctionCall& rewritten) const { return engine.executeImpl(rewritten); }

}  // namespace kvn
