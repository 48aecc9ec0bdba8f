// Choosing and opening the GPU back end.
#include "render/gl/gl_gpu.h"
#include "render/gpu.h"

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

std::unique_ptr<Gpu> Gpu::create(std::string* error)
{
    if (wantsRhi()) {
        // The Qt RHI back end is not part of this build; there is no fallback
        // from one back end to the other, so the device cannot be made.
        qWarning("GPU: KVN_RHI asks for the Qt RHI back end, which this build does not have");
        if (error)
            *error = "Unable to create the GPU device (OpenGL 3.3)";
        return nullptr;
    }
    auto gpu = std::make_unique<GlGpu>();
    if (!gpu->open(error)) {
        gpu->shutdown();
        return nullptr;
    }
    qInfo("GPU: %s", QString::fromStdString(gpu->rendererName()).toLocal8Bit().constData());
    return gpu;
}

}  // namespace kvn
