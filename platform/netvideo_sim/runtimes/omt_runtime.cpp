// The stand-in OMT library, libomt.so (it needs libvmx.so beside it, as the
// real one needs its codec): discovery, receivers and senders over the
// stand-in core. A received frame stays valid until the next omt_receive on
// the same receiver. Pictures pass in the codec their sender gave.
#include "platform/netvideo_sim/netsim_dir.h"
#include "platform/netvideo_sim/omt_abi.h"
#include "platform/netvideo_sim/receiver.h"
#include "platform/netvideo_sim/sender.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#define KVN_EXPORT extern "C" __attribute__((visibility("default")))

using namespace kvn::netsim;

// What an omt_receive_t is. `frame` points into `current`, which owns the media, so the two are
// cleared and filled together under the mutex. The creating function lists the members in this
// order, so a new member means a change there as well.
struct omt_receive_s {
    Receiver receiver;
    std::mutex mutex;  // the current frame and the figures
    Receiver::Item current;
    OMTMediaFrame frame{};
    Receiver::Stats lastStats;
};

// What an omt_send_t is. The mutex guards only `lastStats`; the Sender does its own locking.
struct omt_send_s {
    Sender sender;
    std::mutex mutex;
    Sender::Stats lastStats;
};

namespace {

// Guards the two lists below, which are shared by the whole process, as discovery has no handle of
// its own to keep them in.
std::mutex discoveryMutex;
std::vector<std::string> discovered;
std::vector<char*> discoveredRecords;

// Turns the wanted frame types into the one bandwidth number a Hello carries. Video wins over
// audio: video with audio gives 100, audio without video gives 10, and metadata alone gives -10,
// the value at which Sender::readLoop leaves out the sound. Kinds sent but not asked for are
// dropped later by take().
std::int32_t requestedBandwidth(std::int32_t frameTypes)
{
    if (frameTypes & OMTFrameType_Video)
        return 100;
    return frameTypes & OMTFrameType_Audio ? 10 : -10;
}

}  // namespace

// Returns pointers into lists this library keeps; the caller frees nothing. They hold until the
// next call from any thread, which clears both lists. With no source found the result is null and
// the count 0.
KVN_EXPORT char** omt_discovery_getaddresses(int* count)
{
    std::lock_guard lock(discoveryMutex);
    discovered.clear();
    discoveredRecords.clear();
    if (!failing("find_create"))
        for (const SourceEntry& entry : liveSources(Proto::Omt))
            discovered.push_back(entry.name);
    // The pointers are collected only once every name is in place. Growing the vector moves its
    // strings, and a short string keeps its characters inside itself, so earlier pointers would go
    // stale.
    for (std::string& name : discovered)
        discoveredRecords.push_back(name.data());
    if (count)
        *count = int(discoveredRecords.size());
    return discoveredRecords.empty() ? nullptr : discoveredRecords.data();
}

// Starts a receiver for an address, which may be a source's name or its URL: it is given as both,
// and the receiver tries the URL first. Returns null for a null or empty address, but not for a
// source that is not there yet.
KVN_EXPORT omt_receive_t* omt_receive_create(const char* address, int frameTypes, int preferredFormat, int flags)
{
    if (!address || !*address || failing("recv_create"))
        return nullptr;
    Receiver::Options options;
    options.sourceName = address;
    options.url = address;
    options.hello.receiverName = "omt receiver";
    options.hello.bandwidth = requestedBandwidth(frameTypes);
    options.hello.colourFormat = preferredFormat;
    auto* receive = new omt_receive_s{Receiver(Proto::Omt, std::move(options)), {}, {}, {}, {}};
    // Zero is left untold, so the receiver keeps its own mark for flags that were never set.
    if (flags != 0)
        receive->receiver.setFlags(flags);
    return receive;
}

// Frees the last received frame as well, since it lives inside the receiver's record.
KVN_EXPORT void omt_receive_destroy(omt_receive_t* receive) { delete receive; }

