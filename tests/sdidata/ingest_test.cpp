// One frame after another into an input's record: timecodes and their
// ageing, packet statistics, the CDP sequence check, the decoders, events,
// the history the outputs pass on, and malformed input.
#include "sdi_fixture.h"
#include "devices/sdi/camera_control.h"
#include "devices/sdi/cdp.h"
#include "devices/sdi/output_packets.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi::test {
namespace {

using Ingest = SdiData;

Bytes cdp(std::uint16_t sequence) { return buildCdp({}, 3, sequence, nullptr); }

// The step from the previous sequence number, taken in 16 bits, decides. 0 is a repeat, 1 is
// normal, 2 to 99 means step - 1 lost frames, and from 100 on it counts as a restart with nothing
// lost. So 11 to 13 loses 1, 10 to 109 loses 98, 10 to 110 loses none, and 65535 to 0 is a plain
// step of 1.
TEST_F(Ingest, CdpSequenceCountsLostAndRepeatedFrames)
{
    const struct {
        std::vector<std::uint16_t> sequence;
        std::uint64_t lost;
        std::uint64_t repeated;
    } cases[] = {
        {{10, 11, 13}, 1, 0},
        {{10, 10}, 0, 1},
        {{10, 200}, 0, 0},      // a restart
        {{65535, 0, 2}, 1, 0},  // wrapping
        {{10, 109}, 98, 0},
        {{10, 110}, 0, 0},
    };
    for (const auto& c : cases) {
        // The counters belong to the record and only grow, so each case needs a new one; otherwise
        // the losses of earlier cases would be added in.
        inputs.clear();
        for (const std::uint16_t s : c.sequence)
            ingest("cam", {}, {packet(0x61, 0x01, cdp(s))});
        EXPECT_EQ(record("cam").captionFramesLost, c.lost) << c.sequence.back();
        EXPECT_EQ(record("cam").captionFramesRepeated, c.repeated) << c.sequence.back();
    }
}

// Two broken packets stand between sequence 10 and 11: one ends after three bytes, the other does
// not begin with 96 69. Both are in the packet count, but neither touches lastCdpSequence, so 11
// still follows 10 and no loss is reported.
TEST_F(Ingest, AnUnparsableCdpIsCountedAndSkipsTheSequenceCheck)
{
    ingest("cam", {}, {packet(0x61, 0x01, cdp(10))});
    ingest("cam", {}, {packet(0x61, 0x01, {0x96, 0x69, 0x05})});
    ingest("cam", {}, {packet(0x61, 0x01, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08})});
    ingest("cam", {}, {packet(0x61, 0x01, cdp(11))});
    const InputRecord r = record("cam");
    EXPECT_EQ(r.packets.at(0x6101).count, 4u);
    EXPECT_EQ(r.captionFramesLost, 0u);
    EXPECT_EQ(r.lastCdpSequence, 11);
}

// Runs the encoders against the decoders for 80 frames of 40 ms, 3.2 s in all, since text is
// spread over many frames. The same "Hello" must arrive both as CEA-608 channel 1 and as 708
// service 1.
TEST_F(Ingest, CaptionAndTeletextPacketsFeedTheDecoders)
{
    CaptionEncoder encoder;
    encoder.sendText("Hello");
    TeletextEncoder teletext;
    teletext.setLines({"Subtitle"});
    std::vector<CcTriple> triples;
    for (int frame = 0; frame < 80; ++frame) {
        nextCcData(encoder, triples, 3, frame);
        // The frame number serves as the CDP sequence, so it rises by one each time and the loss
        // and repeat counters must end at 0.
        std::vector<InputPacket> packets{packet(0x61, 0x01, buildCdp(triples, 3, std::uint16_t(frame), nullptr))};
        const std::vector<TeletextPacket> lines = teletext.nextPackets(5, frame, 25);
        // The teletext encoder does not have lines for every frame; a frame without any carries no
        // teletext packet at all.
        if (!lines.empty())
            packets.push_back(packet(0x43, 0x02, buildSdp(lines, std::uint16_t(frame))));
        ingest("cam", {}, std::move(packets));
        nowMs += 40;
    }
    const InputRecord r = record("cam");
    EXPECT_EQ(cea608Text(r.captions, 1), "Hello");
    EXPECT_EQ(serviceText(r.captions, 1), "Hello");
    EXPECT_EQ(r.teletext.pageText(888), "Subtitle");
    EXPECT_EQ(r.captionFramesLost + r.captionFramesRepeated, 0u);
}

