// The packets of a growing file leave in time order, only up to the time
// every track has reached: picture held back by its encoder keeps the
// sound that came first waiting with it.
#include "outputs/encoder/common_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvn::test {

namespace {

using Gate = enc::CommonTime<std::string>;
constexpr int kVideo = 0;
constexpr int kSound = 1;

std::vector<std::string> ready(Gate& gate)
{
    std::vector<std::string> out;
    for (std::string packet; gate.popReady(packet);)
        out.push_back(packet);
    return out;
}

}  // namespace

// The sound runs 100 ms ahead of the pictures (an encoder's delay): what
// goes to the muxer never passes the pictures' end by more than a packet.
TEST(CommonTimeTest, SoundWaitsForThePicturesItRunsAheadOf)
{
    Gate gate(2);
    for (int n = 0; n < 5; ++n)
        gate.push(kSound, n * 20'000, (n + 1) * 20'000, "a" + std::to_string(n));
    EXPECT_TRUE(ready(gate).empty()) << "no picture yet";
    gate.push(kVideo, 0, 40'000, "v0");
    EXPECT_EQ(ready(gate), (std::vector<std::string>{"v0", "a0", "a1", "a2"})) << "up to the picture's end at 40 ms";
    gate.push(kVideo, 40'000, 80'000, "v1");
    EXPECT_EQ(ready(gate), (std::vector<std::string>{"v1", "a3", "a4"}));
    EXPECT_EQ(gate.commonUs(), 80'000) << "the pictures' end";
    gate.push(kVideo, 120'000, 160'000, "v3");
    EXPECT_TRUE(ready(gate).empty()) << "a picture past the sound's end (100 ms) waits for it";
    gate.push(kSound, 100'000, 120'000, "a5");
    EXPECT_EQ(ready(gate), (std::vector<std::string>{"a5", "v3"}));
}

// A track that stops sending holds the others back no more than the stall
// time; the file's end takes everything, oldest first; one track waits for none.
TEST(CommonTimeTest, AStalledTrackAndTheEndReleaseTheRest)
{
    Gate gate(2);
    gate.push(kSound, 0, 20'000, "a0");
    gate.push(kVideo, 0, 40'000, "v0");
    for (int n = 1; n < 60; ++n)
        gate.push(kVideo, n * 40'000, (n + 1) * 40'000, "v" + std::to_string(n));
    const std::vector<std::string> out = ready(gate);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), "v0") << "of two at the same time, the first track's";
    EXPECT_EQ(out.back(), "v" + std::to_string(60 - int(enc::kCommonTimeStallUs / 40'000)))
        << "those 2 s behind the newest end, at 2.4 s";

    Gate end(2);
    end.push(kVideo, 40'000, 80'000, "v1");
    end.push(kSound, 0, 20'000, "a0");
    end.push(kSound, 60'000, 80'000, "a3");
    std::vector<std::string> all;
    for (std::string packet; end.popAny(packet);)
        all.push_back(packet);
    EXPECT_EQ(all, (std::vector<std::string>{"a0", "v1", "a3"}));

    Gate alone(1);
    alone.push(kVideo, 0, 0, "v0");  // a packet without a duration
    EXPECT_EQ(ready(alone), (std::vector<std::string>{"v0"}));
}

}  // namespace kvn::test
