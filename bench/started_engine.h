#pragma once
// A started production engine on a store of its own, rendering at a tiny
// size so that drawing stays out of the GUI thread's figures. Needs an X
// display (the compositor's OpenGL device).
#include "engine/engine.h"
#include "model/store.h"

#include <cstdio>
#include <memory>

namespace kvn::bench {

struct StartedEngine {
    Store store;
    std::unique_ptr<Engine> engine;

    explicit StartedEngine(ProductionState show)
    {
        store.settings.display.outputSize = "64x36";
        store.state = std::move(show);
        store.renumberInputs();
        engine = std::make_unique<Engine>(store);
        std::string error;
        if (!engine->start(error))
            std::fprintf(stderr, "engine: %s\n", error.c_str());
    }
    ~StartedEngine() { engine->shutdown(); }
    StartedEngine(const StartedEngine&) = delete;
    StartedEngine& operator=(const StartedEngine&) = delete;
};

}  // namespace kvn::bench
