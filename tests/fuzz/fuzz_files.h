#pragma once
// The fuzzer's bytes as a file, for the readers that take a path: written
// into one folder per process, kept for its life.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

// A HOME and config folder of this process's own (sealing keeps its key in
// the user's config folder), before anything reads them.
inline void usePrivateHome(const char* name)
{
    const QString home = QDir::tempPath() + QStringLiteral("/kavren-fuzz-") + QString::fromLatin1(name);
    QDir().mkpath(home);
    setenv("HOME", home.toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8().constData(), 1);
}

}  // namespace kvn::fuzz
