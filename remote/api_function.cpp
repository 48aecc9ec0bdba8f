#include "remote/api_function.h"

#include "model/app_settings.h"
#include "model/text.h"
#include "model/function_call.h"
#include "remote/api_backend.h"
#include "remote/gui_handoff.h"
#include "remote/utf8_text.h"

#include <exception>

namespace kvn::net {

namespace {

// The call with ill-formed UTF-8 replaced in its keys and values; a copy only
// when something needs replacing.
const FunctionCall& withValidUtf8(const FunctionCall& call, FunctionCall& repaired)
{
    bool valid = true;
    for (const auto& [key, value] : call.params)
        valid = valid && isValidUtf8(key) && isValidUtf8(value);
    if (valid)
        return call;
    for (const auto& [key, value] : call.params)
        repaired.params[validUtf8(key)] = validUtf8(value);
    return repaired;
}

std::string execute(const FunctionCall& call, const Caller& source)
{
    if (const auto& run = apiBackend().execute)
        return run(call, source);
    throw std::runtime_error("Function not found: " + shownText(call.function()));
}

}  // namespace

HttpReply runApiFunction(const FunctionCall& incoming, const Caller& source)
{
    FunctionCall repaired;
    const FunctionCall& call = withValidUtf8(incoming, repaired);
    if (std::optional<std::string> refused = callRefusal(call, source, currentSettings()))
        return textReply(500, std::move(*refused));
    try {
        std::string result = execute(call, source);
        return textReply(200, result.empty() ? "Function completed successfully." : std::move(result));
    } catch (const std::exception& e) {
        return textReply(500, e.what());
    }
}

HttpReply runApiFunctionOnGui(const FunctionCall& call, const Caller& source, const std::atomic<bool>* cancel,
                              int timeoutMs)
{
    auto reply = runOnGui([call, source] { return runApiFunction(call, source); }, cancel, timeoutMs);
    return reply ? std::move(*reply) : textReply(503, "Busy");
}

}  // namespace kvn::net
