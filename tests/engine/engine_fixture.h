#pragma once
// An engine of its own on a store of its own, with simulated time, a small
// production picture and the real compositor drawing inline on OpenGL.
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "engine/input_list.h"
#include "engine/overlay_channels.h"
#include "engine/render_planner.h"
#include "engine/running_sources.h"
#include "engine/switcher.h"
#include "engine/tally.h"
#include "engine/triggers.h"
#include "fake_source.h"
#include "model/store.h"
#include "render/render_plan.h"
#include "simulated_frame_clock.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kvn::test {

class EngineFixture : public ::testing::Test {
public:
    EngineFixture();
    ~EngineFixture() override;

    // Starts the engine; fails the test when it does not start.
    void start();
    // A 25p production whose rendering a live "Camera" input paces; its key.
    std::string startGenlockedCamera();
    // Runs queued work (store changes, source reports, genlock ticks).
    static void settle();
    // Appends an input and returns its key (the store renumbers).
    std::string addInput(const std::string& type, const std::string& title = {});
    InputState& input(const std::string& key);
    FakeSource* fake(const std::string& key);

    Store store;
    SimulatedFrameClock* clock = nullptr;  // owned by the engine
    std::unique_ptr<Engine> engine;
};

}  // namespace kvn::test
