// The CUDA interop layer against the stand-in driver: textures registered
// and copied through, an NV12 surface filled from its two capture textures
// and read back, and how each operation fails. Libraries other than the
// stand-in (none, one without cuMemFree_v2) are asked in a process of their
// own (the binding is made once per process).
#include "tests/render/fake_cuda/fake_cuda_access.h"
#include "gpu_fixture.h"

#include "render/gl/cuda_gl.h"
#include "render/gl/gl_gpu.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstring>
#include <map>

namespace kvn::test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The cast is unchecked, so only a texture made by the GL back end may be passed.
std::uint32_t glName(GpuTex* texture)
{
    return static_cast<GlTex*>(texture)->name;
}

// Byte i is (7 * i + seed) mod 256: seed 1 gives 1, 8, 15 and so on. As 7 is odd, 256 bytes pass
// before the sequence repeats, so a row copied from the wrong offset shows up in a comparison.
Bytes pattern(std::size_t size, int seed)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = std::uint8_t(i * 7 + seed);
    return b;
}

}  // namespace

class CudaOnFake : public GpuTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        fake.mendAll();
        ASSERT_TRUE(cudagl::available());
    }
    void TearDown() override
    {
        // Mended before the releases: a switch still set on cuMemFree_v2 or
        // cuGraphicsUnregisterResource would make them fail and leave entries that a later test's
        // live counts would include.
        fake.mendAll();
        surface.free();
        cudagl::unregisterTexture(fake.context(), surface.lumaResource);
        cudagl::unregisterTexture(fake.context(), surface.chromaResource);
        GpuTest::TearDown();
    }

    // A registered 6 x 5 surface over capture textures holding `luma` and `chroma`.
    void makeSurface(int width, int height)
    {
        luma = pattern(std::size_t(width * height), 1);
        // NV12 chroma is one byte pair for each 2 x 2 block, and halving drops an odd last row: 6
        // x 5 gives 3 pairs in 2 rows, 12 bytes.
        chroma = pattern(std::size_t((width / 2) * 2 * (height / 2)), 100);
        surface.width = width;
        surface.height = height;
        surface.context = fake.context();
        surface.lumaTexture = texture(width, height, TextureFormat::R8, luma);
        surface.chromaTexture = texture(width / 2, height / 2, TextureFormat::Rg8, chroma);
        // The last argument is true for textures that are copied from, as here, and false in the
        // tests that copy into one; the driver refuses an array write to a resource registered
        // read-only.
        surface.lumaResource = cudagl::registerTexture(fake.context(), glName(surface.lumaTexture), true);
        surface.chromaResource = cudagl::registerTexture(fake.context(), glName(surface.chromaTexture), true);
        ASSERT_TRUE(surface.lumaResource && surface.chromaResource);
        // Comes last, since the allocation is made from the width, height and context set above.
        ASSERT_TRUE(surface.allocate());
    }

    FakeCuda& fake = FakeCuda::get();
    cudagl::Surface surface;
    Bytes luma, chroma;
};

TEST_F(CudaOnFake, ASurfaceHoldsItsTexturesAfterTheFill)
{
    makeSurface(6, 5);  // odd height: two chroma rows, seven rows allocated
    const std::uint64_t buffer = surface.buffer;
    const std::size_t pitch = surface.pitch;
    // Six bytes round up to one step of 256, so rows lie 256 bytes apart while 6 of them carry
    // picture.
    EXPECT_EQ(pitch, 256u) << "the driver's pitch, not the width";
    EXPECT_TRUE(surface.allocate());
    EXPECT_EQ(surface.buffer, buffer) << "a second allocate keeps the buffer";
    EXPECT_EQ(surface.pitch, pitch);
    EXPECT_EQ(fake.live("allocations"), 1);

    ASSERT_TRUE(surface.fillFromTextures());
    EXPECT_TRUE(surface.valid);
    EXPECT_EQ(fake.live("mapped"), 0);
    // Chroma starts pitch x height into the buffer; the seventh row stays unused.
    EXPECT_EQ(std::memcmp(FakeCuda::bytes(buffer + pitch * 5), chroma.data(), 6), 0);

    // Starts with the wrong size and with junk, so the comparison passes only if the download
    // resizes the vector and overwrites what was in it.
    Bytes pixels(3, 9);
    ASSERT_TRUE(surface.download(pixels));
    Bytes packed = luma;
    packed.insert(packed.end(), chroma.begin(), chroma.end());
    // 30 luma and 12 chroma bytes make 42; the resize appends three zeros.
    packed.resize(45);  // 6 x 5 + 15: the odd row's chroma stays zero
    EXPECT_EQ(pixels, packed) << "packed NV12 of 6 x 5: 30 luma and two rows of chroma";

    // Into an encoder's frame of other pitches.
    std::size_t lumaPitch = 0, chromaPitch = 0;
    // A width of 300 rounds up to a pitch of 512 against the surface's 256, so a copy that stepped
    // through the destination by the surface's pitch would put the second row in the wrong place.
    const std::uint64_t lumaFrame = fake.allocate(300, 5, lumaPitch);
    const std::uint64_t chromaFrame = fake.allocate(300, 2, chromaPitch);
    ASSERT_TRUE(surface.copyTo(lumaFrame, lumaPitch, chromaFrame, chromaPitch));
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(std::memcmp(FakeCuda::bytes(lumaFrame + lumaPitch * row), luma.data() + 6 * row, 6), 0) << row;
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(std::memcmp(FakeCuda::bytes(chromaFrame + chromaPitch * row), chroma.data() + 6 * row, 6), 0) << row;
    // The frames belong to the test and must go before the allocation count is expected to be 0
    // below.
    fake.release(lumaFrame);
    fake.release(chromaFrame);

    surface.free();
    EXPECT_EQ(surface.buffer, 0u);
    EXPECT_FALSE(surface.valid);
    EXPECT_EQ(fake.live("allocations"), 0);
    // Without a buffer the download is refused, yet the vector still has the 45 bytes of a 6 x 5
    // picture.
    EXPECT_FALSE(surface.download(pixels));
    EXPECT_EQ(pixels.size(), 45u);
}

