// The OpenGL device's CUDA paths against the stand-in driver, on a device
// that reads as an NVIDIA one (the harness's vendor override while it
// opens): capture surfaces judged against the CPU read-back of the same
// frame, decoded pictures in device memory judged against their upload from
// memory, the surface pool, and the one warning of each path's first failure.
#include "tests/render/fake_cuda/fake_cuda_access.h"
#include "plan_builder.h"
#include "test_pictures.h"

#include "app/call_gate.h"
#include "render/compositor.h"
#include "render/gl/cuda_gl.h"
#include "render/gl/gl_gpu.h"
#include "sources/hw_devices.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
}

#include <cstdlib>
#include <cstring>
#include <map>

namespace kvn::test {

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kNv12Surface = 0x34323076;
// The captures and the images read back all ask for this one view, so that they show the same
// picture.
const ViewKind kOutputView{};

// The decoders' CUDA device: a device context whose CUcontext is the
// stand-in's, never initialised by FFmpeg (and never freed).
bool offerDecoderDevice = true;
// The factory given to setHwDeviceFactory. Null stands for "no such device", for other types and
// while offerDecoderDevice is off.
AVBufferRef* decoderDevice(int type)
{
    if (type != AV_HWDEVICE_TYPE_CUDA || !offerDecoderDevice)
        return nullptr;
    AVBufferRef* device = av_hwdevice_ctx_alloc(AV_HWDEVICE_TYPE_CUDA);
    if (!device)
        return nullptr;
    // The CUcontext is the first field of FFmpeg's CUDA device context, so writing one pointer at
    // the start of hwctx sets it without the CUDA headers.
    auto* context = reinterpret_cast<AVHWDeviceContext*>(device->data);
    *static_cast<void**>(context->hwctx) = FakeCuda::get().context();
    av_buffer_ref(device);  // kept for the life of the process
    return device;
}

// The GPU warnings logged while it lives.
class Warnings {
public:
    // Takes over the Qt message handler for the life of the object, so as a fixture member it also
    // hears what opening a device logs.
    Warnings() { previous_ = qInstallMessageHandler(&Warnings::handle); }
    ~Warnings() { qInstallMessageHandler(previous_); }
    // Static because the handler is a plain function with no object to reach. The list outlives
    // each fixture, so SetUp has to empty it.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> all;
        return all;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        // Keeps lines with the "GPU: " prefix, except those that contain "(OpenGL)", so tests can
        // compare the whole list. Other messages are dropped, not passed on.
        if (text.startsWith(QStringLiteral("GPU: ")) && !text.contains(QStringLiteral("(OpenGL)")))
            lines().push_back(text.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

// A null value removes the variable, which is a different case from an empty or "0" one.
void setSwitch(const char* name, const char* value)
{
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// Eight bars of 80 pixels across 640 x 360.
std::shared_ptr<VideoFrame> barsPicture()
{
    static const std::array<std::uint8_t, 4> colours[8] = {
        {191, 191, 191, 255}, {191, 191, 0, 255}, {0, 191, 191, 255}, {0, 191, 0, 255},
        {191, 0, 191, 255},   {191, 0, 0, 255},   {0, 0, 191, 255},   {16, 16, 16, 255}};
    // Column x falls in bar x / 80: 40 is in bar 0, the grey one, and 639 in bar 7.
    return bytesPicture(Rgba, 640, 360, [](int x, int) { return colours[x / 80]; });
}

// An unchecked cast: the handle must come from newSurface and be non-null, and the reference is
// good only while some handle to the surface is held.
cudagl::Surface& surfaceOf(const std::shared_ptr<void>& handle)
{
    return *static_cast<cudagl::Surface*>(handle.get());
}

}  // namespace

class CudaDeviceOnFake : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setHwDeviceFactory(&decoderDevice); }

    void SetUp() override
    {
        fake.mendAll();
        Warnings::lines().clear();
        offerDecoderDevice = true;
        // Follows the reset of offerDecoderDevice, so that a decoder device asked for from here on
        // meets the factory's normal answer and not what an earlier test left.
        resetHwDevices();
        device = openDevice(true);
        ASSERT_TRUE(device);
    }
    void TearDown() override
    {
        // Does nothing if the test has already closed its device.
        closeDevice(device);
        fake.mendAll();
        // Needed after a test that leaves the harness flag on to borrow its context.
        setHarnessRunning(false);
    }

