#pragma once
// Named functions that arrive over the network (HTTP function API, TCP
// FUNCTION) and the one reply both transports render.
#include "app/call_gate.h"
#include "app/http_routes.h"

#include "model/later_reply.h"

#include <atomic>
#include <memory>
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
// running when the call gate refuses it (app/call_gate.h: the LAN rule, the
// harness-only "__" functions, functions of this computer's own window
// alone, "ScriptStartDynamic" under enhanced security). The engine replaces
// ill-formed UTF-8 in the call's texts, as for every other road. GUI thread.
HttpReply runApiFunction(const FunctionCall& call, const Caller& source);
// The same for a caller that is told a later answer itself: a call whose
// step answers later (model/later_reply.h) replies 200 at once and leaves
// its reply in `later`. GUI thread.
HttpReply runApiFunction(const FunctionCall& call, const Caller& source, std::shared_ptr<LaterReply>& later);
// The reply of a later answer, as runApiFunction renders an immediate one.
HttpReply laterReplyOf(const LaterReply::Outcome& outcome);

// runApiFunction handed to the GUI thread from a server thread (runOnGui):
// 503 "Busy" when no answer comes within `timeoutMs` or `*cancel` is set.
// The call still runs when the GUI thread reaches it. A later answer is
// waited for here, off the GUI thread, as long again; past that the call
// goes on and the reply is 202 with the step's pending text ("Still
// opening <path>"), its outcome logged and shown when it comes. Any thread.
HttpReply runApiFunctionOnGui(const FunctionCall& call, const Caller& source, const std::atomic<bool>* cancel,
                              int timeoutMs);

}  // namespace kvn::net
