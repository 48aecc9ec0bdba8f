#pragma once
// Named functions that arrive over the network (HTTP function API, TCP
// FUNCTION) and the one reply both transports render.
#include "app/http_routes.h"

#include <atomic>
#include <string>
#include <string_view>

namespace kvn {
struct FunctionCall;
}

namespace kvn::net {

// The reply of one API request (HTTP or TCP): status, body, content type.
// It is the module routes' reply type, so that every answer is one type.
using Reply = HttpReply;

// Runs the call through the backend's executor, replying in plain text
// (textReply): 200 with the result text, or
// "Function completed successfully." when it is empty; 500 with the error
// text when the function throws a std::exception. Refused with 500 without
// running: "ScriptStartDynamic" in any letter case while the web settings'
// enhanced security is on, and names beginning with "__" (internal test
// functions) unless the test harness runs. Ill-formed UTF-8 in the call's
// texts is replaced first. GUI thread.
HttpReply runApiFunction(const FunctionCall& call);

// runApiFunction handed to the GUI thread from a server thread (runOnGui):
// 503 "Busy" when no answer comes within `timeoutMs` or `*cancel` is set.
// The call still runs when the GUI thread reaches it. Any thread.
HttpReply runApiFunctionOnGui(const FunctionCall& call, const std::atomic<bool>* cancel, int timeoutMs);

// The test harness sets this while it runs; internal "__" functions are
// reachable from the network only then. Off by default.
void setHarnessRunning(bool running);
bool harnessRunning();

// Whether a function of this name may be called from the network (HTTP, TCP,
// OSC). Any thread.
bool reachableFromNetwork(std::string_view functionName);

}  // namespace kvn::net
