#pragma once
// Pictures and folders for the replay tests.
#include "model/input_state.h"
#include "model/replay_source.h"
#include "platform/held_folder.h"
#include "replay/camera_recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <chrono>
#include <cstdint>
#include <random>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <vector>

namespace kvn::test {

constexpr double kStart = 1.75e12;  // ms since the epoch: recording times of the tests

// A Replay input with these settings.
inline InputState replayInputState(const std::string& key, const std::string& title, ReplaySource settings)
{
    InputState input;
    input.key = key;
    input.type = "Replay";
    input.title = title;
    input.source.replay = std::move(settings);
    return input;
}

// A fresh folder under the test's private home.
inline std::string freshFolder(const std::string& name)
{
    const QString path = QDir::homePath() + QStringLiteral("/replay-tests/") + QString::fromStdString(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path.toStdString();
}

// The folder at `path` (made when missing) held, as a session holds its own.
inline HeldFolderPtr held(const std::string& path)
{
    QDir().mkpath(QString::fromStdString(path));
    return HeldFolder::open(QString::fromStdString(path));
}

// The tests' own looks at a recording's files, by path.
inline std::vector<VideoIndexRecord> videoIndexAt(const std::string& path)
{
    const HeldFile file = holdNow(QString::fromStdString(path));
    return file.folder ? readVideoIndex(*file.folder, file.name.toStdString()) : std::vector<VideoIndexRecord>{};
}
inline std::vector<AudioIndexRecord> audioIndexAt(const std::string& path)
{
    const HeldFile file = holdNow(QString::fromStdString(path));
    return file.folder ? readAudioIndex(*file.folder, file.name.toStdString()) : std::vector<AudioIndexRecord>{};
}
inline std::int64_t sizeAt(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? std::int64_t(info.st_size) : -1;
}
inline std::int64_t allocatedAt(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? std::int64_t(info.st_blocks) * 512 : -1;
}

// An NV12 picture of noise (so that every packet is large) with a bright
// bar at a position given by `seed`.
inline RecordedFrame noisePicture(int width, int height, double timeMs, unsigned seed)
{
    RecordedFrame frame{.pixels = std::vector<std::uint8_t>(std::size_t(width) * height * 3 / 2), .width = width,
                        .height = height, .time = timeMs};
    std::minstd_rand random(seed + 1);
    for (std::uint8_t& byte : frame.pixels)
        byte = std::uint8_t(16 + random() % 220);
    return frame;
}

// Waits (polling, at most `ms`) until `condition` holds.
template <class Condition>
bool waitUntil(Condition condition, int ms = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs the event loop (a worker's replies, queued results) until
// `condition` holds, at most `ms`.
template <class Condition>
bool eventsUntil(Condition condition, int ms = 10000)
{
    return waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        ms);
}

}  // namespace kvn::test
