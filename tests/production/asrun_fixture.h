#pragma once
// A log over a store of its own, on a clock the test moves, writing its
// daily files into a fresh folder.
#include "model/input_state.h"
#include "model/store.h"
#include "production/insight/asrun_log.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace kvn::test {

// 2026-03-01 12:00:00 UTC.
inline constexpr double kNoon = 1772366400000.0;

class AsRunTest : public ::testing::Test {
protected:
    AsRunTest() : folder(freshFolder(QStringLiteral("asrun"))), log(env())
    {
        // An empty show: nothing on air, no inputs.
        store.patch(
            [](ProductionState& show) {
                show.inputs.clear();
                show.active.reset();
                show.preview.reset();
            },
            true);
    }

    asrun::LogEnv env()
    {
        asrun::LogEnv e;
        e.store = &store;
        e.now = [this] { return clock; };
        e.frameRate = [this] { return rate; };
        e.mainTransition = [this] { return transition; };
        e.tbarEffect = [] { return std::string("Fade"); };
        e.outputStats = [this] { return stats; };
        e.dataFolder = [this] { return folder; };
        return e;
    }

    std::string addInput(const std::string& title)
    {
        const std::string key = "key-" + title;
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
    // The show changes, then a frame is captured `ms` later.
    void frame(double ms = 40)
    {
        clock += ms;
        log.capture();
    }
    void onAir(const std::string& key)
    {
        store.patch([&](ProductionState& show) { show.active = key; }, false);
    }
    // Program at `at` ms after the log started (cut).
    void cutAt(double at, const std::string& key)
    {
        clock = start + at;
        onAir(key);
        log.capture();
    }

    Store store;
    QString folder;
    double clock = kNoon;
    double start = kNoon;
    double rate = 25;
    std::optional<asrun::PlanTransition> transition;
    std::string stats;
    asrun::Log log;
};

}  // namespace kvn::test
