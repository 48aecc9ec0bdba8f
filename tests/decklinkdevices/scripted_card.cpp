/*
 * Plays a playout card and its host in memory, so tests can drive output without hardware. Frames
 * travel from CreateVideoFrame to the player and back through DisplayVideoFrameSync or
 * ScheduleVideoFrame, where record() copies their contents for later checks. Scheduled frames then
 * wait in a queue until the test calls complete() or playback is stopped, and the registered
 * callback hears the result. Time does not run by itself: the test sets the stream time and the
 * fill of the sound buffer. Card and host each guard their recordings with a mutex, as the player
 * may work on another thread than the test.
 */
#include "scripted_card.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace kvn::decklink::test {

namespace {

// Unpacks a four-character code, highest byte first: 0x72707631 is shifted by 24, 16, 8 and 0 bits
// and gives "rpv1".
std::string codeText(std::uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[std::size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// The cast to T picks the right base subobject, as a class with several interfaces has a different
// address for each. The reference added here belongs to the caller, who must release it.
template <class T, class Self>
HRESULT answer(Self* self, void** out)
{
    self->AddRef();
    *out = static_cast<T*>(self);
    return S_OK;
}

}  // namespace

// --- ScriptedFrame ---

ScriptedFrame::ScriptedFrame(int w, int h, int row, PixelFormat f)
    : width(w), height(h), rowBytes(row), format(f), bytes(std::size_t(row) * std::size_t(h), 0xEE)
{
}

HRESULT ScriptedFrame::QueryInterface(const IID& iid, void** out)
{
    // IUnknown is answered through the mutable frame, one fixed base, so that asking twice gives
    // the same pointer. Callers may compare objects by it.
    if (iid == IUnknown::iid || iid == IDeckLinkVideoFrame::iid || iid == IDeckLinkMutableVideoFrame::iid)
        return answer<IDeckLinkMutableVideoFrame>(this, out);
    if (iid == IDeckLinkVideoFrameAncillaryPackets::iid)
        return answer<IDeckLinkVideoFrameAncillaryPackets>(this, out);
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ScriptedFrame::Release()
{
    // The count is kept in a local because the member is gone after the delete. A new frame starts
    // at one reference, held by whoever called CreateVideoFrame.
    const int left = --refs;
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT ScriptedFrame::GetBytes(void** buffer)
{
    *buffer = bytes.data();
    return S_OK;
}

HRESULT ScriptedFrame::GetTimecode(TimecodeFormat, IDeckLinkTimecode** timecode)
{
    *timecode = nullptr;
    // S_FALSE counts as success, so a caller has to look at the null pointer to learn that there
    // is no timecode.
    return S_FALSE;
}

HRESULT ScriptedFrame::GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary)
{
    *ancillary = nullptr;
    return E_NOTIMPL;
}

HRESULT ScriptedFrame::SetTimecodeFromComponents(TimecodeFormat f, std::uint8_t hours, std::uint8_t minutes,
                                                 std::uint8_t seconds, std::uint8_t frames, std::uint32_t flags)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d:%02d:%02d:%02d flags %u", codeText(std::uint32_t(f)).c_str(), hours,
                  minutes, seconds, frames, flags);
    // Setting the same format again replaces the earlier text. User bits go under a key of their
    // own, the code plus " bits", so neither overwrites the other.
    timecodes[codeText(std::uint32_t(f))] = text;
    return S_OK;
}

HRESULT ScriptedFrame::SetTimecodeUserBits(TimecodeFormat f, std::uint32_t userBits)
{
    timecodes[codeText(std::uint32_t(f)) + " bits"] = codeText(std::uint32_t(f)) + " bits " + std::to_string(userBits);
    return S_OK;
}

HRESULT ScriptedFrame::GetPacketIterator(IDeckLinkAncillaryPacketIterator** iterator)
{
    *iterator = nullptr;
    return E_NOTIMPL;
}

HRESULT ScriptedFrame::AttachPacket(IDeckLinkAncillaryPacket* packet)
{
    // The packet is held until DetachAllPackets or the end of the frame, which lets record() read
    // its DID at hand-over.
    packets.push_back(Ref<IDeckLinkAncillaryPacket>::share(packet));
    return S_OK;
}

HRESULT ScriptedFrame::DetachAllPackets()
{
    packets.clear();
    return S_OK;
}

// --- ScriptedCard ---

HRESULT ScriptedCard::QueryInterface(const IID& iid, void** out)
{
    *out = nullptr;
    if (iid == IUnknown::iid || iid == IDeckLink::iid)
        return answer<IDeckLink>(this, out);
    // With "Output" or "Keyer" in the refuse set the card answers as one that lacks that
    // interface, and the out pointer stays null.
    if (iid == IDeckLinkOutput::iid && !refuse.count("Output"))
        return answer<IDeckLinkOutput>(this, out);
    if (iid == IDeckLinkProfileAttributes::iid)
        return answer<IDeckLinkProfileAttributes>(this, out);
    if (iid == IDeckLinkConfiguration::iid)
        return answer<IDeckLinkConfiguration>(this, out);
    if (iid == IDeckLinkKeyer::iid && !refuse.count("Keyer"))
        return answer<IDeckLinkKeyer>(this, out);
    return E_NOINTERFACE;
}

HRESULT ScriptedCard::GetModelName(std::string* name)
{
    *name = "Scripted Card";
    return S_OK;
}

HRESULT ScriptedCard::GetDisplayName(std::string* name)
{
    *name = "Scripted";
    return S_OK;
}

HRESULT ScriptedCard::EnableVideoOutput(DisplayMode, std::uint32_t f)
{
    std::lock_guard lock(mutex);
    // Noted before the refusal is decided, so failed attempts are listed too. The refusal is per
    // flag value, in decimal: "EnableVideoOutput 16" fails flags 16 and lets 0 pass.
    enabledFlags.push_back(f);
    return refuse.count("EnableVideoOutput " + std::to_string(f)) ? E_FAIL : S_OK;
}

HRESULT ScriptedCard::DisableVideoOutput() { return S_OK; }

HRESULT ScriptedCard::CreateVideoFrame(std::int32_t width, std::int32_t height, std::int32_t rowBytes, PixelFormat format,
                                       std::uint32_t, IDeckLinkMutableVideoFrame** frame)
{
    std::lock_guard lock(mutex);
    ++framesMade;
    *frame = new ScriptedFrame(width, height, rowBytes, format);
    return S_OK;
}

namespace {
// Copies what the frame carries at this moment, since the player may reuse and overwrite it
// afterwards. The pointer is kept without a reference and serves to tell objects apart.
Handed record(IDeckLinkVideoFrame* frame, std::int64_t slot)
{
    Handed h{frame, slot, {}, {}, {}, false};
    void* bytes = nullptr;
    if (frame->GetBytes(&bytes) == S_OK && bytes) {
        const auto* start = static_cast<const std::uint8_t*>(bytes);
        h.bytes.assign(start, start + std::size_t(frame->GetRowBytes()) * std::size_t(frame->GetHeight()));
    }
    if (const auto packets = queryInterface<IDeckLinkVideoFrameAncillaryPackets>(frame)) {
        // The object handed in may be a wrapper, so the packets interface is asked for instead of
        // casting the frame itself. The cast relies on that interface being answered by a
        // ScriptedFrame, which a wrapper must pass through to.
        auto* scripted = static_cast<ScriptedFrame*>(packets.get());
        for (const auto& [format, text] : scripted->timecodes)
            h.timecodes.push_back(text);
        for (const Ref<IDeckLinkAncillaryPacket>& packet : scripted->packets)
            h.dids.push_back(packet->GetDID());
    }
    // ScriptedFrame does not answer this interface, so true means that a wrapper around it did.
    h.hdr = bool(queryInterface<IDeckLinkVideoFrameMetadataExtensions>(frame));
    return h;
}
}  // namespace

// The frame is recorded with slot -1 and not queued, so it gets no completion callback and does
// not count in held().
HRESULT ScriptedCard::DisplayVideoFrameSync(IDeckLinkVideoFrame* frame)
{
    Handed h = record(frame, -1);
    {
        std::lock_guard lock(mutex);
        handed_.push_back(std::move(h));
    }
    changed.notify_all();
    return S_OK;
}

HRESULT ScriptedCard::ScheduleVideoFrame(IDeckLinkVideoFrame* frame, std::int64_t time, std::int64_t duration,
                                         std::int64_t)
{
    // Slot is the frame's index on the timeline: time 3000 with duration 1000 gives 3. The
    // duration must not be zero.
    Handed h = record(frame, time / duration);
    {
        std::lock_guard lock(mutex);
        // A refused frame is neither queued nor recorded, so waitHanded() does not count it.
        if (refuse.count("ScheduleVideoFrame"))
            return E_FAIL;
        queue.push_back(Ref<IDeckLinkVideoFrame>::share(frame));
        handed_.push_back(std::move(h));
    }
    changed.notify_all();
    return S_OK;
}

HRESULT ScriptedCard::SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback* c)
{
    std::lock_guard lock(mutex);
    // A plain pointer without a reference: the callback must stay alive until it is replaced or
    // set to null. With null, frames leave the queue unreported.
    callback = c;
    return S_OK;
}