// Waits for one item of the wanted types and describes it in the receiver's own frame. The mutex
// is held for the whole call, as the frame and its owner change together. Tally, flags and quality
// go to the receiver without this mutex, so they can be set while a receive is waiting.
KVN_EXPORT OMTMediaFrame* omt_receive(omt_receive_t* receive, int frameTypes, int timeoutMs)
{
    if (!receive)
        return nullptr;
    std::lock_guard lock(receive->mutex);
    // The previous frame is let go before the wait starts, so it is no longer valid even when this
    // call ends with null.
    receive->current = {};
    receive->frame = {};
    for (;;) {
        Receiver::Item item = receive->receiver.take(frameTypes & OMTFrameType_Video, frameTypes & OMTFrameType_Audio,
                                                     frameTypes & OMTFrameType_Metadata, timeoutMs);
        if (item.kind == Receiver::Kind::None)
            return nullptr;
        if (item.kind == Receiver::Kind::Error || item.kind == Receiver::Kind::Quality)
            continue;  // OMT tells no lost connections; the sender's quality is for watchers
        // Ownership is settled first; the pointers put into the frame below are then taken from
        // the item that stays.
        receive->current = std::move(item);
        break;
    }
    OMTMediaFrame& f = receive->frame;
    Receiver::Item& item = receive->current;
    // An item holds one record, so the pointer that is set tells the kind. Fields that do not
    // belong to that kind stay zero from the reset above.
    if (item.picture) {
        Picture& p = *item.picture;
        f.Type = OMTFrameType_Video;
        f.Timestamp = p.timestamp;
        f.Codec = std::int32_t(p.fourcc);
        f.Width = p.width;
        f.Height = p.height;
        f.Stride = p.stride;
        f.Flags = p.flags;
        f.FrameRateN = p.rateN;
        f.FrameRateD = p.rateD;
        f.AspectRatio = p.aspect;
        f.ColorSpace = p.colourSpace;
        f.Data = p.data();
        f.DataLength = std::int32_t(p.dataSize);
    } else if (item.sound) {
        Sound& s = *item.sound;
        f.Type = OMTFrameType_Audio;
        f.Timestamp = s.timestamp;
        f.Codec = std::int32_t(s.fourcc);
        f.SampleRate = s.rate;
        f.Channels = s.channels;
        f.SamplesPerChannel = s.samples;
        f.Data = s.data();
        f.DataLength = std::int32_t(s.dataSize);
    } else if (item.metadata) {
        f.Type = OMTFrameType_Metadata;
        // For metadata the frame's timestamp carries the timecode, just as omt_send puts a frame's
        // timestamp into the timecode.
        f.Timestamp = item.metadata->timecode;
        f.Data = item.metadata->text.data();
        // The string's terminator is counted, so "ok" has a length of 3. omt_send stops at the
        // terminator, so such a frame can be sent on as it is.
        f.DataLength = std::int32_t(item.metadata->text.size() + 1);
    }
    return &f;
}

#ifndef KVN_NETSIM_NO_SETTALLY
KVN_EXPORT void omt_receive_settally(omt_receive_t* receive, OMTTally* tally)
{
    if (receive && tally)
        receive->receiver.setTally(tally->program != 0, tally->preview != 0);
}
#endif

KVN_EXPORT void omt_receive_setflags(omt_receive_t* receive, int flags)
{
    if (receive)
        receive->receiver.setFlags(flags);
}

KVN_EXPORT void omt_receive_setsuggestedquality(omt_receive_t* receive, int quality)
{
    if (receive)
        receive->receiver.setQuality(quality);
}

// Fills in totals and what was added since the previous call on this receiver. The first call
// compares with zero, so both figures are equal then. After 1000 bytes at one call and 2500 at the
// next, the second tells 1500 since last.
KVN_EXPORT void omt_receive_getvideostatistics(omt_receive_t* receive, OMTStatistics* stats)
{
    if (!receive || !stats)
        return;
    const Receiver::Stats now = receive->receiver.stats();
    std::lock_guard lock(receive->mutex);
    stats->BytesReceived = now.bytesReceived;
    stats->BytesReceivedSinceLast = now.bytesReceived - receive->lastStats.bytesReceived;
    stats->Frames = now.frames;
    stats->FramesSinceLast = now.frames - receive->lastStats.frames;
    stats->FramesDropped = now.dropped;
    receive->lastStats = now;
}

