// Full-screen screens: where a picture lands in a window, a present thread
// that keeps up with the newest frame only, and screens on the OpenGL
// device presenting into a real window.
#include "gpu_fixture.h"
#include "plan_builder.h"
#include "test_pictures.h"

#include "render/compositor.h"
#include "render/gl/gl_window_output.h"
#include "render/gpu.h"
#include "render/screens.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWindow>
#include <chrono>
#include <thread>

namespace kvn::test {

namespace {

// A device that only presents, slowly, and notes which frames it presented.
class SlowPresenter final : public Gpu {
public:
    void shutdown() override {}
    bool needsOwnThread() const override { return false; }
    std::string rendererName() const override { return "slow presenter"; }
    int maxTextureSize() const override { return 4096; }
    bool makeCurrent() override { return true; }
    GpuTex* newTexture(int, int, TextureFormat, bool) override { return nullptr; }
    void releaseTexture(GpuTex*& texture) override { texture = nullptr; }
    void upload(GpuTex*, const void*, int, std::shared_ptr<const void>) override {}
    void beginPass(const CompositorTarget&, bool, float, float, float, float) override {}
    using Gpu::draw;
    void draw(GpuProgram, const GpuQuad&, const void*, int, Textures, bool, const std::optional<GpuRect>&) override {}
    void readBack(GpuTex*, ReadBackFn) override {}
    void onFrameEnd(FrameEndFn) override {}
    std::uint64_t submit(bool) override { return 0; }

    bool present(void*, const std::shared_ptr<void>& retained, int, int, bool) override
    {
        // The sleep comes before the lock, so the test can go on polling shown during the 30 ms;
        // held across the sleep, the lock would stall that poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::lock_guard lock(mutex);
        // The retained pointer must point to an int, the frame number that the test stores in
        // pending; any other type behind it would be misread.
        shown.push_back(*static_cast<int*>(retained.get()));
        return true;
    }
    void closeWindowOutput(void*) override { closed = true; }