    // A device opened while the harness runs with the NVIDIA vendor text
    // (`nvidia`), or as the machine's driver says.
    std::unique_ptr<GlGpu> openDevice(bool nvidia)
    {
        // The flag decides whether the vendor text counts: KVN_GPU_VENDOR is set in both cases,
        // and with the harness off the driver's own vendor stands.
        setHarnessRunning(nvidia);
        setSwitch("KVN_GPU_VENDOR", "NVIDIA Corporation (stand-in)");
        auto gpu = std::make_unique<GlGpu>();
        std::string error;
        const bool opened = gpu->open(&error);
        // Flag and variable are taken back before the result is looked at, so a failed open leaves
        // neither behind. A test that needs the harness later has to switch it on again.
        setHarnessRunning(false);
        unsetenv("KVN_GPU_VENDOR");
        EXPECT_TRUE(opened) << error;
        if (!opened)
            return nullptr;
        // Compositor is given no device by the tests, so the new one is made the current instance,
        // and its context current, before anything draws.
        Gpu::setInstance(gpu.get());
        gpu->makeCurrent();
        return gpu;
    }
    static void closeDevice(std::unique_ptr<GlGpu>& gpu)
    {
        if (!gpu)
            return;
        // Clears the instance only if it is this device, so closing one does not unhook another.
        if (Gpu::instance() == gpu.get())
            Gpu::setInstance(nullptr);
        // GL objects can only be deleted with their context current, so this comes before
        // shutdown().
        gpu->makeCurrent();
        gpu->shutdown();
        gpu.reset();
    }

