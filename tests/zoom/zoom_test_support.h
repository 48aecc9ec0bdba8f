#pragma once
// What the Zoom service tests share: a store with Zoom inputs, waiting on
// the event loop, frames to and from a fake plug-in, the log's lines.
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/zipc.h"
#include "meetings/zoom/zoom_source.h"
#include "model/input_state.h"
#include "model/json.h"
#include "model/store.h"
#include "platform/shared_block.h"
#include "support/serve_events.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstring>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kvn::zoom::test {

// Serves the event loop until `done` holds or `ms` pass; whether it held.
// The thread sleeps between events, leaving the cores to the service's
// reader and writer threads it waits for.
inline bool spinUntil(const std::function<bool()>& done, int ms = 5000) { return kvn::test::serveUntil(done, ms); }

inline void spinFor(int ms) { kvn::test::serveFor(ms); }

// No inputs in the store and no Zoom input slots.
inline void clearZoomInputs()
{
    Store::instance().state.inputs.clear();
    std::lock_guard lock(slotMutex());
    sourceSlots().clear();
    streamInputs().clear();
}

// A block in memory, its header written, for pictures of up to w x h.
inline std::shared_ptr<zipc::Shm> memoryBlock(int width, int height)
{
    auto block = zipc::Shm::over(makeFakeSharedBlock(zipc::shmSizeFor(width, height)), "/kz-test");
    block->init();
    return block;
}

// A Zoom input with that key and set-up (none: no "meeting").
inline void addZoomInput(const std::string& key, const MeetingSetup* setup = nullptr)
{
    InputState input;
    input.key = key;
    input.type = "Zoom";
    input.title = "Zoom";
    if (setup)
        input.source.params = JsonValue(Json{{"meeting", writeSetup(*setup)}});
    Store::instance().state.inputs.push_back(input);
    Store::instance().renumberInputs();
}

// One frame as the plug-in writes it.
inline std::vector<unsigned char> frame(std::uint8_t type, const std::string& payload)
{
    std::vector<unsigned char> bytes(5 + payload.size());
    const std::uint32_t length = std::uint32_t(payload.size() + 1);
    std::memcpy(bytes.data(), &length, 4);
    bytes[4] = type;
    std::memcpy(bytes.data() + 5, payload.data(), payload.size());
    return bytes;
}

// The JSON frames in `bytes` (a whole number of frames), as texts.
inline std::vector<std::string> jsonFrames(const std::vector<unsigned char>& bytes)
{
    std::vector<std::string> out;
    for (std::size_t at = 0; at + 5 <= bytes.size();) {
        std::uint32_t length;
        std::memcpy(&length, bytes.data() + at, 4);
        if (bytes[at + 4] == 1)
            out.emplace_back(reinterpret_cast<const char*>(bytes.data() + at + 5), length - 1);
        at += 4 + length;
    }
    return out;
}

// The log's lines of this process while it lives.
class LogLines {
public:
    LogLines()
    {
        current() = this;
        previous_ = qInstallMessageHandler(&LogLines::handle);
    }
    ~LogLines()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    int count(const QString& part) const
    {
        std::lock_guard lock(mutex_);
        return int(lines_.filter(part).size());
    }
    QStringList lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    static LogLines*& current()
    {
        static LogLines* lines = nullptr;
        return lines;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (LogLines* lines = current()) {
            std::lock_guard lock(lines->mutex_);
            lines->lines_ << text;
        }
    }
    mutable std::mutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace kvn::zoom::test
