#pragma once
// Test hooks: named entry points that modules offer to the test harness
// (the SDI module's "sdiFeed", for example). A hook takes one UTF-8 text
// and answers one. Filled by module inits on the GUI thread, read there.
#include "model/registry.h"

#include <functional>
#include <string>

namespace kvn {

using TestHook = std::function<std::string(const std::string& arg)>;

struct TestHookEntry {
    std::string name;  // compared case-sensitively
    TestHook run;
};

// A later hook of a name replaces the earlier one.
class TestHookRegistry : public Registry<TestHookEntry> {};

// The process-wide hooks, created on first use.
TestHookRegistry& testHookRegistry();
// Files `hook` under `name` in the process-wide hooks, replacing an earlier
// one (for code outside a module init). Returns true.
bool registerTestHook(const std::string& name, TestHook hook);

}  // namespace kvn
