#pragma once
// A store of the test's own with a Teleprompter input "tp" (the default
// script) and a camera, the prompters over it, and a driven steady clock.
#include "model/api_error.h"
#include "production/presenter/prompt_script.h"
#include "support/later_answers.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "production/presenter/prompt_functions.h"
#include "production/presenter/prompt_scroll.h"
#include "production/presenter/score_clocks.h"
#include "presenter_test_kit.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::presenter {

// Far ahead of any other fixture's clock, so that nowMs never runs back.
inline double promptSteady = 1e12;

class PromptTest : public ::testing::Test {
protected:
    PromptTest()
    {
        setTimeSource({[] { return promptSteady; }, nullptr});
        store.state.inputs.clear();
        add("cam", "Colour", "Camera", Json());
        add("tp", "Teleprompter", "Prompter", prompterParamsJson(newPrompterParams()));
        store.patch([](ProductionState&) {}, false);
    }
    ~PromptTest() override { setTimeSource({}); }

    void add(const std::string& key, const std::string& type, const std::string& title, const Json& params)
    {
        addTestInput(store, key, type, title, params);
    }

    static void advance(double ms) { promptSteady += ms; }

    // Runs the function; the refusal's text, or "" when it ran.
    std::string run(const std::string& name, const std::string& value = {}, const std::string& input = "tp")
    {
        const FunctionCall call = makeFunctionCall(name, input, value);
        try {
            bool handled = false;
            test::answerOf([&] { handled = prompterFunction(prompters, name, call); });
            if (!handled)
                return "not handled";
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    PrompterParams params(const std::string& key = "tp") const { return prompterParamsFor(store, key); }
    void edit(const std::function<void(PrompterParams&)>& f, const std::string& key = "tp")
    {
        prompters.editPrompter(key, f, true);
        prompters.syncPromptRt(key, params(key));
    }
    double pos(const std::string& key = "tp") { return prompters.position(key); }

    static void pump()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    Store store;
    Prompters prompters{store};
};

}  // namespace kvn::presenter
