// When a quiet peer counts as gone: the decision both ICE agents take
// every second, on an injected clock.
#include "platform/rtc/impl/ice_common.h"

#include <gtest/gtest.h>

namespace kvn::rtc::detail {
namespace {

TEST(Liveness, SilenceDisconnectsThenFailsTheLiteAgent)
{
    struct Case {
        IceState state;
        int64_t silentMs;
        int64_t checkingMs;  // since the peer's credentials came; -1: not yet
        bool lite;
        std::optional<IceState> next;
    };
    using S = IceState;
    const Case cases[] = {
        {S::Connected, 7999, -1, false, std::nullopt},
        {S::Connected, 8000, -1, false, S::Disconnected},
        {S::Completed, 9000, -1, true, S::Disconnected},
        // libnice's own consent checks fail a full agent; the lite one gives up itself.
        {S::Disconnected, 60000, -1, false, std::nullopt},
        {S::Disconnected, 29999, -1, true, std::nullopt},
        {S::Disconnected, 30000, -1, true, S::Failed},
        {S::Checking, 0, 29999, false, std::nullopt},
        {S::Checking, 0, 30000, false, S::Failed},
        {S::Checking, 0, -1, true, std::nullopt},  // no credentials yet: no deadline
        {S::Failed, 100000, 100000, true, std::nullopt},
    };
    const int64_t now = 1000000;
    for (const Case& c : cases) {
        Liveness liveness;
        liveness.failWhenSilent = c.lite;
        liveness.heard(now - c.silentMs);
        liveness.checksSinceMs = c.checkingMs < 0 ? 0 : now - c.checkingMs;
        EXPECT_EQ(liveness.tick(c.state, now), c.next)
            << iceStateName(c.state) << " silent " << c.silentMs << " checking " << c.checkingMs;
    }
}

}  // namespace
}  // namespace kvn::rtc::detail
