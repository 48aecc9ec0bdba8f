// The media-control channel's frames both ways, the dominant-speaker
// history, and the video subscription rounds over the edge cases: slots
// kept and filled, heights clamped, nothing before the channel is ready,
// only changes re-sent.
#include "meetings/teams/mcp_frame.h"
#include "meetings/teams/video_subscriptions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::teams {
namespace {

// Builds a frame from header bytes written as ints and a text put behind them without a
// terminating zero.
std::vector<std::uint8_t> bytes(std::initializer_list<int> head, const std::string& tail)
{
    std::vector<std::uint8_t> out(head.begin(), head.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

TEST(TeamsMediaControl, FramesOut)
{
    const std::string json = R"([{"client_capabilities":["dsh","bwe","sr","ssbwe"],"type":"syn"}])";
    // The first argument lands big-endian in bytes 3 and 4, the second in bytes 6 to 9, where -2
    // becomes FF FF FF FE. The low 12 bits of the first two bytes give the index of the 0x01
    // marker before the JSON: 0x00F is 15.
    EXPECT_EQ(mcpFrame(0x0102, -2, json), bytes({0x10, 0x0F, 0x92, 0x01, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0xFF,
                                                 0xFF, 0xFF, 0xFC, 0x01},
                                                json));
    EXPECT_EQ(mcpFrame(7, 0x01020304, "[]"),
              bytes({0x10, 0x0F, 0x92, 0x00, 0x07, 0x00, 0x01, 0x02, 0x03, 0x04, 0x01, 0xFF, 0xFF, 0xFF, 0xFC, 0x01}, "[]"));
    // The JSON has no spaces and its keys are in sorted order, so dump() gives back the very same
    // text.
    const auto frame = mcpFrame(9, 3, json);
    EXPECT_EQ(readMcpFrame(frame.data(), frame.size()).dump(), json) << "our frames read back";
}

TEST(TeamsMediaControl, FramesIn)
{
    // The second row needs the low bits of the first byte: 0x11 0x00 puts the marker at 256, after
    // 3 head bytes and 253 spaces. In the row past the end, 0x1F 0xFF points at 4095. A third byte
    // of 0x12 is taken like the 0x92 we write, while 0x93 is not.
    const struct {
        const char* what;
        std::vector<std::uint8_t> frame;
        const char* array;  // nullptr: dropped
    } cases[] = {
        {"a short marker", bytes({0x10, 0x0B, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}, R"([{"type":"ack"}])"), R"([{"type":"ack"}])"},
        {"a marker past 255", [] { auto f = bytes({0x11, 0x00, 0x12}, std::string(253, ' ')); f.push_back(0x01); for (char c : std::string("[1]")) f.push_back(std::uint8_t(c)); return f; }(), "[1]"},
        {"11 bytes", bytes({0x10, 0x0A, 0x12, 0, 0, 0, 0, 0, 0, 0, 0x01}, ""), nullptr},
        {"another kind", bytes({0x10, 0x0F, 0x93, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}, "[]"), nullptr},
        {"the marker past the end", bytes({0x1F, 0xFF, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}, "[]"), nullptr},
        {"no marker byte", bytes({0x10, 0x0F, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02}, "[]"), nullptr},
        {"an object", bytes({0x10, 0x0F, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}, R"({"type":"ack"})"), nullptr},
        {"no JSON", bytes({0x10, 0x0F, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}, "[{"), nullptr},
        {"text", bytes({}, R"([{"type":"ack"}])"), nullptr},
    };
    for (const auto& c : cases) {
        // Refusal shows as a discarded value, not an exception. Valid JSON that is no array is
        // refused too.
        const Json array = readMcpFrame(c.frame.data(), c.frame.size());
        EXPECT_EQ(array.is_discarded() ? std::string("dropped") : array.dump(), c.array ? c.array : "dropped") << c.what;
    }
}

TEST(TeamsMediaControl, DominantSpeakerHistory)
{
    // The first history entry counts, either a plain number or an object, where sourceId goes
    // before msi. A number in quotes is no source, the type field is not needed, and whatever
    // gives no source reads as -1.
    const struct {
        const char* message;
        std::int32_t source;
    } cases[] = {
        {R"({"type":"dsh","history":[7,3]})", 7},     {R"({"history":[{"sourceId":7}]})", 7},
        {R"({"history":[{"msi":7}]})", 7},            {R"({"history":[{"sourceId":7,"msi":8}]})", 7},
        {R"({"history":[{"sourceId":"7"}]})", -1},    {R"({"history":[]})", -1},
        {R"({"history":{}})", -1},                    {R"({"type":"dsh"})", -1},
        {R"({"history":["x"]})", -1},                 {R"([])", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dominantSource(Json::parse(c.message)), c.source) << c.message;
}

TEST(TeamsMediaControl, PictureSizes)
{
    // Sizes count 16x16 macroblocks of a 16:9 picture, rounded up: 360 lines are 640x360, so 40 by
    // 23 (22.5 rounded up) makes 920; 1080 lines give 120 by 68, so 8160.
    const std::pair<int, int> cases[] = {{180, 240}, {360, 920}, {720, 3600}, {1080, 8160}};
    for (const auto& [height, fs] : cases)
        EXPECT_EQ(maxFrameSize(height), fs) << height;
}

// Slots, generation and sequence live on from round to round within a test, so each expectation
// depends on the rounds before it.
class Subscriptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two camera slots and one share slot. In the roster cid has his camera off, dan has it on
        // but no source (-1), and "#share" is a participant whose name looks like the suffix that
        // marks a share, as in "ann#share".
        slots = {{.streamId = 3}, {.streamId = 4}, {.streamId = 5, .share = true}};
        roster = {{"ann", {.camera = 11, .screen = 12, .cameraOn = true, .sharing = true}},
                  {"bob", {.camera = 21, .cameraOn = true}},
                  {"cid", {.camera = 31, .cameraOn = false}},
                  {"dan", {.camera = -1, .cameraOn = true}},
                  {"#share", {.camera = 41, .cameraOn = true}}};
    }
    // One round; the requests as "source@stream:fs#sequence", the owners per slot.
    std::vector<std::string> round(const std::map<std::string, int>& wanted, bool ready = true)
    {
        // "11@3:3600#1" reads as source 11 on stream 3 with max-fs 3600, sequence number 1.
        // `resets` holds the last round's resets alone.
        Json requests = Json::array();
        resets = assignSlots(slots, wantedStreams(wanted, roster), ready, generation, sequence, requests);
        std::vector<std::string> out;
        for (const Json& r : requests) {
            const Json& info = r["controlVideoStreaming"]["controlInfo"];
            out.push_back(std::to_string(info["sourceId"].get<int>()) + "@" + std::to_string(info["streamMsid"].get<int>()) +
                          ":" + std::to_string(info["fmtParams"][0]["max-fs"].get<int>()) + "#" +
                          std::to_string(r["controlVideoStreaming"]["sequenceNumber"].get<int>()));
        }
        return out;
    }
    std::vector<std::string> owners() const
    {
        // An empty slot reads "/-1": no owner and no source.
        std::vector<std::string> out;
        for (const auto& s : slots)
            out.push_back(s.owner + "/" + std::to_string(s.source));
        return out;
    }
    using Texts = std::vector<std::string>;

    std::vector<SlotSubscription> slots;
    std::map<std::string, SourceView> roster;
    std::vector<SlotReset> resets;
    std::uint64_t generation = 0;
    std::int32_t sequence = 0;
};

TEST_F(Subscriptions, NothingBeforeReadyThenEveryAssignedSlotAtOnce)
{
    EXPECT_EQ(round({{"ann", 720}, {"ann#share", 1080}, {"bob", 2160}}, false), Texts{});
    // Slots are assigned even while the channel is not ready; the requests alone wait. Ann's share
    // sorts before bob, yet goes to the third slot because that one is for shares.
    EXPECT_EQ(owners(), Texts({"ann/11", "bob/21", "ann/12"}));
    EXPECT_EQ(resets.size(), 3u);
    EXPECT_TRUE(resets[0].active);
    EXPECT_EQ(round({{"ann", 720}, {"ann#share", 1080}, {"bob", 2160}}),
              Texts({"11@3:3600#1", "21@4:8160#2", "12@5:8160#3"}))
        << "2160 asks 1080; the share 1080";
    EXPECT_TRUE(resets.empty()) << "the same owners: no receiver reset";
    EXPECT_EQ(round({{"ann", 720}, {"ann#share", 1080}, {"bob", 2160}}), Texts{}) << "nothing changed, nothing sent";
}

TEST_F(Subscriptions, KeptSlotsFilledSlotsAndHeights)
{
    // This round already uses sequence number 1, so the next request below carries 2.
    round({{"bob", 360}});
    EXPECT_EQ(owners(), Texts({"bob/21", "/-1", "/-1"}));
    // Ann comes first in key order, yet Bob keeps his slot.
    EXPECT_EQ(round({{"ann", 100}, {"bob", 360}}), Texts({"11@4:240#2"})) << "100 asks 180";
    EXPECT_EQ(owners(), Texts({"bob/21", "ann/11", "/-1"}));
    // Copied now, since the next round may write to the slot.
    const std::uint64_t annGeneration = slots[1].generation;
    EXPECT_EQ(round({{"ann", 360}, {"bob", 360}}), Texts({"11@4:920#3"})) << "only the height: re-sent";
    EXPECT_EQ(slots[1].generation, annGeneration) << "the same stream keeps its generation";

    // Three cameras for two slots: the kept ones win; the camera "#share" is a participant's name.
    EXPECT_EQ(round({{"#share", 720}, {"ann", 360}, {"bob", 360}}), Texts{});
    // The participant "#share" is wanted too, but both camera slots are kept, so nothing is sent
    // for him until one comes free.
    EXPECT_EQ(owners(), Texts({"bob/21", "ann/11", "/-1"}));
    // Bob's slot is freed and given to "#share" within one round, on the same stream 3.
    roster["bob"].cameraOn = false;
    EXPECT_EQ(round({{"#share", 720}, {"ann", 360}, {"bob", 360}}), Texts({"41@3:3600#4"}));
    EXPECT_EQ(owners(), Texts({"#share/41", "ann/11", "/-1"}));

    // Cameras off or without a source free their slot silently, the receiver reset inactive.
    EXPECT_EQ(round({{"cid", 720}, {"dan", 720}, {"nobody", 720}, {"bob#share", 720}}), Texts{});
    EXPECT_EQ(owners(), Texts({"/-1", "/-1", "/-1"}));
    // Two, not three: the share slot was empty before, so it needs no reset. Both resets draw on
    // one growing generation counter.
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_FALSE(resets[0].active || resets[1].active);
    EXPECT_GT(resets[1].generation, resets[0].generation);
    // Ann comes back on stream 3, whose last request was for another source. The sequence goes
    // from 4 to 5, as the round that freed the slots sent nothing.
    EXPECT_EQ(round({{"ann", 360}}), Texts({"11@3:920#5"})) << "a freed slot's old request does not stop a new one";
}

TEST_F(Subscriptions, RequestText)
{
    slots = {{.streamId = 3}};
    roster = {{"p", {.camera = 5, .cameraOn = true}}};
    // Starts as null, unlike the array in round(); the result must be an array all the same.
    Json requests;
    assignSlots(slots, wantedStreams({{"p", 720}}, roster), true, generation, sequence, requests);
    // Compares the whole text, so an added, missing or renamed field fails here. max-mbps is 30
    // times max-fs: 3600 x 30 = 108000.
    EXPECT_EQ(requests.dump(),
              R"([{"controlVideoStreaming":{"controlInfo":{"fmtParams":[{"max-fps":3000,"max-fs":3600,"max-mbps":108000,)"
              R"("profile-level-id":"64001f"}],"sourceId":5,"streamMsid":3},"sequenceNumber":1},"type":"sr"}])");
}

}  // namespace
}  // namespace kvn::teams
