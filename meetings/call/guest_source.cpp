/*
 * Routes pictures and sound from call sessions to whichever source currently holds the input's
 * key. A GuestSource enters its pointer in a process-wide map when built and withdraws it when
 * destroyed, while bindGuestInput sets the session id on the same entry. Either side may come
 * first, because an entry is kept while it has a source or a bound session. Deliveries look up the
 * key, compare ids and call the source with the mutex still held, so the source cannot be
 * destroyed midway.
 */
#include "meetings/call/guest_source.h"

#include "audio/audio_ring.h"
#include "meetings/call/media_settings.h"
#include "model/input_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace kvn::call {

namespace {

struct GuestEntry {
    // Not owned; read and written only under the registry mutex.
    GuestSource* source = nullptr;
    // 0 means that no session is bound.
    std::uint64_t sessionId = 0;
    std::int64_t pictures = 0;
    std::int64_t audioFrames = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, GuestEntry> entries;
};

Registry& registry()
{
    // A plain static object would be destroyed at exit, and a source or thread still running then
    // would lock a dead mutex.
    static auto* instance = new Registry;  // never destroyed before exit
    return *instance;
}

std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FramePtr guestPlaceholder()
{
    // Built once, on first use, and shared by all callers, so its pixels must not be written to
    // afterwards.
    static const FramePtr picture = [] {
        std::shared_ptr<VideoFrame> frame = VideoFrame::allocate(Nv12, 1280, 720);
        // Fills whole strides, padding included. Luma 16 is black in video range and chroma 128 is
        // neutral; NV12 has half as many chroma rows, hence 360.
        std::memset(frame->planes[0], 16, static_cast<std::size_t>(frame->strides[0]) * 720);
        std::memset(frame->planes[1], 128, static_cast<std::size_t>(frame->strides[1]) * 360);
        frame->colourSpace = 709;
        frame->fullRange = false;
        return FramePtr(frame);
    }();
    return picture;
}

GuestFormat configuredGuestFormat(const InputState& input)
{
    // What the call asks of the guest: the record's size and rate read once,
    // by the call's own media settings.
    const MediaSpec wanted = mediaSpecFor(input.source.call);
    return {wanted.guestWidth, wanted.guestHeight, double(wanted.guestFps)};
}

namespace {

meeting::ParticipantSource::Format startOf(const GuestFormat& format)
{
    return {format.width, format.height, format.fps};
}

}  // namespace

GuestSource::GuestSource(const InputState& input) : ParticipantSource(input, startOf(configuredGuestFormat(input)))
{
    const GuestFormat asked = configuredGuestFormat(input);
    asked_ = {asked.width, asked.height, asked.fps};
    // Delivered before registration: once the entry holds this pointer, a session thread may
    // deliver, and a later placeholder could cover a real guest picture.
    deliver(guestPlaceholder());
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Indexing keeps an existing entry, so a session bound earlier stays bound and its pictures
    // now reach this source.
    r.entries[id].source = this;
}

GuestSource::~GuestSource()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.entries.find(id);
    // If a replacement for the same key was built first, the entry already points to it and must
    // be left alone.
    if (found != r.entries.end() && found->second.source == this) {
        found->second.source = nullptr;
        // A bound session keeps its entry, so the next source made for this key goes on receiving
        // from it.
        if (found->second.sessionId == 0)
            r.entries.erase(found);
    }
}

void GuestSource::start()
{
    std::lock_guard lock(registry().mutex);
    if (!hasGuestVideo_)
        reportStart();
}

void GuestSource::apply(const InputState& input)
{
    const GuestFormat asked = configuredGuestFormat(input);
    asked_ = {asked.width, asked.height, asked.fps};
    const Format format = startOf(asked);
    std::lock_guard lock(registry().mutex);
    // Changes to other settings end here and report nothing.
    if (format == startFormat())
        return;
    setStartFormat(format);
    // While guest video is showing, the new format is only stored.
    if (!hasGuestVideo_)
        reportStart();
}

std::optional<AskedFormat> GuestSource::askedFormat() { return asked_; }

void GuestSource::showPlaceholder()
{
    showStill(guestPlaceholder());
    hasGuestVideo_ = false;
}

void GuestSource::takePicture(const FramePtr& picture, std::int64_t nowMs)
{
    // A null picture must not raise the flag, or start and apply would stop reporting with no
    // guest on screen.
    if (!picture)
        return;
    hasGuestVideo_ = true;
    showFrame(picture, nowMs);
}

void bindGuestInput(const std::string& key, std::uint64_t sessionId, bool keepPicture)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Creates the entry when the session is bound before its source exists.
    GuestEntry& entry = r.entries[key];
    if (sessionId != 0) {
        entry.sessionId = sessionId;
        entry.pictures = 0;
        entry.audioFrames = 0;
        return;
    }
    // Cleared even when the picture is kept, so late deliveries from the old session fail the id
    // check.
    entry.sessionId = 0;
    if (keepPicture)
        return;
    // Runs under the mutex, which is not recursive: showPlaceholder must not call back into the
    // registry functions.
    if (entry.source)
        entry.source->showPlaceholder();
    else
        r.entries.erase(key);
}

void deliverGuestPictureAt(const std::string& key, std::uint64_t sessionId, FramePtr picture, std::int64_t nowMs)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.entries.find(key);
    // The test for 0 is needed because an unbound entry holds 0, which a caller passing 0 would
    // match. With session 7 bound, a late picture from 6 is dropped here.
    if (found == r.entries.end() || found->second.sessionId == 0 || found->second.sessionId != sessionId)
        return;
    // Counts pictures that arrive while no source is attached, too.
    ++found->second.pictures;
    if (found->second.source)
        found->second.source->takePicture(picture, nowMs);
}

void deliverGuestPicture(const std::string& key, std::uint64_t sessionId, FramePtr picture)
{
    // The time is taken before the lock, so waiting for the mutex does not shift it.
    deliverGuestPictureAt(key, sessionId, std::move(picture), steadyMs());
}

void writeGuestAudio(const std::string& key, std::uint64_t sessionId, const float* samples, int frames)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.entries.find(key);
    if (found == r.entries.end() || found->second.sessionId == 0 || found->second.sessionId != sessionId ||
        frames <= 0)
        return;
    // Counts stereo frames, not floats: 480 frames are 960 samples, or 10 ms.
    found->second.audioFrames += frames;
    if (found->second.source)
        found->second.source->pushMeetingAudio(samples, static_cast<std::size_t>(frames));
}

// Reads both counts under one lock, so they belong together; an unknown key gives zeros.
void guestCounters(const std::string& key, std::int64_t* pictures, std::int64_t* audioFrames)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.entries.find(key);
    *pictures = found == r.entries.end() ? 0 : found->second.pictures;
    *audioFrames = found == r.entries.end() ? 0 : found->second.audioFrames;
}

// A snapshot that may be outdated on return; deliveries compare the id again themselves.
std::uint64_t boundGuestSession(const std::string& key)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.entries.find(key);
    return found == r.entries.end() ? 0 : found->second.sessionId;
}

}  // namespace kvn::call
