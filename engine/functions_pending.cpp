// Names the catalogue lists that nothing in the program handles yet: they
// are registered without a step, so a call goes on to the module handlers
// and, when none takes it, fails with "Function not found". The module that
// comes to handle one registers it from its own file and takes it out of
// this list.
#include "engine/function_registry.h"

namespace kvn {

namespace {

const bool pendingFunctionsRegistered =
    registerFunctions("Input", {{.name = "SwapLayerAnimated"}, {.name = "SetLayerAnimated"}});

}  // namespace

}  // namespace kvn
