#pragma once
// Test hooks: named entry points that modules offer to the test harness
// (the SDI module's "sdiFeed", for example). A hook takes one UTF-8 text
// and answers one. Filled by module inits on the GUI thread, read there.
#include <functional>
#include <map>
#include <string>

namespace kvn {

using TestHook = std::function<std::string(const std::string& arg)>;

// Hook name -> hook, in byte order; created on first use.
std::map<std::string, TestHook>& testHookRegistry();
// Files `hook` under `name`, replacing an earlier one. Returns true.
bool registerTestHook(const std::string& name, TestHook hook);

}  // namespace kvn
