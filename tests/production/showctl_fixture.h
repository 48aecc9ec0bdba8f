#pragma once
// A rundown over a store of its own, on a monotonic clock the test moves,
// with an engine stand-in that records every call, fails the names it is
// told to and answers "RundownNext" the way the engine's registration does.
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "production/showctl/rundown.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kvn::test {

class ShowctlTest : public ::testing::Test {
protected:
    ShowctlTest() : rundown(env())
    {
        showctl::setMonotonicClock([this] { return clock; });
        store.patch(
            [](ProductionState& show) {
                show.inputs.clear();
                show.active.reset();
            },
            true);
    }
    ~ShowctlTest() override { showctl::setMonotonicClock({}); }

    showctl::RundownEnv env()
    {
        return {.store = &store,
                .execute = [this](const FunctionCall& call, const Caller& caller, std::string* error) {
                    calls.push_back(call);
                    callers.push_back(caller);
                    if (failing.count(call.function())) {
                        if (error)
                            *error = "Function not found: " + call.function();
                        return false;
                    }
                    if (dispatch)
                        return dispatch(call, error);
                    if (call.function() == "RundownNext")
                        rundown.next();
                    return true;
                },
                .resolveInput = [this](const std::string& reference) -> const InputState* {
                    return store.findInput(reference);
                },
                .mainTransitionRunning = [this] { return transitionRunning; }};
    }

    std::string addInput(const std::string& title)
    {
        const std::string key = "key-" + std::to_string(store.state.inputs.size() + 1);
        store.patch(
            [&](ProductionState& show) {
                InputState input;
                input.key = key;
                input.title = title;
                input.number = int(show.inputs.size()) + 1;
                show.inputs.push_back(input);
            },
            true);
        return key;
    }

    // Segments of `seconds` each, named "Seg 1", "Seg 2", …
    void segments(std::vector<double> seconds)
    {
        rundown.edit([&](showctl::RundownData& data) {
            for (double s : seconds) {
                showctl::Segment segment;
                segment.name = "Seg " + std::to_string(data.segments.size() + 1);
                segment.duration = s;
                data.segments.push_back(segment);
            }
        });
    }

    std::vector<std::string> callTexts() const
    {
        std::vector<std::string> texts;
        for (const FunctionCall& call : calls) {
            std::string text;
            for (const auto& [name, value] : call.params)
                text += (text.empty() ? "" : " ") + name + "=" + value;
            texts.push_back(text);
        }
        return texts;
    }

    Store store;
    std::int64_t clock = 1000;
    std::vector<FunctionCall> calls;
    std::vector<Caller> callers;  // of each call, as the rundown ran it
    std::set<std::string> failing;
    bool transitionRunning = false;
    // Runs the calls in place of the stand-in's own answers when set.
    std::function<bool(const FunctionCall&, std::string*)> dispatch;
    showctl::Rundown rundown;
};

}  // namespace kvn::test