HRESULT ScriptedCard::GetBufferedVideoFrameCount(std::uint32_t* count)
{
    std::lock_guard lock(mutex);
    *count = std::uint32_t(queue.size());
    return S_OK;
}

HRESULT ScriptedCard::EnableAudioOutput(std::uint32_t, AudioSampleType, std::uint32_t channels, AudioOutputStreamType stream)
{
    std::lock_guard lock(mutex);
    // Later writes use this to size their copies, so sound must be enabled first; with 0 channels
    // the recorded blocks are empty.
    audioChannels = int(channels);
    streamType = stream;
    return S_OK;
}

HRESULT ScriptedCard::DisableAudioOutput() { return S_OK; }

HRESULT ScriptedCard::WriteAudioSamplesSync(const void* buffer, std::uint32_t count, std::uint32_t* written)
{
    std::lock_guard lock(mutex);
    const auto* samples = static_cast<const std::int32_t*>(buffer);
    // The count is in sample frames, not single values: 1920 frames of 2 channels copy 3840
    // values. The whole block is accepted at once.
    sound_.push_back({-1, std::vector<std::int32_t>(samples, samples + std::size_t(count) * std::size_t(audioChannels))});
    if (written)
        *written = count;
    return S_OK;
}

HRESULT ScriptedCard::ScheduleAudioSamples(const void* buffer, std::uint32_t count, std::int64_t time, std::int64_t,
                                           std::uint32_t* written)
{
    std::lock_guard lock(mutex);
    const auto* samples = static_cast<const std::int32_t*>(buffer);
    // The time is stored as given and its scale ignored, so the start is a 48 kHz sample position
    // when the caller schedules in that scale.
    sound_.push_back({time, std::vector<std::int32_t>(samples, samples + std::size_t(count) * std::size_t(audioChannels))});
    if (written)
        *written = count;
    return S_OK;
}

