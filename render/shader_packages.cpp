// Shader packages are serialized QShaders compiled from resources/shaders at
// build time; the back ends pick the variant they need (GLSL 330 for OpenGL).
#include "render/gpu.h"

#include <QFile>
#include <QtEndian>
#include <QString>
#include <QtGui/private/qshader_p.h>

namespace kvn {

namespace {
// A package is compressed whole (qCompress): its first four bytes give the
// size it unpacks to, which Qt allocates before it reads a byte more. Ours
// unpack to a few KB; one that claims more than any shader needs is no
// package.
constexpr quint32 kMaxUnpackedBytes = 4u << 20;
}  // namespace

QShader Gpu::shaderFromPackage(const QByteArray& bytes)
{
    if (bytes.size() < 4 || qFromBigEndian<quint32>(bytes.constData()) > kMaxUnpackedBytes)
        return QShader();
    return QShader::fromSerialized(bytes);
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