TEST_F(CudaOnFake, DevicePicturesCopyIntoTextures)
{
    const int w = 5, h = 3;
    const Bytes rgba = pattern(std::size_t(w * h * 4), 3);
    std::size_t pitch = 0;
    const std::uint64_t picture = fake.allocate(std::size_t(w * 4), std::size_t(h), pitch);
    // The picture is written row by row because its rows of 20 bytes lie a whole pitch of 256
    // apart.
    for (int row = 0; row < h; ++row)
        std::memcpy(FakeCuda::bytes(picture + pitch * row), rgba.data() + w * 4 * row, std::size_t(w * 4));
    GpuTex* target = texture(w, h, TextureFormat::Rgba8, Bytes(std::size_t(w * h * 4), 0));
    // Registered with false because the driver writes to this texture.
    cudagl::Resource resource = cudagl::registerTexture(fake.context(), glName(target), false);
    ASSERT_NE(resource, nullptr);
    ASSERT_TRUE(cudagl::copyToTexture(fake.context(), resource, picture, pitch, std::size_t(w * 4), std::size_t(h)));
    const QByteArray back = read(target);
    EXPECT_EQ(Bytes(back.begin(), back.end()), rgba);
    EXPECT_EQ(fake.live("mapped"), 0);
    cudagl::unregisterTexture(fake.context(), resource);
    EXPECT_EQ(fake.live("resources"), 0);
    fake.release(picture);
}

TEST_F(CudaOnFake, FailuresLeaveNothingMappedOrStale)
{
    makeSurface(6, 4);
    ASSERT_TRUE(surface.fillFromTextures());

    // The chroma plane's array lookup fails after the luma plane was copied.
    fake.fail("cuGraphicsSubResourceGetMappedArray", 1);
    // The 1 lets the luma lookup through and stops the second one, so the failure comes when one
    // plane has already replaced its old contents.
    EXPECT_FALSE(surface.fillFromTextures());
    EXPECT_FALSE(surface.valid) << "a fill failed halfway is not valid";
    EXPECT_EQ(fake.live("mapped"), 0) << "both planes unmapped";
    Bytes pixels;
    EXPECT_FALSE(surface.download(pixels));
    // The pointers are those of a live allocation, so the refusal has to come from the failed fill
    // and not from the memory.
    EXPECT_FALSE(surface.copyTo(surface.buffer, surface.pitch, surface.buffer, surface.pitch));
    fake.mendAll();

    // The chroma copy fails.
    fake.fail("cuMemcpy2D_v2", 1);
    // Again the first call, for luma, succeeds and the second fails.
    EXPECT_FALSE(surface.fillFromTextures());
    EXPECT_FALSE(surface.valid);
    fake.mendAll();

    // A copy into a texture whose array lookup fails still unmaps.
    GpuTex* target = texture(2, 2, TextureFormat::Rgba8, Bytes(16, 0));
    cudagl::Resource resource = cudagl::registerTexture(fake.context(), glName(target), false);
    fake.fail("cuGraphicsSubResourceGetMappedArray");
    // Counts add up over the process, so the check is on the difference. Exactly one more unmap
    // shows that the texture was released once despite the failure in between.
    const long unmaps = fake.calls("cuGraphicsUnmapResources");
    EXPECT_FALSE(cudagl::copyToTexture(fake.context(), resource, surface.buffer, surface.pitch, 8, 2));
    EXPECT_EQ(fake.calls("cuGraphicsUnmapResources"), unmaps + 1);
    EXPECT_EQ(fake.live("mapped"), 0);
    fake.mendAll();
    cudagl::unregisterTexture(fake.context(), resource);

    // Null handles fail before any driver call.
    const long pushes = fake.calls("cuCtxPushCurrent_v2");
    EXPECT_EQ(cudagl::registerTexture(nullptr, glName(target), true), nullptr);
    EXPECT_FALSE(cudagl::copyToTexture(fake.context(), nullptr, surface.buffer, 8, 8, 1));
    cudagl::unregisterTexture(fake.context(), nullptr);
    EXPECT_EQ(fake.calls("cuCtxPushCurrent_v2"), pushes);
}

