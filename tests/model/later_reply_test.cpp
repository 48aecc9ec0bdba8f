// Answers of named functions that come after their step: to the caller's
// innermost scope, once, waited for off the GUI thread or told on it.
#include "model/later_reply.h"

#include <gtest/gtest.h>
#include <thread>

namespace kvn {

TEST(LaterReply, AStepAnswersItsCallersScopeOnce)
{
    std::shared_ptr<LaterReply> outer, inner;
    {
        LaterScope callers;
        {
            LaterScope nested;
            inner = answerLater();
            EXPECT_EQ(nested.reply(), inner);
        }
        EXPECT_EQ(callers.reply(), nullptr) << "the nested call's answer is its own caller's";
        outer = answerLater();
        EXPECT_EQ(callers.reply(), outer);
    }
    std::vector<std::string> told;
    outer->then([&](const LaterReply::Outcome& o) { told.push_back(o.ok ? "ok " + o.text : "failed " + o.text); });
    EXPECT_TRUE(told.empty());
    outer->fail("Unable to open x");
    outer->succeed("late");  // the first outcome counts
    outer->then([&](const LaterReply::Outcome& o) { told.push_back("after: " + o.text); });
    EXPECT_EQ(told, (std::vector<std::string>{"failed Unable to open x", "after: Unable to open x"}));

    // Waited for on another thread.
    std::optional<LaterReply::Outcome> waited;
    std::thread waiter([&] { waited = inner->wait(10000); });
    inner->succeed("done");
    waiter.join();
    ASSERT_TRUE(waited);
    EXPECT_TRUE(waited->ok);
    EXPECT_EQ(waited->text, "done");

    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(std::make_shared<LaterReply>()->wait(10000, &cancelled)) << "a cancelled wait gives up";
    EXPECT_FALSE(std::make_shared<LaterReply>()->wait(0)) << "no outcome in time";
}

}  // namespace kvn
