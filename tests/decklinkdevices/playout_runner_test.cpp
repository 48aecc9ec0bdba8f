// The playout runner over a scripted card (its stream time set by the
// test, every frame kept until the test completes it) and a scripted host:
// opening and its failures, the slot choice on the card's timeline (late
// pictures, running ahead, the statistics window, late streaks), the frame
// pool, field pairing, sound blocks, the dressing of frames with what the
// SDI data module hands, and the rows and objects of the card frames.
#include "devices/decklink/decklink_output.h"
#include "devices/decklink/output_frames.h"
#include "devices/decklink/playout_runner.h"
#include "devices/decklink/sdi_hooks.h"
#include "scripted_card.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace kvn::decklink::test {
namespace {

// The size of the scripted production. The mode Auto looks for this size, so a card that has only
// 32x18 is refused.
constexpr int kW = 64, kH = 36;

// Gives the same `next` to each frame the runner prepares and notes the calls. The runner can work
// on a thread of its own, so both lists are filled under the mutex.
class RecordingSdi : public sdi::DeviceHooks {
public:
    sdi::OutputFrameData prepareOutputFrame(int, const sdi::OutputDesc&, std::uint64_t sequence, std::int64_t slot) override
    {
        std::lock_guard lock(mutex);
        prepared.emplace_back(sequence, slot);
        return next;
    }
    void outputFrameCompleted(int, std::uint64_t sequence, bool dropped) override
    {
        std::lock_guard lock(mutex);
        completed.emplace_back(sequence, dropped);
    }
    bool tenBitWanted() override { return tenBit; }
    bool timecodeOn() override { return timecode; }

    std::mutex mutex;
    sdi::OutputFrameData next;
    std::vector<std::pair<std::uint64_t, std::int64_t>> prepared;
    std::vector<std::pair<std::uint64_t, bool>> completed;
    bool tenBit = false;
    bool timecode = true;
};

// Info and warning lines logged while it lives.
struct Lines {
    // Qt has one message handler for the whole process, and it is a plain function, so the lines
    // go to a static list instead of a member. While an object of this type lives, the lines are
    // recorded and not passed on to the previous handler, which the destructor puts back.
    Lines() { previous = qInstallMessageHandler(&Lines::record); }
    ~Lines() { qInstallMessageHandler(previous); }
    static void record(QtMsgType, const QMessageLogContext&, const QString& text) { texts() << text; }
    static QStringList& texts()
    {
        static QStringList list;
        return list;
    }
    // Counts the lines that contain the text, so a part of a message is enough.
    static int count(const QString& part) { return int(texts().filter(part).size()); }
    QtMessageHandler previous;
};

class PlayoutRunner : public ::testing::Test {
public:
    // The hooks and the device have to be in place before a runner opens. The recorded lines are
    // static and outlive a test, so they are emptied here.
    void SetUp() override
    {
        sdi = std::make_shared<RecordingSdi>();
        sdi::installDeviceHooks(sdi);
        host.card = &card;
        useModes({cardMode("p25", kW, kH, 25000, 1000)});
        Lines::texts().clear();
    }
    // The runner is stopped and destroyed before the hooks are taken away, so it does not lose
    // them while it still has frames on the card.
    void TearDown() override
    {
        if (runner)
            runner->stop();
        runner.reset();
        sdi::installDeviceHooks(nullptr);
    }
    // Replaces the scripted device as a whole. A test calls it before open(), since the mode,
    // keying and channel count are chosen while opening.
    void useModes(std::vector<ModeInfo> modes, bool external = true, bool internal = true, int channels = 16)
    {
        host.device = cardDevice(card, std::move(modes), external, internal, channels);
    }
    OutCfg cfg(std::string latency = "Low", std::string mode = "p25")
    {
        OutCfg c;
        c.device = "name:Scripted#1";
        c.latency = std::move(latency);
        c.mode = std::move(mode);
        return c;
    }
    // The new runner is built before the old one is destroyed, but opened after. A reference from
    // an earlier call is dead once this is called again.
    Runner& open(const OutCfg& c)
    {
        runner = std::make_unique<Runner>(0, host);
        QString error;
        EXPECT_TRUE(runner->open(c, &error)) << error.toStdString();
        // The host's clock counts milliseconds; pictures given before the preroll is out would be
        // ignored.
        host.now = host.now + 1000;  // past the preroll
        return *runner;
    }
    // Uses a runner of its own, so the fixture's stays as it was, and it is destroyed before the
    // caller looks at the card.
    QString openError(const OutCfg& c)
    {
        Runner failing(0, host);
        QString error;
        EXPECT_FALSE(failing.open(c, &error));
        return error;
    }
    static std::vector<std::uint8_t> picture(std::uint8_t value, int rowBytes = kW * 2, int height = kH)
    {
        return std::vector<std::uint8_t>(std::size_t(rowBytes) * std::size_t(height), value);
    }
    // Builds the picture in the form the open runner asked for, two bytes a pixel for UYVY and
    // four for BGRA, so it serves with and without keying. A runner has to be open.
    void present(std::uint8_t value = 100)
    {
        std::vector<std::uint8_t> p = picture(value, runner->width() * (runner->readBackFormat() == CaptureFormat::Uyvy ? 2 : 4),
                                              runner->height());
        runner->present(p, 0);
    }
    // The card's position in frames (the mode's 1000-tick frames).
    void cardAt(double frames) { card.streamTime = std::llround(frames * 1000); }
    // The slots of the frames handed after the preroll.
    std::vector<std::int64_t> slots()
    {
        std::vector<std::int64_t> out;
        for (const Handed& h : card.handed())
            out.push_back(h.slot);
        return out;
    }
    // The tap made last belongs to the open runner. It is null when the output has no sound, so
    // writeTap() may be used only with sound on.
    std::shared_ptr<AudioTap> tap() { return host.taps.empty() ? nullptr : host.taps.back(); }
    // `frames` are sample frames over all channels of the tap; at 25 fps one picture takes 1920 of
    // them.
    void writeTap(float value, int frames)
    {
        std::vector<float> samples(std::size_t(frames) * std::size_t(tap()->channels), value);
        tap()->ring.write(samples.data(), std::uint64_t(frames));
    }
    // A block without samples counts as silent too.
    static bool silent(const SoundBlock& block)
    {
        return std::all_of(block.samples.begin(), block.samples.end(), [](std::int32_t s) { return s == 0; });
    }