    // The same object decoderDevice takes its context from. Its call counts run on, so tests
    // compare differences or read them after their own calls.
    FakeCuda& fake = FakeCuda::get();
    Warnings warnings;
    std::unique_ptr<GlGpu> device;
};

TEST_F(CudaDeviceOnFake, FlagsComeFromTheVendorAndTheSwitches)
{
    EXPECT_EQ(device->vendor(), "NVIDIA Corporation (stand-in)");
    EXPECT_TRUE(device->cudaInterop());
    EXPECT_TRUE(device->cudaSurfaces());
    EXPECT_TRUE(cudaInteropReady()) << "the decoders are told";
    // Readiness is a global state the decoders ask for, so closing the device has to take it back.
    closeDevice(device);
    EXPECT_FALSE(cudaInteropReady());

    struct Case {
        bool nvidia;
        const char* upload;
        const char* surfaces;
        bool interop, surfacesOn;
    };
    // The switches are not symmetrical: upload off also turns surfaces off, as in the first row,
    // while surfaces off leaves the interop on. Null means the variable is unset.
    const Case cases[] = {
        {true, "0", nullptr, false, false},
        {true, nullptr, "0", true, false},
        {true, "1", "00", true, true},  // only exactly "0" switches off
        {false, nullptr, nullptr, false, false},  // the machine's own driver names another maker
    };
    for (const Case& c : cases) {
        // Set before the device opens, since the flags are checked on a device opened with them in
        // place.
        setSwitch("KVN_CUDA_UPLOAD", c.upload);
        setSwitch("KVN_CUDA_SURFACES", c.surfaces);
        std::unique_ptr<GlGpu> gpu = openDevice(c.nvidia);
        ASSERT_TRUE(gpu);
        EXPECT_EQ(gpu->cudaInterop(), c.interop) << c.nvidia << (c.upload ? c.upload : "-");
        EXPECT_EQ(gpu->cudaSurfaces(), c.surfacesOn) << c.nvidia << (c.surfaces ? c.surfaces : "-");
        EXPECT_EQ(cudaInteropReady(), c.interop);
        closeDevice(gpu);
    }
    // The environment belongs to the process, so the switches would otherwise reach the tests that
    // follow.
    unsetenv("KVN_CUDA_UPLOAD");
    unsetenv("KVN_CUDA_SURFACES");
    EXPECT_TRUE(Warnings::lines().empty());
}

TEST_F(CudaDeviceOnFake, ACaptureSurfaceEqualsTheReadBackOfItsFrame)
{
    Compositor compositor;
    ASSERT_TRUE(compositor.init());
    compositor.setOutputSize(640, 360);
    PlanBuilder scene;
    scene.input({.key = "bars", .picture = barsPicture()});

    // Both maps are keyed by frame number, since a surface and a read-back of one frame need not
    // arrive in the same round.
    std::map<std::int64_t, std::shared_ptr<void>> surfaces;
    std::map<std::int64_t, Bytes> readBacks;
    // Runs until each path has delivered something, or eight frames at most. A result's frame is
    // the counter less its age: with the counter at 5, an age of 2 means frame 3.
    for (int i = 0; i < 8 && (surfaces.empty() || readBacks.empty()); ++i) {
        const std::int64_t now = compositor.frameCounter();
        compositor.takeCaptures("gpu", kOutputView, 640, 360, CaptureFormat::Nv12,
                                [&](std::shared_ptr<void> s, int age) { surfaces[now - age] = std::move(s); });
        // The callback gets the bytes by reference, so they are copied into the map; the surface's
        // handle is moved and holds the surface until the map is cleared.
        compositor.drainCapture("cpu", kOutputView, 640, 360, CaptureFormat::Nv12,
                                [&](Bytes& p, int age) { readBacks[now - age] = p; });
        compositor.submit(scene.plan("bars"));
        device->submit(true);
    }
    // The map runs in ascending order, so this ends as the newest frame both paths have, or stays
    // -1 if they share none.
    std::int64_t common = -1;
    for (const auto& [frame, surface] : surfaces) {
        if (readBacks.count(frame))
            common = frame;
    }
    ASSERT_GE(common, 0) << surfaces.size() << " surfaces, " << readBacks.size() << " read-backs";
    cudagl::Surface& surface = surfaceOf(surfaces[common]);
    ASSERT_TRUE(surface.valid) << "filled at the end of its frame";
    EXPECT_GT(surface.pitch, 640u);
    Bytes downloaded;
    ASSERT_TRUE(surface.download(downloaded));
    // 640 * 360 luma bytes and half as many for chroma, 345600 in all. The surface's pitch is
    // wider than 640, so the download has to leave the row padding out.
    ASSERT_EQ(downloaded.size(), 640u * 360 * 3 / 2);
    EXPECT_TRUE(downloaded == readBacks[common]) << "byte for byte";
    // Byte 40 is the 41st pixel of the top row, in the bar of 191. In limited range its luma is 16
    // + 191 * 219 / 255, about 180.
    EXPECT_NEAR(downloaded[40], 180, 2) << "the grey bar's luma";

    // The planes copied into an encoder's device frame of its own pitches.
    std::size_t lumaPitch = 0, chromaPitch = 0;
    const std::uint64_t luma = fake.allocate(640, 360, lumaPitch);
    const std::uint64_t chroma = fake.allocate(640, 180, chromaPitch);
    ASSERT_TRUE(surface.copyTo(luma, lumaPitch, chroma, chromaPitch));
    bool same = true;
    // Compares just the 640 picture bytes of each row, as what lies between them and the pitch is
    // undefined.
    for (int row = 0; row < 360; ++row)
        same = same && std::memcmp(FakeCuda::bytes(luma + lumaPitch * row), downloaded.data() + 640 * row, 640) == 0;
    // Chroma has 180 rows of 320 two-byte pairs, again 640 bytes a row, and starts in the packed
    // download after 640 * 360 luma bytes.
    for (int row = 0; row < 180; ++row)
        same = same && std::memcmp(FakeCuda::bytes(chroma + chromaPitch * row),
                                   downloaded.data() + 640 * 360 + 640 * row, 640) == 0;
    EXPECT_TRUE(same);
    fake.release(luma);
    fake.release(chroma);
    surfaces.clear();
    compositor.dropCapture("gpu");
    compositor.dropCapture("cpu");
}

TEST_F(CudaDeviceOnFake, ADevicePictureDrawsLikeItsUploadFromMemory)
{
    Compositor compositor;
    ASSERT_TRUE(compositor.init());
    compositor.setOutputSize(64, 36);
    // A different slope for each component shows swapped or shifted planes. The values stay within
    // a byte: at x = 63, Y is 205 and V 74; at y = 35, U is 215.
    const auto memory = yuvPicture(Nv12, 64, 36, [](int x, int y) { return Yuva{16 + 3 * x, 40 + 5 * y, 200 - 2 * x}; });

    // The same planes in device memory with the driver's pitch.
    std::size_t lumaPitch = 0, chromaPitch = 0;
    const std::uint64_t luma = fake.allocate(64, 36, lumaPitch);
    const std::uint64_t chroma = fake.allocate(64, 18, chromaPitch);
    // Copied row by row because the picture's strides and the driver's pitches can differ. The
    // chroma plane below has 18 rows, still 64 bytes wide.
    for (int row = 0; row < 36; ++row)
        std::memcpy(FakeCuda::bytes(luma + lumaPitch * row), memory->planes[0] + memory->strides[0] * row, 64);
    for (int row = 0; row < 18; ++row)
        std::memcpy(FakeCuda::bytes(chroma + chromaPitch * row), memory->planes[1] + memory->strides[1] * row, 64);
    auto onDevice = VideoFrame::create();
    *onDevice = *memory;
    // The copied frame keeps size and format; only planes, strides and context are replaced. The
    // context is what tells the renderer that the pointers are device memory.
    onDevice->planes[0] = FakeCuda::bytes(luma);
    onDevice->planes[1] = FakeCuda::bytes(chroma);
    onDevice->strides[0] = int(lumaPitch);
    onDevice->strides[1] = int(chromaPitch);
    onDevice->cudaContext = fake.context();

    PlanBuilder scene;
    scene.input({.key = "memory", .picture = memory});
    scene.input({.key = "device", .picture = onDevice});
    // Counted before either picture is drawn, so the expected + 2 also shows that the picture in
    // memory registers nothing.
    const long registrations = fake.calls("cuGraphicsGLRegisterImage");
    compositor.submit(scene.plan("memory"));
    const QImage fromMemory = compositor.readImage(kOutputView);
    compositor.submit(scene.plan("device"));
    const QImage fromDevice = compositor.readImage(kOutputView);
    EXPECT_EQ(fake.calls("cuGraphicsGLRegisterImage"), registrations + 2) << "one registration a plane";
    EXPECT_GT(fake.copies(2, 3), 0) << "device to texture";
    ASSERT_FALSE(fromMemory.isNull());
    EXPECT_TRUE(fromDevice == fromMemory);

    // A new picture reuses the planes' registrations.
    scene.picture("device", onDevice);
    compositor.submit(scene.plan("device"));
    EXPECT_EQ(fake.calls("cuGraphicsGLRegisterImage"), registrations + 2);
    EXPECT_TRUE(Warnings::lines().empty());
    // The inputs are disposed of, and a frame submitted, before the planes they drew from are
    // released.
    compositor.disposeInput("device");
    compositor.disposeInput("memory");
    device->submit(true);
    fake.release(luma);
    fake.release(chroma);
}

TEST_F(CudaDeviceOnFake, SurfacesArePooledBySize)
{
    EXPECT_FALSE(device->newSurface(0x59565955, 8, 6)) << "UYVY: no surface";
    EXPECT_TRUE(device->cudaSurfaces()) << "and the flag stays";

    std::shared_ptr<void> a = device->newSurface(kNv12Surface, 8, 6);
    std::shared_ptr<void> b = device->newSurface(kNv12Surface, 8, 6);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get()) << "two held at once are two surfaces";
    // Surfaces are filled when the frame is submitted; until then they are not valid.
    device->submit(true);
    EXPECT_TRUE(surfaceOf(a).valid);
    // Kept as bare addresses for comparison alone. Holding a handle would keep the surface from
    // becoming idle, and the pool could not hand it out again.
    void* first = a.get();
    void* second = b.get();
    a.reset();
    b.reset();
    std::shared_ptr<void> c = device->newSurface(kNv12Surface, 8, 6);
    EXPECT_TRUE(c.get() == first || c.get() == second) << "an idle one of the size is reused";
    EXPECT_FALSE(surfaceOf(c).valid) << "until this frame fills it";
    // Two surfaces, two allocations: luma and chroma share one buffer, and the reuse added none.
    EXPECT_EQ(fake.live("allocations"), 2);

