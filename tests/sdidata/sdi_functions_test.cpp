// The SDI functions on a show of the test's own: settings they store,
// packets and camera commands they queue, and their errors.
#include "sdi_fixture.h"
#include "devices/sdi/data/camera_functions.h"
#include "devices/sdi/data/sdi_functions.h"
#include "devices/sdi/scte104.h"
#include "model/api_error.h"
#include "model/preset_ext.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi::test {
namespace {

// Calls go in by name as text, and their effect is read back from the process-wide settings and
// output records. Those outlive a single test, while the functions object is made anew for each
// one.
class Functions : public SdiShow {
protected:
    std::unique_ptr<SdiFunctions> functions;
    void SetUp() override
    {
        // Runs first, so that whatever the base prepares is in place before SdiFunctions is given
        // the store.
        SdiShow::SetUp();
        functions = std::make_unique<SdiFunctions>(store);
    }
    // The function's error text; empty when it succeeded.
    std::string run(const std::string& name, const std::string& value = {}, const std::string& input = {})
    {
        // Turning ApiError into its text lets a test compare success and failure in the same way.
        // A name that functions->run does not know returns false without throwing: that fails the
        // expectation here, although the text returned is still empty.
        try {
            EXPECT_TRUE(functions->run(name, value, input)) << name;
        } catch (const ApiError& e) {
            return e.what();
        }
        return {};
    }
    void startOutput(int index = 0)
    {
        const std::lock_guard lock(outputsMutex);
        // Asking for the record creates it, and its presence is what the functions take for a
        // running output. Without this call outputs.at(index) in the helpers would throw.
        outputRecord(index);
    }
    std::deque<Packet> queued(int index = 0)
    {
        const std::lock_guard lock(outputsMutex);
        // Returns a copy taken under the lock, so a test can look through the packets, or run
        // further functions, without holding outputsMutex.
        return outputs.at(index).packetQueue;
    }
    // A splice message has its request as the first operation. A time signal keeps its
    // segmentation in ops[1], so that test reads the description itself.
    Json spliceOp(const Packet& p) { return describeScte104(p.data)["ops"][0]; }
};

// Expected from caption, splice and camera calls made before startOutput.
const char* const kNoOutput = "No DeckLink output is running (External with a DeckLink renderer)";

// Near misses must give false rather than an ApiError: a name with a longer ending, the bare
// prefix, a lower-case letter and a missing prefix. Names are therefore matched whole and with
// their case.
TEST_F(Functions, OnlyTheFourteenNames)
{
    for (const char* name : {"DeckLinkOutputStart", "DeckLink", "DeckLinkcaption", "Caption"})
        EXPECT_FALSE(functions->run(name, "x", ""));
}

TEST_F(Functions, TimecodeModeStartAndUserBits)
{
    // A mode is matched without regard to case but stored in its own spelling, which the next line
    // checks.
    EXPECT_EQ(run("DeckLinkTimecodeMode", "time of day (utc)"), "");
    EXPECT_EQ(settingsCopy().tcMode, "Time of Day (UTC)");
    // Input mode needs an input that the show has. The refusal comes before anything is stored, so
    // the mode set above stays.
    EXPECT_EQ(run("DeckLinkTimecodeMode", "Input"), "Input not found");
    EXPECT_EQ(settingsCopy().tcMode, "Time of Day (UTC)");
    addInput("K", "DeckLink");
    EXPECT_EQ(run("DeckLinkTimecodeMode", "Input", "K"), "");
    EXPECT_EQ(settingsCopy().tcInput, "K");
    EXPECT_EQ(run("DeckLinkTimecodeMode", "Sometimes"),
              "Value = Off, TimeOfDay, TimeOfDayUTC, FreeRun, RecordRun, InputOnAir or Input");

    setSettings(R"({"tcMode": "Time of Day"})");
    // Taken as a base because the mode changes above may have jammed the clock already. The set
    // below changes two settings at once, the start and the mode, which leaves Time of Day for
    // Free Run.
    const std::uint64_t jams = jamCount();
    EXPECT_EQ(run("DeckLinkTimecodeSet", "10:00:00;00"), "");
    EXPECT_EQ(settingsCopy().tcStart, "10:00:00;00");
    EXPECT_EQ(settingsCopy().tcMode, "Free Run");
    // One jam a set: a second would restart the count, and an output frame
    // made between the two would show the start twice.
    EXPECT_EQ(jamCount(), jams + 1);
    EXPECT_EQ(run("DeckLinkTimecodeSet", "10:00:00;00"), "");  // nothing changed: jammed all the same
    EXPECT_EQ(jamCount(), jams + 2);
    EXPECT_EQ(run("DeckLinkTimecodeSet", "25:00:00:00"), "Value = hh:mm:ss:ff");

    EXPECT_EQ(run("DeckLinkTimecodeUserBits", "1a2B3c4D"), "");
    EXPECT_EQ(settingsCopy().userBits, "1a2B3c4D");
    // Nine digits are one too many, and a space is no hex digit. The word is matched with its case
    // here, so "off" is refused.
    for (const char* bad : {"123456789", "", "off", "12 34"})
        EXPECT_EQ(run("DeckLinkTimecodeUserBits", bad), "Value = Off, Date or up to 8 hex digits") << bad;
}

TEST_F(Functions, CaptionsNeedAnOutputAndKeepTheHistory)
{
    // The empty text is refused ahead of the check for an output, since none is running yet.
    EXPECT_EQ(run("DeckLinkCaption", ""), "Value = the caption text");
    setSettings(R"({"cea608": false})");
    EXPECT_EQ(run("DeckLinkCaption", "one"), kNoOutput);  // even with captions off
    startOutput();
    EXPECT_EQ(run("DeckLinkCaption", "two"),
              "Captions are off (Settings \u25B8 DeckLink \u25B8 SDI Data: CEA-608/708 or Teletext)");
    setSettings(R"({"cea608": true, "teletext": true})");
    EXPECT_EQ(run("DeckLinkCaption", "three"), "");
    // "two" was refused because captions were off, yet it is in the history and goes out above
    // "three". "one", which met no output, is not there.
    EXPECT_EQ(functions->captionLines(), (std::deque<std::string>{"two", "three"}));
    {
        // The block frees outputsMutex before DeckLinkCaptionClear runs, as that call works on the
        // output records itself.
        const std::lock_guard lock(outputsMutex);
        const OutputRecord& r = outputs.at(0);
        // With both settings on, one caption feeds both encoders, each with its own pending flag.
        // Teletext gets the whole two-line history, not just the new line.
        EXPECT_TRUE(r.captionsPending && r.teletextPending);
        EXPECT_FALSE(r.captionEncoder.queue608.empty());
        EXPECT_EQ(r.teletextEncoder.lines.size(), 2u);
    }
    EXPECT_EQ(run("DeckLinkCaptionClear"), "");
    EXPECT_TRUE(functions->captionLines().empty());
    const std::lock_guard lock(outputsMutex);
    EXPECT_TRUE(outputs.at(0).teletextEncoder.lines.empty());
}

// Event numbers follow the calls and message numbers the packets: the refused first call uses up
// event 1, so the first queued splice is event 2 in message 1.
TEST_F(Functions, SplicesCountTheirEventsEvenWithoutOutputs)
{
    EXPECT_EQ(run("DeckLinkSpliceStart", "30"), kNoOutput);  // takes event 1
    startOutput();
    EXPECT_EQ(run("DeckLinkSpliceStart", "30"), "");
    EXPECT_EQ(run("DeckLinkSpliceStart", "30,0"), "");
    EXPECT_EQ(run("DeckLinkSpliceStart", "7000"), "");
    EXPECT_EQ(run("DeckLinkSpliceEnd", "0,0"), "");
    EXPECT_EQ(run("DeckLinkSpliceCancel"), "");
    EXPECT_EQ(run("DeckLinkSpliceEnd", "5,100,42"), "");
    const std::deque<Packet> q = queued();
    // This must stop the test on failure, because the loop below uses the queue's positions to
    // index the six rows of want.
    ASSERT_EQ(q.size(), 6u);
    for (const Packet& p : q)
        EXPECT_EQ(std::make_tuple(p.did, p.sdid, p.line), std::make_tuple(0x41, 0x07, 0u));
    // One row for each queued call, in order. A pre-roll of 0 gives types 2 and 4 in place of 1
    // and 3, and a start without one gets 4000 ms. 7000 s is held to 6553.5 s, which is 65535
    // tenths. The end and the cancel without an event number reuse event 4, the last start's. In
    // "5,100,42" the 100 is the pre-roll and 42 the event, while the duration stays 0.
    const struct {
        int type, event, preroll;
        double duration;
        bool autoReturn;
    } want[] = {{1, 2, 4000, 30, true}, {2, 3, 0, 30, true},  {1, 4, 4000, 6553.5, true},
                {4, 4, 0, 0, false},    {5, 4, 4000, 0, true}, {3, 42, 100, 0, false}};
    for (std::size_t i = 0; i < q.size(); ++i) {
        const Json op = spliceOp(q[i]);
        EXPECT_EQ(op["spliceType"], want[i].type) << i;
        EXPECT_EQ(op["eventId"], want[i].event) << i;
        EXPECT_EQ(op["prerollMs"], want[i].preroll) << i;
        EXPECT_DOUBLE_EQ(op["breakDuration"].get<double>(), want[i].duration) << i;
        EXPECT_EQ(op["autoReturn"], want[i].autoReturn) << i;
    }
    // Each message its own number, the first having gone nowhere.
    EXPECT_EQ(describeScte104(q[0].data)["messageNumber"], 1);
    EXPECT_EQ(describeScte104(q[5].data)["messageNumber"], 6);
}

TEST_F(Functions, TimeSignalAfdAndRawPackets)
{
    startOutput();
    for (const char* bad : {"", "x"})
        EXPECT_EQ(run("DeckLinkTimeSignal", bad),
                  "Value = segmentation type (e.g. 0x34)[,duration s[,pre-roll ms[,event id]]]")
            << bad;
    // The duration is cut to whole seconds, not rounded: 90.9 becomes 90.
    EXPECT_EQ(run("DeckLinkTimeSignal", "0x34,90.9,2000,7"), "");
    const Json ts = describeScte104(queued().back().data);
    EXPECT_EQ(ts["ops"][1]["segmentationType"], 0x34);
    EXPECT_EQ(ts["ops"][1]["duration"], 90);
    EXPECT_EQ(ts["ops"][1]["segmentationEventId"], 7);

    EXPECT_EQ(run("DeckLinkAFD", "9"), "");
    EXPECT_EQ(settingsCopy().afd, "9");
    EXPECT_EQ(run("DeckLinkAFD", "16"), "Value = Off or an AFD code 0-15 (8 full frame, 9 4:3, 10 16:9 \u2026)");
    // An empty value means Off, whereas 16, the first number past the range, is refused.
    EXPECT_EQ(run("DeckLinkAFD", ""), "");
    EXPECT_EQ(settingsCopy().afd, "Off");

    const std::string packetText = "Value = DID SDID and the data in hex, optionally @line (e.g. 51 54 01 02 03 @12)";
    // In turn: no SDID, a DID that is not hex, a line with no packet before it, and a single bad
    // digit inside a byte.
    for (const char* bad : {"51", "zz 01", "@-5", "51 5G 01"})
        EXPECT_EQ(run("DeckLinkAncSend", bad), packetText) << bad;
    std::string long256 = "51 54";
    // Builds 256 data bytes, one over the limit. DID and SDID do not count towards it, as an
    // ancillary packet's data count is one byte that covers the data alone.
    for (int i = 0; i < 256; ++i)
        long256 += " 01";
    EXPECT_EQ(run("DeckLinkAncSend", long256), "At most 255 data bytes");
    EXPECT_EQ(run("DeckLinkAncSend", "51 54 01 02 03 @12"), "");
    const Packet sent = queued().back();
    EXPECT_EQ(std::make_tuple(sent.did, sent.sdid, sent.line, sent.data), std::make_tuple(0x51, 0x54, 12u, Bytes{1, 2, 3}));
    // A negative line falls back to 0, the line that the splice packets carry too, and a packet
    // without data bytes is still queued.
    EXPECT_EQ(run("DeckLinkAncSend", "51 54 @-5"), "");
    EXPECT_EQ(queued().back().line, 0u);
}

class CameraFunctions : public Functions {
protected:
    Bytes lastCommand()
    {
        const std::lock_guard lock(outputsMutex);
        // Output 0 must exist and hold at least one command, since back() on an empty deque is
        // undefined.
        return outputs.at(0).cameraCommandQueue.back();
    }
};

// Commands are checked by byte position: 0 is the camera, 1 the length, 4 and 5 the parameter's
// pair of numbers, 7 the operation, and the values start at 8.
TEST_F(CameraFunctions, CommandsToANumberAllOrAnInputsCamera)
{
    EXPECT_EQ(run("DeckLinkCameraControl", "1 Iris 0.5"), kNoOutput);
    startOutput();
    EXPECT_EQ(run("DeckLinkCameraControl", "All ColorBars 5"), "");
    EXPECT_EQ(lastCommand()[0], 255);
    EXPECT_EQ(run("DeckLinkCameraControl", "1 Focus +=0.05"), "");
    EXPECT_EQ(lastCommand()[7], 1);  // offset, not assign
    // A single value for a four-value parameter is spread over all four. The length is 4 bytes
    // plus 4 × 2, and the first value (bytes 8-9) must equal the last (bytes 14-15).
    EXPECT_EQ(run("DeckLinkCameraControl", "1 Lift 0.1"), "");
    const Bytes lift = lastCommand();
    EXPECT_EQ(lift[1], 4 + 8);  // four 16-bit values
    EXPECT_EQ(Bytes(lift.begin() + 8, lift.begin() + 10), Bytes(lift.begin() + 14, lift.begin() + 16));
    // A parameter can be given by name or by its dotted pair: Offset comes out as 6.1, and "8.3"
    // is used as written.
    EXPECT_EQ(run("DeckLinkCameraControl", "2 Offset 3"), "");
    EXPECT_EQ(std::make_pair(lastCommand()[4], lastCommand()[5]), std::make_pair(std::uint8_t(6), std::uint8_t(1)));
    EXPECT_EQ(run("DeckLinkCameraControl", "2 8.3 0.5"), "");
    EXPECT_EQ(std::make_pair(lastCommand()[4], lastCommand()[5]), std::make_pair(std::uint8_t(8), std::uint8_t(3)));
    EXPECT_EQ(run("DeckLinkCameraControl", "3 WhiteBalance 5600,10"), "");
    EXPECT_EQ(lastCommand()[5], 2);
    EXPECT_EQ(run("DeckLinkCameraControl", "1 AutoFocus"), "");
    EXPECT_EQ(run("DeckLinkCameraControl", "1 Iris 1e400"), "");  // clamped by the encoder

    addInput("K", "DeckLink");
    EXPECT_EQ(run("DeckLinkCameraControl", "Iris 0.5", "K"),
              "Input Cam K has no Blackmagic camera number (Input Settings \u25B8 SDI Data)");
    setPresetExt(store, "sdiCameras", {{"K", 7}}, true);
    // The input's own camera number wins over the one in the text, so the command goes to 7 and
    // not to 3.
    EXPECT_EQ(run("DeckLinkCameraControl", "3 Iris 0.5", "K"), "");
    EXPECT_EQ(lastCommand()[0], 7);
}

// The text is checked from left to right: camera, then parameter, then values. "300 Iris"
// therefore complains of the camera although the value is missing as well.
TEST_F(CameraFunctions, Errors)
{
    startOutput();
    const struct {
        const char* value;
        std::string error;
    } cases[] = {
        {"", "Value = <camera> <parameter> [value] (e.g. 1 Iris 0.5)"},
        {"0 Iris 1", "Camera number 1-254 or All"},
        {"300 Iris", "Camera number 1-254 or All"},
        {"1x Iris", "Camera number 1-254 or All"},
        {"1", "Parameter missing (e.g. Iris, Focus, Gain)"},
        {"1 Nope", "Unknown camera parameter Nope (Iris, Focus, AutoFocus, Zoom, Gain, ISO, WhiteBalance, ShutterSpeed, "
                   "Lift, Gamma, ColorGain, ColorBars \u2026)"},
        {"1 OIS", "OIS takes 1 values (1 on, 0 off)"},
        {"1 Iris", "Iris needs a value"},
        {"1 WhiteBalance 5600", "WhiteBalance takes 2 values (colour temperature 2500-10000 K, tint -50\u202650)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("DeckLinkCameraControl", c.value), c.error) << c.value;
    // Locked only after the loop, once the functions are done with the records. A refused command
    // must leave nothing in the queue.
    const std::lock_guard lock(outputsMutex);
    EXPECT_TRUE(outputs.at(0).cameraCommandQueue.empty());
}

TEST_F(CameraFunctions, TallyAndCameraNumbers)
{
    // An empty value toggles: the default true becomes false, then true again. "Off" sets the
    // state, so giving it twice does not turn the tally back on.
    EXPECT_EQ(run("DeckLinkCameraTally"), "");
    EXPECT_FALSE(settingsCopy().tally);
    EXPECT_EQ(run("DeckLinkCameraTally"), "");
    EXPECT_TRUE(settingsCopy().tally);
    EXPECT_EQ(run("DeckLinkCameraTally", "Off"), "");
    EXPECT_EQ(run("DeckLinkCameraTally", "Off"), "");
    EXPECT_FALSE(settingsCopy().tally);

    EXPECT_EQ(run("DeckLinkCameraNumber", "3"), "Input not found");
    addInput("K", "DeckLink");
    EXPECT_EQ(run("DeckLinkCameraNumber", "7", "K"), "");
    EXPECT_EQ(cameraNumberOf(store, "K"), 7);
    // Both values lie just outside 0-254, and a refusal must leave the stored 7 alone.
    for (const char* bad : {"255", "-1"})
        EXPECT_EQ(run("DeckLinkCameraNumber", bad, "K"), "Value = camera number 1-254 (0 or empty = none)") << bad;
    EXPECT_EQ(cameraNumberOf(store, "K"), 7);
    // An empty value removes the number, and an input without one reads as 0.
    EXPECT_EQ(run("DeckLinkCameraNumber", "", "K"), "");
    EXPECT_EQ(cameraNumberOf(store, "K"), 0);
}

}  // namespace
}  // namespace kvn::sdi::test
