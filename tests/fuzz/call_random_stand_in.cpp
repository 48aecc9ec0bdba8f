// The calls' random source lives with the session, which the fuzz targets
// do not build; what they drop under the test loss switch is not fuzzed.
#include "meetings/call/call_net.h"

namespace kvn::call {

unsigned random32() { return 0; }

}  // namespace kvn::call