HRESULT ScriptedCard::GetBufferedAudioSampleFrameCount(std::uint32_t* count)
{
    std::lock_guard lock(mutex);
    *count = bufferedSound;
    return S_OK;
}

HRESULT ScriptedCard::StartScheduledPlayback(std::int64_t, std::int64_t, double)
{
    std::lock_guard lock(mutex);
    playing = true;
    return S_OK;
}

// Hands back every frame still queued as Flushed, oldest first. The actual stop time is not filled
// in.
HRESULT ScriptedCard::StopScheduledPlayback(std::int64_t, std::int64_t*, std::int64_t)
{
    std::deque<Ref<IDeckLinkVideoFrame>> flushed;
    IDeckLinkVideoOutputCallback* c = nullptr;
    {
        std::lock_guard lock(mutex);
        playing = false;
        // Queue and callback are taken under the lock but the calls are made after it, because a
        // callback may call the card again and the mutex is not recursive.
        flushed.swap(queue);
        c = callback;
    }
    for (Ref<IDeckLinkVideoFrame>& frame : flushed)
        if (c)
            c->ScheduledFrameCompleted(frame.get(), CompletionResult::Flushed);
    return S_OK;
}

HRESULT ScriptedCard::GetScheduledStreamTime(std::int64_t, std::int64_t* time, double* speed)
{
    std::lock_guard lock(mutex);
    *time = streamTime;
    if (speed)
        *speed = playing ? 1.0 : 0.0;
    return S_OK;
}

