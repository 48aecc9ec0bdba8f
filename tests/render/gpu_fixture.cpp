#include "gpu_fixture.h"

#include <string>

namespace kvn::test {

namespace {

std::unique_ptr<Gpu> device;
bool tried = false;

// Shuts the device down while the application object still lives.
class GpuEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (!device)
            return;
        device->shutdown();
        Gpu::setInstance(nullptr);
        device.reset();
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

}  // namespace

Gpu& gpu()
{
    if (!tried) {
        tried = true;
        std::string error;
        device = Gpu::create(&error);
        if (!device)
            ADD_FAILURE() << "no GPU device: " << error;
        Gpu::setInstance(device.get());
    }
    if (!device)
        throw std::runtime_error("no GPU device");
    return *device;
}

void GpuTest::SetUp() { gpu().submit(true); }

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
    gpu().submit(true);
    return result;
}

Rgba8 pixelAt(const QByteArray& bytes, int width, int x, int y)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + (y * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace kvn::test
