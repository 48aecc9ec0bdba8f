// The spells a take's encoder left gaps of more than three frames, as the
// outputs log tells them: merged within a second, told once caught up for a
// second of frames or at the end, forgotten when no gap passed three frames.
#include "outputs/encoder/behind_spells.h"
#include "outputs/encoder/encoder_pace.h"

#include <gtest/gtest.h>

namespace kvn::enc {

TEST(BehindSpellsTest, ASpellIsToldOnceASecondOfFramesPassedWithoutOne)
{
    BehindSpells spells(25);
    spells.widened(10, 400'000, 0, false);
    spells.widened(14, 600'000, 5, false);
    spells.widened(30, 350'000, 4, false);  // within a second: the same spell
    EXPECT_FALSE(spells.ended(54, false)) << "24 frames since its last";
    const auto spell = spells.ended(55, false);
    ASSERT_TRUE(spell);
    EXPECT_EQ(spell->first, 10);
    EXPECT_EQ(spell->last, 30);
    EXPECT_EQ(spell->mostBehindUs, 600'000);
    EXPECT_EQ(spell->widestGap, 5);
    EXPECT_FALSE(spells.ended(200, true)) << "told once";
    EXPECT_EQ(spells.text("H.264", *spell),
              "H.264 encoding fell 0.60 s behind from 0.40 s to 1.20 s of the take and left gaps of up to 5 frames "
              "until it caught up");

    spells.widened(60, 500'000, 3, false);
    EXPECT_FALSE(spells.ended(200, true)) << "no gap past three frames: nothing broken to tell";

    spells.widened(190, 100'000, 7, true);
    const auto stopped = spells.ended(199, true);
    ASSERT_TRUE(stopped) << "the end tells what is open";
    EXPECT_EQ(spells.text("HEVC", *stopped),
              "HEVC encoding left gaps of up to 7 frames from 7.60 s to 7.60 s of the take to end within a second of "
              "the stop");
    spells.widened(100, EncoderPace::kMostWaitUs + 1, 6, true);
    EXPECT_NE(spells.text("HEVC", *spells.ended(200, true)).find("fell 0.30 s behind"), std::string::npos)
        << "behind before the stop too";

    // A stop's flush cut after frame 150 leaves out frames from 151, told
    // after a spell that began at 162: the spell then begins at 151.
    spells.widened(162, 400'000, 0, true);
    spells.widened(151, 400'000, 0, true);
    spells.widened(199, 400'000, 49, true);
    const auto cut = spells.ended(200, true);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->first, 151);
    EXPECT_EQ(cut->last, 199);
}

}  // namespace kvn::enc
