/*
 * Carries one outcome from the step that produces it to whoever waits for it. answerLater leaves a
 * new reply in the innermost LaterScope, where the caller finds it; finish later stores the
 * outcome once, wakes threads blocked in wait and runs the steps queued by then. The scope chain
 * is a plain static pointer without a lock, so it belongs to one thread.
 */
#include "model/later_reply.h"

#include "model/beside_gui.h"

#include <QtGlobal>
#include <chrono>
#include <exception>

namespace kvn {

namespace {

LaterScope*& innermost()
{
    static LaterScope* scope = nullptr;
    return scope;
}

constexpr int kSliceMs = 50;

}  // namespace

void LaterReply::succeed(std::string text) { finish({true, std::move(text)}); }

void LaterReply::succeedWithNotice(std::string text)
{
    // Read before the move below empties the text.
    const bool notice = !text.empty();
    finish({true, std::move(text), notice});
}

void LaterReply::fail(std::string error) { finish({false, std::move(error)}); }

void LaterReply::finish(Outcome outcome)
{
    std::vector<std::function<void(const Outcome&)>> steps;
    {
        std::lock_guard lock(mutex_);
        if (outcome_)
            return;
        outcome_ = std::move(outcome);
        // Taken out under the lock but run after it, so a step may call back into this reply. The
        // outcome never changes once set, so it is read unlocked.
        steps.swap(steps_);
    }
    done_.notify_all();
    for (const auto& step : steps)
        step(*outcome_);
}

std::optional<LaterReply::Outcome> LaterReply::wait(int timeoutMs, const std::atomic<bool>* cancel)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(mutex_);
    while (!outcome_) {
        // Checked before each sleep, so a timeout may overrun by a slice: 120 ms without an
        // outcome sleeps three times and returns at about 150.
        if ((cancel && cancel->load()) || std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        done_.wait_for(lock, std::chrono::milliseconds(kSliceMs));
    }
    return outcome_;
}

void LaterReply::then(std::function<void(const Outcome&)> step)
{
    {
        std::lock_guard lock(mutex_);
        if (!outcome_) {
            steps_.push_back(std::move(step));
            return;
        }
    }
    step(*outcome_);
}

LaterScope::LaterScope() : outer_(innermost()) { innermost() = this; }

LaterScope::~LaterScope() { innermost() = outer_; }

std::shared_ptr<LaterReply> answerLater()
{
    auto reply = std::make_shared<LaterReply>();
    if (LaterScope* scope = innermost()) {
        scope->reply_ = reply;
        return reply;
    }
    reply->then([](const LaterReply::Outcome& outcome) {
        if (!outcome.ok || outcome.notice)
            qWarning("%s", outcome.text.c_str());
    });
    return reply;
}

void answerBeside(std::function<std::string()> work)
{
    std::shared_ptr<LaterReply> reply = answerLater();
    besideGui([reply, work = std::move(work)]() -> GuiStep {
        bool ok = true;
        std::string text;
        try {
            text = work();
        } catch (const std::exception& error) {
            ok = false;
            text = error.what();
        } catch (...) {
            ok = false;
            text = "The call failed";
        }
        // Exceptions have become text by now; the reply is touched only in this returned step, as
        // finishing it belongs to the GUI thread.
        return [reply, ok, text = std::move(text)] {
            if (ok)
                reply->succeed(text);
            else
                reply->fail(text);
        };
    });
}

}  // namespace kvn