// The driver's two release calls need no current context, so resources and memory can still be
// given back when the push fails. Everything else has to stop at the push.
TEST_F(CudaOnFake, AFailedPushMakesOnlyTheReleaseCalls)
{
    makeSurface(4, 4);
    ASSERT_TRUE(surface.fillFromTextures());
    GpuTex* target = texture(2, 2, TextureFormat::Rgba8, Bytes(16, 0));
    const cudagl::Resource resource = cudagl::registerTexture(fake.context(), glName(target), false);
    ASSERT_NE(resource, nullptr);

    std::map<std::string, long> before;
    // The pop is watched too: popping after a failed push would take away a context that somebody
    // else had pushed on this thread.
    const char* watched[] = {"cuGraphicsGLRegisterImage", "cuGraphicsMapResources", "cuMemcpy2D_v2",
                             "cuMemAllocPitch_v2", "cuCtxPopCurrent_v2", "cuGraphicsUnregisterResource",
                             "cuMemFree_v2"};
    for (const char* name : watched)
        before[name] = fake.calls(name);
    fake.fail("cuCtxPushCurrent_v2");
    Bytes pixels;
    EXPECT_EQ(cudagl::registerTexture(fake.context(), glName(target), true), nullptr);
    EXPECT_FALSE(cudagl::copyToTexture(fake.context(), resource, surface.buffer, surface.pitch, 8, 2));
    EXPECT_FALSE(surface.fillFromTextures());
    EXPECT_FALSE(surface.download(pixels));
    // A copy with its buffer cleared, because allocate keeps a buffer that is already there and
    // would not reach the driver. The copy owns nothing, so it needs no free.
    cudagl::Surface other = surface;
    other.buffer = 0;
    EXPECT_FALSE(other.allocate());
    cudagl::unregisterTexture(fake.context(), resource);
    surface.free();
    for (const char* name : watched) {
        // Each release is expected once: the unregister for `resource` and the free for the
        // surface's buffer. The surface's own two resources go in TearDown, after the switches are
        // mended.
        const bool release = std::strcmp(name, "cuGraphicsUnregisterResource") == 0 || std::strcmp(name, "cuMemFree_v2") == 0;
        EXPECT_EQ(fake.calls(name), before[name] + (release ? 1 : 0)) << name;
    }
    EXPECT_EQ(fake.live("allocations"), 0);
}

// The interface over other libraries, in a probe process each.
TEST(CudaBindings, WithoutTheLibraryOrAnEntryPointNothingIsAvailable)
{
    const QString probe = qEnvironmentVariable("KVN_CUDA_PROBE");
    ASSERT_FALSE(probe.isEmpty());
    // An empty directory offers the loader no libcuda.so.1 through LD_LIBRARY_PATH.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // Every operation answers 0, but the refused download still sizes its vector for the probe's 6
    // x 5 surface: 30 + 15 = 45 bytes.
    const QString expected = QStringLiteral(
        "available 0\nregisterTexture 0\ncopyToTexture 0\nallocate 0\nfillFromTextures 0\ncopyTo 0\ndownload 0\n"
        "downloadSize 45\n");
    for (const QString& path : {empty.path(), qEnvironmentVariable("KVN_FAKE_CUDA_WITHOUT_FREE")}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The loader reads this variable when a process starts, so it has to be set for the child;
        // the rest of the environment is passed on unchanged.
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), path);
        process.setProcessEnvironment(environment);
        process.start(probe, {});
        ASSERT_TRUE(process.waitForFinished(30000)) << path.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << path.toStdString();
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), expected) << path.toStdString();
    }
}

}  // namespace kvn::test
