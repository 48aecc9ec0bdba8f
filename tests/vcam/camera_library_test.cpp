// The camera library as a program loads it: the sizes and rates it refuses,
// the pace of its pictures, a sender killed in another process (its camera
// made again, at once or once the receiver that held it lets go), a sender
// that hangs (a receiver's awaitFrame gives up about 0.5 s after the last
// beat), and the exports it offers.
#include "feeder.h"
#include "vcam/frame_exchange.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <limits>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using softcam::test::Feeder;

// RTLD_LOCAL keeps each library's symbols out of the global scope, so two libraries that export
// the same names can be loaded side by side and each is reached through its own pointers.
struct CameraLibrary {
    explicit CameraLibrary(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        // The pointers have already been set to null by their default initialisers, so a failed
        // load leaves them all null for a test to check.
        if (!handle)
            return;
        create = reinterpret_cast<void* (*)(int, int, float)>(dlsym(handle, "scCreateCamera"));
        destroy = reinterpret_cast<void (*)(void*)>(dlsym(handle, "scDeleteCamera"));
        send = reinterpret_cast<void (*)(void*, const void*)>(dlsym(handle, "scSendFrame"));
        connected = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "scIsConnected"));
        waitConnection = reinterpret_cast<bool (*)(void*, float)>(dlsym(handle, "scWaitForConnection"));
    }
    void* handle;
    void* (*create)(int, int, float) = nullptr;
    void (*destroy)(void*) = nullptr;
    void (*send)(void*, const void*) = nullptr;
    bool (*connected)(void*) = nullptr;
    bool (*waitConnection)(void*, float) = nullptr;
};

// Loaded on the first call and then shared by the tests of this process, so a camera that one test
// leaves undeleted is still there for the next.
CameraLibrary& instance1()
{
    static CameraLibrary library(KVN_VCAM_LIB1);
    return library;
}

CameraLibrary& instance3()
{
    static CameraLibrary library(KVN_VCAM_LIB3);
    return library;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(CameraLibrary, RefusesSizesAndRatesOutsideItsRange)
{
    CameraLibrary& library = instance3();
    ASSERT_TRUE(library.create && library.destroy && library.send);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        int width, height;
        float fps;
    };
    // Each case breaks one rule: 1918 is not a multiple of four, 16388 is one but is too large,
    // and -4 is one too, so only its sign can refuse it. NaN needs a case of its own because a
    // check such as fps < 0 is false for it.
    for (const Case c : {Case{1918, 1080, 30}, Case{0, 1080, 30}, Case{1920, 16388, 30}, Case{-4, 8, 30},
                         Case{1920, 1080, -1}, Case{1920, 1080, nan}, Case{1920, 1080, infinity},
                         Case{1920, 1080, -infinity}}) {
        void* camera = library.create(c.width, c.height, c.fps);
        EXPECT_EQ(camera, nullptr) << c.width << "x" << c.height << " at " << c.fps;
        // This passes null when create refuses, so destroy must accept null. If a create wrongly
        // succeeds, it also frees the camera, and the cases after it are still judged on their own
        // values.
        library.destroy(camera);
    }
    void* widest = library.create(16384, 4, 0);
    EXPECT_NE(widest, nullptr) << "16384 x 4 unpaced";
    // The arguments are the ones just accepted, so only the camera that already exists can be the
    // reason to refuse.
    EXPECT_EQ(library.create(16384, 4, 0), nullptr) << "one camera at a time";
    library.destroy(widest);
    void* again = library.create(64, 32, 0);
    EXPECT_NE(again, nullptr) << "made again once deleted";
    library.destroy(again);
}

TEST(CameraLibrary, PacesPicturesToItsRateWithoutDrift)
{
    CameraLibrary& library = instance3();
    void* camera = library.create(64, 32, 30);
    ASSERT_TRUE(camera);
    const std::vector<unsigned char> picture(64 * 32 * 3, 7);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 11; ++i)
        library.send(camera, picture.data());
    // The first picture goes out at once and the other ten wait a period each, 10 / 30 = 0.333 s
    // in all. An oversleep of 10 ms carried from picture to picture would add 0.1 s and break the
    // upper bound of 0.413 s.
    const double eleven = secondsSince(start);
    EXPECT_GT(eleven, 10 / 30.0 - 0.01) << "eleven pictures take ten periods";
    EXPECT_LT(eleven, 10 / 30.0 + 0.08);

    // A picture 0.1 s late restarts the cadence: the next one comes a period later, not at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    library.send(camera, picture.data());
    // The clock starts after the late picture has returned, so only the wait of the next one is
    // measured. Had the old timetable been kept, that picture would already be due and would
    // return at once.
    start = std::chrono::steady_clock::now();
    library.send(camera, picture.data());
    EXPECT_GT(secondsSince(start), 1 / 30.0 - 0.005);

    EXPECT_FALSE(library.connected(camera));
    EXPECT_FALSE(library.waitConnection(camera, 0.05f)) << "no receiver";
    softcam::FrameExchange receiver = softcam::FrameExchange::openAsReceiver("Kavren Video 3");
    ASSERT_TRUE(receiver.isOpen());
    // Eleven paced pictures, the late one and the one after it make 13.
    EXPECT_EQ(receiver.frameCount(), 13u);
    EXPECT_TRUE(library.waitConnection(camera, 0));
    receiver.close();
    EXPECT_TRUE(library.connected(camera)) << "stays true once a receiver came";
    library.destroy(camera);
    library.send(camera, picture.data());  // a stale handle is ignored
    // Deleting the same handle a second time must do nothing either; a crash here is how the test
    // would fail.
    library.destroy(camera);
}