    // Planes: 0 luma R8, 1 chroma RG8, nothing else; only this device's surfaces.
    EXPECT_EQ(device->surfacePlane(c.get(), 2, TextureFormat::R8), nullptr);
    EXPECT_EQ(device->surfacePlane(c.get(), 0, TextureFormat::Rg8), nullptr);
    int foreign = 0;
    // A pointer that is not one of the device's surfaces has to be turned down before it is read
    // as one.
    EXPECT_EQ(device->surfacePlane(&foreign, 0, TextureFormat::R8), nullptr);
    GpuTex* plane = device->surfacePlane(c.get(), 1, TextureFormat::Rg8);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(static_cast<GlTex*>(plane)->name, static_cast<GlTex*>(surfaceOf(c).chromaTexture)->name);
    // The wrapper carries the surface's own texture name. Borrowed marks that the name is not the
    // wrapper's to delete when it is released below.
    EXPECT_TRUE(static_cast<GlTex*>(plane)->borrowed);
    EXPECT_EQ(plane->width, 4);
    device->releaseTexture(plane);

    // A new size frees the idle surfaces of the old one, never the one held.
    std::shared_ptr<void> d = device->newSurface(kNv12Surface, 16, 8);
    ASSERT_TRUE(d);
    EXPECT_EQ(fake.live("allocations"), 2) << "the held 8 x 6 and the new 16 x 8";
    device->submit(true);
    Bytes pixels;
    EXPECT_TRUE(surfaceOf(c).download(pixels)) << "the held surface is still whole";
    c.reset();
    d.reset();

