// The test hook "holdReaders": "1" holds the readers that read and parse
// outside input beside the GUI thread (model/beside_gui.h), anything else
// lets them go on, so that a caller's wait for an open can run out.
//   kvn.hook("holdReaders", "1")
#include "app/test_hooks.h"
#include "model/beside_gui.h"

#include <string>

namespace kvn {

namespace {

const bool readerProbeRegistered = registerTestHook("holdReaders", [](const std::string& arg) {
    holdReaders(arg == "1");
    return std::string(arg == "1" ? "held" : "released");
});

}  // namespace

}  // namespace kvn