    ScriptedCard card;
    ScriptedHost host;
    std::shared_ptr<RecordingSdi> sdi;
    // Declared last so that it is destroyed first, while the card, the host and the hooks it uses
    // still exist.
    std::unique_ptr<Runner> runner;
};

TEST_F(PlayoutRunner, OpeningFailsWithTheReason)
{
    // Half the production's size at the same rate, so that only the size keeps Auto from choosing
    // it.
    const ModeInfo small = cardMode("p25", 32, 18, 25000, 1000);
    const struct {
        const char* name;
        std::function<void(PlayoutRunner&, OutCfg&)> setUp;
        const char* error;
    } cases[] = {
        {"no device", [](PlayoutRunner&, OutCfg& c) { c.device = "name:Other#1"; }, "Device not found"},
        {"no device, the driver hung",
         [](PlayoutRunner& t, OutCfg& c) {
             // The device is missing in this case, the one before and the one after; the state of
             // the host decides which reason is given. A hung driver or an unfinished discovery
             // goes before a plain "not found".
             c.device = "name:Other#1";
             t.host.responsive = false;
         },
         "The DeckLink driver is not responding (restart the computer)"},
        {"no device before the first discovery",
         [](PlayoutRunner& t, OutCfg& c) {
             c.device = "name:Other#1";
             t.host.known = false;
         },
         "The DeckLink devices are still being discovered (try again in a moment)"},
        {"no playout", [](PlayoutRunner& t, OutCfg&) { t.card.refuse = {"Output"}; }, "The device cannot play out"},
        {"no mode of the production's format",
         [small](PlayoutRunner& t, OutCfg& c) {
             t.useModes({small});
             c.mode = "Auto";
         },
         "Scripted has no output format for 64x36 at 25.00 fps"},
        {"no mode of that name", [](PlayoutRunner&, OutCfg& c) { c.mode = "Nope"; }, "Scripted has no output format Nope"},
        {"every way of enabling video refused",
         [](PlayoutRunner& t, OutCfg&) { t.card.refuse = {"EnableVideoOutput 7", "EnableVideoOutput 6", "EnableVideoOutput 0"}; },
         "Unable to open Scripted p25 (in use by another application?)"},
        {"key and fill on a card without external keying",
         [](PlayoutRunner& t, OutCfg& c) {
             t.useModes({cardMode("p25", kW, kH, 25000, 1000)}, false, true);
             c.keying = "Premultiplied";
         },
         "The device does not support Key + Fill output"},
        {"internal keying on a card without it",
         [](PlayoutRunner& t, OutCfg& c) {
             t.useModes({cardMode("p25", kW, kH, 25000, 1000)}, true, false);
             c.keying = "Internal Key";
         },
         "The device does not support internal keying"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may change the refusals, the state of the host and the modes, so all three are
        // put back before the next one.
        card.refuse.clear();
        host.responsive = host.known = true;
        useModes({cardMode("p25", kW, kH, 25000, 1000)});
        OutCfg config = cfg();
        c.setUp(*this, config);
        EXPECT_EQ(openError(config).toStdString(), c.error);
        // An opening that fails must not leave the card keying.
        EXPECT_EQ(card.keyer, "off");
    }
}

TEST_F(PlayoutRunner, OpeningChoosesModeFormatsLatencyAndSound)
{
    {
        SCOPED_TRACE("Lowest, progressive: each frame at once, stereo sound of the Master");
        Runner& r = open(cfg("Lowest"));
        EXPECT_TRUE(r.synchronous());
        EXPECT_EQ(card.audioChannels, 2);
        EXPECT_EQ(card.streamType, AudioOutputStreamType::Continuous);
        EXPECT_EQ(card.configuration[ConfigurationId::LowLatencyVideoOutput], 1);
        EXPECT_EQ(card.enabledFlags, (std::vector<std::uint32_t>{7})) << "ancillary data with VITC and RP188 up to 576 lines";
        EXPECT_TRUE(card.handed().empty()) << "no preroll";
        // The cases below use the same card, so this runner has to let go of it first.
        runner->stop();
    }
    // The lead aimed at is the preroll less 0.9 of a frame: 2 gives 1.1 and 4 gives 3.1. The
    // card's channels and the tap's are set apart because they can differ: six channels asked of
    // the Master open eight on the card, or two if it has no more, while the tap stays at two.
    const struct {
        const char* name;
        std::vector<ModeInfo> modes;
        std::string latency, audio;
        int audioChannels, cardLimit;
        bool synchronous;
        int preroll;
        double lead;
        int cardChannels, tapChannels;
        std::uint32_t enabled;
    } cases[] = {
        {"Lowest on an interlaced mode plays as Low", {cardMode("i50", kW, kH, 25000, 1000, true)}, "Lowest", "Master", 2, 16,
         false, 2, 1.1, 2, 2, 7},
        {"Normal: four frames", {cardMode("p25", kW, kH, 25000, 1000)}, "Normal", "Master", 2, 16, false, 4, 3.1, 2, 2, 7},
        {"six channels asked of the Master: an 8-channel card, a 2-channel tap", {cardMode("p25", kW, kH, 25000, 1000)}, "Low",
         "Master", 6, 16, false, 2, 1.1, 8, 2, 7},
        {"a card of 2 channels", {cardMode("p25", kW, kH, 25000, 1000)}, "Low", "Master", 6, 2, false, 2, 1.1, 2, 2, 7},
        {"no sound", {cardMode("p25", kW, kH, 25000, 1000)}, "Low", "None", 2, 16, false, 2, 1.1, 0, 0, 7},
        {"1080 lines carry RP188 only", {cardMode("p25", 1920, 1080, 25000, 1000)}, "Low", "Master", 2, 16, false, 2, 1.1, 2,
         2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These lists grow with each opening, so they are emptied to see this case alone.
        card.enabledFlags.clear();
        card.audioChannels = 0;
        host.taps.clear();
        card.handed_.clear();
        useModes(c.modes, true, true, c.cardLimit);
        OutCfg config = cfg(c.latency, c.modes[0].name.toStdString());
        config.audio = c.audio;
        config.audioChannels = c.audioChannels;
        Runner& r = open(config);
        EXPECT_EQ(r.synchronous(), c.synchronous);
        EXPECT_EQ(r.prerollCount(), c.preroll);
        EXPECT_NEAR(r.targetLead(), c.lead, 1e-9);
        EXPECT_EQ(slots().size(), std::size_t(c.preroll)) << "black preroll frames";
        EXPECT_EQ(card.audioChannels, c.cardChannels);
        EXPECT_EQ(host.taps.empty() ? 0 : host.taps.back()->channels, c.tapChannels);
        EXPECT_EQ(card.enabledFlags, (std::vector<std::uint32_t>{c.enabled}));
        // Only Normal leaves the card's low latency setting off. An interlaced mode asked for
        // Lowest plays with a preroll like Low but still has it on.
        EXPECT_EQ(card.configuration[ConfigurationId::LowLatencyVideoOutput], c.latency != "Normal");
        runner->stop();
        EXPECT_TRUE(host.taps.empty()) << "the tap goes with the stop";
    }
}

TEST_F(PlayoutRunner, TenBitFramesKeyingAndFallbacks)
{
    // Both this flag and the module's wish are set before opening, since the frame format is
    // chosen there. Ten bits need a v210 row in place of the UYVY one of 3840 bytes.
    card.flags[AttributeId::VancRequires10BitFrames] = true;
    sdi->tenBit = true;
    useModes({cardMode("p25", 1920, 1080, 25000, 1000)});
    open(cfg());
    ASSERT_FALSE(card.handed().empty());
    // 1967 / 48 is 40 in whole numbers, and 40 x 128 = 5120.
    EXPECT_EQ(card.handed()[0].bytes.size(), std::size_t(5120) * 1080) << "v210 rows of ((1920 + 47) / 48) x 128 bytes";
    EXPECT_EQ(runner->capabilitiesJson()["tenBitFrames"], true);
    runner->stop();

    card.handed_.clear();
    // Ten bits are still wanted here, but the key needs an alpha channel, so the keying decides
    // the format.
    OutCfg straight = cfg();
    straight.keying = "Straight";
    open(straight);
    EXPECT_EQ(card.keyer, "external 255");
    EXPECT_EQ(runner->readBackFormat(), CaptureFormat::Bgra);
    EXPECT_EQ(card.handed()[0].bytes.size(), std::size_t(1920) * 4 * 1080) << "keying plays BGRA, never v210";
    // Byte 3 of a BGRA pixel is the alpha; an opaque black preroll would cover what lies under the
    // key.
    EXPECT_EQ(card.handed()[0].bytes[3], 0) << "the preroll is transparent black";
    runner->stop();
    EXPECT_EQ(card.keyer, "off");

    // Of the flags, 1 stands for ancillary data and 4 for RP188. Refusing 5 makes the runner try
    // 4, which gives up the packets but keeps the timecode.
    card.refuse = {"EnableVideoOutput 5"};
    card.enabledFlags.clear();
    open(cfg());
    EXPECT_EQ(card.enabledFlags, (std::vector<std::uint32_t>{5, 4})) << "without ancillary data, with RP188";
    EXPECT_EQ(runner->capabilitiesJson()["ancillary"], false);
    EXPECT_EQ(runner->capabilitiesJson()["timecode"], true);
    runner->stop();
    // With 4 refused as well only plain video is left, and the output still opens.
    card.refuse = {"EnableVideoOutput 5", "EnableVideoOutput 4"};
    card.enabledFlags.clear();
    open(cfg());
    EXPECT_EQ(card.enabledFlags, (std::vector<std::uint32_t>{5, 4, 0}));
    EXPECT_EQ(runner->capabilitiesJson()["timecode"], false);
}

// Opening with Low fills slots 0 and 1. The two pictures in time take slots 2 and 3, each two
// frames ahead of the card.
TEST_F(PlayoutRunner, APictureTooLateJumpsAheadWithTheSkippedSlotsSound)
{
    Lines lines;
    open(cfg());
    // 25 blocks of sound. With an empty tap the skipped slot's block would be silent and could not
    // be told from one filled in.
    writeTap(0.25f, 48000);
    cardAt(0);
    present();  // slot 2
    cardAt(1);
    present();  // slot 3
    ASSERT_EQ(runner->nextSlot(), 4);
    // Slot 4 would be only 0.8 ahead, so the runner takes a later one: the card's position, the
    // lead and half a frame, 3.2 + 1.1 + 0.5 = 4.8, rounded up to 5. Slot 4 gets no picture, but
    // its sound goes out all the same so that the sound has no gap.
    cardAt(3.2);  // 0.8 ahead, the lead is 1.1
    writeTap(0.25f, 3 * 1920);
    present();
    EXPECT_EQ(slots(), (std::vector<std::int64_t>{0, 1, 2, 3, 5})) << "ceil(3.2 + 1.6) = 5";
    const std::vector<SoundBlock> sound = card.sound();
    ASSERT_EQ(sound.size(), 6u);
    EXPECT_EQ(sound[4].start, 4 * 1920) << "the skipped slot's sound is scheduled";
    EXPECT_FALSE(silent(sound[4]));
    EXPECT_EQ(sound[5].start, 5 * 1920);
    EXPECT_TRUE(silent(sound[0]) && silent(sound[1])) << "the preroll's";
    EXPECT_EQ(Lines::count("a picture too late for its slot, the frame on air held one frame longer"), 1);
    EXPECT_EQ(runner->frames(), 3);

    // 4.7 frames ahead: left out, with one block of sound.
    const std::uint64_t waiting = tap()->ring.available();
    // The limit for leaving out a picture at once is the lead plus 3.5, here 4.6. The block of
    // sound is taken from the tap with it, or the sound would fall behind the pictures by a frame
    // each time.
    cardAt(double(runner->nextSlot()) - 4.7);
    present();
    EXPECT_EQ(slots().size(), 5u);
    EXPECT_EQ(runner->dropped(), 1);
    EXPECT_EQ(runner->frames(), 3);
    EXPECT_EQ(waiting - tap()->ring.available(), 1920u);
    EXPECT_EQ(Lines::count("running ahead of the card, a picture left out"), 1);
}

TEST_F(PlayoutRunner, AStallMakesTheCardRepeatAndAWindowTooFarAheadLeavesOneOut)
{
    Lines lines;
    open(cfg());
    cardAt(0);
    present();
    // The next slot is 3, so the card stands at 5 and has nothing to show for the slots in
    // between.
    cardAt(double(runner->nextSlot()) + 2);  // the card went past: ahead -2
    present();
    EXPECT_EQ(Lines::count("no picture for a while, the card repeated frames"), 1);
    // 75 pictures at 3.2 frames ahead (more than lead + 2, less than lead + 3.5): the 75th is left out.
    const std::int64_t before = runner->dropped();
    // 3.2 lies between 1.1 + 2 = 3.1 and 1.1 + 3.5 = 4.6, so no single picture is left out at
    // once; only the whole window shows that the output runs too far ahead.
    for (int i = 0; i < 75; ++i) {
        cardAt(double(runner->nextSlot()) - 3.2);
        present();
        // Gives one frame back for each picture, or the pool of twelve would run out and add drops
        // of its own.
        card.complete(CompletionResult::Completed);
    }
    EXPECT_EQ(runner->dropped(), before + 1);
}

// Beside dropped and late, the slots in which the card played its last
// frame again: those left behind on its timeline, or at once the frame
// periods that passed without a frame. Their share (with the late frames)
// over the last ten seconds colours the output.
TEST_F(PlayoutRunner, RepeatedSlotsAreCountedAndTheirShareColoursTheOutput)
{
    open(cfg());
    cardAt(0);
    present();  // slot 2
    cardAt(double(runner->nextSlot()) + 2);  // the card at 5, the next slot 3
    present();
    EXPECT_EQ(slots().back(), 7) << "ceil(1.1 + 5 + 0.5)";
    // The picture went to slot 7 while 3 was next, and 7 - 3 = 4.
    EXPECT_EQ(runner->repeated(), 4) << "slots 3 to 6 held the frame of slot 2";
    runner->stop();

    open(cfg("Lowest"));
    ASSERT_TRUE(runner->synchronous());
    present();
    // One period at 25 fps. Without a timeline on the card the gaps are taken from the host's
    // clock: 200 ms later are five periods, of which the new picture fills one.
    host.now = host.now + 40;
    present();
    EXPECT_EQ(runner->repeated(), 0) << "one frame a period";
    host.now = host.now + 200;
    present();
    EXPECT_EQ(runner->repeated(), 4) << "five periods, one frame";

    // Twelve seconds of each cadence: a frame left out every so often.
    struct Case {
        int every, missed;
        RendererHealth health;
    } cases[] = {
        {0, 0, RendererHealth::Good},
        {200, 1, RendererHealth::Good},   // 0.5 %
        {20, 1, RendererHealth::Amber},   // 4.8 %
        {4, 2, RendererHealth::Red},      // a third
        {0, 0, RendererHealth::Good},     // the trouble ten seconds ago is forgotten
    };
    for (const Case& c : cases) {
        // 300 periods of 40 ms are 12 seconds, longer than the ten-second window, so nothing of
        // the case before is left in the share.
        for (int i = 1; i <= 300; ++i) {
            host.now = host.now + 40 * (c.every != 0 && i % c.every == 0 ? 1 + c.missed : 1);
            present();
        }
        EXPECT_EQ(playoutHealth(*runner), c.health) << c.every << " " << runner->recentTroubleShare();
    }
}

TEST_F(PlayoutRunner, ThreeLateFramesRaiseTheLeadAndTheCooldownHoldsIt)
{
    Lines lines;
    open(cfg());
    // Two frames ahead is more than the lead of 1.1 and less than the window's limit, so neither a
    // jump nor a drop disturbs the slots while the late frames are counted.
    const auto presentAhead = [&] {
        cardAt(double(runner->nextSlot()) - 2);
        present();
    };
    // The card completes its oldest frame first, so the next two completions belong to the
    // preroll, and the first late picture counted is this one.
    presentAhead();
    card.complete(CompletionResult::DisplayedLate);  // the preroll's: neither counted nor a streak
    card.complete(CompletionResult::DisplayedLate);
    EXPECT_EQ(runner->late(), 0);
    for (int i = 0; i < 3; ++i) {
        presentAhead();
        card.complete(CompletionResult::DisplayedLate);
    }
    const std::int64_t slot = runner->nextSlot();
    // The streak takes effect at the next picture: the lead grows by half a frame, from 1.1 to
    // 1.6, and the picture goes one slot further on.
    presentAhead();
    EXPECT_NEAR(runner->targetLead(), 1.6, 1e-9);
    EXPECT_EQ(slots().back(), slot + 1) << "one slot left out";
    EXPECT_EQ(Lines::count("frames shown a frame late, one slot left out"), 1);
    // For the preroll's 2 frames plus 4 more after a raise, late frames are counted but start no
    // streak, as they were already on their way with the old lead.
    for (int i = 0; i < 6; ++i) {  // preroll 2 + 4: no new streak
        card.complete(CompletionResult::DisplayedLate);
        presentAhead();
    }
    EXPECT_NEAR(runner->targetLead(), 1.6, 1e-9);
    // Three late frames after the cooldown raise the lead again, 1.6 + 0.5 = 2.1. The count of
    // late frames has them all: 3 + 6 + 3 = 12.
    for (int i = 0; i < 3; ++i) {
        card.complete(CompletionResult::DisplayedLate);
        presentAhead();
    }
    EXPECT_NEAR(runner->targetLead(), 2.1, 1e-9);
    EXPECT_EQ(runner->late(), 12);
}

TEST_F(PlayoutRunner, APictureBeforeThePrerollIsOutIsNotUsed)
{
    // Opened by hand, because open() would move the clock past the preroll.
    runner = std::make_unique<Runner>(0, host);
    QString error;
    ASSERT_TRUE(runner->open(cfg(), &error));
    // At 99 ms the picture is ignored and counted neither as shown nor as dropped; at 101 ms the
    // next one is used.
    host.now = host.now + 99;
    present();
    EXPECT_EQ(slots().size(), 2u);
    EXPECT_EQ(runner->frames() + runner->dropped(), 0);
    host.now = host.now + 2;
    present();
    EXPECT_EQ(slots().size(), 3u);
}

TEST_F(PlayoutRunner, AMissedReadBackRepeatsThePictureOnceTheCaptureGaveOne)
{
    Lines lines;
    open(cfg("Lowest"));
    // The read-back runs on another thread, so the test waits up to about two seconds for the host
    // to have been asked `count` times. Changing the host's picture any sooner could alter the
    // request before.
    const auto grabbed = [&](std::size_t count) {
        for (int i = 0; i < 2000 && host.grabCount() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return host.grabCount() >= count;
    };
    // The host has no picture yet, so this request misses. It is not counted, since the capture
    // has not given one so far.
    runner->requestReadBack(0);
    ASSERT_TRUE(grabbed(1));
    host.setGrabbed(picture(50));
    runner->requestReadBack(0);
    ASSERT_TRUE(card.waitHanded(1));
    EXPECT_EQ(runner->dropped(), 0) << "a new capture's first miss loses no picture";
    // From here on a miss is a lost picture: it is counted and logged, and the picture of 50 is
    // handed to the card a second time.
    host.setGrabbed({});
    runner->requestReadBack(0);
    ASSERT_TRUE(grabbed(3));
    // The slot is not left empty: the picture before it goes again.
    ASSERT_TRUE(card.waitHanded(2));
    // The count is read after the stop, when the other thread can no longer change it.
    runner->stop();
    EXPECT_EQ(runner->dropped(), 1);
    EXPECT_EQ(Lines::count("decklink: Scripted: picture not read back in time (1 so far)"), 1);
}

TEST_F(PlayoutRunner, TwelveFramesOnTheCardAndOneReleased)
{
    open(cfg());
    // Ten pictures and the two preroll frames fill the pool of twelve, as nothing is completed.
    // Moving the card along keeps each picture two frames ahead, so none is dropped for its time.
    for (int i = 0; i < 10; ++i) {
        cardAt(double(runner->nextSlot()) - 2);
        present();
    }
    ASSERT_EQ(card.held(), 12u);
    // The drop is counted here for want of a card frame; the runner neither waits for one nor
    // makes a thirteenth.
    present();
    EXPECT_EQ(runner->dropped(), 1) << "no free card frame";
    // The card stops completing: asking for pictures never waits.
    for (int i = 0; i < 100; ++i)
        runner->requestReadBack(0);
    ASSERT_TRUE(card.complete(CompletionResult::Completed));
    cardAt(double(runner->nextSlot()) - 2);
    present();
    EXPECT_EQ(card.held(), 12u);
    EXPECT_EQ(card.framesMade, 12) << "the released frame is used again";
}

TEST_F(PlayoutRunner, FieldsOfTwoPicturesMakeOneFrame)
{
    // Both orders of the fields: a height of 480 puts the earlier picture on the odd rows, 36 on
    // the even rows.
    for (const int height : {36, 480}) {
        SCOPED_TRACE(height);
        card.handed_.clear();
        // Frames of the height before may still wait on the card, and they have another size.
        card.queue.clear();
        useModes({cardMode("i50", kW, height, 25000, 1000, true)});
        // Twice the mode's 25 frames a second, so each card frame takes one field from each of two
        // pictures.
        host.rate = 50;  // the production renders fields
        open(cfg("Low", "i50"));
        cardAt(0);
        const auto numbered = [&](std::uint8_t value) { return picture(value, kW * 2, height); };
        // Each row of the picture carries its number, so a row of the card frame tells which
        // picture it came from.
        host.queueDrain(11, {{numbered(10), 1}, {numbered(11), 0}});
        runner->requestReadBack(0);
        // Two frames of preroll and the one made of pictures 10 and 11.
        ASSERT_TRUE(card.waitHanded(3));
        const std::vector<std::uint8_t> frame = card.handed()[2].bytes;
        const int first = height == 480 ? 1 : 0;  // NTSC shows the lower field first
        EXPECT_EQ(frame[std::size_t(first) * kW * 2], 10) << "the earlier picture's field";
        EXPECT_EQ(frame[std::size_t(1 - first) * kW * 2], 11);
        // A row near the bottom of the same field, so the rows alternate down to the end.
        EXPECT_EQ(frame[std::size_t(height - 2 + first) * kW * 2], 10);

        const auto drained = [&](int count) {
            for (int i = 0; i < 2000 && host.drains() < count; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return host.drains() >= count;
        };
        // The host is shared by both heights and its count goes on, so only the drains from here
        // are waited for.
        const int base = host.drains();
        host.queueDrain(12, {{numbered(12), 0}});
        runner->requestReadBack(0);
        ASSERT_TRUE(drained(base + 1));
        // Asked for only after the first drain is done, so that 12 is already held when 14
        // arrives. Its partner 13 did not come, so 12 is given up and 14 is held in its place.
        host.queueDrain(14, {{numbered(14), 0}});
        runner->requestReadBack(0);
        ASSERT_TRUE(drained(base + 2));
        runner->stop();
        EXPECT_EQ(runner->dropped(), 1) << "12 held alone";
        EXPECT_EQ(card.handed().size(), 3u) << "14 is held";
    }
}

TEST_F(PlayoutRunner, SoundAtOnceInTwoBlocksClampedAndWithoutNaN)
{
    open(cfg("Lowest"));
    // Three stereo frames, far less than a block; the rest of the two blocks is filled with zeros,
    // which the seventh value checks. A sample of 1.0 would be 2147483648, one more than 32 bits
    // with a sign can hold, so it ends at 2147483647; 0.5 gives 1073741824, and NaN gives 0.
    const float samples[] = {1.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 2.0f, -3.0f};
    tap()->ring.write(samples, 3);
    present();
    std::vector<SoundBlock> sound = card.sound();
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].samples.size(), std::size_t(2 * 1920 * 2)) << "two blocks while less than one is buffered";
    EXPECT_EQ(std::vector<std::int32_t>(sound[0].samples.begin(), sound[0].samples.begin() + 7),
              (std::vector<std::int32_t>{2147483647, -2147483647 - 1, 0, 1073741824, 2147483647, -2147483647 - 1, 0}));
    // The card's buffer is counted in sample frames, with 1920 to a block. One block waiting, as
    // below, gets one more, and fewer get two.
    card.bufferedSound = 4 * 1920;
    present();
    EXPECT_EQ(card.sound().size(), 1u) << "nothing while four blocks wait";
    card.bufferedSound = 1920;
    present();
    EXPECT_EQ(card.sound().back().samples.size(), std::size_t(1920 * 2));
}

// A picture of 1001/30000 s lasts 1601.6 samples at 48 kHz. Each block runs from one rounded-down
// start to the next: 0, 1601, 3203, 4804, 6406, 8008. So the lengths vary between 1601 and 1602,
// but five blocks are exactly 8008 samples and the sound does not drift.
TEST(PlayoutBlocks, SoundBlocksFollowTheMode)
{
    std::vector<int> ntsc;
    for (int k = 0; k < 5; ++k)
        ntsc.push_back(Runner::audioBlockLength(k, 1001, 30000));
    EXPECT_EQ(ntsc, (std::vector<int>{1601, 1602, 1601, 1602, 1602}));
    EXPECT_EQ(Runner::audioBlockStart(5, 1001, 30000), 8008);
    EXPECT_EQ(Runner::audioBlockLength(7, 1000, 25000), 1920);
}

TEST_F(PlayoutRunner, FramesCarryTimecodesPacketsAndHdr)
{
    // Without this flag set on the card the runner may not be expected to send the high frame rate
    // timecode, the "rphr" entry below.
    card.flags[AttributeId::SupportsHighFrameRateTimecode] = true;
    card.flags[AttributeId::SupportsHdrMetadata] = true;
    sdi->next.hasTimecode = true;
    sdi->next.hours = 10;
    // The older timecodes count at most 30 frames, so 37 is sent as 18 with a mark for the second
    // picture of the pair: 18 x 2 + 1 = 37.
    sdi->next.frames = 37;
    sdi->next.userBits = 7;
    sdi->next.packets = {{0x61, 0x01, 9, 0, {1, 2}}, {0x41, 0x05, 10, 0, {3}}};
    const struct {
        int height;
        std::vector<std::string> timecodes;
    } cases[] = {
        {576,
         {"rphr 10:00:00:37 flags 0", "rplt 10:00:00:18 flags 2", "rplt bits 7", "rpv1 10:00:00:18 flags 2", "rpv1 bits 7",
          "vitc 10:00:00:18 flags 2", "vitc bits 7"}},
        {1080, {"rphr 10:00:00:37 flags 0", "rplt 10:00:00:18 flags 2", "rplt bits 7", "rpv1 10:00:00:18 flags 2", "rpv1 bits 7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        card.handed_.clear();
        useModes({cardMode("p50", 64, c.height, 50000, 1000)});
        open(cfg("Lowest", "p50"));
        // Set after the opening: what the module hands is taken anew for each frame.
        sdi->next.hdr = true;
        present();
        runner->stop();
        ASSERT_EQ(card.handed().size(), 1u);
        const Handed shown = card.handed()[0];
        EXPECT_EQ(shown.timecodes, c.timecodes) << "37 at 50 fps: 18 with the field mark; the HFR timecode carries 37";
        EXPECT_EQ(shown.dids, (std::vector<std::uint8_t>{0x61, 0x41}));
        EXPECT_TRUE(shown.hdr) << "an HDR frame wraps the card frame";
        // Counted per runner, and each height opens a new one, so it is 2 both times.
        EXPECT_EQ(runner->packets(), 2);
    }
    std::lock_guard lock(sdi->mutex);
    EXPECT_EQ(sdi->prepared.back().second, -1) << "a frame shown at once has no slot";
}

TEST(OutputFrames, RowsAndStraightAlpha)
{
    std::vector<std::uint8_t> row(1920 * 2);
    // Bytes that differ from their neighbours, so a swapped or shifted sample shows.
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = std::uint8_t(i * 7);
    // Filled with ones, so that a word the conversion did not write would stand out.
    std::vector<std::uint32_t> words(5120 / 4, 0xFFFFFFFF);
    uyvyToV210Row(row.data(), words.data(), 1920, 5120);
    EXPECT_EQ(v210RowBytes(1920), 5120);
    // A v210 word holds three samples of ten bits, at bits 0, 10 and 20. An eight-bit value is
    // multiplied by 4 to fill ten bits.
    EXPECT_EQ(words[0], std::uint32_t(row[0]) * 4 + std::uint32_t(row[1]) * 4 * 1024 + std::uint32_t(row[2]) * 4 * 1048576);
    EXPECT_EQ(words[1279] & 0x3FF, std::uint32_t(row[3837]) * 4) << "1280 words fill the row exactly";

    // 1280 pixels are 2560 bytes. 853 words take 2559 of them, and the last byte stands alone in
    // word 853. The row is padded to 3456 bytes, which is 864 words, and the rest has to be
    // cleared.
    std::vector<std::uint32_t> short720(3456 / 4, 0xFFFFFFFF);
    uyvyToV210Row(row.data(), short720.data(), 1280, 3456);
    EXPECT_EQ(v210RowBytes(1280), 3456);
    EXPECT_EQ(short720[853], std::uint32_t(row[2559]) * 4) << "the last word holds a single byte";
    EXPECT_TRUE(std::all_of(short720.begin() + 854, short720.end(), [](std::uint32_t w) { return w == 0; }));

    // Each colour is multiplied by 255 and divided by the alpha, rounded down: 100 x 255 / 128 =
    // 199. An alpha of 0 leaves the pixel alone, as there is nothing to divide by. A colour above
    // its alpha is held at 255, as 200 x 255 / 100 = 510 would not fit a byte.
    const struct {
        std::array<std::uint8_t, 4> in, out;
    } pixels[] = {
        {{100, 50, 25, 128}, {199, 99, 49, 128}},
        {{100, 50, 25, 0}, {100, 50, 25, 0}},
        {{100, 50, 25, 255}, {100, 50, 25, 255}},
        {{200, 10, 10, 100}, {255, 25, 25, 100}},
    };
    for (const auto& p : pixels) {
        std::array<std::uint8_t, 4> pixel = p.in;
        unpremultiply(pixel.data(), 1);
        EXPECT_EQ(pixel, p.out);
    }
}

TEST(OutputFrames, HdrFrameAndPacketAnswers)
{
    // The test holds one reference of its own through all the wrappers. Each wrapper takes another
    // and gives it back when released, which the count of 1 after the loop checks.
    ScriptedFrame* frame = new ScriptedFrame(8, 8, 16, PixelFormat::Yuv8Bit);
    // The names are compared exactly; an empty one, or one in other letter case, is answered as
    // Rec.709.
    for (const auto& [name, space] : std::vector<std::pair<std::string, ColourSpace>>{
             {"Rec.2020", ColourSpace::Rec2020}, {"Rec.601", ColourSpace::Rec601}, {"Rec.709", ColourSpace::Rec709},
             {"", ColourSpace::Rec709}, {"rec.2020", ColourSpace::Rec709}}) {
        sdi::OutputFrameData data;
        data.colourSpace = name;
        data.eotf = 2;
        data.maxContentLightLevel = 1000;
        HdrFrame* hdr = new HdrFrame(frame, data);
        std::int64_t value = 0;
        EXPECT_EQ(hdr->GetInt(FrameMetadataId::ColourSpace, &value), S_OK);
        EXPECT_EQ(value, std::int64_t(space)) << name;
        EXPECT_EQ(hdr->GetInt(FrameMetadataId::Eotf, &value), S_OK);
        EXPECT_EQ(value, 2);
        double item = 0;
        EXPECT_EQ(hdr->GetFloat(FrameMetadataId::MaximumContentLightLevel, &item), S_OK);
        EXPECT_EQ(item, 1000);
        // Each value can be asked for only by its own type: an integer entry asked as a float or a
        // flag is refused.
        EXPECT_EQ(hdr->GetFloat(FrameMetadataId::ColourSpace, &item), E_INVALIDARG);
        bool flag = false;
        EXPECT_EQ(hdr->GetFlag(FrameMetadataId::Eotf, &flag), E_INVALIDARG);
        EXPECT_TRUE(hdr->GetFlags() & FrameContainsHdrMetadata);
        EXPECT_TRUE(queryInterface<IDeckLinkMutableVideoFrame>(static_cast<IDeckLinkVideoFrame*>(hdr)))
            << "the driver finds the mutable frame through the wrapper";
        hdr->Release();
    }
    EXPECT_EQ(frame->refs.load(), 1) << "the wrappers let the frame go";
    frame->Release();

    // The fourth figure asks for data stream 3, but the packet answers with 0. The size counts the
    // three data bytes alone, without the two identifiers.
    AncPacket* packet = new AncPacket({0x61, 0x02, 9, 3, {1, 2, 3}});
    const void* data = nullptr;
    std::uint32_t size = 0;
    EXPECT_EQ(packet->GetBytes(AncillaryFormat::EightBit, &data, &size), S_OK);
    EXPECT_EQ(size, 3u);
    // Only the eight-bit form is served; a request for another one is declined.
    EXPECT_EQ(packet->GetBytes(AncillaryFormat(fourcc("ui10")), &data, &size), E_NOTIMPL);
    EXPECT_EQ(packet->GetDataStreamIndex(), 0) << "always stream 0";
    EXPECT_EQ(packet->GetLineNumber(), 9u);
    packet->Release();
}

}  // namespace
}  // namespace kvn::decklink::test
