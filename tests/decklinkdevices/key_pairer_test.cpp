// Fill and key pairing on simulated microseconds at 25 fps (a frame of
// 40 ms, half a frame 20 ms): a script of fills, keys and matches, and what
// left the pairer (P a pair, T a fill without key) with its figures.
#include "devices/decklink/key_pairer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvn::decklink::test {
namespace {

// The pairer gets two clocks. `time` is the picture's own time and decides which fill belongs to
// which key; `arrival` is when it came in and decides how long it may wait and whether the key
// still counts as alive. A match step has no picture, so its `time` is not read.
struct Step {
    char what;  // 'F' a fill, 'K' a key, 'M' a match at `arrival`
    std::int64_t time;
    std::int64_t arrival;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
    std::string delivered;
    std::int64_t pairs, fillDropped, keyDropped, withoutKey;
    double skewMeanUs;
};

// Collects what the pairer hands out, one letter a frame in the order of delivery. The callback
// holds `this`, so a Pairing has to stay where it was built.
class Pairing {
public:
    Pairing()
        : pairer([this](FillFrame& fill, const KeyPlane* key) {
              delivered += key ? 'P' : 'T';
              EXPECT_EQ(fill.width, 4);
          })
    {
    }
    void run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            if (step.what == 'F') {
                FillFrame fill;
                // The width is a mark: the callback checks for 4, which shows that the fill itself
                // came through the queue and not an empty one.
                fill.width = 4;
                pairer.addFill(std::move(fill), step.time, step.arrival);
            } else if (step.what == 'K') {
                KeyPlane key;
                // The array deleter is needed because a shared_ptr to a single byte would
                // otherwise free the array with plain delete, which is undefined.
                key.buffer = std::shared_ptr<std::uint8_t>(new std::uint8_t[16], std::default_delete<std::uint8_t[]>());
                pairer.addKey(std::move(key), step.time, step.arrival);
            } else {
                // Lets time pass without a new picture, so that waiting and expiry can be seen on
                // their own.
                pairer.matchAt(step.arrival);
            }
        }
    }

    // Declared before the pairer, so the string exists before the callback can be called and
    // outlives it.
    std::string delivered;
    KeyPairer pairer;
};

TEST(KeyPairer, Scripts)
{
    // Waiting is counted from arrival: 30000 us is the limit, so a key that came at 1000 has
    // reached it at 31000 and is past it at 31001. What happens to a fill past that limit hangs on
    // the key, which lives 140000 us. In the script ending at 170001 the key has been dead since
    // 141000 and the fill goes out as T; in the one ending at 71001 the key is 70001 old, so the
    // fill is dropped. The last mean is 3200 + (0 - 3200) / 32 = 3100.
    const Script scripts[] = {
        {"fill and key within half a frame pair; the first mean skew is its skew",
         {{'K', 1000, 1000}, {'F', 13000, 1500}}, "P", 1, 0, 0, 0, 12000},
        {"exactly half a frame apart still pairs", {{'K', 0, 1000}, {'F', 20000, 1000}}, "P", 1, 0, 0, 0, 20000},
        {"a key 30 ms older than the fill is dropped", {{'K', 0, 1000}, {'F', 30000, 1000}}, "", 0, 0, 1, 0, 0},
        {"a fill 30 ms older than the key is dropped while the key is alive",
         {{'K', 0, 1000}, {'F', 0, 1000}, {'K', 70000, 41000}, {'F', 40000, 41000}}, "P", 1, 1, 0, 0, 0},
        {"four keys without a fill: the oldest leaves before three quarters of a frame",
         {{'K', 0, 1000}, {'K', 1, 1001}, {'K', 2, 1002}, {'K', 3, 1003}}, "", 0, 0, 1, 0, 0},
        {"a key waits three quarters of a frame", {{'K', 0, 1000}, {'M', 0, 31000}, {'M', 0, 31001}}, "", 0, 0, 1, 0, 0},
        {"a fill with no key seen goes out transparent", {{'F', 0, 1000}, {'F', 40000, 41000}}, "TT", 0, 0, 0, 2, 0},
        {"a fill waits while the key is alive and goes out transparent once it died",
         {{'K', 0, 1000}, {'F', 0, 1000}, {'F', 139000, 140000}, {'M', 0, 170001}}, "PT", 1, 0, 0, 1, 0},
        {"a fill whose key stays away is dropped while the key is alive",
         {{'K', 0, 1000}, {'F', 0, 1000}, {'F', 40000, 41000}, {'M', 0, 71001}}, "P", 1, 1, 0, 0, 0},
        {"the mean skew moves by a 32nd", {{'K', 0, 1000}, {'F', 3200, 1000}, {'K', 40000, 41000}, {'F', 40000, 41000}},
         "PP", 2, 0, 0, 0, 3100},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        // A new pairer for each script, so queues, counts and the mean start empty.
        Pairing pairing;
        pairing.run(script.steps);
        const KeyPairer::Stats stats = pairing.pairer.stats(0);
        EXPECT_EQ(pairing.delivered, script.delivered);
        EXPECT_EQ(stats.pairs, script.pairs);
        EXPECT_EQ(stats.fillDropped, script.fillDropped);
        EXPECT_EQ(stats.keyDropped, script.keyDropped);
        EXPECT_EQ(stats.withoutKey, script.withoutKey);
        EXPECT_DOUBLE_EQ(stats.skewMeanUs, script.skewMeanUs);
    }
}

