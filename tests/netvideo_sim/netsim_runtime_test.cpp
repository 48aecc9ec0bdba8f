// The stand-in runtimes as a program sees them (opened with dlopen), against
// publishers and watchers of the stand-in core in this process: what passes
// unchanged, what comes back to a publisher, the strict checks, the failure
// knobs and the incompatible variant.
#include "platform/netvideo_sim/fourcc.h"
#include "platform/netvideo_sim/ndi_abi.h"
#include "platform/netvideo_sim/omt_abi.h"
#include "platform/netvideo_sim/receiver.h"
#include "platform/netvideo_sim/sender.h"
#include "support/test_env.h"

#include <QFile>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <thread>

namespace kvn::netsim {
namespace {

void* openRuntime(const char* path)
{
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the open
    // and not some later call. RTLD_LOCAL keeps its exports out of the symbol lookup of other
    // libraries, which matters because the runtime and its variant export the same names.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so only compiles in a void
    // function.
    EXPECT_TRUE(library) << dlerror();
    return library;
}

// Fn is a function type, not a pointer type, so the result can be called with the signature that
// the ABI header declares. A missing name is recorded as a failure and still returned as null.
template <class Fn> Fn* entry(void* library, const char* name)
{
    auto* address = reinterpret_cast<Fn*>(dlsym(library, name));
    EXPECT_TRUE(address) << name;
    return address;
}
// One name serves twice: decltype takes the function's type from the header without evaluating it,
// so the test needs no link to the function, and # turns the same name into the string for dlsym.
// Type and name therefore cannot drift apart.
#define KVN_ENTRY(library, name) entry<decltype(name)>(library, #name)

// Polls on the calling thread about every 10 ms. Only the sleeps count towards ms, so the default
// 5000 means up to 500 sleeps, and a condition that itself takes time makes the real wait longer.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last look after the final sleep, so a condition that came true during it still counts.
    // With ms at 0 or below this is the only check.
    return condition();
}

// A meeting folder of the test's own, and what a publisher was told.
class NetsimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = QFile::encodeName(test::freshFolder("netsim")).toStdString();
        // The 1 overwrites the value an earlier test left, so sources published there are not
        // found in this test.
        setenv("KVN_NETSIM_DIR", dir_.c_str(), 1);
        // A list inherited from the shell would otherwise refuse operations that the test expects
        // to work.
        unsetenv("KVN_NETSIM_FAIL");
        // Opening a library that is already loaded gives the same copy again, so static state
        // inside the runtime carries over from one test to the next in this process.
        ndi_ = openRuntime(KVN_NETSIM_NDI);
    }
    // The variable belongs to the whole process. TearDown also runs after a failed ASSERT, which
    // leaves only the test body.
    void TearDown() override { unsetenv("KVN_NETSIM_FAIL"); }

    // The callback keeps a pointer to the fixture, so the Sender it is given to must go first; the
    // tests ensure this by holding their publishers as locals. The lock allows it to be called
    // from a thread other than the test's.
    Sender::EventFn recorder()
    {
        return [this](const SenderEvent& event) {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        };
    }
    // Returns a copy, so the caller can walk it without the lock while more events are being
    // added. The order is that of arrival.
    std::vector<SenderEvent> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool told(SenderEvent::Kind kind)
    {
        for (const SenderEvent& event : events())
            if (event.kind == kind)
                return true;
        return false;
    }
    // Reads the log afresh on each call. When there is no log yet, the stream fails to open,
    // nothing is copied and the result is the empty string, the same as for an empty log.
    std::string faults()
    {
        std::ifstream in(dir_ + "/faults.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir_;
    void* ndi_ = nullptr;

private:
    // Guards events_, which the callback writes and the test reads.
    std::mutex mutex_;
    std::vector<SenderEvent> events_;
};

TEST_F(NetsimTest, TheRuntimeExportsItsThirtyEntryPointsAndTheVariantLacksTheTally)
{
    const char* names[] = {
        "NDIlib_initialize", "NDIlib_find_create_v2", "NDIlib_find_wait_for_sources", "NDIlib_find_get_current_sources",
        "NDIlib_find_destroy", "NDIlib_recv_create_v3", "NDIlib_recv_destroy", "NDIlib_recv_capture_v3",
        "NDIlib_recv_free_video_v2", "NDIlib_recv_free_audio_v3", "NDIlib_recv_free_metadata", "NDIlib_recv_set_tally",
        "NDIlib_recv_send_metadata", "NDIlib_recv_get_no_connections", "NDIlib_recv_ptz_is_supported",
        "NDIlib_recv_ptz_pan_tilt_speed", "NDIlib_recv_ptz_pan_tilt", "NDIlib_recv_ptz_zoom_speed",
        "NDIlib_recv_ptz_zoom", "NDIlib_recv_ptz_focus_speed", "NDIlib_recv_ptz_auto_focus",
        "NDIlib_recv_ptz_store_preset", "NDIlib_recv_ptz_recall_preset", "NDIlib_send_create", "NDIlib_send_destroy",
        "NDIlib_send_send_video_v2", "NDIlib_send_send_audio_v3", "NDIlib_send_get_tally",
        "NDIlib_send_get_no_connections", "NDIlib_version"};
    // dlsym on a handle searches that library and its dependencies, so the first runtime, though
    // loaded, does not answer for a name the variant lacks.
    void* variant = openRuntime(KVN_NETSIM_NDI_NOTALLY);
    for (const char* name : names) {
        EXPECT_TRUE(dlsym(ndi_, name)) << name;
        // Compares two truth values: strcmp is 0 only for the tally entry, so that one must be
        // absent from the variant and the other 29 present.
        EXPECT_EQ(dlsym(variant, name) != nullptr, std::strcmp(name, "NDIlib_recv_set_tally") != 0) << name;
    }
    EXPECT_EQ(dlsym(ndi_, "_ZN3kvn6netsim6folderB5cxx11Ev"), nullptr) << "the core stays inside";
}

TEST_F(NetsimTest, APublishedSourceReachesAReceiverUnchangedAndHearsItsAnswers)
{
    Sender publisher(Proto::Ndi, "SIM CAM", {}, recorder());
    ASSERT_TRUE(publisher.isOpen());
    EXPECT_TRUE(publisher.url().starts_with("127.0.0.1:"));

    auto* findCreate = KVN_ENTRY(ndi_, NDIlib_find_create_v2);
    auto* findWait = KVN_ENTRY(ndi_, NDIlib_find_wait_for_sources);
    auto* findSources = KVN_ENTRY(ndi_, NDIlib_find_get_current_sources);
    const NDIlib_find_create_t findSettings{true, nullptr, nullptr};
    NDIlib_find_instance_t finder = findCreate(&findSettings);
    findWait(finder, 1000);
    std::uint32_t count = 0;
    // The array and its strings belong to the finder, so they are read before the finder is
    // destroyed.
    const NDIlib_source_t* sources = findSources(finder, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(sources[0].p_ndi_name, "SIM CAM");
    // One side is a std::string, so this compares characters; the line above has two C pointers
    // and needs STREQ for the same.
    EXPECT_EQ(sources[0].p_url_address, publisher.url());
    KVN_ENTRY(ndi_, NDIlib_find_destroy)(finder);

    // The source is given by name with a null address, so the receiver has to find it itself.
    // "tester" comes back as the text of the Connect event.
    NDIlib_recv_create_v3_t settings{{"SIM CAM", nullptr}, 1, 100, false, "tester"};
    NDIlib_recv_instance_t receiver = KVN_ENTRY(ndi_, NDIlib_recv_create_v3)(&settings);
    ASSERT_TRUE(receiver);
    ASSERT_TRUE(waitUntil([&] { return publisher.connections() == 1; }));

    // A padded NV12 picture and six channels of 44.1 kHz sound.
    const int width = 64, height = 36, stride = 80;
    // NV12 is a full-height plane followed by a half-height one of the same stride: 80 * 36 + 80 *
    // 18 = 4320 bytes. Each row has 64 bytes of picture and 16 of padding.
    std::vector<std::uint8_t> pixels(pictureBytes(fourccOf("NV12"), width, height, stride));
    // The values wrap at 256 and repeat only every 256 bytes; row 0 starts at 0 and row 1 at 560
    // mod 256 = 48. A shifted or repacked row therefore shows, and as the padding is filled too,
    // it must also arrive unchanged.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 7);
    Picture fields;
    fields.fourcc = fourccOf("NV12");
    fields.width = width;
    fields.height = height;
    fields.stride = stride;
    fields.rateN = 30000;
    fields.rateD = 1001;
    fields.frameFormat = 0;
    fields.timestamp = 4242;
    std::vector<float> planar(6 * 441);
    // Each sample holds its own index, which a float represents exactly at this size. Channel c
    // starts at c * 441, so channel 2 begins with 882 and swapped channels would show.
    for (std::size_t i = 0; i < planar.size(); ++i)
        planar[i] = float(i);
    Sound sound;
    sound.fourcc = fourccOf("FLTp");
    sound.rate = 44100;
    sound.channels = 6;
    sound.samples = 441;
    // In bytes, not samples: 1764, which places the channels back to back.
    sound.channelStride = 441 * 4;
    sound.timestamp = 4243;

    auto* capture = KVN_ENTRY(ndi_, NDIlib_recv_capture_v3);
    auto* freeVideo = KVN_ENTRY(ndi_, NDIlib_recv_free_video_v2);
    auto* freeAudio = KVN_ENTRY(ndi_, NDIlib_recv_free_audio_v3);
    bool sawVideo = false;
    bool sawAudio = false;
    // At most 100 captures of up to 100 ms each. Both frames are sent again on every tenth try, so
    // one missed early does not fail the test, and either case below may run more than once.
    for (int tries = 0; tries < 100 && !(sawVideo && sawAudio); ++tries) {
        if (tries % 10 == 0) {
            publisher.sendPicture(fields, pixels.data(), pixels.size());
            publisher.sendSound(sound, reinterpret_cast<const std::uint8_t*>(planar.data()), planar.size() * 4);
        }
        NDIlib_video_frame_v2_t video{};
        NDIlib_audio_frame_v3_t audio{};
        NDIlib_metadata_frame_t metadata{};
        // The return value says which of the three structures was filled.
        switch (capture(receiver, &video, &audio, &metadata, 100)) {
        case NDIlib_frame_type_video:
            EXPECT_EQ(video.FourCC, fourccOf("NV12"));
            EXPECT_EQ(video.xres, width);
            EXPECT_EQ(video.yres, height);
            EXPECT_EQ(video.line_stride_in_bytes, stride);
            EXPECT_EQ(video.frame_rate_N, 30000);
            EXPECT_EQ(video.frame_format_type, 0);
            EXPECT_EQ(video.timestamp, 4242);
            EXPECT_EQ(std::memcmp(video.p_data, pixels.data(), pixels.size()), 0);
            // The pixels belong to the receiver until this call, so the comparisons come before
            // it.
            freeVideo(receiver, &video);
            sawVideo = true;
            break;
        case NDIlib_frame_type_audio:
            EXPECT_EQ(audio.sample_rate, 44100);
            EXPECT_EQ(audio.no_channels, 6);
            EXPECT_EQ(audio.no_samples, 441);
            EXPECT_EQ(audio.channel_stride_in_bytes, 441 * 4);
            EXPECT_EQ(audio.FourCC, fourccOf("FLTp"));
            EXPECT_EQ(std::memcmp(audio.p_data, planar.data(), planar.size() * 4), 0);
            freeAudio(receiver, &audio);
            sawAudio = true;
            break;
        default:
            break;
        }
    }
    EXPECT_TRUE(sawVideo && sawAudio);

    // The program flag comes first in this record, so this is on program and not on preview.
    const NDIlib_tally_t tally{true, false};
    EXPECT_TRUE(KVN_ENTRY(ndi_, NDIlib_recv_set_tally)(receiver, &tally));
    char text[] = "<ptz_focus mode=\"auto\"/>";
    // The length includes the terminating NUL, since sizeof counts it.
    const NDIlib_metadata_frame_t command{std::int32_t(sizeof text), INT64_MAX, text};
    EXPECT_TRUE(KVN_ENTRY(ndi_, NDIlib_recv_send_metadata)(receiver, &command));
    EXPECT_TRUE(KVN_ENTRY(ndi_, NDIlib_recv_ptz_is_supported)(receiver));
    EXPECT_TRUE(KVN_ENTRY(ndi_, NDIlib_recv_ptz_pan_tilt_speed)(receiver, -0.5f, 1.0f));
    // The move is the last answer sent. The checks by position below rely on the events arriving
    // in the order of the calls.
    ASSERT_TRUE(waitUntil([&] { return told(SenderEvent::Kind::Ptz); }));
    std::vector<SenderEvent> heard = events();
    // ASSERT, because the first four entries are indexed next.
    ASSERT_GE(heard.size(), 4u);
    EXPECT_EQ(heard[0].kind, SenderEvent::Kind::Connect);
    EXPECT_EQ(heard[0].text, "tester");
    EXPECT_EQ(heard[1].kind, SenderEvent::Kind::Tally);
    EXPECT_TRUE(heard[1].program);
    EXPECT_FALSE(heard[1].preview);
    EXPECT_EQ(heard[2].text, "<ptz_focus mode=\"auto\"/>");
    EXPECT_EQ(heard[3].text, "pan_tilt_speed");
    EXPECT_EQ(heard[3].values, (std::vector<float>{-0.5f, 1.0f}));

    // Destroying comes before the log is read, since it is the destroy that reports frames still
    // held.
    KVN_ENTRY(ndi_, NDIlib_recv_destroy)(receiver);
    EXPECT_EQ(faults(), "") << "every frame came back in time";
}

// Holds two frames at once to provoke three reports: the first is freed twice, the second is still
// out when the receiver is destroyed and is freed only after that.
TEST_F(NetsimTest, TheStrictRuntimeReportsFramesFreedTwiceOrAfterTheirReceiver)
{
    Sender publisher(Proto::Ndi, "STRICT", {});
    NDIlib_recv_create_v3_t settings{{"STRICT", nullptr}, 1, 100, false, "tester"};
    auto* create = KVN_ENTRY(ndi_, NDIlib_recv_create_v3);
    auto* capture = KVN_ENTRY(ndi_, NDIlib_recv_capture_v3);
    auto* freeVideo = KVN_ENTRY(ndi_, NDIlib_recv_free_video_v2);
    auto* destroy = KVN_ENTRY(ndi_, NDIlib_recv_destroy);
    NDIlib_recv_instance_t receiver = create(&settings);
    ASSERT_TRUE(waitUntil([&] { return publisher.connections() == 1; }));
    // UYVY takes two bytes a pixel, so a row is 32 bytes without padding and the picture 128.
    std::vector<std::uint8_t> pixels(16 * 4 * 2, 9);
    Picture fields;
    fields.fourcc = fourccOf("UYVY");
    fields.width = 16;
    fields.height = 4;
    fields.stride = 32;
    // Sends one picture and captures until a video frame comes, at most 50 times. The null
    // pointers leave out sound and metadata. On true the caller holds the frame and has to free
    // it.
    const auto nextPicture = [&](NDIlib_video_frame_v2_t& video) {
        publisher.sendPicture(fields, pixels.data(), pixels.size());
        for (int i = 0; i < 50; ++i)
            if (capture(receiver, &video, nullptr, nullptr, 100) == NDIlib_frame_type_video)
                return true;
        return false;
    };
    NDIlib_video_frame_v2_t first{};
    NDIlib_video_frame_v2_t second{};
    ASSERT_TRUE(nextPicture(first));
    ASSERT_TRUE(nextPicture(second));
    freeVideo(receiver, &first);
    // The first free is correct. An empty log here ties the next report to the second free.
    EXPECT_EQ(faults(), "");
    freeVideo(receiver, &first);
    EXPECT_NE(faults().find("video frame freed twice"), std::string::npos) << faults();
    // Two frames went out and one came back, so the report must say 1; the repeated free must not
    // be counted as the return of the second frame.
    destroy(receiver);
    EXPECT_NE(faults().find("receiver destroyed while 1 of its frames were not freed"), std::string::npos) << faults();
    freeVideo(receiver, &second);
    EXPECT_NE(faults().find("video frame freed after its receiver was destroyed"), std::string::npos) << faults();
}

// The list holds operation names separated by commas. It is set, and later replaced, after the
// runtime was loaded, so the runtime must follow the variable's current value rather than one read
// at load.
TEST_F(NetsimTest, FailureKnobsRefuseTheirOperation)
{
    setenv("KVN_NETSIM_FAIL", "find_create,send_create", 1);
    const NDIlib_find_create_t findSettings{true, nullptr, nullptr};
    EXPECT_EQ(KVN_ENTRY(ndi_, NDIlib_find_create_v2)(&findSettings), nullptr);
    const NDIlib_send_create_t sendSettings{"REFUSED", nullptr, true, false};
    EXPECT_EQ(KVN_ENTRY(ndi_, NDIlib_send_create)(&sendSettings), nullptr);
    EXPECT_TRUE(KVN_ENTRY(ndi_, NDIlib_initialize)());
    // No source called "ANY" is published: a receiver can be created before its source exists.
    NDIlib_recv_create_v3_t settings{{"ANY", nullptr}, 1, 100, false, "tester"};
    NDIlib_recv_instance_t receiver = KVN_ENTRY(ndi_, NDIlib_recv_create_v3)(&settings);
    EXPECT_TRUE(receiver);
    KVN_ENTRY(ndi_, NDIlib_recv_destroy)(receiver);
    // The new list replaces the old one. The settings are those that worked above, so the refusal
    // comes from the list alone.
    setenv("KVN_NETSIM_FAIL", "initialize,recv_create", 1);
    EXPECT_FALSE(KVN_ENTRY(ndi_, NDIlib_initialize)());
    EXPECT_EQ(KVN_ENTRY(ndi_, NDIlib_recv_create_v3)(&settings), nullptr);
}

TEST_F(NetsimTest, ARuntimeSenderIsWatchedAsItSends)
{
    const NDIlib_send_create_t settings{"Kavren - Output 1", nullptr, true, false};
    NDIlib_send_instance_t sender = KVN_ENTRY(ndi_, NDIlib_send_create)(&settings);
    ASSERT_TRUE(sender);
    const NDIlib_send_create_t again{"Kavren - Output 1", nullptr, true, false};
    NDIlib_send_instance_t second = KVN_ENTRY(ndi_, NDIlib_send_create)(&again);
    ASSERT_TRUE(second) << "this process may publish a name again (a sender replaced)";
    // By now the name belongs to the second sender, so removing the first must not withdraw it;
    // the watcher below finds the source by that name.
    KVN_ENTRY(ndi_, NDIlib_send_destroy)(sender);  // the old one goes after its successor came
    sender = second;

    Receiver::Options options;
    options.sourceName = "Kavren - Output 1";
    Receiver watcher(Proto::Ndi, options);
    ASSERT_TRUE(waitUntil([&] { return KVN_ENTRY(ndi_, NDIlib_send_get_no_connections)(sender, 0) == 1; }))
        << "the new sender keeps the name";
    std::vector<std::uint8_t> bgra(8 * 2 * 4, 200);
    // A row is 8 * 4 = 32 bytes, the picture 64, and the aspect ratio 8 / 2 = 4. The last member,
    // the timestamp, goes in as 0, so the positive one checked below was filled in on the way.
    NDIlib_video_frame_v2_t frame{8, 2, fourccOf("BGRA"), 30000, 1001, 4.0f, 1, INT64_MAX, bgra.data(), 32, nullptr, 0};
    Receiver::Item item;
    for (int i = 0; i < 20 && item.kind != Receiver::Kind::Video; ++i) {
        KVN_ENTRY(ndi_, NDIlib_send_send_video_v2)(sender, &frame);
        item = watcher.take(true, false, false, 100);
    }
    // ASSERT, because item.picture is dereferenced next and the loop may also end without a
    // picture.
    ASSERT_EQ(item.kind, Receiver::Kind::Video);
    EXPECT_EQ(item.picture->fourcc, fourccOf("BGRA"));
    EXPECT_EQ(item.picture->stride, 32);
    EXPECT_EQ(item.picture->dataSize, bgra.size());
    EXPECT_GT(item.picture->timestamp, 0) << "stamped when sent";
    KVN_ENTRY(ndi_, NDIlib_send_destroy)(sender);
}

// Covers both directions in turn: a core Sender read through the runtime's receive calls, then a
// runtime sender watched by a core Receiver.
TEST_F(NetsimTest, OmtPassesCodecsFlagsAndQualityBothWays)
{
    void* omt = openRuntime(KVN_NETSIM_OMT);
    Sender publisher(Proto::Omt, "OMT CAM", {}, recorder());
    int count = 0;
    char** addresses = KVN_ENTRY(omt, omt_discovery_getaddresses)(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(addresses[0], "OMT CAM");

    omt_receive_t* receive = KVN_ENTRY(omt, omt_receive_create)("OMT CAM", 7, 1, 0);
    ASSERT_TRUE(receive);
    KVN_ENTRY(omt, omt_receive_setsuggestedquality)(receive, 50);
    KVN_ENTRY(omt, omt_receive_setflags)(receive, 1);
    // This record starts with preview, unlike the NDI one, which starts with program. The same {1,
    // 0} therefore means the opposite here.
    OMTTally tally{1, 0};
    KVN_ENTRY(omt, omt_receive_settally)(receive, &tally);
    // The tally is sent after quality and flags, and the loop below takes one snapshot without
    // waiting again, so it relies on those two having arrived first.
    ASSERT_TRUE(waitUntil([&] { return told(SenderEvent::Kind::Tally); }));
    bool quality = false, flags = false;
    for (const SenderEvent& event : events()) {
        quality = quality || (event.kind == SenderEvent::Kind::Quality && event.value == 50);
        flags = flags || (event.kind == SenderEvent::Kind::Flags && event.value == 1);
        if (event.kind == SenderEvent::Kind::Tally) {
            EXPECT_TRUE(!event.program && event.preview) << "preview first in the OMT record";
        }
    }
    EXPECT_TRUE(quality && flags);

    std::vector<std::uint8_t> bgra(4 * 2 * 4, 100);
    Picture fields;
    fields.fourcc = fourccOf("BGRA");
    fields.width = 4;
    fields.height = 2;
    fields.stride = 16;
    fields.flags = 6;
    fields.colourSpace = 709;
    OMTMediaFrame* frame = nullptr;
    for (int i = 0; i < 20 && !frame; ++i) {
        publisher.sendPicture(fields, bgra.data(), bgra.size());
        frame = KVN_ENTRY(omt, omt_receive)(receive, 6, 100);
    }
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Type, OMTFrameType_Video);
    EXPECT_EQ(std::uint32_t(frame->Codec), fourccOf("BGRA"));
    EXPECT_EQ(frame->Flags, 6);
    EXPECT_EQ(frame->ColorSpace, 709);
    // Two rows of 16 bytes, the whole picture without padding.
    EXPECT_EQ(frame->DataLength, 32);
    KVN_ENTRY(omt, omt_receive_destroy)(receive);

    omt_send_t* send = KVN_ENTRY(omt, omt_send_create)("Kavren - Output 2", 100);
    ASSERT_TRUE(send);
    Receiver::Options options;
    options.sourceName = "Kavren - Output 2";
    Receiver watcher(Proto::Omt, options);
    // All three flags are false and no frame was sent, yet an item is expected: the quality
    // reaches the watcher without being asked for.
    const Receiver::Item first = watcher.take(false, false, false, 5000);
    EXPECT_EQ(first.kind, Receiver::Kind::Quality);
    EXPECT_EQ(first.value, 100) << "the sender's quality reaches its watchers";
    // Counted once the watcher's pictures lane is up as well.
    EXPECT_TRUE(waitUntil([&] { return KVN_ENTRY(omt, omt_send_connections)(send) == 1; }));
    KVN_ENTRY(omt, omt_send_destroy)(send);
}

}  // namespace
}  // namespace kvn::netsim
