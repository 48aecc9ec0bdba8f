// The recording contract of the GPU device on both back ends, and the OpenGL
// back end's frames.
#include "gpu_fixture.h"
#include "render/canvas.h"
#include "render/gl/gl_gpu.h"
#include "render/rhi/rhi_gpu.h"
#include "render/shader_blocks.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>
#include <cstdlib>

namespace kvn::test {

namespace {

// The cast to a reference throws std::bad_cast on another device, so call this only where the
// OpenGL device runs.
GlGpu& glGpu() { return dynamic_cast<GlGpu&>(gpu()); }

// The last frame submit executed, and the newest one known finished.
std::uint64_t submittedFrame()
{
    auto* rhi = dynamic_cast<RhiGpu*>(&gpu());
    return rhi ? rhi->submittedFrame() : glGpu().submittedFrame();
}
std::uint64_t completedFrame()
{
    auto* rhi = dynamic_cast<RhiGpu*>(&gpu());
    return rhi ? rhi->completedFrame() : glGpu().completedFrame();
}

const std::vector<std::uint8_t> kRed2x2 = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};

// A whole-target replace-blit of a texture.
void blitAll(GpuTex* tex, const CompositorTarget& t, bool blend = false)
{
    Canvas c;
    BlitParams params;
    params.blend = blend;
    c.blit(tex, c.pixelTransform(0, 0, t.width, t.height, t.width, t.height), params);
}

// Sets a variable for one scope, or removes it when value is null. The name is kept as a pointer
// and so has to outlive the guard, as a literal does; the destructor unsets the variable and does
// not bring back an earlier value.
struct EnvGuard {
    explicit EnvGuard(const char* name, const char* value) : name(name)
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvGuard() { qunsetenv(name); }
    const char* name;
};

class DeviceTest : public BackendTest {};

}  // namespace

KVN_ON_BOTH_BACKENDS(DeviceTest);

TEST_P(DeviceTest, IdentifiesTheRendererAndLimits)
{
    const bool rhi = GetParam() == Backend::Rhi;
    const std::string name = gpu().rendererName();
    // The two endings cannot be confused: " (OpenGL)" has its bracket right before OpenGL, where
    // the other has QRhi.
    EXPECT_TRUE(name.ends_with(rhi ? " (QRhi OpenGL)" : " (OpenGL)")) << name;
    EXPECT_FALSE(name.starts_with("Unknown")) << name;
    EXPECT_GE(gpu().maxTextureSize(), 4096);
    EXPECT_EQ(dynamic_cast<RhiGpu*>(&gpu()) != nullptr, rhi);
    EXPECT_EQ(gpu().rhi() != nullptr, rhi);
    // isOpenGL tells the back end, not the driver's interface: it is false on the RHI device
    // although that runs on OpenGL here.
    EXPECT_EQ(gpu().isOpenGL(), !rhi);
    EXPECT_EQ(gpu().preferGpuFrames(), rhi);
    EXPECT_FALSE(gpu().needsOwnThread());
    EXPECT_FALSE(gpu().cudaSurfaces());
    const std::string vendor = gpu().vendor();
    if (rhi) // the driver's vendor id, as hexadecimal digits
        EXPECT_TRUE(vendor.size() >= 6 && vendor.starts_with("0x")
                    && vendor.find_first_not_of("0123456789abcdef", 2) == std::string::npos) << vendor;
    else
        EXPECT_FALSE(vendor.empty());
}

TEST_P(DeviceTest, TextureSizesAreAtLeastOnePixelAndWithinTheDeviceLimit)
{
    // Sizes below 1 are raised to 1 in each direction, so -5 x 1 gives one RGBA8 pixel, 4 bytes.
    for (auto [w, h] : {std::pair{0, 0}, {1, 1}, {-5, 1}}) {
        GpuTex* tex = texture(w, h, TextureFormat::Rgba8, {});
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->width, 1);
        EXPECT_EQ(tex->height, 1);
        EXPECT_EQ(read(tex).size(), 4);
    }
    // Too large a size is not cut down but refused with null, which a caller has to check for.
    EXPECT_EQ(gpu().newTexture(gpu().maxTextureSize() + 1, 4, TextureFormat::Rgba8, true), nullptr);
}