// Publishes a source under the name, or returns null when it does not open. A quality of 0 or more
// is told to each receiver as it connects; a negative one is not told.
KVN_EXPORT omt_send_t* omt_send_create(const char* name, int quality)
{
    if (!name || failing("send_create"))
        return nullptr;
    Sender::Options options;
    options.quality = quality;
    auto* send = new omt_send_s{Sender(Proto::Omt, name, options), {}, {}};
    if (!send->sender.isOpen()) {
        delete send;
        return nullptr;
    }
    return send;
}

KVN_EXPORT void omt_send_destroy(omt_send_t* send) { delete send; }

// Hands one frame to the sender according to its type. The return value is the given length once
// the frame is passed on, with or without a receiver to take it, and 0 for missing data or an
// unknown type.
KVN_EXPORT int omt_send(omt_send_t* send, OMTMediaFrame* frame)
{
    if (!send || !frame || !frame->Data || frame->DataLength <= 0)
        return 0;
    const auto* data = static_cast<const std::uint8_t*>(frame->Data);
    const std::size_t bytes = std::size_t(frame->DataLength);
    if (frame->Type == OMTFrameType_Video) {
        Picture fields;
        fields.fourcc = std::uint32_t(frame->Codec);
        fields.width = frame->Width;
        fields.height = frame->Height;
        fields.stride = frame->Stride;
        fields.rateN = frame->FrameRateN;
        fields.rateD = frame->FrameRateD;
        fields.aspect = frame->AspectRatio;
        fields.flags = frame->Flags;
        fields.colourSpace = frame->ColorSpace;
        fields.timestamp = frame->Timestamp;
        send->sender.sendPicture(std::move(fields), data, bytes);
    } else if (frame->Type == OMTFrameType_Audio) {
        Sound fields;
        fields.fourcc = std::uint32_t(frame->Codec);
        fields.rate = frame->SampleRate;
        fields.channels = frame->Channels;
        fields.samples = frame->SamplesPerChannel;
        // An OMT frame has no field for the distance between channels, so they are taken as packed
        // at 4 bytes a sample: 960 samples give 3840.
        fields.channelStride = frame->SamplesPerChannel * 4;
        fields.timestamp = frame->Timestamp;
        send->sender.sendSound(std::move(fields), data, bytes);
    } else if (frame->Type == OMTFrameType_Metadata) {
        // Text ends at its first zero byte or after `bytes`, whichever comes first, so it may come
        // with or without a terminator.
        send->sender.sendMetadata(Metadata{frame->Timestamp, std::string(static_cast<const char*>(frame->Data),
                                                                         strnlen(static_cast<const char*>(frame->Data), bytes))});
    } else {
        return 0;
    }
    return frame->DataLength;
}

KVN_EXPORT int omt_send_connections(omt_send_t* send) { return send ? send->sender.connections() : 0; }

// Copies the source's URL address and always ends it with a zero byte. The result is the number of
// characters copied: a URL of 15 characters into a buffer of 10 gives 9 and a cut address.
KVN_EXPORT int omt_send_getaddress(omt_send_t* send, char* address, int maxLength)
{
    if (!send || !address || maxLength <= 0)
        return 0;
    const std::string& url = send->sender.url();
    const int length = std::min(int(url.size()), maxLength - 1);
    std::memcpy(address, url.data(), std::size_t(length));
    address[length] = '\0';
    return length;
}

KVN_EXPORT void omt_send_getvideostatistics(omt_send_t* send, OMTStatistics* stats)
{
    if (!send || !stats)
        return;
    const Sender::Stats now = send->sender.stats();
    std::lock_guard lock(send->mutex);
    stats->BytesSent = now.bytesSent;
    stats->BytesSentSinceLast = now.bytesSent - send->lastStats.bytesSent;
    stats->Frames = now.frames;
    stats->FramesSinceLast = now.frames - send->lastStats.frames;
    stats->FramesDropped = now.dropped;
    send->lastStats = now;
}

// Accepted and ignored; the entry point is there so that a caller can look it up.
KVN_EXPORT void omt_setloggingfilename(const char*) {}