    // Sizes changing every frame: old surfaces go, a frame's own stay.
    for (int i = 0; i < 6; ++i) {
        // Widths run 8, 10, up to 18, so no round can reuse an earlier surface. The bound of two
        // allows this round's surface and one older one still waiting to go.
        std::shared_ptr<void> s = device->newSurface(kNv12Surface, 8 + 2 * i, 6);
        ASSERT_TRUE(s);
        device->submit(true);
        s.reset();
        EXPECT_LE(fake.live("allocations"), 2) << i;
    }
    EXPECT_TRUE(Warnings::lines().empty());
}

TEST_F(CudaDeviceOnFake, AHeldSurfaceOutlivesTheDevice)
{
    std::shared_ptr<void> held = device->newSurface(kNv12Surface, 8, 6);
    ASSERT_TRUE(held);
    device->submit(true);
    // Closes the device while a handle is out. Its registrations need the GL context and must go
    // now; the buffer is plain device memory and can wait for the last handle.
    closeDevice(device);
    EXPECT_EQ(fake.live("resources"), 0) << "registrations go with the device";
    EXPECT_EQ(fake.live("allocations"), 1) << "the buffer an encoder reads stays";
    Bytes pixels;
    EXPECT_TRUE(surfaceOf(held).download(pixels));
    // The handle's own deleter frees the buffer, with no device left to do it.
    held.reset();
    EXPECT_EQ(fake.live("allocations"), 0);
}

