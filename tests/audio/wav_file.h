#pragma once
// 32-bit float stereo WAV files for the tests that measure what a tap carried.
#include "test_signals.h"

#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace kvn::test {

inline bool writeWav(const QString& path, const Stereo& sound)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto frames = std::uint32_t(sound.frames());
    const std::uint32_t dataBytes = frames * 2 * 4;
    QByteArray header;
    auto u32 = [&](std::uint32_t v) { header.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { header.append(reinterpret_cast<const char*>(&v), 2); };
    header.append("RIFF");
    u32(36 + dataBytes);
    header.append("WAVEfmt ");
    u32(16);
    u16(3);  // IEEE float
    u16(2);
    u32(48000);
    u32(48000 * 8);
    u16(8);
    u16(32);
    header.append("data");
    u32(dataBytes);
    QByteArray data(int(dataBytes), Qt::Uninitialized);
    for (std::uint32_t i = 0; i < frames; ++i) {
        std::memcpy(data.data() + i * 8, &sound.left[i], 4);
        std::memcpy(data.data() + i * 8 + 4, &sound.right[i], 4);
    }
    return file.write(header) == header.size() && file.write(data) == data.size();
}

// Reads back what writeWav wrote; empty on any other layout.
inline Stereo readWav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt "
        || qFromLittleEndian<std::uint16_t>(bytes.constData() + 20) != 3
        || qFromLittleEndian<std::uint16_t>(bytes.constData() + 22) != 2 || bytes.mid(36, 4) != "data")
        return {};
    const auto dataBytes = qFromLittleEndian<std::uint32_t>(bytes.constData() + 40);
    const std::size_t frames = std::min<std::size_t>(dataBytes, std::size_t(bytes.size() - 44)) / 8;
    Stereo out = silence(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        std::memcpy(&out.left[i], bytes.constData() + 44 + i * 8, 4);
        std::memcpy(&out.right[i], bytes.constData() + 44 + i * 8 + 4, 4);
    }
    return out;
}

}  // namespace kvn::test