    // Guards shown while the presenting thread appends to it and the test polls it. After the join
    // only the test thread is left, so the final checks read shown without locking.
    std::mutex mutex;
    std::vector<int> shown;
    std::atomic<bool> closed{false};
};

}  // namespace

TEST(WindowOutput, FitsThePictureIntoTheAreaWithItsAspectAndBoxFilterTaps)
{
    // An area of 0 x 0 stands for the whole window. 1920 x 1080 into 1280 x 1024 scales by 2/3 to
    // 1280 x 720, centred with (1024 - 720) / 2 = 152 rows below; 1.5 source pixels fall on each
    // target pixel, which rounds up to 2 taps each way.
    const struct {
        const char* what;
        int width, height, x, y, areaWidth, areaHeight, source, sourceHeight;
        WindowViewport expected;
    } cases[] = {
        {"1080p into 1280 x 1024", 1280, 1024, 0, 0, 0, 0, 1920, 1080, {0, 152, 1280, 720, 2, 2}},
        {"2160p into 1080p", 1920, 1080, 0, 0, 0, 0, 3840, 2160, {0, 0, 1920, 1080, 2, 2}},
        {"4320p into 1080p", 1920, 1080, 0, 0, 0, 0, 7680, 4320, {0, 0, 1920, 1080, 4, 4}},
        {"upscaling takes one tap", 1920, 1080, 0, 0, 0, 0, 1280, 720, {0, 0, 1920, 1080, 1, 1}},
        {"pillarboxed 4:3", 1920, 1080, 0, 0, 0, 0, 1440, 1080, {240, 0, 1440, 1080, 1, 1}},
        // The window is one pixel taller than the area: the area's top-left origin becomes GL's bottom-left.
        {"an area inside a taller surface", 1920, 1081, 0, 0, 1920, 1080, 1920, 1080, {0, 1, 1920, 1080, 1, 1}},
        {"an area clamped into the window", 100, 100, 150, -5, 500, 50, 100, 50, {99, 74, 1, 1, 4, 4}},
    };
    // The clamped case traces the limits: x 150 becomes 99, leaving an area one pixel wide, and y
    // -5 becomes 0. That area's bottom lies at 100 - 50 = 50 in GL rows, the picture shrinks to
    // the least size of 1 x 1, and centring adds 24 to give y 74. The taps stop at 4 although 100
    // source columns meet one pixel.
    for (const auto& c : cases)
        EXPECT_EQ(fitWindowViewport(c.width, c.height, c.x, c.y, c.areaWidth, c.areaHeight, c.source, c.sourceHeight),
                  c.expected)
            << c.what;
}

// Frames arrive about every 3 ms while each present takes 30 ms, so roughly ten are submitted for
// each one shown. The limit of 20 out of 30 leaves wide room for a busy machine and still fails a
// loop that queues every frame.
TEST(ScreenThread, ASlowScreenPresentsOnlyTheNewestFrame)
{
    SlowPresenter gpu;
    ScreenSet::Screen screen;
    std::atomic<std::int64_t> presented{0};
    std::thread thread([&] { ScreenSet::presentLoop(screen, gpu, presented); });
    for (int frame = 0; frame < 30; ++frame) {
        {
            // The frame and its number change under one lock, so the loop cannot pair a new
            // picture with an old number. An unpresented frame in pending is simply overwritten,
            // which is how frames get skipped.
            std::lock_guard lock(screen.mutex);
            screen.pending = std::make_shared<int>(frame);
            screen.submitted = frame;
        }
        screen.wake.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // The last frame is presented once the thread catches up.
    QElapsedTimer waited;
    waited.start();
    // Each pass takes and drops the lock, so the presenter can append between polls. After 3
    // seconds the loop gives up, and the checks below report the missing frame.
    while (waited.elapsed() < 3000) {
        std::lock_guard lock(gpu.mutex);
        if (!gpu.shown.empty() && gpu.shown.back() == 29)
            break;
    }
    {
        // stop is set under the same mutex the loop waits with, then notified, so the wake-up
        // cannot slip in between the loop's check and its wait.
        std::lock_guard lock(screen.mutex);
        screen.stop = true;
    }
    screen.wake.notify_all();
    // Frame 29 enters shown before present has returned, so the presented count may still lag by
    // one here. Joining first makes the count and the closed flag final.
    thread.join();
    ASSERT_FALSE(gpu.shown.empty());
    EXPECT_EQ(gpu.shown.back(), 29);
    EXPECT_LT(gpu.shown.size(), 20u) << "frames are skipped, never queued";
    // Sorted order still permits equal neighbours, so the next check is needed to rule out a frame
    // presented twice.
    EXPECT_TRUE(std::is_sorted(gpu.shown.begin(), gpu.shown.end()));
    EXPECT_EQ(std::adjacent_find(gpu.shown.begin(), gpu.shown.end()), gpu.shown.end()) << "none twice";
    EXPECT_EQ(presented.load(), std::int64_t(gpu.shown.size()));
    EXPECT_TRUE(gpu.closed) << "the thread closes its window output";
}

class Screens : public GpuTest {};

TEST_F(Screens, PresentIntoAWindowFromTheirOwnThreads)
{
    Compositor compositor;
    ASSERT_TRUE(compositor.init());
    compositor.setOutputSize(320, 180);
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.resize(160, 120);
    window.show();
    void* output = gpu().newWindowOutput(&window);
    ASSERT_NE(output, nullptr);
    gpu().setOutputSize(output, 160, 120);
    // Index 0 is the refusal value: it comes back while no render thread runs, and a screen that
    // is accepted gets a positive index.
    EXPECT_EQ(compositor.addScreen(output, ViewKind{}, false), 0) << "no screens without a render thread";
    EXPECT_EQ(compositor.addScreen(nullptr, ViewKind{}, false), 0);

    PlanBuilder scene;
    scene.input({.key = "red", .picture = bytesPicture(Rgba, 32, 18, {255, 0, 0, 255})});
    compositor.startRenderThread();
    const int index = compositor.addScreen(output, ViewKind{}, true);
    EXPECT_GT(index, 0);
    QElapsedTimer waited;
    waited.start();
    // A plan is submitted again on each pass because frames may be skipped, and events are
    // processed so that the window system can get the window on screen. Ten seconds bound the
    // wait.
    while (compositor.screenFramesPresented() < 3 && waited.elapsed() < 10000) {
        compositor.submit(scene.plan("red"));
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(compositor.screenFramesPresented(), 3);
    compositor.updateScreen(index, ViewKind{ViewKind::Preview}, false);
    compositor.updateScreen(index + 7, ViewKind{}, false);  // unknown: nothing
    compositor.removeScreen(index);
    compositor.removeScreen(index);  // the second time does nothing
    // Taken after the removal, so the count must already be final: a present still under way when
    // removeScreen returns would break the equality below.
    const std::int64_t presented = compositor.screenFramesPresented();
    compositor.submit(scene.plan("red"));
    compositor.stopRenderThread();
    EXPECT_EQ(compositor.screenFramesPresented(), presented) << "a removed screen presents nothing";
    // The output goes last, once its screen is removed and the render thread has stopped, so
    // nothing can still present into it.
    gpu().deleteWindowOutput(output);
}

TEST_F(Screens, MonitorPicturesComeWithinFiveFramesAndEqualRequestsShareOne)
{
    Compositor compositor;
    ASSERT_TRUE(compositor.init());
    compositor.setOutputSize(1920, 1080);
    PlanBuilder scene;
    scene.input({.key = "red", .picture = bytesPicture(Rgba, 32, 18, {255, 0, 0, 255})});
    const ViewKind view{};
    EXPECT_TRUE(compositor.viewPicture(view, 300, 300).isNull()) << "nothing before the first read-back";
    // Without a render thread nothing polls the GPU between frames: each
    // frame's work is waited for here, as the render loop finds it done.
    // A drawing is read back once finished, and delivered at the next frame.
    const auto pictureWithin = [&](int maxWidth, int maxHeight) {
        QImage picture;
        // The loop ends at the first picture that arrives, and a null image after five frames
        // tells the caller that the limit was missed.
        for (int frame = 0; frame < 5 && picture.isNull(); ++frame) {
            compositor.submit(scene.plan("red"));
            Gpu::instance()->submit(true);
            picture = compositor.viewPicture(view, maxWidth, maxHeight);
        }
        return picture;
    };
    const QImage picture = pictureWithin(300, 300);
    ASSERT_FALSE(picture.isNull()) << "a picture within five frames";
    // 1920 x 1080 fitted to a width of 300 gives a height of 168.75, which is cut down to 168.
    EXPECT_EQ(picture.size(), QSize(300, 168));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(picture.pixel(150, 84), qRgb(255, 0, 0));
    // Nothing is submitted between these two requests, so the first can only be answered from the
    // picture already delivered, and the second stays null because its size has none yet.
    EXPECT_FALSE(compositor.viewPicture(view, 300, 300).isNull()) << "a second monitor of that size shares it";
    EXPECT_TRUE(compositor.viewPicture(view, 10, 10).isNull()) << "another size has a ring of its own";
    const QImage tiny = pictureWithin(10, 10);
    ASSERT_FALSE(tiny.isNull());
    // Neither side goes below 16 pixels, so the result may exceed the 10 x 10 asked for and lose
    // the 16:9 shape.
    EXPECT_EQ(tiny.size(), QSize(16, 16));
}

}  // namespace kvn::test