TEST_P(DeviceTest, ReadBacksDeliverTightRowsBottomFirstInEveryFormat)
{
    using F = TextureFormat;
    struct Case {
        F format;
        // Six pixels times the bytes of one: 1 for R8, 2 for Rg8 and R16, 4 for Rgba8 and Rg16.
        // The unknown format 99 is treated as 4 bytes a pixel.
        int bytes; // of a 3 x 2 texture
    } cases[] = {{F::Rgba8, 24}, {F::R8, 6}, {F::Rg8, 12}, {F::R16, 12}, {F::Rg16, 24}, {F(99), 24}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(std::size_t(c.bytes));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 7 + 1);
        GpuTex* tex = texture(3, 2, c.format, bytes);
        const QByteArray back = read(tex);
        // An R8 row here is 3 bytes, where OpenGL by default pads rows to a multiple of 4; 6 bytes
        // in all show that none is added.
        ASSERT_EQ(back.size(), c.bytes) << "format " << int(c.format);
        EXPECT_EQ(back, QByteArray(reinterpret_cast<const char*>(bytes.data()), c.bytes)) << "format " << int(c.format);
    }
}

TEST_P(DeviceTest, UploadsSkipThePaddingOfEachRow)
{
    // 3 x 2 RGBA8 rows of 16 bytes: 12 of pixels, 4 of padding.
    std::vector<std::uint8_t> padded(32, 0xEE);
    // Each pixel byte holds its place in the tight result, 0 to 23, so padding bytes of 0xEE would
    // stand out.
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 12; ++i)
            padded[std::size_t(y * 16 + i)] = std::uint8_t(y * 12 + i);
    GpuTex* rgba = gpu().newTexture(3, 2, TextureFormat::Rgba8, false);
    owned_.push_back(rgba);
    // No keep-alive is given, so padded itself has to last until the submit, when the RHI device
    // reads it.
    gpu().upload(rgba, padded.data(), 16, nullptr);
    const QByteArray back = read(rgba);
    ASSERT_EQ(back.size(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(std::uint8_t(back[i]), i);

    // An R8 texture 5 wide with rows of 8 bytes.
    std::vector<std::uint8_t> r8(16, 0xEE);
    for (int i = 0; i < 5; ++i)
        r8[std::size_t(i)] = std::uint8_t(i), r8[std::size_t(8 + i)] = std::uint8_t(10 + i);
    GpuTex* red = gpu().newTexture(5, 2, TextureFormat::R8, false);
    owned_.push_back(red);
    gpu().upload(red, r8.data(), 8, nullptr);
    // The length is given because the text begins with a zero byte, which would otherwise end it.
    EXPECT_EQ(read(red), QByteArray("\x00\x01\x02\x03\x04\x0a\x0b\x0c\x0d\x0e", 10));
}

TEST_P(DeviceTest, UploadReleasesItsKeepAliveWhenDone)
{
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(kRed2x2);
    std::weak_ptr<std::vector<std::uint8_t>> watch = pixels;
    GpuTex* tex = gpu().newTexture(2, 2, TextureFormat::Rgba8, false);
    owned_.push_back(tex);
    // Taken before the call, since the move into the keep-alive may empty pixels before the other
    // arguments are evaluated.
    const std::uint8_t* data = pixels->data();
    gpu().upload(tex, data, 8, std::move(pixels));
    // The OpenGL device copies at once; the RHI device reads at the submit.
    EXPECT_EQ(watch.expired(), GetParam() == Backend::OpenGL);
    gpu().upload(nullptr, kRed2x2.data(), 8, nullptr); // ignored
    gpu().upload(tex, nullptr, 8, nullptr);            // ignored
    EXPECT_EQ(pixelAt(read(tex), 2, 1, 1).r, 255);
    EXPECT_TRUE(watch.expired());
}

TEST_P(DeviceTest, RenderTargetsStartTransparentAndPassesClearOrKeep)
{
    CompositorTarget& t = target(4, 4);
    EXPECT_EQ(read(t.texture), QByteArray(64, '\0'));
    Gpu::beginTargetPass(t, true, {0, 0, 1, 1});
    gpu().submit(true);
    EXPECT_EQ(pixelAt(read(t.texture), 4, 2, 2).b, 255);
    // Red is passed but must not show, because the clear colour counts only when clearing is asked
    // for.
    Gpu::beginTargetPass(t, false, {1, 0, 0, 1});
    gpu().submit(true);
    EXPECT_EQ(pixelAt(read(t.texture), 4, 2, 2).b, 255) << "a keeping pass leaves the content";
    CompositorTarget none;
    const std::uint64_t before = submittedFrame();
    Gpu::beginTargetPass(none, true, {1, 1, 1, 1}); // a target without a texture is ignored
    EXPECT_EQ(gpu().submit(false), before) << "nothing recorded";
}

TEST_P(DeviceTest, ADrawWithoutAPassIsDropped)
{
    GpuTex* red = texture(2, 2, TextureFormat::Rgba8, kRed2x2);
    // Gets the upload's frame out of the way, or the number taken next would rise at the second
    // submit and look like a drawn frame.
    gpu().submit(true); // the RHI device's upload makes a frame
    const std::uint64_t before = submittedFrame();
    BlitBlock block{};
    gpu().draw(GpuProgram::Blit, GpuQuad{}, &block, int(sizeof block), {red}, false);
    EXPECT_EQ(gpu().submit(false), before);
    EXPECT_EQ(submittedFrame(), before);
}

TEST_P(DeviceTest, MissingTexturesSampleTheBlankTexture)
{
    CompositorTarget& t = target(4, 4);
    for (auto list : {std::vector<GpuTex*>{}, std::vector<GpuTex*>{nullptr}}) {
        // Cleared to white, so the zero bytes read back come from the draw: without blending, the
        // transparent blank texture replaces the white.
        Gpu::beginTargetPass(t, true, {1, 1, 1, 1});
        BlitParams params;
        Canvas c;
        BlitBlock block{};
        // Full tint and opacity, or the zeroes could come from the block and not from the texture.
        block.tint[0] = block.tint[1] = block.tint[2] = block.opacity = 1;
        block.sizePx[0] = block.sizePx[1] = 4;
        const GpuQuad quad = quadOf(c.pixelTransform(0, 0, 4, 4, 4, 4));
        gpu().draw(GpuProgram::Blit, quad, &block, int(sizeof block), Gpu::Textures(list), false, std::nullopt);
        EXPECT_EQ(read(t.texture), QByteArray(64, '\0')) << list.size() << " textures given";
    }
}

TEST_P(DeviceTest, ParameterBlocksShorterThanTheProgramsAreZeroFilled)
{
    GpuTex* red = texture(2, 2, TextureFormat::Rgba8, kRed2x2);
    CompositorTarget& t = target(2, 2);
    const GpuQuad quad = quadOf(Canvas().pixelTransform(0, 0, 2, 2, 2, 2));
    BlitBlock full{};
    full.tint[0] = full.tint[1] = full.tint[2] = full.opacity = 1;
    // Only the tint: opacity reads 0, so nothing shows.
    Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
    // 16 bytes are four floats and end before opacity.
    gpu().draw(GpuProgram::Blit, quad, &full, 16, {red}, false);
    EXPECT_EQ(pixelAt(read(t.texture), 2, 0, 0).a, 0);
    // Longer than the block: passed whole, the block part is used.
    std::vector<std::uint8_t> longer(200, 0);
    // The block lies at the front and zeroes follow, 200 bytes in all, so the extra ones change
    // nothing the program reads.
    std::memcpy(longer.data(), &full, sizeof full);
    Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
    gpu().draw(GpuProgram::Blit, quad, longer.data(), int(longer.size()), {red}, false);
    EXPECT_EQ(pixelAt(read(t.texture), 2, 0, 0).r, 255);
}

TEST_P(DeviceTest, FrameNumbersAdvanceOnlyWithWork)
{
    const std::uint64_t start = submittedFrame();
    EXPECT_EQ(gpu().submit(false), start);
    EXPECT_EQ(gpu().submit(true), start);
    bool ended = false;
    gpu().onFrameEnd([&] { ended = true; });
    EXPECT_EQ(gpu().submit(true), start + 1) << "an end-of-frame callback alone makes a frame";
    EXPECT_TRUE(ended);
    EXPECT_EQ(completedFrame(), start + 1);
}

// Runs on the OpenGL device, whose queue glGpu() reads. Four frames are submitted without waiting,
// so one of the submits has to make room.
TEST_F(GpuTest, AtMostThreeFramesStayInFlight)
{
    const std::uint64_t start = submittedFrame();
    std::vector<std::uint64_t> ended;
    CompositorTarget& t = target(64, 64);
    for (int i = 1; i <= 4; ++i) {
        Gpu::beginTargetPass(t, true, {0, 0, 0, 1});
        // n is copied per frame; a reference to i would show its later value when the callback
        // runs.
        gpu().onFrameEnd([&ended, n = start + i] { ended.push_back(n); });
        EXPECT_EQ(gpu().submit(false), start + std::uint64_t(i));
        EXPECT_LE(glGpu().framesQueued(), 3u);
    }
    ASSERT_FALSE(ended.empty()) << "the fourth submit retires the first frame";
    EXPECT_EQ(ended.front(), start + 1);
    EXPECT_GE(completedFrame(), start + 1);
    EXPECT_LE(completedFrame(), submittedFrame());
    // Records nothing, yet waits for the queued frames and runs their callbacks in order of
    // submission.
    gpu().submit(true);
    EXPECT_EQ(ended, (std::vector<std::uint64_t>{start + 1, start + 2, start + 3, start + 4}));
    EXPECT_EQ(glGpu().framesQueued(), 0u);
    EXPECT_FALSE(gpu().framesInFlight());
}

TEST_F(GpuTest, ReadBacksArriveWhenTheFrameFinishes)
{
    GpuTex* red = texture(2, 2, TextureFormat::Rgba8, kRed2x2);
    QByteArray got;
    gpu().readBack(red, [&](const QByteArray& px) { got = px; });
    gpu().readBack(nullptr, [&](const QByteArray&) { ADD_FAILURE() << "nothing to read"; });
    gpu().submit(false);
    // Bounded, so that a read-back that fails to arrive ends in a failed check and not in a hang.
    for (int i = 0; i < 1000 && got.isEmpty(); ++i) {
        // Frames must count as in flight until their callbacks have run; otherwise a caller
        // polling on that would stop too early.
        EXPECT_TRUE(gpu().framesInFlight() || !got.isEmpty());
        gpu().pollFrames();
    }
    EXPECT_EQ(got.size(), 16);
    EXPECT_FALSE(gpu().framesInFlight());

    QByteArray waited;
    gpu().readBack(red, [&](const QByteArray& px) { waited = px; });
    gpu().submit(true);
    EXPECT_EQ(waited.size(), 16) << "a waiting submit delivers its read-backs before it returns";
}

TEST_P(DeviceTest, ATextureReleasedWhileRecordedLivesUntilTheSubmit)
{
    ASSERT_TRUE(gpu().makeCurrent());
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    // QRhi gives a deleted texture's name back when its next frame begins.
    const auto gone = [&](GLuint name) {
        if (GetParam() == Backend::Rhi) {
            // An empty callback is enough to make a frame, and a deleted texture needs one to go.
            gpu().onFrameEnd([] {});
            gpu().submit(true);
        }
        return !gl->glIsTexture(name);
    };

    GpuTex* red = gpu().newTexture(2, 2, TextureFormat::Rgba8, false);
    gpu().upload(red, kRed2x2.data(), 8, nullptr);
    // Kept aside, because the release sets the pointer to null and the test still asks GL about
    // the texture.
    const auto name = GLuint(gpu().nativeTexture(red));
    ASSERT_NE(name, 0u);
    CompositorTarget& t = target(2, 2);
    Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
    blitAll(red, t);
    gpu().releaseTexture(red);
    EXPECT_EQ(red, nullptr);
    EXPECT_TRUE(gl->glIsTexture(name)) << "still recorded";
    EXPECT_EQ(pixelAt(read(t.texture), 2, 1, 1).r, 255);
    EXPECT_TRUE(gone(name)) << "freed by the submit";

    GpuTex* idle = gpu().newTexture(2, 2, TextureFormat::Rgba8, true);
    const auto idleName = GLuint(gpu().nativeTexture(idle));
    gpu().releaseTexture(idle);
    EXPECT_TRUE(gone(idleName)) << "nothing recorded: freed at once";
    GpuTex* none = nullptr;
    gpu().releaseTexture(none);
}

TEST_P(DeviceTest, BlendingComposesPremultipliedOver)
{
    // Half-transparent premultiplied red over opaque blue.
    GpuTex* halfRed = texture(1, 1, TextureFormat::Rgba8, {128, 0, 0, 128});
    CompositorTarget& t = target(2, 2);
    Gpu::beginTargetPass(t, true, {0, 0, 1, 1});
    blitAll(halfRed, t, true);
    const Rgba8 over = pixelAt(read(t.texture), 2, 0, 0);
    // Red is 128 + 0, blue 255 x (1 - 128 / 255) = 127 and alpha 128 + 127 = 255.
    EXPECT_NEAR(over.r, 128, 1);
    EXPECT_NEAR(over.b, 127, 1);
    EXPECT_EQ(over.a, 255);
    Gpu::beginTargetPass(t, true, {0, 0, 1, 1});
    blitAll(halfRed, t, false);
    const Rgba8 replaced = pixelAt(read(t.texture), 2, 0, 0);
    EXPECT_EQ(replaced.b, 0);
    EXPECT_NEAR(replaced.a, 128, 1);
}

TEST_P(DeviceTest, ScissorLimitsADrawToItsRectangleFromTheBottomLeft)
{
    GpuTex* red = texture(2, 2, TextureFormat::Rgba8, kRed2x2);
    CompositorTarget& t = target(4, 4);
    Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
    Canvas c;
    // The rectangle is x, y, width, height, so it covers pixels 1 and 2 of row 0. Read-backs start
    // with the bottom row, so y = 0 in the loop is that row.
    c.blit(red, c.pixelTransform(0, 0, 4, 4, 4, 4), BlitParams{}, GpuRect{1, 0, 2, 1});
    const QByteArray px = read(t.texture);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(px, 4, x, y).r, (y == 0 && (x == 1 || x == 2)) ? 255 : 0) << x << "," << y;
}

