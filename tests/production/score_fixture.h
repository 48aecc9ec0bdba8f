/*
 * Gives each test its own Store with a Basketball scoreboard "sb" followed by a camera "cam", and
 * Scoreboards working on that store. Clock time comes from two fake values that move only when a
 * test calls advance, while pump lets the Qt event loop deliver pending work. Tests act through
 * run, which turns exceptions into text, and check the result with params or boards.
 */
#pragma once
// A store of the test's own with Scoreboard inputs, the scoreboards over it
// with a counted Last Preset save, and driven steady and wall clocks.
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "production/presenter/score_clocks.h"
#include "production/presenter/score_functions.h"
#include "presenter_test_kit.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>

namespace kvn::presenter {

// Shared by the whole process and not reset by the fixture, so tests should rely on differences,
// not on absolute times.
inline double fakeSteady = 5e6;
inline double fakeWall = 1.8e12;

class ScoreTest : public ::testing::Test {
protected:
    ScoreTest()
    {
        setTimeSource({[] { return fakeSteady; }, [] { return fakeWall; }});
        store.state.inputs.clear();
        // Added first, so it becomes input 1 and the camera input 2, numbers the tests use.
        add("sb", "Scoreboard", "Game", scoreParamsJson(defaultScoreParams("Basketball")));
        add("cam", "Colour", "Camera", Json());
        store.renumberInputs();
        store.patch([](ProductionState&) {}, false);
    }
    ~ScoreTest() override { setTimeSource({}); }

    void add(const std::string& key, const std::string& type, const std::string& title, const Json& params)
    {
        addTestInput(store, key, type, title, params);
    }

    static void advance(double ms)
    {
        fakeSteady += ms;
        fakeWall += ms;
    }

    // Runs the function; the refusal's text, or "" when it ran.
    std::string run(const std::string& name, const std::string& value = {}, const std::string& input = "sb")
    {
        FunctionCall call = makeFunctionCall(name, input, value);
        try {
            if (!scoreboardFunction(boards, name, call))
                return "not handled";
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    ScoreParams params(const std::string& key = "sb") const { return scoreParamsFor(store, key); }

    // The do-while processes events at least once, even with ms at 0.
    static void pump(int ms = 0)
    {
        QElapsedTimer timer;
        timer.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (timer.elapsed() < ms);
    }

    Store store;
    int saves = 0;
    // Declared after store because it is built from it, and so also destroyed before it.
    Scoreboards boards{store, [this] { ++saves; }};
};

}  // namespace kvn::presenter
