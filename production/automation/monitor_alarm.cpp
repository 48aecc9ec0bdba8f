// The built-in alarm: three short tones synthesised into a WAV in the
// user's runtime folder, rewritten whenever the file there is not exactly it.
#include "production/automation/monitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvn::automation {

namespace {

// Builds the alarm in memory byte by byte, low byte first as WAV requires, and keeps a copy on
// disk for the player. builtinAlarmPath() generates the wanted bytes on each call, compares them
// with the file and writes only on a mismatch.
void put16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

}  // namespace

QByteArray builtinAlarmWav()
{
    constexpr int kRate = 48000;
    constexpr int kTone = 7680;
    constexpr int kGap = 2880;
    constexpr double kFrequencies[] = {880.0, 660.0, 880.0};
    // Three tones and gaps of 10560 samples at 2 bytes: 63360 bytes, or 63404 with the header.
    constexpr std::uint32_t kDataBytes = 3 * (kTone + kGap) * 2;
    QByteArray out;
    out.reserve(44 + int(kDataBytes));
    out.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44.
    put32(out, 36 + kDataBytes);
    out.append("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.append("data", 4);
    put32(out, kDataBytes);
    for (const double f : kFrequencies) {
        for (int j = 0; j < kTone; ++j) {
            // Fades over 480 samples (10 ms) at both ends to avoid clicks; sample 240 has half the
            // level.
            const double envelope = std::min(1.0, std::min(j, kTone - j) / 480.0);
            const auto sample = std::int16_t(std::sin(2.0 * std::numbers::pi * f * j / kRate) * 0.6 * envelope * 32767.0);
            put16(out, std::uint16_t(sample));
        }
        for (int j = 0; j < kGap; ++j)
            put16(out, 0);
    }
    return out;
}

QString builtinAlarmPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("kavren-watchdog-alarm.wav"));
    const QByteArray wanted = builtinAlarmWav();
    const QFileInfo info(path);
    // Tested before isFile(), which follows links and would judge the target.
    if (info.isSymLink()) {
        // Never write through a link someone planted: replace the link itself.
        if (!QFile::remove(path))
            return {};
    } else if (info.isFile() && info.size() == wanted.size()) {
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly) && existing.read(44) == wanted.left(44))
            return path;
    }
    // QSaveFile replaces the target only on commit(), so a failed write leaves no half-written
    // alarm behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wanted) != wanted.size() || !file.commit())
        return {};
    return path;
}

}  // namespace kvn::automation