// The limit is 3 x 40000 + 20000 = 140000 us after the key's arrival, and an age of exactly 140000
// is already dead. The 20 ms do not shrink with the frame: at 20000 us the limit is 3 x 20000 +
// 20000 = 80000, which the age of 79999 below still meets.
TEST(KeyPairer, KeyAliveForThreeFramesAndTwentyMilliseconds)
{
    Pairing pairing;
    EXPECT_FALSE(pairing.pairer.stats(0).keyAlive) << "no key seen yet";
    pairing.run({{'K', 0, 1000}});
    EXPECT_TRUE(pairing.pairer.stats(1000 + 139999).keyAlive);
    EXPECT_FALSE(pairing.pairer.stats(1000 + 140000).keyAlive);
    pairing.pairer.setFrameDuration(20000);
    EXPECT_FALSE(pairing.pairer.stats(1000 + 80000).keyAlive) << "three frames of the new duration";
    pairing.pairer.setFrameDuration(0);
    EXPECT_TRUE(pairing.pairer.stats(1000 + 79999).keyAlive) << "a duration of 0 is ignored";
}

TEST(KeyPairer, AKeyInTroubleStopsThePairing)
{
    Pairing pairing;
    pairing.run({{'K', 0, 1000}, {'F', 0, 1000}, {'F', 40000, 41000}});
    ASSERT_EQ(pairing.delivered, "P") << "the second fill waits for its key";
    // The call itself flushes the queue; no match step is needed for the waiting fill to leave.
    pairing.pairer.setKeyExpected(false);
    EXPECT_EQ(pairing.delivered, "PT") << "the waiting fill goes out without key";
    pairing.run({{'K', 80000, 81000}, {'F', 80000, 81000}});
    EXPECT_EQ(pairing.delivered, "PTT") << "a key in trouble is not used; the fill is transparent";
    KeyPairer::Stats stats = pairing.pairer.stats(81000);
    EXPECT_FALSE(stats.keyAlive);
    EXPECT_EQ(stats.keyDropped, 0) << "a key refused by the status is not counted";
    EXPECT_EQ(stats.withoutKey, 2);

    pairing.pairer.setKeyExpected(true);
    pairing.run({{'K', 120000, 121000}, {'F', 120000, 121000}});
    EXPECT_EQ(pairing.delivered, "PTTP") << "a good key pairs again";
}

TEST(KeyPairer, ResetAndZeroing)
{
    Pairing pairing;
    // The first key and fill pair with a skew of 10000; the second key stays queued, at the very
    // time of the fill that follows the reset. Had it survived, that fill would pair.
    pairing.run({{'K', 0, 1000}, {'F', 10000, 1000}, {'K', 40000, 41000}});
    pairing.pairer.reset();
    EXPECT_FALSE(pairing.pairer.stats(41000).keyAlive) << "a reset forgets the key";
    pairing.run({{'F', 40000, 42000}});
    EXPECT_EQ(pairing.delivered, "PT") << "the queued key went with the reset";

    pairing.pairer.zeroStats();
    const KeyPairer::Stats zero = pairing.pairer.stats(0);
    EXPECT_EQ(zero.pairs + zero.fillDropped + zero.keyDropped + zero.withoutKey, 0);
    EXPECT_EQ(zero.skewMaxUs, 0);
    // Had the old mean been kept, this pair would move it only to 10000 + (5000 - 10000) / 32 =
    // 9843.75.
    pairing.run({{'K', 120000, 121000}, {'F', 125000, 121000}});
    EXPECT_DOUBLE_EQ(pairing.pairer.stats(0).skewMeanUs, 5000) << "the first pair after zeroing starts the mean";
}

}  // namespace
}  // namespace kvn::decklink::test