HRESULT ScriptedCard::GetFlag(AttributeId id, bool* value)
{
    std::lock_guard lock(mutex);
    const auto found = flags.find(id);
    // A flag the test has not set is an error, not false, and the caller's value stays untouched.
    if (found == flags.end())
        return E_INVALIDARG;
    *value = found->second;
    return S_OK;
}

HRESULT ScriptedCard::SetFlag(ConfigurationId id, bool value)
{
    std::lock_guard lock(mutex);
    // Flags share the map with integers, as 0 or 1.
    configuration[id] = value;
    return S_OK;
}

HRESULT ScriptedCard::SetInt(ConfigurationId id, std::int64_t value)
{
    std::lock_guard lock(mutex);
    configuration[id] = value;
    return S_OK;
}

HRESULT ScriptedCard::Enable(bool isExternal)
{
    std::lock_guard lock(mutex);
    keyer = isExternal ? "external" : "internal";
    return S_OK;
}

HRESULT ScriptedCard::SetLevel(std::uint8_t level)
{
    std::lock_guard lock(mutex);
    // Appends to what Enable or Disable wrote: Enable(true) then SetLevel(255) reads "external
    // 255", and a second SetLevel(128) makes it "external 255 128". The text thus shows the order
    // of calls.
    keyer += " " + std::to_string(level);
    return S_OK;
}

HRESULT ScriptedCard::Disable()
{
    std::lock_guard lock(mutex);
    keyer = "off";
    return S_OK;
}

bool ScriptedCard::complete(CompletionResult result)
{
    Ref<IDeckLinkVideoFrame> frame;
    IDeckLinkVideoOutputCallback* c = nullptr;
    {
        std::lock_guard lock(mutex);
        if (queue.empty())
            return false;
        // Moving the reference out keeps the frame alive during the callback, which runs unlocked
        // so that it can schedule the next frame from inside.
        frame = std::move(queue.front());
        queue.pop_front();
        c = callback;
    }
    if (c)
        c->ScheduledFrameCompleted(frame.get(), result);
    return true;
}

std::vector<Handed> ScriptedCard::handed()
{
    std::lock_guard lock(mutex);
    return handed_;
}

std::vector<SoundBlock> ScriptedCard::sound()
{
    std::lock_guard lock(mutex);
    return sound_;
}

std::size_t ScriptedCard::held()
{
    std::lock_guard lock(mutex);
    return queue.size();
}

bool ScriptedCard::waitHanded(std::size_t count)
{
    std::unique_lock lock(mutex);
    // The condition is tested before waiting, so frames handed earlier count and no wake-up is
    // missed. False means two seconds passed with too few.
    return changed.wait_for(lock, std::chrono::seconds(2), [&] { return handed_.size() >= count; });
}

// --- ScriptedHost ---

std::optional<DeviceInfo> ScriptedHost::findDevice(const QString& key)
{
    if (!card || (key != device.key && key != device.displayName))
        return std::nullopt;
    return device;
}

ViewKind ScriptedHost::viewFor(const std::string& source)
{
    // The test's own table wins over the name rules. Otherwise "Input cam1" becomes the input
    // "cam1", the prefix being six characters long, and a name no rule knows is the output.
    if (const auto found = views.find(source); found != views.end())
        return found->second;
    if (source.rfind("Input ", 0) == 0)
        return ViewKind::ofInput(source.substr(6));
    if (source == "MultiView2")
        return ViewKind{.kind = ViewKind::Multiview, .number = 1};
    return ViewKind{ViewKind::Output};
}

