#pragma once
// The "Browser" functions of the browser inputs and the "__BrowserTest"
// command of the test harness.
#include <vector>

namespace kvn {

class EngineHost;
struct FunctionCall;
struct FunctionRegistration;

// Their registrations, acting through `host`: the eight listed ones, and
// "BrowserExecuteScript", "BrowserScript", "BrowserInteract" and
// "__BrowserTest" unlisted. Each fails with "Input is not a Web Browser
// input" when its Input has no running page.
std::vector<FunctionRegistration> browserFunctions(EngineHost& host);
// The family of the other names that begin with "Browser": it fails as the
// registered ones do without a page, and otherwise does not take the call
// (the engine's stand-in answers it).
bool checkOtherBrowserFunction(EngineHost& host, const FunctionCall& call);

}  // namespace kvn