TEST(CameraLibrary, AKilledSenderLeavesACameraThatCanBeMadeAgain)
{
    CameraLibrary& library = instance1();
    {
        // The Feeder sends to camera 1 from a process of its own, which is why this test uses
        // instance1. The inner block ends its life before the camera is made again.
        Feeder feeder;
        ASSERT_TRUE(feeder.feeding());
        EXPECT_EQ(library.create(64, 32, 30), nullptr) << "fed by another process";
        // SIGKILL cannot be caught, so the sender gets no chance to clean up what it shared.
        feeder.kill(SIGKILL);
    }
    void* camera = library.create(64, 32, 30);  // nobody holds the crashed sender's buffer
    EXPECT_NE(camera, nullptr);
    library.destroy(camera);

    // Held by a receiver when its sender dies: taken only once the receiver lets go.
    Feeder feeder;
    ASSERT_TRUE(feeder.feeding());
    // The receiver must open before the kill, so that it already holds the buffer when the sender
    // dies.
    softcam::FrameExchange receiver = softcam::FrameExchange::openAsReceiver("Kavren Video 1");
    ASSERT_TRUE(receiver.isOpen());
    feeder.kill(SIGKILL);
    EXPECT_EQ(library.create(64, 32, 30), nullptr);
    receiver.close();
    camera = library.create(64, 32, 30);
    EXPECT_NE(camera, nullptr);
    library.destroy(camera);
}

TEST(CameraLibrary, AReceiverGivesUpHalfASecondAfterTheLastBeat)
{
    Feeder feeder;
    ASSERT_TRUE(feeder.feeding());
    softcam::FrameExchange receiver = softcam::FrameExchange::openAsReceiver("Kavren Video 1");
    ASSERT_TRUE(receiver.isOpen());
    EXPECT_EQ(std::tuple(receiver.pictureWidth(), receiver.pictureHeight(), receiver.frameRate()), std::tuple(64, 32, 30.0f));
    EXPECT_TRUE(receiver.awaitFrame(receiver.frameCount(), 0)) << "a live sender's next picture";
    feeder.kill(SIGSTOP);  // hangs: its flag stays set, its heartbeat stops
    const auto stopped = std::chrono::steady_clock::now();
    // The count asked for is 2^64 - 2, which no sender reaches, so the call can only end by giving
    // up.
    EXPECT_FALSE(receiver.awaitFrame(~std::uint64_t(0) - 1, 0));
    const double gaveUp = secondsSince(stopped);
    // The last beat came a little before the stop, so the wait measured from here may be slightly
    // under 0.5 s.
    EXPECT_GT(gaveUp, 0.45);
    EXPECT_LT(gaveUp, 0.9);
    // The count is already past 0, so only the remembered death of the sender can make this false.
    EXPECT_FALSE(receiver.awaitFrame(0, 0)) << "a monitor that saw the sender die stays so";
}

TEST(CameraLibrary, ExportsTheFiveEntryPointsOnly)
{
    for (const char* path : {KVN_VCAM_LIB1, KVN_VCAM_LIB3}) {
        FILE* listing = popen((std::string("nm -D --defined-only '") + path + "'").c_str(), "r");
        ASSERT_TRUE(listing);
        std::set<std::string> names;
        char line[512];
        while (std::fgets(line, sizeof line, listing)) {
            std::string text(line);
            // A listing line ends in a space, the name and a newline: "... T scSendFrame\n" is cut
            // after its last space, then loses the newline.
            text = text.substr(text.find_last_of(' ') + 1);
            text.erase(text.find_last_not_of("\n") + 1);
            names.insert(text);
        }
        // A failed nm would also give an empty set of names; its exit status tells that apart from
        // a library with no exports.
        EXPECT_EQ(pclose(listing), 0);
        EXPECT_EQ(names, (std::set<std::string>{"scCreateCamera", "scDeleteCamera", "scIsConnected", "scSendFrame",
                                                "scWaitForConnection"}))
            << path;
    }
}

}  // namespace
