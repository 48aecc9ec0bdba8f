// Window capture: the list filter, ids and finding windows again, against a
// fixed set of windows; the stream against a real window of another program
// on the test display.
#include "platform/x11_windows.h"
#include "sources/capture/window_capture.h"
#include "sources/capture/window_system.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

namespace kvn::wincap {
namespace {

constexpr std::uint32_t kOwnPid = 100;

class FakeWindows : public WindowSystem {
public:
    std::vector<x11::WindowFacts> windows;  // top first

    std::vector<x11::WindowId> topLevelWindows() override
    {
        std::vector<x11::WindowId> ids;
        for (const auto& w : windows)
            ids.push_back(w.id);
        return ids;
    }
    std::optional<x11::WindowFacts> describe(x11::WindowId id) override
    {
        for (const auto& w : windows)
            if (w.id == id)
                return w;
        return std::nullopt;
    }
    bool exists(x11::WindowId id) override { return describe(id).has_value(); }
    std::uint32_t ownPid() override { return kOwnPid; }
};

x11::WindowFacts window(x11::WindowId id, std::string exe, std::string title, int w = 800, int h = 600)
{
    x11::WindowFacts f;
    f.id = id;
    f.pid = 200 + id;
    f.exe = std::move(exe);
    f.title = std::move(title);
    f.width = w;
    f.height = h;
    f.topLevel = true;
    f.mapped = true;
    return f;
}

class WindowListTest : public ::testing::Test {
protected:
    void SetUp() override { setWindowSystem(&fake); }
    void TearDown() override { setWindowSystem(nullptr); }
    FakeWindows fake;
};

TEST(WindowIds, AreParsedInAllThreeForms)
{
    const struct {
        std::string id;
        std::uint64_t hwnd;
        std::string exe, title;
    } cases[] = {
        {"window:win:4242|player.exe|Show | Live", 4242, "player.exe", "Show | Live"},  // the title keeps its bars
        {"window:win:abc|x|t", 0, "x", "t"},                                            // no handle
        {"window:win:77|x", 77, "x", ""},
        {"window:win:4294967297|x|t", 1, "x", "t"},  // the low 32 bits
        {"window:mac:a|b|t", 0, "", "t"},            // the title only
        {"window:mac:a|b", 0, "", ""},
        {"window:Bare Title", 0, "", "Bare Title"},
        {"window:", 0, "", ""},
    };
    for (const auto& c : cases) {
        const WindowRef ref = parseWindowId(c.id);
        EXPECT_EQ(ref.hwnd, c.hwnd) << c.id;
        EXPECT_EQ(ref.exe, c.exe) << c.id;
        EXPECT_EQ(ref.title, c.title) << c.id;
    }
    EXPECT_TRUE(isWindowId("window:"));
    EXPECT_FALSE(isWindowId("window"));
    EXPECT_FALSE(isWindowId("screen:x"));
}

TEST(WindowIds, AreWrittenFromTheWindowAndRoundTrip)
{
    const WindowInfo player = describeWindow(window(7, "player.exe", "Live | Show"));
    EXPECT_EQ(player.app, "player");
    EXPECT_EQ(windowId(player), "window:win:7|player.exe|Live | Show");
    const WindowRef back = parseWindowId(windowId(player));
    EXPECT_EQ(back.title, "Live | Show");
    EXPECT_EQ(displayName(player), "Live | Show");
    EXPECT_EQ(displayName(describeWindow(window(8, "paint.exe", ""))), "paint");
    EXPECT_EQ(describeWindow(window(9, ".exe", "")).app, ".exe");
    EXPECT_EQ(describeWindow(window(9, "gimp", "")).app, "gimp");
    const std::string long600(600, 'x');
    EXPECT_EQ(describeWindow(window(9, "a", long600)).title.size(), 511u);
}

TEST_F(WindowListTest, ListsOnlyWhatAnOperatorCanPick)
{
    auto own = window(1, "kavren", "Kavren");
    own.pid = kOwnPid;
    auto small = window(2, "tool", "Small", 39, 300);
    auto minimisedSmall = window(3, "tool", "Minimised", 10, 10);
    minimisedSmall.minimised = true;
    minimisedSmall.mapped = false;
    auto palette = window(4, "paint", "Palette");
    palette.toolWindow = true;
    auto elsewhere = window(5, "paint", "Other desktop");
    elsewhere.otherDesktop = true;
    auto untitled = window(6, "paint", "");
    auto withdrawn = window(7, "paint", "Withdrawn");
    withdrawn.mapped = false;
    auto child = window(8, "paint", "Child");
    child.topLevel = false;
    auto disabled = window(9, "paint", "Behind a dialog");
    disabled.disabled = true;
    auto plain = window(10, "paint", "Picture", 40, 40);
    fake.windows = {own, small, minimisedSmall, palette, elsewhere, untitled, withdrawn, child, disabled, plain};

    std::string error = "old";
    std::vector<std::string> titles;
    for (const WindowInfo& w : listWindows(&error))
        titles.push_back(w.title);
    EXPECT_EQ(error, "");
    EXPECT_EQ(titles, (std::vector<std::string>{"Minimised", "Behind a dialog", "Picture"}));
}

TEST_F(WindowListTest, FindsTheWindowAgainByHandleTitleOrSize)
{
    auto big = window(1, "player.exe", "Library", 1600, 900);
    auto show = window(2, "player.exe", "Show", 640, 360);
    auto other = window(3, "paint.exe", "Show", 2000, 2000);
    auto minimised = window(4, "player.exe", "Mini", 4000, 4000);
    minimised.minimised = true;
    minimised.mapped = false;
    fake.windows = {other, big, show, minimised};

    const struct {
        std::string id;
        bool fallback;
        x11::WindowId expected;
        bool notCapturable;
    } cases[] = {
        {"window:win:2|player.exe|Show", false, 2, false},        // the handle still names it
        {"window:win:1|player.exe|Show", false, 2, false},        // a reused handle under another title
        {"window:win:1|player.exe|Show", true, 1, false},         // ... taken only with the looser match
        {"window:win:99|player.exe|Show", false, 2, false},       // program restarted: by title
        {"window:win:99|player.exe|Renamed", false, 0, false},    // no title match, no fallback
        {"window:win:99|player.exe|Renamed", true, 1, false},     // the largest (not minimised) one
        {"window:win:3|player.exe|Show", false, 2, false},        // a handle of another program: searched
        {"window:win:abc|player.exe|Show", false, 2, false},      // no handle
        {"window:Show", false, 3, false},                         // bare title: the first listed
        {"window:Sho", true, 0, false},                           // exactly that title
        {"window:mac:x|y|Library", false, 1, false},
    };
    for (const auto& c : cases) {
        bool notCapturable = true;
        EXPECT_EQ(resolveWindow(parseWindowId(c.id), c.fallback, &notCapturable), c.expected)
            << c.id << (c.fallback ? " with fallback" : "");
        EXPECT_EQ(notCapturable, c.notCapturable) << c.id;
    }
}

TEST_F(WindowListTest, AStoredWindowThatCannotBeCapturedIsNotReplaced)
{
    auto blocked = window(1, "player.exe", "Show");
    blocked.disabled = true;  // a modal dialog is open over it
    auto twin = window(2, "player.exe", "Show");
    auto own = window(3, "kavren", "Show");
    own.pid = kOwnPid;
    fake.windows = {own, blocked, twin};

    bool notCapturable = false;
    EXPECT_EQ(resolveWindow(parseWindowId("window:win:1|player.exe|Show"), true, &notCapturable), 0u);
    EXPECT_TRUE(notCapturable);

    Stream stream;
    std::string error;
    EXPECT_FALSE(stream.start("window:win:1|player.exe|Show", 30, 0, &error, true));
    EXPECT_EQ(error, "Window cannot be captured right now (hidden, on another desktop or behind a dialog)");
    // This program's own window is never found, not even by its handle; the
    // search takes the first listed window of the title.
    EXPECT_EQ(resolveWindow(parseWindowId("window:win:3||Show"), true, &notCapturable), 1u);
}

TEST_F(WindowListTest, StartFailsWithTheTextsOperatorsRead)
{
    fake.windows = {window(1, "player.exe", "Show")};
    const struct {
        std::string id;
        bool fallback;
        std::string error;
    } cases[] = {
        {"screen:HDMI-1", true, "Not a window capture source"},
        {"window:win:99|player.exe|Gone", false, "Window not found: Gone"},
        {"window:win:99|editor.exe|", true, "Window not found: editor.exe"},
        {"window:", true, "Window not found: "},
    };
    for (const auto& c : cases) {
        Stream stream;
        std::string error;
        EXPECT_FALSE(stream.start(c.id, 30, 0, &error, c.fallback)) << c.id;
        EXPECT_EQ(error, c.error) << c.id;
    }
}

TEST(WindowThumbnails, AreNullImagesInOrder)
{
    std::vector<std::int32_t> seen;
    thumbnails({3, 1, 2}, [&](std::int32_t id, const QImage& image) {
        EXPECT_TRUE(image.isNull());
        seen.push_back(id);
    });
    EXPECT_EQ(seen, (std::vector<std::int32_t>{3, 1, 2}));
}

// A real window of another program on the test display.
class WindowStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11::Display::shared())
            GTEST_SKIP() << "no X display";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");  // a real window, whatever the tests use
        target_.setProcessEnvironment(env);
        title_ = "Capture " + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toStdString();
        target_.start(KVN_WINDOW_TARGET, {"--label", QString::fromStdString(title_)});
        ASSERT_TRUE(target_.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return !find().empty(); }, 10000)) << "the window did not appear";
    }
    void TearDown() override
    {
        target_.kill();
        target_.waitForFinished(5000);
    }

    std::string find()
    {
        for (const WindowInfo& w : listWindows())
            if (w.title == title_)
                return windowId(w);
        return {};
    }

    template <class Pred>
    static bool waitUntil(Pred done, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    std::string title_;
    QProcess target_;
};

