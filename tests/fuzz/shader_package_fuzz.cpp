// Shader packages (serialized QShaders) as the GPU back ends open them:
// any bytes as a package, its stages' reflection and its GLSL variant.
#include "render/gpu.h"

#include <QByteArray>
#include <cstdint>
#include <QtGui/private/qshader_p.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QShader shader =
        kvn::Gpu::shaderFromPackage(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!shader.isValid())
        return 0;  // "Missing shader …"
    (void)kvn::Gpu::fragmentBlockSize(shader);
    (void)shader.shader(QShaderKey(QShader::GlslShader, QShaderVersion(330))).shader().size();
    return 0;
}
