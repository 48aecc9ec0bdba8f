#pragma once
// The "Browser" functions of the browser inputs and the "__BrowserTest"
// command of the test harness.
#include <string>

namespace kvn {

class EngineHost;
struct FunctionCall;

// True when the call was this module's; throws kvn::ApiError
// "Input is not a Web Browser input" for a "Browser" name whose Input has no
// running page.
bool handleBrowserFunction(EngineHost& host, const std::string& name, const FunctionCall& call);

}  // namespace kvn
