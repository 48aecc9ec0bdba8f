// Choosing and opening the GPU back end.
#include "render/gl/gl_gpu.h"
#include "render/gpu.h"
#include "render/rhi/rhi_gpu.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace kvn {

namespace {

bool wantsRhi()
{
    const QByteArray choice = qgetenv("KVN_RHI").toLower();
    return choice == "rhi-gl" || choice == "metal-rhi";
}

}  // namespace

template <typename Device>
std::unique_ptr<Gpu> openDevice(std::string* error)
{
    auto gpu = std::make_unique<Device>();
    if (!gpu->open(error)) {
        gpu->shutdown();
        return nullptr;
    }
    qInfo("GPU: %s", QString::fromStdString(gpu->rendererName()).toLocal8Bit().constData());
    return gpu;
}

// No fallback from one back end to the other: the user asked for this one.
std::unique_ptr<Gpu> Gpu::create(std::string* error)
{
    return wantsRhi() ? openDevice<RhiGpu>(error) : openDevice<GlGpu>(error);
}

}  // namespace kvn
