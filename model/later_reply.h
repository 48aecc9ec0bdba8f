#pragma once
// The answer of a named function that comes after its step returned. A step
// that hands its work beside the GUI thread (reading a file a caller named)
// takes a reply with answerLater() and finishes it on the GUI thread once
// the work is done; the caller that waits for the answer (the HTTP and TCP
// APIs, a script) stood a LaterScope around the call and waits for that
// reply off the GUI thread, or is told on it.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

class LaterReply {
public:
    struct Outcome {
        bool ok = true;
        std::string text;  // the result text, or the error's
        // A success the caller must be told in words even where its way in
        // sends no result texts (the TCP API): what OpenPreset held.
        bool notice = false;
    };

    // What a caller that stops waiting is told meanwhile ("Still opening
    // <path>"), set by the step that answers later; empty for the caller's
    // own text. GUI thread, before the reply is handed on.
    void setPending(std::string text) { pending_ = std::move(text); }
    const std::string& pending() const { return pending_; }

    // The call's outcome; the first one given counts. GUI thread.
    void succeed(std::string text = {});
    // A success whose text is a notice (an empty text is none).
    void succeedWithNotice(std::string text);
    void fail(std::string error);

    // Waits up to `timeoutMs`, in 50 ms slices that watch `cancel`; none
    // when no outcome came in time. Any thread but the GUI thread.
    std::optional<Outcome> wait(int timeoutMs, const std::atomic<bool>* cancel = nullptr);
    // Runs `step` with the outcome once it is known: on the GUI thread, or
    // at once on the calling thread when it is known already. Any thread.
    void then(std::function<void(const Outcome&)> step);

private:
    void finish(Outcome outcome);

    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<Outcome> outcome_;
    std::vector<std::function<void(const Outcome&)>> steps_;
    std::string pending_;
};

// Inside a function's step: its answer comes later through the reply
// returned. Without a caller's scope (a local control) a failure or a
// notice is logged when it comes. GUI thread.
std::shared_ptr<LaterReply> answerLater();

// Inside a function's step: runs `work` beside the GUI thread, and the call
// answers with the text it returns, or fails with the message of what it
// throws. GUI thread.
void answerBeside(std::function<std::string()> work);

// Stood by a caller around one call: the reply a step of that call took,
// if any. Scopes nest; a step answers to the innermost. GUI thread.
class LaterScope {
public:
    LaterScope();
    ~LaterScope();
    LaterScope(const LaterScope&) = delete;
    LaterScope& operator=(const LaterScope&) = delete;

    const std::shared_ptr<LaterReply>& reply() const { return reply_; }

private:
    friend std::shared_ptr<LaterReply> answerLater();
    LaterScope* outer_ = nullptr;
    std::shared_ptr<LaterReply> reply_;
};

}  // namespace kvn