TEST_F(Ingest, ARepeatedScte104PayloadIsOneEventAndItsRateIsMeasured)
{
    const Bytes splice = buildSpliceRequest(SpliceRequest{}, 1);
    for (int k = 0; k < 50; ++k) {
        ingest("cam", {}, {packet(0x41, 0x07, splice)});
        // The last of the 50 packets comes 49 * 20.5 = 1004.5 ms after the first, right at the
        // edge of a one-second count. That is why the rate is checked with a tolerance of 1.
        nowMs += 20.5;
    }
    const InputRecord r = record("cam");
    const PacketStat& stat = r.packets.at(0x4107);
    EXPECT_EQ(stat.count, 50u);
    EXPECT_NEAR(stat.perSecond, 50, 1);
    // All 50 payloads are the same bytes, so they make one event, while the statistics count each
    // packet.
    ASSERT_EQ(r.scte104Events.size(), 1u);
    const Json& event = r.scte104Events.front().get();
    EXPECT_EQ(event["text"], event["info"]["text"]);
    // The event keeps the time of the first arrival, the fixture's starting time; the repeats do
    // not move it.
    EXPECT_EQ(event["at"], 1'000'000.0);
    EXPECT_TRUE(stat.decoded.get().is_object());
}

TEST_F(Ingest, TwentyFourLinesAndTwentyEventsAreKept)
{
    for (int line = 1; line <= 25; ++line)
        ingest("cam", {}, {packet(0x41, 0x01, {0x89, 0x0A, 0x00, 0x01}, line)});
    for (int camera = 1; camera <= 21; ++camera)
        ingest("cam", {}, {packet(0x51, 0x53, encodeCameraCommand(camera, 0, 3, 128, 0, {0.5}, ""))});
    const InputRecord r = record("cam");
    const std::set<std::uint32_t>& lines = r.packets.at(0x4101).lines;
    EXPECT_EQ(lines.size(), 24u);
    EXPECT_EQ(*lines.begin(), 2u);
    EXPECT_EQ(*lines.rbegin(), 25u);
    ASSERT_EQ(r.cameraControlEvents.size(), 20u);
    const auto text = [](const JsonValue& event) { return event.get()["text"].get<std::string>(); };
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with "Camera 2:".
    EXPECT_EQ(text(r.cameraControlEvents.front()).rfind("Camera 2:", 0), 0u);
    EXPECT_EQ(text(r.cameraControlEvents.back()).rfind("Camera 21:", 0), 0u);
    // The 4101 packets sent for the line count also fill the record's payload id.
    EXPECT_TRUE(r.payloadId.get().is_object());
}

TEST_F(Ingest, AfdAndTallyDescriptionsAreKept)
{
    // Each pair is one camera, programme first and preview second, and cameras count from 1: the
    // first pair gives "program 1", the second "preview 2".
    ingest("cam", {}, {packet(0x41, 0x05, buildAfd(9, 1, 0, 0, 0)), packet(0x51, 0x52, buildTally(false, false, {{true, false}, {false, true}}))});
    const InputRecord r = record("cam");
    EXPECT_EQ(r.afd.get()["text"].get<std::string>().rfind("AFD 9", 0), 0u);
    EXPECT_EQ(r.tally.get()["text"], "Tally: program 1, preview 2");
}

TEST_F(Ingest, TheHistoryHoldsTheLastEightFramesWhosePacketsWereRead)
{
    for (int k = 1; k <= 9; ++k)
        ingest("cam", {}, {packet(0x44, 0x04, {std::uint8_t(k)})});
    ingest("cam", {});  // packets not read: not in the history
    const InputRecord r = record("cam");
    // Nine frames had their packets read and the tenth did not. packetFrames and the history stand
    // at the ninth, while frames counts all ten and packetsRead tells of the latest one alone.
    EXPECT_EQ(r.packetFrames, 9u);
    ASSERT_EQ(r.history.size(), 8u);
    // History frames are numbered from 1. After nine of them the eight that stay are 2 to 9, and
    // the last holds the byte 9.
    EXPECT_EQ(r.history.front().frame, 2u);
    EXPECT_EQ(r.history.back().packets.at(0).data, Bytes{9});
    EXPECT_FALSE(r.packetsRead);
    EXPECT_EQ(r.frames, 10u);
}