TEST_P(DeviceTest, NearestTexturesAreNotFilteredBetweenTexels)
{
    GpuTex* pair = texture(2, 1, TextureFormat::Rgba8, {255, 0, 0, 255, 0, 0, 255, 255});
    CompositorTarget& t = target(8, 1);
    // Pixel 2 of 8 has its centre at 2.5 / 8 x 2 = 0.625 texels, past the red texel's centre at
    // 0.5, so linear filtering takes an eighth of blue. Going back to false shows that the flag is
    // heeded at each draw.
    for (bool nearest : {false, true, false}) {
        pair->nearest = nearest;
        Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
        blitAll(pair, t);
        const Rgba8 p = pixelAt(read(t.texture), 8, 2, 0);
        if (nearest)
            EXPECT_EQ(p.b, 0);
        else
            EXPECT_GT(p.b, 0) << "linear filtering mixes the neighbour in";
    }
}

TEST_P(DeviceTest, TheContextFollowsTheThreadItIsHandedTo)
{
    GpuTex* red = texture(2, 2, TextureFormat::Rgba8, kRed2x2);
    CompositorTarget& t = target(2, 2);
    QThread render;
    render.start();
    QObject onRender;
    onRender.moveToThread(&render);
    QThread* gui = QThread::currentThread();

    // Done on the thread that holds the context, since Qt moves an object only from the thread it
    // lives in.
    gpu().moveToThread(&render);
    EXPECT_TRUE(gpu().makeCurrent()) << "true from another thread";
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr) << "without taking the context over";
    QByteArray drawn;
    // The blocking call keeps this thread waiting, so the references to drawn, red and t stay good
    // and the device is used by one thread at a time.
    QMetaObject::invokeMethod(
        &onRender,
        [&] {
            EXPECT_TRUE(gpu().makeCurrent());
            Gpu::beginTargetPass(t, true, {0, 0, 0, 0});
            blitAll(red, t);
            drawn = read(t.texture);
            // Handed back from here, while this thread still runs: after quit nobody could push
            // the context to the other thread.
            gpu().moveToThread(gui);
        },
        Qt::BlockingQueuedConnection);
    render.quit();
    render.wait();
    EXPECT_EQ(pixelAt(drawn, 2, 0, 0).r, 255);
    ASSERT_TRUE(gpu().makeCurrent());
    EXPECT_NE(QOpenGLContext::currentContext(), nullptr) << "back on this thread";
}

