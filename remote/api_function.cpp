#include "remote/api_function.h"

#include "app/startup_hooks.h"
#include "model/app_settings.h"
#include "model/text.h"
#include "model/function_call.h"
#include "remote/api_backend.h"
#include "remote/gui_handoff.h"
#include "remote/state_publisher.h"

#include <QScopeGuard>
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

// The outcome of a call whose caller stopped waiting: logged, and shown
// to the operator for 10 s. Any thread.
void tellLateOutcome(const std::string& function, const LaterReply::Outcome& outcome)
{
    const std::string text = outcome.ok ? function + " done" + (outcome.text.empty() ? "" : ": " + outcome.text)
                                        : function + " failed: " + outcome.text;
    if (outcome.ok)
        qInfo("API: %s", text.c_str());
    else
        qWarning("API: %s", text.c_str());
    handoff::post([text] { requestToast(QString::fromStdString(text), 10000); });
}

// A reply that follows `later`, given once the state its outcome left is
// published: the caller's next read shows what the call did. GUI thread.
std::shared_ptr<LaterReply> publishedFirst(const std::shared_ptr<LaterReply>& later)
{
    auto relayed = std::make_shared<LaterReply>();
    relayed->setPending(later->pending());
    later->then([relayed](const LaterReply::Outcome& outcome) {
        publishAfterCall();
        if (!outcome.ok)
            relayed->fail(outcome.text);
        else if (outcome.notice)
            relayed->succeedWithNotice(outcome.text);
        else
            relayed->succeed(outcome.text);
    });
    return relayed;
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
    if (std::optional<std::string> refused = callRefusal(call, source, currentSettings(), currentWriteSetters()))
        return textReply(500, std::move(*refused));
    // Read beside the GUI thread, the state shows what the call did by the
    // time its caller has the reply.
    const auto published = qScopeGuard([] { publishAfterCall(); });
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
            if (result.later)
                result.later = publishedFirst(result.later);
            return result;
        },
        cancel, timeoutMs);
    if (!ran)
        return textReply(503, "Busy");
    if (!ran->later)
        return std::move(ran->reply);
    const std::optional<LaterReply::Outcome> outcome = ran->later->wait(timeoutMs, cancel);
    if (outcome)
        return laterReplyOf(*outcome);
    // The call goes on (a large preset still being read): the caller is
    // told so, not "Busy", and the outcome reaches the log and the screen.
    const std::string what = call.function();
    ran->later->then([what](const LaterReply::Outcome& late) { tellLateOutcome(what, late); });
    return textReply(202, ran->later->pending().empty() ? what + " is still running" : ran->later->pending());
}

}  // namespace kvn::net
