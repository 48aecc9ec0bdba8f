// The stored readers: their JSON with its reading rules, the list in the
// show's ext, and the naming of new readers and regions.
#include "model/store.h"
#include "production/scoreocr/ocr_readers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::ocr {
namespace {

// The store is one object for the whole process. Its state is put back on both sides of each test,
// or a list saved by one test would be loaded by the next.
class OcrReaders : public ::testing::Test {
protected:
    void SetUp() override { Store::instance().state = ProductionState{}; }
    void TearDown() override { Store::instance().state = ProductionState{}; }
    // Replaces the whole ext, not just this one key.
    static void storeExt(const Json& value) { Store::instance().state.ext = JsonValue(Json{{"scoreOcr", value}}); }
    // The lookup throws when the key is absent, so it can be used only after something has been
    // stored.
    static Json stored() { return Store::instance().state.ext.get().at("scoreOcr"); }
};

TEST_F(OcrReaders, MissingOrMistypedListsLoadEmpty)
{
    EXPECT_TRUE(loadReaders().empty());
    // In turn: not an object, no list at all, and a list that is an object or a string.
    for (const char* text : {R"(5)", R"({})", R"({"readers": {}})", R"({"readers": "x"})"}) {
        storeExt(Json::parse(text));
        EXPECT_TRUE(loadReaders().empty()) << text;
    }
    // Saving no readers writes an empty array; the key is not taken away.
    saveReaders({}, false);
    EXPECT_EQ(stored(), Json::parse(R"({"readers": []})"));
}

TEST_F(OcrReaders, RegionReadingRulesKeepDefaultsOfBadKeys)
{
    struct Case {
        const char* json;
        std::string polarity;
        bool invert;
    };
    // A true invert gives the polarity "Dark" only when no polarity is stored; a stored one wins
    // and invert keeps its own value. Nothing is derived the other way, and an unknown polarity is
    // kept as it stands.
    const Case cases[] = {
        {R"({"invert": true})", "Dark", true},
        {R"({"invert": true, "polarity": "Light"})", "Light", true},
        {R"({"invert": false})", "Auto", false},
        {R"({"polarity": "Dark"})", "Dark", false},
        {R"({"polarity": "odd"})", "odd", false},
    };
    for (const Case& c : cases) {
        const OcrRegion region = regionFromJson(Json::parse(c.json));
        EXPECT_EQ(region.polarity, c.polarity) << c.json;
        EXPECT_EQ(region.invert, c.invert) << c.json;
    }
    // A key of the wrong type leaves its default, here 0.4 for x, without spoiling its neighbours.
    // A fractional count is cut, not rounded: 2.9 gives 2.
    const OcrRegion mixed = regionFromJson(Json::parse(R"({"x": "left", "y": 0.1, "kind": "Text", "digits": 2.9})"));
    EXPECT_EQ(mixed.x, 0.4);
    EXPECT_EQ(mixed.y, 0.1);
    EXPECT_EQ(mixed.kind, "Text");
    EXPECT_EQ(mixed.digits, 2);
    EXPECT_EQ(regionFromJson(Json::parse("[1]")).kind, "Digits");
}

TEST_F(OcrReaders, ReaderRoundTripHoldsEveryKey)
{
    OcrReader reader = newReaderAmong({});
    reader.input = "in-1";
    reader.regions.push_back(newRegion(reader));
    reader.regions[0].kind = "Number";
    reader.regions[0].skew = 2.5;
    addReader(reader);
    const Json saved = stored().at("readers").at(0);
    // The sizes pin the stored form, so a key added to or dropped from a reader or a region has to
    // be matched here.
    EXPECT_EQ(saved.size(), 10u);
    EXPECT_EQ(saved.at("regions").at(0).size(), 18u);
    EXPECT_EQ(saved.at("rate"), 5.0);
    EXPECT_EQ(saved.at("followClock"), true);

    const std::vector<OcrReader> loaded = loadReaders();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(readerToJson(loaded[0]), readerToJson(reader));
    const OcrReader bad = readerFromJson(Json::parse(R"({"regions": 3, "rate": "fast", "name": "Court"})"));
    EXPECT_TRUE(bad.regions.empty());
    EXPECT_EQ(bad.rate, 5.0);
    EXPECT_EQ(bad.name, "Court");
}

TEST_F(OcrReaders, UpdateSavesEvenWithoutAMatchAndRemoveDropsTheDataSource)
{
    OcrReader reader = newReaderAmong({});
    addReader(reader);
    const std::uint64_t before = Store::instance().revision();
    // No reader has this id, so nothing is edited, yet the list is saved and the revision rises.
    updateReader("nobody", [](OcrReader& r) { r.name = "x"; }, true);
    EXPECT_GT(Store::instance().revision(), before);
    updateReader(reader.id, [](OcrReader& r) { r.rate = 10; }, false);
    EXPECT_EQ(loadReaders().at(0).rate, 10);

    // A reader and its data source are tied only by the id "ocr-" plus the reader's id. Removing
    // the reader takes that source and leaves the others.
    Store::instance().state.dataSources.push_back(DataSource{.id = "ocr-" + reader.id});
    Store::instance().state.dataSources.push_back(DataSource{.id = "other"});
    removeReader(reader.id);
    EXPECT_TRUE(loadReaders().empty());
    ASSERT_EQ(Store::instance().state.dataSources.size(), 1u);
    EXPECT_EQ(Store::instance().state.dataSources[0].id, "other");
    removeReader(reader.id);
    EXPECT_EQ(stored(), Json::parse(R"({"readers": []})"));
}

TEST_F(OcrReaders, NewReaderTakesTheFirstFreeName)
{
    OcrReader a;
    a.name = "scoreboard ocr";
    OcrReader b;
    b.name = "Scoreboard OCR 2";
    EXPECT_EQ(newReaderAmong({}).name, "Scoreboard OCR");
    // Names are compared without regard to case: a holds the plain name and b holds number 2, so 3
    // is the first one free.
    EXPECT_EQ(newReaderAmong({a, b}).name, "Scoreboard OCR 3");
    EXPECT_EQ(newReaderAmong({a}).id.size(), 36u);
    EXPECT_TRUE(readerNameTaken({a}, "SCOREBOARD OCR"));
}

TEST_F(OcrReaders, NewRegionNumbersAfterItsSource)
{
    OcrReader reader;
    OcrRegion one;
    one.name = "Region 1";
    OcrRegion two;
    // Names are trimmed and compared without case, so this counts as "Region 2" and the next free
    // number is 3.
    two.name = " region 2\t";
    reader.regions = {one, two};
    EXPECT_EQ(newRegion(reader).name, "Region 3");

    struct Case {
        const char* source;
        const char* named;
    };
    // A number at the end is counted up, with or without a space before it. A name without one is
    // trimmed and gets 2. Only the first six digits of a long number are used: 12345678 becomes
    // 123456, then 123457.
    const Case cases[] = {
        {"Score 12", "Score 13"},
        {"  Clock  ", "Clock 2"},
        {"Home9", "Home10"},
        {"Lap 12345678", "Lap 123457"},
        {"Region 2", "Region 3"},
    };
    for (const Case& c : cases) {
        OcrRegion source;
        source.name = c.source;
        source.kind = "Text";
        source.x = 0.1;
        source.field = "Home Score";
        source.gate = true;
        source.id = "old";
        // The look and place of the source are copied, but not what ties it to the show: the copy
        // has its own id, writes no score field and is no gate.
        const OcrRegion copy = newRegion(reader, source);
        EXPECT_EQ(copy.name, c.named) << c.source;
        EXPECT_EQ(copy.kind, "Text");
        EXPECT_EQ(copy.x, 0.1);
        EXPECT_EQ(copy.field, "None");
        EXPECT_FALSE(copy.gate);
        EXPECT_NE(copy.id, "old");
    }
}

TEST_F(OcrReaders, KindLabelsAndValueLists)
{
    EXPECT_EQ(kindLabel("Digits"), "Digits (7-segment / LED / LCD)");
    EXPECT_EQ(kindLabel("Number"), "Number (printed figures)");
    // Kinds are matched with their exact case, and whatever is not known is labelled as text.
    EXPECT_EQ(kindLabel("digits"), "Text");
    EXPECT_EQ(scoreFields().size(), 17u);
    EXPECT_EQ(scoreFields().back(), "Title");
    EXPECT_EQ(channelNames().at(1), "Luma");
}

}  // namespace
}  // namespace kvn::ocr