TEST_F(CudaDeviceOnFake, EachPathWarnsOnceAtItsFirstFailure)
{
    const std::string copied = "GPU: capture textures cannot be copied with CUDA, NVENC gets read-back frames";
    const std::string registered = "GPU: capture textures cannot be registered with CUDA, NVENC gets read-back frames";
    const std::string upload = "GPU: CUDA to OpenGL copy failed, NVDEC pictures go through memory";

    // Fills that fail: one warning for two surfaces, no new surfaces.
    fake.fail("cuMemcpy2D_v2");
    std::shared_ptr<void> a = device->newSurface(kNv12Surface, 8, 6);
    std::shared_ptr<void> b = device->newSurface(kNv12Surface, 8, 6);
    device->submit(true);
    EXPECT_FALSE(surfaceOf(a).valid);
    EXPECT_FALSE(device->cudaSurfaces());
    EXPECT_FALSE(device->newSurface(kNv12Surface, 8, 6));
    EXPECT_EQ(Warnings::lines(), std::vector<std::string>{copied});
    EXPECT_TRUE(device->cudaInterop()) << "decoded pictures are another path";
    a.reset();
    b.reset();

    // A registration or an allocation that fails: nothing made is kept.
    for (const char* entryPoint : {"cuGraphicsGLRegisterImage", "cuMemAllocPitch_v2"}) {
        // A failure switches the path off for the life of the device, so each round needs a new
        // one. The fault is set after opening, so that it strikes newSurface and not the opening.
        closeDevice(device);
        fake.mendAll();
        Warnings::lines().clear();
        device = openDevice(true);
        fake.fail(entryPoint);
        EXPECT_FALSE(device->newSurface(kNv12Surface, 8, 6)) << entryPoint;
        EXPECT_FALSE(device->cudaSurfaces()) << entryPoint;
        // The zero counts require whatever was made before the failing step to be undone,
        // whichever of the two calls fails.
        EXPECT_EQ(fake.live("resources"), 0) << entryPoint;
        EXPECT_EQ(fake.live("allocations"), 0) << entryPoint;
        EXPECT_EQ(Warnings::lines(), std::vector<std::string>{registered}) << entryPoint;
    }

    // Decoded pictures: a failed registration, then on a new device a failed copy.
    for (const char* entryPoint : {"cuGraphicsGLRegisterImage", "cuMemcpy2D_v2"}) {
        closeDevice(device);
        fake.mendAll();
        Warnings::lines().clear();
        device = openDevice(true);
        GpuTex* texture = device->newTexture(4, 4, TextureFormat::Rgba8, false);
        std::size_t pitch = 0;
        // 16 bytes a row are the four RGBA pixels of the 4 x 4 texture.
        const std::uint64_t picture = fake.allocate(16, 4, pitch);
        EXPECT_TRUE(device->copyCuda(texture, fake.context(), FakeCuda::bytes(picture), int(pitch))) << entryPoint;
        // A second texture that was never copied to: the first already has its registration, so a
        // copy to it would not reach a failing cuGraphicsGLRegisterImage.
        GpuTex* other = device->newTexture(4, 4, TextureFormat::Rgba8, false);
        fake.fail(entryPoint);
        EXPECT_FALSE(device->copyCuda(other, fake.context(), FakeCuda::bytes(picture), int(pitch))) << entryPoint;
        EXPECT_FALSE(device->cudaInterop()) << entryPoint;
        EXPECT_FALSE(cudaInteropReady()) << entryPoint;
        fake.mendAll();
        // The driver works again and this texture did copy before, so only the device's flag can
        // refuse it. The refusal must not add a second warning.
        EXPECT_FALSE(device->copyCuda(texture, fake.context(), FakeCuda::bytes(picture), int(pitch))) << "off for good";
        EXPECT_EQ(Warnings::lines(), std::vector<std::string>{upload}) << entryPoint;
        device->releaseTexture(texture);
        device->releaseTexture(other);
        fake.release(picture);
        EXPECT_EQ(fake.live("resources"), 0) << "a released texture drops its registration";
    }
}

TEST_F(CudaDeviceOnFake, WithoutADecoderDeviceOnlyTheHarnessLendsAContext)
{
    offerDecoderDevice = false;
    // Makes the changed answer of the factory count, in place of a device obtained before it.
    resetHwDevices();
    EXPECT_FALSE(device->newSurface(kNv12Surface, 8, 6));
    EXPECT_FALSE(device->cudaSurfaces()) << "no CUDA context: no surfaces";
    EXPECT_TRUE(Warnings::lines().empty()) << "and no message";

    // Surfaces are already switched off on the first device, so the second half needs a new one.
    closeDevice(device);
    device = openDevice(true);
    // openDevice switches the harness off before it returns, so it is switched on again for the
    // time newSurface looks for a context.
    setHarnessRunning(true);
    std::shared_ptr<void> lent = device->newSurface(kNv12Surface, 8, 6);
    ASSERT_TRUE(lent);
    EXPECT_EQ(surfaceOf(lent).context, fake.context());
    device->submit(true);
    EXPECT_TRUE(surfaceOf(lent).valid);
}

}  // namespace kvn::test
