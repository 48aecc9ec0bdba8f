// How many times a preset, bundle, Last Preset or new show replaced the
// show, for a script that waits for an open whose show looks as the one it
// replaced (the Last Preset autosaved a moment before):
//   kvn.hook("presets.opened")  answers the count since the start
#include "app/test_hooks.h"
#include "harness/harness_hooks.h"
#include "model/presets.h"

#include <memory>
#include <string>

namespace kvn {

void harness::addPresetOpens(TestHookRegistry& hooks)
{
    auto opened = std::make_shared<int>(0);
    QObject::connect(&Presets::instance(), &Presets::loaded, &Presets::instance(), [opened] { ++*opened; });
    hooks.add({"presets.opened", [opened](const std::string&) { return std::to_string(*opened); }});
}

}  // namespace kvn