std::shared_ptr<AudioTap> ScriptedHost::addTap(const std::string& source, int channels)
{
    taps.push_back(std::make_shared<AudioTap>(source, channels));
    return taps.back();
}

void ScriptedHost::removeTap(const std::shared_ptr<AudioTap>& tap) { std::erase(taps, tap); }

int ScriptedHost::drainCapture(const std::string&, const ViewKind&, int, int, CaptureFormat, const PixelSink& sink,
                               std::int64_t)
{
    std::vector<std::pair<std::vector<std::uint8_t>, int>> pictures;
    {
        std::lock_guard lock(mutex_);
        if (!drains_.empty()) {
            pictures = std::move(drains_.front().second);
            drains_.pop_front();
        }
    }
    // The sink runs without the lock, so it may call the host. The drain is counted afterwards:
    // once drains() has risen, its pictures have been delivered.
    for (auto& [pixels, age] : pictures)
        sink(pixels, age);
    {
        std::lock_guard lock(mutex_);
        ++drained_;
    }
    changed_.notify_all();
    return int(pictures.size());
}

bool ScriptedHost::grabCapture(const std::string& name, const ViewKind&, int, int, CaptureFormat,
                               std::vector<std::uint8_t>& pixels)
{
    std::lock_guard lock(mutex_);
    grabs.push_back(name);
    if (grabbed_.empty())
        return false;
    // A copy, so each later grab gets the same picture until setGrabbed changes it. Failed grabs
    // are listed by name as well.
    pixels = grabbed_;
    return true;
}

void ScriptedHost::setGrabbed(std::vector<std::uint8_t> picture)
{
    std::lock_guard lock(mutex_);
    grabbed_ = std::move(picture);
}

std::size_t ScriptedHost::grabCount()
{
    std::lock_guard lock(mutex_);
    return grabs.size();
}

std::int64_t ScriptedHost::frameCount()
{
    std::lock_guard lock(mutex_);
    // Shows the count of the next queued drain and remembers it for when the queue is empty. With
    // drains queued at 5 and 7 it reads 5, then 7 after one drain, and stays at 7 after the last
    // if it was read before that.
    return drains_.empty() ? count_ : (count_ = drains_.front().first);
}

void ScriptedHost::queueDrain(std::int64_t count, std::vector<std::pair<std::vector<std::uint8_t>, int>> pictures)
{
    std::lock_guard lock(mutex_);
    drains_.emplace_back(count, std::move(pictures));
}

int ScriptedHost::drains()
{
    std::lock_guard lock(mutex_);
    return drained_;
}

DeviceInfo cardDevice(ScriptedCard& card, std::vector<ModeInfo> modes, bool external, bool internal, int channels)
{
    DeviceInfo device;
    device.key = "name:Scripted#1";
    device.displayName = device.label = "Scripted";
    device.canPlay = true;
    device.externalKeying = external;
    device.internalKeying = internal;
    device.maxAudioChannels = channels;
    device.outputConnections = VideoConnectionSdi;
    device.outputModes = std::move(modes);
    // The card's Release counts down without deleting, so the card must outlive this record and
    // its copies.
    device.device = Ref<IDeckLink>::share(static_cast<IDeckLink*>(&card));
    return device;
}

ModeInfo cardMode(const char* name, int width, int height, std::int64_t timeScale, std::int64_t frameDuration,
                  bool interlaced)
{
    ModeInfo mode;
    mode.mode = fourcc(name);
    mode.name = QString::fromUtf8(name);
    mode.width = width;
    mode.height = height;
    mode.timeScale = timeScale;
    mode.frameDuration = frameDuration;
    // Divided as doubles to keep the fraction: 30000 over 1001 gives about 29.97, 25000 over 1000
    // gives 25.
    mode.fps = double(timeScale) / double(frameDuration);
    mode.interlaced = interlaced;
    return mode;
}

}  // namespace kvn::decklink::test
