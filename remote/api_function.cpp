#include "remote/api_function.h"

#include "model/app_settings.h"
#include "model/text.h"
#include "model/function_call.h"
#include "remote/api_backend.h"
#include "remote/gui_handoff.h"

#include <QtGlobal>
#include <exception>

namespace kvn::net {

namespace {

std::string execute(const FunctionCall& call, const Caller& source)
{
    if (const auto& run = apiBackend().execute)
        return run(call, source);
    throw std::runtime_error("Function not found: " + shownText(call.function()));
}

}  // namespace

HttpReply runApiFunction(const FunctionCall& call, const Caller& source)
{
    std::shared_ptr<LaterReply> later;
    HttpReply reply = runApiFunction(call, source, later);
    if (later)
        later->then([](const LaterReply::Outcome& outcome) {
            if (!outcome.ok)
                qWarning("%s", outcome.text.c_str());
        });
    return reply;
}

HttpReply laterReplyOf(const LaterReply::Outcome& outcome)
{
    if (!outcome.ok)
        return textReply(500, outcome.text);
    return textReply(200, outcome.text.empty() ? "Function completed successfully." : outcome.text);
}

HttpReply runApiFunction(const FunctionCall& call, const Caller& source, std::shared_ptr<LaterReply>& later)
{
    LaterScope scope;
    if (std::optional<std::string> refused = callRefusal(call, source, currentSettings()))
        return textReply(500, std::move(*refused));
    try {
        std::string result = execute(call, source);
        later = scope.reply();
        return textReply(200, result.empty() ? "Function completed successfully." : std::move(result));
    } catch (const std::exception& e) {
        return textReply(500, e.what());
    }
}

HttpReply runApiFunctionOnGui(const FunctionCall& call, const Caller& source, const std::atomic<bool>* cancel,
                              int timeoutMs)
{
    struct Ran {
        HttpReply reply;
        std::shared_ptr<LaterReply> later;
    };
    auto ran = runOnGui(
        [call, source] {
            Ran result;
            result.reply = runApiFunction(call, source, result.later);
            return result;
        },
        cancel, timeoutMs);
    if (!ran)
        return textReply(503, "Busy");
    if (!ran->later)
        return std::move(ran->reply);
    const std::optional<LaterReply::Outcome> outcome = ran->later->wait(timeoutMs, cancel);
    return outcome ? laterReplyOf(*outcome) : textReply(503, "Busy");
}

}  // namespace kvn::net
