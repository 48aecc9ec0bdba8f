// Shader packages are serialized QShaders compiled from resources/shaders at
// build time; the back ends pick the variant they need (GLSL 330 for OpenGL).
#include "render/gpu.h"

#include <QFile>
#include <QString>
#include <QtGui/private/qshader_p.h>

namespace kvn {

QShader Gpu::shaderFromPackage(const QByteArray& bytes)
{
    return bytes.isEmpty() ? QShader() : QShader::fromSerialized(bytes);
}

QByteArray Gpu::readShaderPackage(const QString& name)
{
    QFile file(QStringLiteral(":/shaders/") + name + QStringLiteral(".qsb"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QShader Gpu::loadShader(const QString& name) { return shaderFromPackage(readShaderPackage(name)); }

int Gpu::fragmentBlockSize(const QShader& stage)
{
    const auto blocks = stage.description().uniformBlocks();
    for (const auto& block : blocks)
        if (block.binding == 1)
            return block.size;
    return blocks.size() == 1 ? blocks.front().size : 16;
}

}  // namespace kvn
