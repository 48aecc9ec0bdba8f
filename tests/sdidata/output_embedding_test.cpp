// What each output frame carries: the timecode carried on from frame to
// frame, the packets of the input on air, the generated packets on their
// lines, HDR, and a dropped frame's data sent again.
#include "sdi_fixture.h"
#include "devices/sdi/cdp.h"
#include "devices/sdi/data/output_embedding.h"
#include "devices/sdi/output_packets.h"
#include "devices/sdi/scte104.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi::test {
namespace {

// Each call of frame() prepares the next frame of output 0 with a new serial. The tick is the
// frame's place in the schedule, and -1 stands for a frame shown at once. kinds() writes each
// packet as DID, SDID and line, in the order in which the frame holds them.
class Embedding : public SdiData {
protected:
    OutputDesc info;  // the programme at 25 fps (the description's defaults)
    std::uint64_t serial = 0;

    FrameData frame(std::int64_t tick) { return prepareFrame(0, info, serial++, tick); }
    static std::int64_t countOf(const FrameData& f) { return f.timecode.timecodeToFrames(25); }
    static std::vector<std::string> kinds(const FrameData& f)
    {
        std::vector<std::string> out;
        for (const Packet& p : f.packets)
            out.push_back(hexByte(p.did) + hexByte(p.sdid) + "@" + std::to_string(p.line));
        return out;
    }
    void queue(Packet p)
    {
        // The count of outputs reached is handed back through a reference; these tests do not need
        // it.
        int queued = 0;
        queuePacketOnOutputs(p, queued);
    }
};

// nowMs never moves here, so the clock keeps giving the start while the ticks go on. Up to 25
// frames apart, one second, the frame goes on from its predecessor; at tick 26 the gap is 26 and
// the clock's own count is taken.
TEST_F(Embedding, FreeRunFollowsTheLastCountUntilTheClockIsASecondAway)
{
    setSettings(R"({"tcMode": "Free Run", "tcStart": "10:00:00:00"})");
    startOutputRecord(0, info, Json::object());
    const std::int64_t start = 10 * 3600 * 25;
    EXPECT_EQ(countOf(frame(0)), start);
    // The clock stands still (its own count drifts behind); the frames go on.
    for (std::int64_t tick = 1; tick <= 25; ++tick)
        EXPECT_EQ(countOf(frame(tick)), start + tick) << tick;
    EXPECT_EQ(countOf(frame(26)), start);  // 26 frames apart: the clock's count
}

// The count goes on only if the tick moved forward by no more than a second. The clock stands
// still, so each restart shows as a return to start.
TEST_F(Embedding, ContinuityRestartsOnRepeatedOrSkippedTicksAndJams)
{
    setSettings(R"({"tcMode": "Free Run", "tcStart": "01:00:00:00"})");
    const std::int64_t start = 3600 * 25;
    frame(100);
    EXPECT_EQ(countOf(frame(101)), start + 1);
    EXPECT_EQ(countOf(frame(101)), start);       // the same tick again
    EXPECT_EQ(countOf(frame(102)), start + 1);
    // From 102 to 128 are 26 ticks, one more than a second holds.
    EXPECT_EQ(countOf(frame(128)), start);       // more than a second skipped
    EXPECT_EQ(countOf(frame(129)), start + 1);
    jamClock();
    // Tick 130 would follow 129 without a break, yet the jam makes the frame take the clock's
    // count anew.
    EXPECT_EQ(countOf(frame(130)), start);
}

TEST_F(Embedding, FramesShownAtOnceCountOnDespiteTheirJitter)
{
    setSettings(R"({"tcMode": "Free Run", "tcStart": "10:00:00:00"})");
    nowMs = 1'000'020;  // half a frame off a tick's edge
    const std::int64_t start = countOf(frame(-1));
    // Without ticks, the time since the frame before is rounded to whole frames of 40 ms, with at
    // least one each time here. 25 ms and 55 ms both give 1, and 85 ms gives 2, so a late frame
    // followed by an early one neither repeats nor skips a number.
    const double periods[] = {25, 55, 30, 50, 40, 41, 39, 85, 40};  // ms since the frame before
    const std::int64_t steps[] = {1, 1, 1, 1, 1, 1, 1, 2, 1};
    std::int64_t expected = start;
    for (std::size_t i = 0; i < std::size(periods); ++i) {
        nowMs += periods[i];
        expected += steps[i];
        EXPECT_EQ(countOf(frame(-1)), expected) << i;
    }
    nowMs += 2000;  // a pause of more than a second: the clock's count again
    // The periods add up to 405 ms, so with the pause 2405 ms have passed: 2405 * 25 / 1000 is 60
    // whole frames after the start.
    EXPECT_EQ(countOf(frame(-1)), start + std::int64_t((nowMs - 1'000'020) * 25 / 1000));
}

// A difference of one frame is ignored, one of two frames is worked off a frame at a time, and
// from three on the input's count is taken at once. With the input 2 ahead, the continuation is
// 01:00:00:01, the input says :03 and the frame gets :02.
TEST_F(Embedding, AnInputTimecodeIsSlewedAFrameAtATime)
{
    setSettings(R"({"tcMode": "Input", "tcInput": "CAM"})");
    const struct {
        int ahead;          // the input's count beyond the continuation
        std::int64_t next;  // the frame's count beyond the continuation
    } cases[] = {{0, 0}, {1, 0}, {-1, 0}, {2, 1}, {-2, -1}, {3, 3}, {-5, -5}};
    for (const auto& c : cases) {
        // Dropping the output's record also drops the count it would go on from, so each case
        // starts with the input's own timecode.
        outputs.clear();
        ingest("CAM", {rp188(1, 0, 0, 0)});
        const std::int64_t base = countOf(frame(0));
        ingest("CAM", {rp188(1, 0, 0, 1 + c.ahead)});
        EXPECT_EQ(countOf(frame(1)) - (base + 1), c.next) << c.ahead;
    }
}

TEST_F(Embedding, TimeOfDaySlewsUpToASecond)
{
    setSettings(R"x({"tcMode": "Time of Day (UTC)"})x");
    wallUs = utcUs(2026, 12, 16, 12, 0, 0);
    const std::int64_t base = countOf(frame(0));
    wallUs += 10 * 40'000;  // the clock is 10 frames ahead of the next
    // The continuation would be base + 1. The clock is ahead of it but by less than a second, so
    // the frame moves only one further, to base + 2.
    EXPECT_EQ(countOf(frame(1)), base + 2);
    wallUs += 26 * 40'000;
    // The clock now stands at base + 10 + 26 = base + 36 and the continuation at base + 3. That
    // gap of 33 frames is more than a second, so the frame jumps to the clock.
    EXPECT_EQ(countOf(frame(2)), base + 36);
}

TEST_F(Embedding, TheClockOffGivesNoTimecodeButThePackets)
{
    setSettings(R"({"tcMode": "Off", "afd": "9"})");
    const FrameData f = frame(0);
    EXPECT_FALSE(f.hasTimecode);
    EXPECT_EQ(kinds(f), (std::vector<std::string>{"4105@11"}));
    EXPECT_EQ(f.packets[0].data, (Bytes{0x4C, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(outputs.at(0).timecodeText.empty());
}

TEST_F(Embedding, PacketsOfTheInputOnAirArePassedOnByTheFilter)
{
    ingest("CAM", {}, {packet(0x60, 0x60, {1}), packet(0x41, 0x01, {0x89, 0, 0, 1}), packet(0x41, 0x05, buildAfd(8, 1, 0, 0, 0), 0),
                       packet(0x44, 0x04, {0x06, 0x0E}, 20), packet(0x51, 0x52, {0}, 0), packet(0x41, 0x07, {8, 1, 2}, 14)});
    snapshot.activeKey = "CAM";
    startOutputRecord(0, info, Json::object());
    // Packets that came before the output looked at the input stay behind.
    EXPECT_TRUE(frame(0).packets.empty());
    ingest("CAM", {}, {packet(0x60, 0x60, {1}), packet(0x41, 0x01, {0x89, 0, 0, 1}), packet(0x41, 0x05, buildAfd(8, 1, 0, 0, 0), 0),
                       packet(0x44, 0x04, {0x06, 0x0E}, 20), packet(0x51, 0x52, {0}, 0), packet(0x41, 0x07, {8, 1, 2}, 14)});
    EXPECT_EQ(kinds(frame(1)), (std::vector<std::string>{"4105@11", "4404@20", "4107@14"}));
    EXPECT_TRUE(frame(2).packets.empty());  // each batch once
    // AFD set here replaces the input's; camera packets with passCamera.
    setSettings(R"({"afd": "10", "passCamera": true})");
    ingest("CAM", {}, {packet(0x41, 0x05, buildAfd(8, 1, 0, 0, 0), 0), packet(0x51, 0x52, {0}, 0)});
    const FrameData f = frame(3);
    // The input's AFD 8 is gone and only the generated one is left. Passed-on packets stand before
    // generated ones in the list, whatever their lines.
    EXPECT_EQ(kinds(f), (std::vector<std::string>{"5152@15", "4105@11"}));
    // Code 10 with the aspect flag: 10 * 8 + 4 = 84 = 0x54.
    EXPECT_EQ(f.packets[1].data[0], 0x54);
    // Nothing is passed on from a MultiView, nor with passAnc off.
    info.view.kind = ViewKind::Multiview;
    ingest("CAM", {}, {packet(0x44, 0x04, {1})});
    // The AFD comes from the settings and not from the input, so it stays in a MultiView.
    EXPECT_EQ(kinds(frame(4)), (std::vector<std::string>{"4105@11"}));
}

// Lines are given out to generated packets first, and a taken line moves a packet to the next free
// one. The list order is the other way round, with the passed-on packets in front, so the order of
// kinds() does not show who chose first.
TEST_F(Embedding, GeneratedPacketsTakeTheirLinesFirst)
{
    ingest("CAM", {}, {});
    snapshot.activeKey = "CAM";
    startOutputRecord(0, info, Json::object());
    // This frame makes the output look at the input, so that the packets of the next ingest count
    // as new.
    frame(0);
    {
        // Records of outputs are changed under their mutex; the block releases it before the next
        // frame is prepared.
        const std::lock_guard lock(outputsMutex);
        outputs.at(0).captionEncoder.sendText("HELLO");
        outputs.at(0).captionsPending = true;
    }
    queue({0x51, 0x54, 12, 0, {1, 2, 3}});
    queue({0x52, 0x01, 5, 0, {4}});
    setSettings(R"({"passAnc": true})");
    ingest("CAM", {}, {packet(0x44, 0x04, {1}, 13), packet(0x45, 0x01, {2}, 13)});
    // 12 CDP, 13 the packet asking for 12, 17 the one asking for line 5;
    // then the passed-on ones asking for 13.
    EXPECT_EQ(kinds(frame(1)), (std::vector<std::string>{"4404@14", "4501@15", "6101@12", "5154@13", "5201@17"}));
    // Lines from 40 on are shared.
    for (int i = 0; i < 40; ++i)
        queue({0x52, std::uint8_t(i), 38, 0, {}});
    const FrameData many = frame(2);
    EXPECT_EQ(many.packets.back().line, 40u);
    EXPECT_EQ(many.packets[many.packets.size() - 2].line, 40u);
}

// Nothing is held back or merged: the SDID wraps at 256, so the same kinds come again and again,
// and all 10000 packets are in the one frame.
TEST_F(Embedding, TenThousandQueuedPacketsGoOutWithTheNextFrame)
{
    startOutputRecord(0, info, Json::object());
    for (int i = 0; i < 10000; ++i)
        queue({0x52, std::uint8_t(i), 0, 0, {std::uint8_t(i)}});
    const FrameData f = frame(0);
    ASSERT_EQ(f.packets.size(), 10000u);
    EXPECT_EQ(f.packets.front().line, 17u);
    EXPECT_EQ(f.packets[22].line, 39u);
    EXPECT_EQ(f.packets[23].line, 40u);  // from 40 on, lines are shared
    EXPECT_EQ(f.packets.back().line, 40u);
    EXPECT_TRUE(outputs.at(0).packetQueue.empty());
    EXPECT_TRUE(frame(1).packets.empty());
}

// Covers what a frame takes from the snapshot and the settings: the tally of the programme inputs
// by camera number, queued camera commands, and the HDR description. Switching tally and camera
// control off removes their packets, while "SDR Rec.709" still describes itself.
TEST_F(Embedding, TallyCameraControlAndHdr)
{
    snapshot.cameraNumbers = {{"A", 1}};
    snapshot.programInputs = {"A"};
    setSettings(R"({"hdr": "HLG", "maxCll": 600})");
    startOutputRecord(0, info, Json::object());
    {
        const std::lock_guard lock(outputsMutex);
        outputs.at(0).cameraCommandQueue.push_back({1, 2, 3, 4});
    }
    FrameData f = frame(0);
    EXPECT_EQ(kinds(f), (std::vector<std::string>{"5152@15", "5153@16"}));
    EXPECT_EQ(f.packets[0].data, (Bytes{0x00, 0x01}));
    EXPECT_TRUE(f.hdrOn);
    EXPECT_EQ(f.eotf, 3);
    EXPECT_EQ(f.colourSpace, "Rec.2020");
    EXPECT_EQ(f.maxCll, 600);
    setSettings(R"({"hdr": "SDR Rec.709", "tally": false, "cameraControl": false})");
    {
        const std::lock_guard lock(outputsMutex);
        outputs.at(0).cameraCommandQueue.push_back({1, 2, 3, 4});
    }
    f = frame(1);
    EXPECT_TRUE(f.packets.empty());
    EXPECT_EQ(f.eotf, 0);
    EXPECT_EQ(f.colourSpace, "Rec.709");
    // The queue is emptied even though nothing is sent, so an old command cannot reach a camera
    // once control is switched on again.
    EXPECT_TRUE(outputs.at(0).cameraCommandQueue.empty());  // dropped while camera control is off
}

// Each frame's queued data is kept under its serial until the card reports on it. A drop puts that
// data back in front of what was queued since, so 5201 and 5202 come before the newer 5203.
TEST_F(Embedding, ADroppedFrameSendsItsQueuedDataAgainFirst)
{
    startOutputRecord(0, info, Json::object());
    queue({0x52, 0x01, 0, 0, {1}});
    queue({0x52, 0x02, 0, 0, {2}});
    {
        const std::lock_guard lock(outputsMutex);
        outputs.at(0).cameraCommandQueue.push_back({9, 9, 9, 9});
    }
    frame(0);  // serial 0 carries both and the camera command
    frame(1);  // serial 1 carries nothing
    queue({0x52, 0x03, 0, 0, {3}});
    // The last argument says whether the frame was dropped, the one before it is the frame's
    // serial.
    completeFrame(0, 1, true);
    EXPECT_EQ(outputs.at(0).resentAfterDrop, 0u);  // nothing to send again
    completeFrame(0, 0, true);
    // resentAfterDrop counts dropped frames with data to send again, not packets: two packets and
    // a camera command make 1.
    EXPECT_EQ(outputs.at(0).resentAfterDrop, 1u);
    const FrameData f = frame(2);
    EXPECT_EQ(kinds(f), (std::vector<std::string>{"5201@17", "5202@18", "5203@19", "5153@16"}));
    // A frame that was shown gives up its entry, so the later report of a drop for serial 2 finds
    // nothing and sends nothing twice.
    completeFrame(0, 2, false);
    completeFrame(0, 2, true);  // its entry is gone
    EXPECT_EQ(outputs.at(0).resentAfterDrop, 1u);
    EXPECT_TRUE(frame(3).packets.empty());
}

TEST_F(Embedding, TheHistoryOfACardThatStopsCompletingStaysBounded)
{
    startOutputRecord(0, info, Json::object());
    for (int i = 0; i < 200; ++i) {
        // A packet per frame gives each of them something to keep.
        queue({0x52, 0x01, 0, 0, {1}});
        frame(i);
    }
    EXPECT_EQ(outputs.at(0).history.size(), 64u);
    // The history is keyed by serial and holds the newest 64: of 0 to 199, those from 200 - 64 =
    // 136 on stay.
    EXPECT_EQ(outputs.at(0).history.begin()->first, 136u);
}

TEST_F(Embedding, CaptionsAndTeletextRunOncePending)
{
    setSettings(R"({"teletext": true})");
    startOutputRecord(0, info, Json::object());
    // The teletext setting alone sends nothing; packets start only once the pending marks of the
    // record are set.
    EXPECT_TRUE(frame(0).packets.empty());
    {
        const std::lock_guard lock(outputsMutex);
        OutputRecord& r = outputs.at(0);
        r.captionsPending = r.teletextPending = true;
        r.teletextEncoder.setLines({"Hello"});
    }
    const FrameData f = frame(1);
    ASSERT_GE(f.packets.size(), 2u);
    EXPECT_EQ(kinds(f)[0], "6101@12");
    EXPECT_EQ(kinds(f)[1], "4302@13");
    const CdpInfo cdp = parseCdp(f.packets[0].data);
    EXPECT_TRUE(cdp.ok && cdp.hasTimecode);
    // The sequence counts CDPs and not frames: the first one has 0 although it is in the second
    // frame, and the next has 1.
    EXPECT_EQ(cdp.sequence, 0);
    EXPECT_EQ(parseCdp(frame(2).packets[0].data).sequence, 1);
    // A rate without a CDP code: no caption packets.
    info.frameRate = 12.5;
    // Teletext may still be in the frame, so the check is only for DID 0x61 and not for an empty
    // list.
    for (const Packet& p : frame(3).packets)
        EXPECT_NE(p.did, 0x61);
}

// Starting an output copies what the record needs: the teletext page goes from the settings into
// its encoder, and the description is kept with it. Stopping removes the whole record, queues and
// counters included.
TEST_F(Embedding, StartStopAndTheQuestionsAtStart)
{
    setSettings(R"({"teletextPage": 777, "tcMode": "Off", "tenBit": false})");
    info.deviceName = "DeckLink Duo (2)";
    startOutputRecord(3, info, Json{{"ancillary", true}});
    EXPECT_EQ(outputs.at(3).teletextEncoder.page, 777);
    EXPECT_EQ(outputs.at(3).desc.deviceName, "DeckLink Duo (2)");
    EXPECT_FALSE(timecodeSetting());
    EXPECT_FALSE(tenBitSetting());
    stopOutputRecord(3);
    EXPECT_EQ(outputs.count(3), 0u);
}

TEST(OutputLines, TheDefaultLineOfEachKind)
{
    const struct {
        std::uint8_t did, sdid;
        std::uint32_t line;
    } cases[] = {{0x41, 0x05, 11}, {0x61, 0x01, 12}, {0x61, 0x02, 12}, {0x43, 0x02, 13}, {0x43, 0x01, 13},
                 {0x41, 0x07, 14}, {0x51, 0x52, 15}, {0x51, 0x53, 16}, {0x41, 0x01, 17}, {0x51, 0x54, 17}};
    // 61 and 43 packets have one line for both of their SDIDs, while the 51 kinds differ: tally is
    // on 15 and camera control on 16. Kinds without a line of their own, such as 4101 and 5154,
    // start at 17.
    for (const auto& c : cases)
        EXPECT_EQ(defaultLine(c.did, c.sdid), c.line) << int(c.did) << " " << int(c.sdid);
}

}  // namespace
}  // namespace kvn::sdi::test
