#pragma once
// The fixture of the Audio Settings window's tests: a store and an engine of
// their own (not started) with one input "Tone", the named functions run
// since ("<function> <value>"), and every Audio Settings window deleted
// afterwards.
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/input_list.h"
#include "engine/simulated_frame_clock.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/store.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvn::test {

class AudioWindowTest : public ::testing::Test {
protected:
    AudioWindowTest()
    {
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<SimulatedFrameClock>());
        engine->hooks().functionObservers.push_back([this](const FunctionCall& call) {
            sent.push_back(call.function() + " " + call.value());
        });
        key = engine->inputList().addInput("Colour", InputSource{}, "Tone", {}).key;
    }
    ~AudioWindowTest() override
    {
        // Guarded: a window takes its own top-level children (popups) with it.
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            windows << window;
        for (const QPointer<QWidget>& window : windows)
            if (window && window->windowTitle().startsWith("Audio Settings"))
                delete window;
    }

    Store store;
    std::unique_ptr<Engine> engine;
    std::string key;
    std::vector<std::string> sent;
};

}  // namespace kvn::test
