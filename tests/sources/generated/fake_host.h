#pragma once
// An engine host over a store of the test's own: a settable frame rate and
// counter, inputs found by key, number or title ("" the first), functions run
// by a handler the test sets, and counts of what the kinds asked for.
#include "app/engine_host.h"
#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/store.h"

#include <QObject>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kvn::test {

// Taps the test writes into itself (tap->ring.write) in place of a mix thread.
class FakeTaps : public AudioTapHost {
public:
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override
    {
        open.push_back(std::make_shared<AudioTap>(name, channels));
        ++added;
        return open.back();
    }
    void removeTap(const std::shared_ptr<AudioTap>& tap) override
    {
        open.erase(std::remove(open.begin(), open.end(), tap), open.end());
    }

    std::vector<std::shared_ptr<AudioTap>> open;
    int added = 0;
};

class FakeHost : public EngineHost {
public:
    Store& store() override { return store_; }
    QObject* context() override { return &context_; }
    double frameRate() const override { return rate; }
    std::int64_t frameCounter() const override { return counter; }
    InputState* resolveInput(const std::string& text, bool emptyMeansPreview) override
    {
        if (text.empty())
            return emptyMeansPreview && !store_.state.inputs.empty() ? &store_.state.inputs.front() : nullptr;
        return store_.findInput(text);
    }
    bool tryExecute(const FunctionCall& call, std::string* error) override
    {
        executed.push_back(call);
        if (!run)
            return true;
        try {
            run(call);
            return true;
        } catch (const std::exception& failure) {
            if (error)
                *error = failure.what();
            return false;
        }
    }
    Source* sourceFor(const std::string& key) override
    {
        const auto found = sources.find(key);
        return found == sources.end() ? nullptr : found->second;
    }
    void syncSources() override {}
    void applyMixConfig() override { ++mixConfigs; }
    AudioTapHost* audioTaps() override { return &taps; }
    void setInputViewNames(InputViewNames names) override { viewNames = std::move(names); }

    // Adds an input of `type` with `params` (none when null) and returns its key.
    std::string addInput(const std::string& type, const Json* params = nullptr)
    {
        InputState input;
        input.key = "key" + std::to_string(store_.state.inputs.size() + 1);
        input.number = int(store_.state.inputs.size()) + 1;
        input.title = type + " " + std::to_string(input.number);
        input.type = type;
        if (params)
            input.source.params = JsonValue(*params);
        store_.state.inputs.push_back(input);
        return input.key;
    }

    double rate = 25;
    std::int64_t counter = 0;
    int mixConfigs = 0;
    std::vector<FunctionCall> executed;
    std::function<void(const FunctionCall&)> run;
    FakeTaps taps;
    std::map<std::string, Source*> sources;  // what sourceFor answers; not owned
    InputViewNames viewNames;

private:
    Store store_;
    QObject context_;
};

// Runs `call` through the registration of exactly its name among
// `functions`, as the dispatcher runs a module's step; false when none has
// that name.
inline bool callFunction(const std::vector<FunctionRegistration>& functions, const FunctionCall& call)
{
    for (const FunctionRegistration& function : functions)
        if (function.name == call.function()) {
            function.runCall(call);
            return true;
        }
    return false;
}

}  // namespace kvn::test
