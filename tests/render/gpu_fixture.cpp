/*
 * Keeps at most one device per back end for the whole process and lends it to the tests. A test's
 * SetUp chooses the back end through useBackend, which records it as current, so that gpu() and
 * the texture helpers come back to the same device. What a test makes is given back in its
 * TearDown, while the devices stay open until the global environment is torn down.
 */
#include "gpu_fixture.h"

#include "render/rhi/rhi_gpu.h"

#include <string>

namespace kvn::test {

namespace {

std::unique_ptr<Gpu> devices[2];
// Set before the opening is tried, so a back end that failed is not opened again; later calls go
// straight to the throw.
bool tried[2] = {false, false};
Backend current = Backend::OpenGL;

// Shuts the devices down while the application object still lives.
class GpuEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        Gpu::setInstance(nullptr);
        for (auto& device : devices) {
            if (!device)
                continue;
            // The other back end may have been current last.
            device->makeCurrent();
            device->shutdown();
            device.reset();
        }
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

std::unique_ptr<Gpu> openDevice(Backend backend, std::string* error)
{
    if (backend == Backend::OpenGL)
        return Gpu::create(error);
    auto device = std::make_unique<RhiGpu>();
    if (device->open(error))
        return device;
    device->shutdown();
    return nullptr;
}

}  // namespace

std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::OpenGL ? "OpenGL" : "Rhi";
}

Gpu& useBackend(Backend backend)
{
    const auto index = std::size_t(backend);
    current = backend;
    if (!tried[index]) {
        tried[index] = true;
        std::string error;
        devices[index] = openDevice(backend, &error);
        if (!devices[index])
            ADD_FAILURE() << "no GPU device (" << (index ? "RHI" : "OpenGL") << "): " << error;
    }
    // Published before the null check, so after a failure the instance is null and not the other
    // back end's device.
    Gpu::setInstance(devices[index].get());
    if (!devices[index])
        throw std::runtime_error("no GPU device");
    devices[index]->makeCurrent();
    return *devices[index];
}

Gpu& gpu() { return useBackend(current); }

void GpuTest::SetUp() { useBackend(backend()).submit(true); }


void GpuTest::TearDown()
{
    targets_.clear();
    for (GpuTex*& tex : owned_)
        gpu().releaseTexture(tex);
    owned_.clear();
    gpu().submit(true);
}

GpuTex* GpuTest::texture(int width, int height, TextureFormat format, const std::vector<std::uint8_t>& bytes,
                         bool renderTarget)
{
    GpuTex* tex = gpu().newTexture(width, height, format, renderTarget);
    if (tex && !bytes.empty())
        gpu().upload(tex, bytes.data(), width * gpuBytesPerPixel(format), nullptr);
    owned_.push_back(tex);
    return tex;
}

CompositorTarget& GpuTest::target(int width, int height, TextureFormat format)
{
    auto t = std::make_unique<CompositorTarget>();
    Gpu::makeTarget(*t, width, height, format);
    targets_.push_back(std::move(t));
    return *targets_.back();
}

QByteArray GpuTest::read(GpuTex* texture)
{
    QByteArray result;
    gpu().readBack(texture, [&](const QByteArray& pixels) { result = pixels; });
    // The callback writes to a local by reference, so it has to run before this returns.
    gpu().submit(true);
    return result;
}

Rgba8 pixelAt(const QByteArray& bytes, int width, int x, int y)
{
    // Four bytes a pixel without row padding: width 32, x 2, y 1 starts at byte 136.
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + (y * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace kvn::test