TEST_F(WindowStreamTest, DeliversOpaquePicturesAndReportsTheClosedWindowOnce)
{
    const std::string id = find();
    EXPECT_NE(id.find("|kvn_window_target|" + title_), std::string::npos) << id;

    Stream stream;
    std::mutex mutex;
    FramePtr last;
    std::atomic<int> pictures{0};
    std::vector<std::string> errors;
    stream.onFrame = [&](FramePtr frame) {
        std::lock_guard lock(mutex);
        last = frame;
        ++pictures;
    };
    stream.onError = [&](const std::string& text) { errors.push_back(text); };
    std::string error;
    ASSERT_TRUE(stream.start(id, 60, 0, &error, true)) << error;
    ASSERT_TRUE(waitUntil([&] { return pictures > 3; }, 5000));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(last->format, Bgra);
        EXPECT_EQ(last->width, 640);
        EXPECT_EQ(last->height, 360);
        const std::uint8_t* centre = last->planes[0] + 180 * last->strides[0] + 320 * 4;
        EXPECT_EQ((std::vector<int>{centre[0], centre[1], centre[2], centre[3]}), (std::vector<int>{0, 0, 255, 255}));
    }

    // Covered by another program's blue window, it is still read whole.
    QProcess cover;
    cover.setProcessEnvironment(target_.processEnvironment());
    cover.start(KVN_WINDOW_TARGET, {"--label", QString::fromStdString(title_ + " cover"), "--color", "#0000ff",
                                    "--size", "800x600"});
    ASSERT_TRUE(waitUntil([&] {
        for (const WindowInfo& w : listWindows())
            if (w.title == title_ + " cover")
                return true;
        return false;
    }, 10000));
    waitUntil([] { return false; }, 300);
    {
        std::lock_guard lock(mutex);
        const std::uint8_t* centre = last->planes[0] + 180 * last->strides[0] + 320 * 4;
        EXPECT_EQ((std::vector<int>{centre[0], centre[1], centre[2]}), (std::vector<int>{0, 0, 255})) << "covered";
    }
    cover.kill();
    cover.waitForFinished(5000);

    QElapsedTimer closed;
    closed.start();
    target_.kill();
    ASSERT_TRUE(waitUntil([&] { return !errors.empty(); }, 2500));
    EXPECT_LE(closed.elapsed(), 2500);
    waitUntil([] { return false; }, 2500);  // the watchdog runs on
    EXPECT_EQ(errors, (std::vector<std::string>{"The window was closed"}));

    // Restarted under the same title it is found again (a new handle).
    target_.waitForFinished(5000);
    target_.start(KVN_WINDOW_TARGET, {"--label", QString::fromStdString(title_)});
    ASSERT_TRUE(waitUntil([&] { return !find().empty(); }, 10000));
    pictures = 0;
    ASSERT_TRUE(stream.start(id, 60, 0, &error, false)) << error;
    ASSERT_TRUE(waitUntil([&] { return pictures > 0; }, 5000));

    // Nothing arrives after stop.
    stream.stop();
    const int stopped = pictures;
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(pictures, stopped);
}

}  // namespace
}  // namespace kvn::wincap
