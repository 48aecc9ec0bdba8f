#pragma once
// The fuzzer's bytes as a file, for the readers that take a path: written
// into one folder per process, kept for its life.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace kvn::fuzz {

// The file `name` holding the bytes; empty when it cannot be written.
inline QString inputFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return {};
    return path;
}

}  // namespace kvn::fuzz
