#pragma once
// The engine as modules below it see it (app/engine_host.h): start-up gives
// the program context the process engine's; a test makes one over an engine
// of its own and hands it to a module init in a context of its own.
#include "app/engine_host.h"

#include <memory>

namespace kvn {

class Engine;

// A host over `engine`, which must outlive it.
std::unique_ptr<EngineHost> makeEngineHost(Engine& engine);

}  // namespace kvn