TEST(GpuFactory, KvnRhiOpensTheRhiDeviceWhateverItsCaseAndItDraws)
{
    struct Case {
        const char* value;
        bool rhi;
    } cases[] = {{"rhi-gl", true}, {"RHI-GL", true}, {"Metal-Rhi", true}, {"gl", false}, {"rhi", false}, {"", false}};
    for (const Case& c : cases) {
        // Has to be in place before Gpu::create, which chooses the device by it.
        EnvGuard env("KVN_RHI", c.value);
        std::string error;
        auto device = Gpu::create(&error);
        ASSERT_NE(device, nullptr) << c.value << ": " << error;
        EXPECT_EQ(dynamic_cast<RhiGpu*>(device.get()) != nullptr, c.rhi) << c.value;
        EXPECT_EQ(dynamic_cast<GlGpu*>(device.get()) != nullptr, !c.rhi) << c.value;

        // It draws: green blitted into a target and read back.
        Gpu* previous = Gpu::instance();
        // makeTarget and beginTargetPass take no device, so they work on the instance set here.
        Gpu::setInstance(device.get());
        {
            // The block ends before the former instance returns and the device shuts down, so t is
            // destroyed while its device still works.
            const std::vector<std::uint8_t> green = {0, 255, 0, 255};
            GpuTex* tex = device->newTexture(1, 1, TextureFormat::Rgba8, false);
            device->upload(tex, green.data(), 4, nullptr);
            CompositorTarget t;
            Gpu::makeTarget(t, 2, 2, TextureFormat::Rgba8);
            // Red, so that green afterwards proves the blit.
            Gpu::beginTargetPass(t, true, {1, 0, 0, 1});
            blitAll(tex, t);
            QByteArray drawn;
            device->readBack(t.texture, [&](const QByteArray& px) { drawn = px; });
            device->submit(true);
            ASSERT_EQ(drawn.size(), 16) << c.value;
            const Rgba8 p = pixelAt(drawn, 2, 1, 1);
            EXPECT_TRUE(p.r == 0 && p.g == 255 && p.a == 255) << c.value;
            device->releaseTexture(tex);
        }
        Gpu::setInstance(previous);
        device->shutdown();
        EXPECT_FALSE(device->makeCurrent()) << "shut down: no context";
        if (c.rhi) {
            EXPECT_EQ(device->rendererName(), "Unknown");
            EXPECT_EQ(device->vendor(), "");
            EXPECT_EQ(device->maxTextureSize(), 0);
        }
    }
    // The devices above made contexts of their own current; this takes the shared device's back
    // for the tests that follow.
    gpu().makeCurrent();
}

}  // namespace kvn::test