TEST_F(Ingest, TimecodesStayUntilReplacedAndAge)
{
    ingest("cam", {rp188(10, 0, 0, 0), rp188(9, 0, 0, 0)});
    nowMs += 40;
    // A frame without a timecode moves lastFrameMs but leaves the timecodes and lastTimecodeMs
    // alone. That lets a value be carried over gaps and still grow old.
    ingest("cam", {});
    InputRecord r = record("cam");
    ASSERT_EQ(r.timecodes.size(), 2u);
    ASSERT_NE(currentTimecode(r, nowMs), nullptr);
    // With two timecodes in the frame, the first one is the current one.
    EXPECT_EQ(currentTimecode(r, nowMs)->kind, "RP188 VITC1");
    EXPECT_EQ(r.lastTimecodeMs, 1'000'000.0);
    EXPECT_EQ(r.lastFrameMs, 1'000'040.0);
    // The limit is exclusive: at exactly 2000 ms the timecode is already too old.
    EXPECT_EQ(currentTimecode(r, 1'002'000.0), nullptr);
    EXPECT_FALSE(isCamRecording(r, "Flag", 1'002'000.0));
}

// The two ways of telling a recording, on one time line. The flag counts for 300 ms after it was
// last seen set; the timecode counts for 500 ms after its value last changed.
TEST_F(Ingest, CameraRecordingByFlagAndByTimecode)
{
    ingest("cam", {rp188(10, 0, 0, 0, true)});
    nowMs += 200;
    ingest("cam", {rp188(10, 0, 0, 5, false)});
    InputRecord r = record("cam");
    EXPECT_TRUE(isCamRecording(r, "Flag", nowMs));       // the flag came 200 ms ago
    // 200 + 101 = 301 ms since the flag was set, just past its limit.
    EXPECT_FALSE(isCamRecording(r, "Flag", nowMs + 101));
    EXPECT_TRUE(isCamRecording(r, "Timecode", nowMs + 499));
    nowMs += 400;
    ingest("cam", {rp188(10, 0, 0, 5, true)});  // flag set, timecode held
    nowMs += 200;
    ingest("cam", {rp188(10, 0, 0, 5, true)});
    // r is a copy of the record, so it must be fetched again to see the two frames that came
    // since.
    r = record("cam");
    EXPECT_TRUE(isCamRecording(r, "Flag", nowMs));
    EXPECT_FALSE(isCamRecording(r, "Timecode", nowMs));  // 600 ms since it moved
}

TEST_F(Ingest, SignalForgetAndMalformedFrames)
{
    RecordHooks hooks;
    // Forgetting a key that has no record must do nothing.
    hooks.forgetInput("nobody");
    // Setting the signal creates the record by itself, with no frame counted yet.
    hooks.setInputSignal("cam", nlohmann::ordered_json{{"mode", "1080i50"}, {"width", 1920}});
    EXPECT_EQ(record("cam").frames, 0u);
    EXPECT_EQ(record("cam").signal.get()["mode"], "1080i50");

    std::vector<InputPacket> many;
    // The ids wrap at 256 and the data runs from 0 to 299 bytes. The history must hold all 500
    // packets as they came, not one for each kind.
    for (int k = 0; k < 500; ++k)
        many.push_back(packet(std::uint8_t(k), std::uint8_t(k * 7), Bytes(std::size_t(k % 300), std::uint8_t(k)), k));
    InputFrameData frame;
    frame.packets = std::move(many);
    frame.packetsRead = true;
    frame.hdr = Json{{"eotf", 2}};
    frame.colourSpace = "Rec.2020";
    // Calls the hook directly, as the frame also carries HDR data and a colour space, and a rate
    // of 50 that the record must take over.
    hooks.ingestInputFrame("cam", std::move(frame), 50);
    const InputRecord r = record("cam");
    EXPECT_EQ(r.history.back().packets.size(), 500u);
    EXPECT_EQ(r.hdr.get()["eotf"], 2);
    EXPECT_EQ(r.colorspace, "Rec.2020");
    EXPECT_EQ(r.fps, 50);

    hooks.forgetInput("cam");
    const std::lock_guard lock(inputsMutex);
    EXPECT_EQ(inputs.count("cam"), 0u);
}

}  // namespace
}  // namespace kvn::sdi::test
