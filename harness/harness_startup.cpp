// The start-up reaches the harness through its hook, armed before main.
#include "app/startup_hooks.h"
#include "harness/test_api.h"

namespace kvn {

namespace {
const bool harnessHooked = [] {
    startupHooks().startTestApi = &TestApi::start;
    return true;
}();
}  // namespace

}  // namespace kvn
