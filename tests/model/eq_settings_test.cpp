// The parametric equaliser's JSON form, with the older ten-band graphic form.
#include "show_fixture.h"

#include "model/eq_settings.h"
#include "model/json_fields.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

// Reads into a copy of the given settings, so a test can hand in old values and see whether any
// survive.
EqSettings readEq(const char* doc, EqSettings start = {})
{
    start.read(parseJson(doc));
    return start;
}

// Bands and output gain differ from what a read without them must give, so leftovers would show.
EqSettings withBands()
{
    EqSettings eq;
    eq.enabled = true;
    eq.outputGain = 3;
    eq.bands = {EqBand{true, "LowCut", 80, 0, 0.71, 24}};
    return eq;
}

TEST(EqSettings, EveryReadStartsFromTheDefaults)
{
    for (const char* doc : {"{}", "5", "[]", R"({"bands": 4})", R"({"bands": {}})"})
        EXPECT_EQ(readEq(doc, withBands()), EqSettings{}) << doc;
    EXPECT_EQ(readEq(R"({"enabled": true})", withBands()), (EqSettings{true, {}, 0.0}));
}

TEST(EqSettings, BandObjects)
{
    // The 7 is no object but still takes its place as a default band, so later bands keep their
    // positions. The slope 48.9 is cut to 48, not rounded to 49.
    const EqSettings eq = readEq(R"({"bands": [{"gain": 4}, 7, {"type": "Shelf", "slope": 48.9}]})");
    ASSERT_EQ(eq.bands.size(), 3u);
    EXPECT_EQ(eq.bands[0], (EqBand{true, "Bell", 1000, 4, 0.71, 12}));
    EXPECT_EQ(eq.bands[1], EqBand{});
    EXPECT_EQ(eq.bands[2].type, "Shelf");  // kept, whatever the editor offers
    EXPECT_EQ(eq.bands[2].slope, 48);
    const std::string written = dumpJson(test::writeRecord(eq));
    EXPECT_EQ(test::readRecord<EqSettings>(parseJson(written)), eq);
    EXPECT_EQ(dumpJson(test::writeRecord(EqBand{})),
              R"({"enabled":true,"freq":1000.0,"gain":0.0,"q":0.71,"slope":12,"type":"Bell"})");
}

TEST(EqSettings, OlderGraphicFormBecomesBands)
{
    struct Case {
        const char* bands;
        std::vector<EqBand> expected;
    };
    // The position in the list picks the band: 0 is a low shelf at 31, 1 a bell at 62, 3 a bell at
    // 250 and 9 a high shelf at 16000. A zero gain or an entry that is not a number gives no band
    // but still counts, so the 2 after "x" and null lands on 250.
    const Case cases[] = {
        {"[0, 3, 0, 0, 0, 0, 0, 0, 0, -2]",
         {{true, "Bell", 62, 3, 1.1, 12}, {true, "HighShelf", 16000, -2, 1.1, 12}}},
        {"[1.5]", {{true, "LowShelf", 31, 1.5, 1.1, 12}}},
        {"[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 6]", {}},  // beyond the tenth: ignored
        {"[0, \"x\", null, 2]", {{true, "Bell", 250, 2, 1.1, 12}}},
    };
    for (const Case& c : cases) {
        const std::string doc = std::string(R"({"enabled": true, "outputGain": -1, "bands": )") + c.bands + "}";
        const EqSettings eq = readEq(doc.c_str());
        EXPECT_EQ(eq.bands, c.expected) << c.bands;
        EXPECT_TRUE(eq.enabled);
        EXPECT_EQ(eq.outputGain, -1.0);
        // Written back in the band form, which reads back the same.
        const Json written = test::writeRecord(eq);
        // The row without bands writes an empty list; testing that first keeps [0] from being read
        // there.
        EXPECT_TRUE(written["bands"].empty() || written["bands"][0].is_object());
        EXPECT_EQ(test::readRecord<EqSettings>(written), eq);
    }
}

}  // namespace
}  // namespace kvn
