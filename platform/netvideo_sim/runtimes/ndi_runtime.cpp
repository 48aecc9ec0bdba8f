// The stand-in NDI runtime, libndi.so.6: the thirty entry points over the
// stand-in core (sender.h, receiver.h, netsim_dir.h), strict about the
// frames it hands out (ledger.h). Built a second time without
// NDIlib_recv_set_tally (KVN_NETSIM_NO_TALLY), as an incompatible runtime,
// and a third time without the optional NDIlib_recv_ptz_zoom
// (KVN_NETSIM_NO_PTZ_ZOOM), as an older runtime.
// Pictures reach receivers in the FourCC their sender gave, whatever
// colour format a receiver asks for.
#include "platform/netvideo_sim/fourcc.h"
#include "platform/netvideo_sim/ledger.h"
#include "platform/netvideo_sim/ndi_abi.h"
#include "platform/netvideo_sim/netsim_dir.h"
#include "platform/netvideo_sim/receiver.h"
#include "platform/netvideo_sim/sender.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

// C linkage keeps the names unmangled, so a loader can look them up by the plain names written
// here, and default visibility exports them even when the rest of the library is built hidden.
#define KVN_EXPORT extern "C" __attribute__((visibility("default")))

using namespace kvn::netsim;

namespace {

// Counts receivers over the life of the process. The first one gets 1, and a number is not used
// again when its receiver is destroyed.
std::atomic<std::uint64_t> receiverSerial{0};

// One discovery handle. The records hold bare pointers into the strings of `sources`, so the two
// vectors have to be replaced together and `sources` must not change while a caller still reads
// the records.
struct Finder {
    bool showLocal = true;
    std::vector<SourceEntry> sources;  // as last handed out
    std::vector<NDIlib_source_t> records;
};

// What a receive handle points to. The id goes to the ledger along with the handle, because the
// address of a destroyed instance may be given to a later one while the id stays its own.
struct RecvInstance {
    std::uint64_t id;
    Receiver receiver;
};

RecvInstance* recvOf(NDIlib_recv_instance_t instance) { return static_cast<RecvInstance*>(instance); }
Sender* sendOf(NDIlib_send_instance_t instance) { return static_cast<Sender*>(instance); }

// Compares names and URL addresses in order. Lists of different length are unequal, and so are the
// same sources in another order. The other fields of an entry do not count.
bool sameSources(const std::vector<SourceEntry>& a, const std::vector<SourceEntry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SourceEntry& x, const SourceEntry& y) {
        return x.name == y.name && x.url == y.url;
    });
}

// With local sources hidden the list is empty, not an error, so such a finder waits out its
// timeout and hands out a count of 0.
std::vector<SourceEntry> visibleSources(const Finder& finder)
{
    // Every stand-in source runs on this machine.
    return finder.showLocal ? liveSources(Proto::Ndi) : std::vector<SourceEntry>{};
}

// Shared path of the PTZ entry points: the call's name and its values, in argument order, become
// one packet to the source. The result is false for a null instance or when the receiver could not
// send, so true says nothing about whether the source acted on it.
bool ptzCall(NDIlib_recv_instance_t instance, const char* call, std::vector<float> values)
{
    RecvInstance* recv = recvOf(instance);
    return recv && recv->receiver.send(encodePtz(PtzCall{call, std::move(values)}));
}

}  // namespace

KVN_EXPORT bool NDIlib_initialize(void) { return !failing("initialize"); }

KVN_EXPORT const char* NDIlib_version(void) { return "Kavren stand-in NDI runtime 6.0"; }

// Null settings are allowed and mean that local sources are shown.
KVN_EXPORT NDIlib_find_instance_t NDIlib_find_create_v2(const NDIlib_find_create_t* settings)
{
    if (failing("find_create"))
        return nullptr;
    auto* finder = new Finder;
    finder->showLocal = settings ? settings->show_local_sources : true;
    return finder;
}

// The records last handed out by this finder die with it. Deleting null does nothing.
KVN_EXPORT void NDIlib_find_destroy(NDIlib_find_instance_t instance) { delete static_cast<Finder*>(instance); }

// Waits until the visible sources differ from the list last handed out, not from those at the
// start of the call. A new finder has handed out nothing, so one visible source makes it return
// true at once. The stored list is left alone here, so it goes on returning true until
// NDIlib_find_get_current_sources takes the new one.
KVN_EXPORT bool NDIlib_find_wait_for_sources(NDIlib_find_instance_t instance, std::uint32_t timeoutMs)
{
    auto* finder = static_cast<Finder*>(instance);
    if (!finder)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!sameSources(visibleSources(*finder), finder->sources))
            return true;
        // Looked at after the comparison, so a timeout of 0 still checks the sources once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Looks again about every 50 ms, or sooner for a short wait: a timeout of 20 sleeps 20 ms,
        // one of 5000 sleeps 50 ms at a time.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint32_t>(timeoutMs, 50)));
    }
}

// Takes a fresh list and hands out records that belong to the finder. They hold until the next
// call on the same finder or its destruction, as both free the strings behind them.
KVN_EXPORT const NDIlib_source_t* NDIlib_find_get_current_sources(NDIlib_find_instance_t instance,
                                                                 std::uint32_t* count)
{
    auto* finder = static_cast<Finder*>(instance);
    if (!finder) {
        if (count)
            *count = 0;
        return nullptr;
    }
    // The whole list is in place before a record is made, since a later change to the vector could
    // move the strings the records point to.
    finder->sources = visibleSources(*finder);
    finder->records.clear();
    for (const SourceEntry& entry : finder->sources)
        finder->records.push_back({entry.name.c_str(), entry.url.c_str()});
    if (count)
        *count = std::uint32_t(finder->records.size());
    // An empty list is told as null with a count of 0, the same answer as for a null instance.
    return finder->records.empty() ? nullptr : finder->records.data();
}

// Turns the settings into the receiver's options. Null strings become empty ones, and a source
// with neither a name nor a URL address is refused, as there would be nothing to look for. A
// handle is returned without waiting for a connection; NDIlib_recv_get_no_connections tells when
// there is one.
KVN_EXPORT NDIlib_recv_instance_t NDIlib_recv_create_v3(const NDIlib_recv_create_v3_t* settings)
{
    if (!settings || failing("recv_create"))
        return nullptr;
    const NDIlib_source_t& source = settings->source_to_connect_to;
    Receiver::Options options;
    options.sourceName = source.p_ndi_name ? source.p_ndi_name : "";
    options.url = source.p_url_address ? source.p_url_address : "";
    options.hello.receiverName = settings->p_ndi_recv_name ? settings->p_ndi_recv_name : "";
    options.hello.bandwidth = settings->bandwidth;
    options.hello.colourFormat = settings->color_format;
    if (options.sourceName.empty() && options.url.empty())
        return nullptr;
    // A Receiver can be neither copied nor moved, so it has to be built in place as a temporary
    // inside the braces. Passing a named Receiver here would not compile.
    return new RecvInstance{++receiverSerial, Receiver(Proto::Ndi, std::move(options))};
}

KVN_EXPORT void NDIlib_recv_destroy(NDIlib_recv_instance_t instance)
{
    RecvInstance* recv = recvOf(instance);
    if (!recv)
        return;
    // The ledger hears of it first, while the instance and its id still exist.
    Ledger::instance().receiverDestroyed(recv->id);
    delete recv;
}

// Takes one item and fills the one record that matches it, leaving the others untouched. The media
// is not copied for the caller: the record points into an object whose ownership goes to the
// ledger, so each frame needs its matching free call.
KVN_EXPORT NDIlib_frame_type_e NDIlib_recv_capture_v3(NDIlib_recv_instance_t instance, NDIlib_video_frame_v2_t* video,
                                                      NDIlib_audio_frame_v3_t* audio,
                                                      NDIlib_metadata_frame_t* metadata, std::uint32_t timeoutMs)
{
    RecvInstance* recv = recvOf(instance);
    if (!recv)
        return NDIlib_frame_type_error;
    // The record pointers double as the choice of kinds. With only `audio` given, just sound is
    // asked for, so the branches below never write through a null pointer.
    Receiver::Item item = recv->receiver.take(video, audio, metadata, int(timeoutMs));
    switch (item.kind) {
    case Receiver::Kind::Video: {
        // The reference stays good after `item.picture` is moved from below, as only the ownership
        // moves and the Picture stays where it is. The data and metadata pointers in the record
        // rely on that too.
        Picture& p = *item.picture;
        *video = NDIlib_video_frame_v2_t{
            .xres = p.width,
            .yres = p.height,
            .FourCC = p.fourcc,
            .frame_rate_N = p.rateN,
            .frame_rate_D = p.rateD,
            .picture_aspect_ratio = p.aspect,
            .frame_format_type = p.frameFormat,
            .timecode = p.timecode,
            .p_data = p.data(),
            .line_stride_in_bytes = p.stride,
            .p_metadata = p.metadata.empty() ? nullptr : p.metadata.c_str(),
            .timestamp = p.timestamp,
        };
        // The data pointer and the timestamp are what NDIlib_recv_free_video_v2 will present
        // again, so the values entered here must be the ones the caller got.
        Ledger::instance().handOut(video->p_data, p.timestamp, instance, recv->id, "video",
                                   std::shared_ptr<Picture>(std::move(item.picture)));
        return NDIlib_frame_type_video;
    }
    case Receiver::Kind::Audio: {
        // Same pattern as for a picture: the record is filled through the reference, then the
        // Sound passes to the ledger with its data still in place.
        Sound& s = *item.sound;
        *audio = NDIlib_audio_frame_v3_t{
            .sample_rate = s.rate,
            .no_channels = s.channels,
            .no_samples = s.samples,
            .timecode = s.timecode,
            .FourCC = s.fourcc,
            .p_data = s.data(),
            .channel_stride_in_bytes = s.channelStride,
            .p_metadata = s.metadata.empty() ? nullptr : s.metadata.c_str(),
            .timestamp = s.timestamp,
        };
        Ledger::instance().handOut(audio->p_data, s.timestamp, instance, recv->id, "audio",
                                   std::shared_ptr<Sound>(std::move(item.sound)));
        return NDIlib_frame_type_audio;
    }
    case Receiver::Kind::Metadata: {
        // The text is copied into a buffer of its own because a metadata frame needs writable
        // characters with a terminator. The terminator counts in the length: "abc" gives a length
        // of 4.
        auto text = std::make_shared<std::vector<char>>(item.metadata->text.begin(), item.metadata->text.end());
        text->push_back('\0');
        *metadata = NDIlib_metadata_frame_t{std::int32_t(text->size()), item.metadata->timecode, text->data()};
        // Metadata is entered under its timecode, as the record built here carries no timestamp.
        // NDIlib_recv_free_metadata uses the same field.
        Ledger::instance().handOut(metadata->p_data, metadata->timecode, instance, recv->id, "metadata", text);
        return NDIlib_frame_type_metadata;
    }
    // A lost connection and a null instance both come back as an error. After a lost connection
    // the handle is still usable, since the receiver connects again by itself.
    case Receiver::Kind::Error:
        return NDIlib_frame_type_error;
    // Kind::None ends here, and so does Kind::Quality, for which no record is passed in.
    default:
        return NDIlib_frame_type_none;
    }
}

// Gives the picture back by data pointer, timestamp, instance and kind. The caller must leave
// `p_data` and `timestamp` as they were handed out, or the entry cannot be matched. A null frame
// is ignored.
KVN_EXPORT void NDIlib_recv_free_video_v2(NDIlib_recv_instance_t instance, const NDIlib_video_frame_v2_t* frame)
{
    if (frame)
        Ledger::instance().giveBack(frame->p_data, frame->timestamp, instance, "video");
}

KVN_EXPORT void NDIlib_recv_free_audio_v3(NDIlib_recv_instance_t instance, const NDIlib_audio_frame_v3_t* frame)
{
    if (frame)
        Ledger::instance().giveBack(frame->p_data, frame->timestamp, instance, "audio");
}

// Matched by timecode where the picture and sound versions use the timestamp, in step with what
// the capture call entered.
KVN_EXPORT void NDIlib_recv_free_metadata(NDIlib_recv_instance_t instance, const NDIlib_metadata_frame_t* frame)
{
    if (frame)
        Ledger::instance().giveBack(frame->p_data, frame->timecode, instance, "metadata");
}

#ifndef KVN_NETSIM_NO_TALLY
// True means only that the arguments were there. The receiver remembers the tally, so it may be
// set before a connection exists and is told once there is one.
KVN_EXPORT bool NDIlib_recv_set_tally(NDIlib_recv_instance_t instance, const NDIlib_tally_t* tally)
{
    RecvInstance* recv = recvOf(instance);
    if (!recv || !tally)
        return false;
    recv->receiver.setTally(tally->on_program, tally->on_preview);
    return true;
}
#endif

// Sends text to the source. The result is that of the receiver's send, so false also means not
// connected.
KVN_EXPORT bool NDIlib_recv_send_metadata(NDIlib_recv_instance_t instance, const NDIlib_metadata_frame_t* frame)
{
    RecvInstance* recv = recvOf(instance);
    if (!recv || !frame || !frame->p_data)
        return false;
    // A length of 0 or less means the text is terminated and gets measured. A given length is an
    // upper bound, and the text ends at the first zero byte before it: "abc" with length 4 sends
    // "abc", with length 2 it sends "ab".
    const std::size_t length = frame->length > 0 ? std::size_t(frame->length) : std::strlen(frame->p_data) + 1;
    std::string text(frame->p_data, strnlen(frame->p_data, length));
    return recv->receiver.send(encodeMetadata(Metadata{frame->timecode, std::move(text)}));
}

// A receiver follows a single source, so the answer is 0 or 1 however many sockets it uses for it.
KVN_EXPORT int NDIlib_recv_get_no_connections(NDIlib_recv_instance_t instance)
{
    RecvInstance* recv = recvOf(instance);
    return recv && recv->receiver.connected() ? 1 : 0;
}

// Every connected source counts as able to take PTZ calls; nothing is asked of the source itself.
KVN_EXPORT bool NDIlib_recv_ptz_is_supported(NDIlib_recv_instance_t instance)
{
    RecvInstance* recv = recvOf(instance);
    return recv && recv->receiver.connected();
}

KVN_EXPORT bool NDIlib_recv_ptz_pan_tilt_speed(NDIlib_recv_instance_t instance, float pan, float tilt)
{
    return ptzCall(instance, "pan_tilt_speed", {pan, tilt});
}

KVN_EXPORT bool NDIlib_recv_ptz_pan_tilt(NDIlib_recv_instance_t instance, float pan, float tilt)
{
    return ptzCall(instance, "pan_tilt", {pan, tilt});
}

KVN_EXPORT bool NDIlib_recv_ptz_zoom_speed(NDIlib_recv_instance_t instance, float speed)
{
    return ptzCall(instance, "zoom_speed", {speed});
}

#ifndef KVN_NETSIM_NO_PTZ_ZOOM
KVN_EXPORT bool NDIlib_recv_ptz_zoom(NDIlib_recv_instance_t instance, float zoom)
{
    return ptzCall(instance, "zoom", {zoom});
}
#endif

KVN_EXPORT bool NDIlib_recv_ptz_focus_speed(NDIlib_recv_instance_t instance, float speed)
{
    return ptzCall(instance, "focus_speed", {speed});
}

KVN_EXPORT bool NDIlib_recv_ptz_auto_focus(NDIlib_recv_instance_t instance)
{
    return ptzCall(instance, "auto_focus", {});
}

// The preset number travels as a float, because a PTZ packet carries a list of floats only.
KVN_EXPORT bool NDIlib_recv_ptz_store_preset(NDIlib_recv_instance_t instance, int preset)
{
    return ptzCall(instance, "store_preset", {float(preset)});
}

// The order is preset first, then speed: preset 3 at half speed goes out as 3.0, 0.5.
KVN_EXPORT bool NDIlib_recv_ptz_recall_preset(NDIlib_recv_instance_t instance, int preset, float speed)
{
    return ptzCall(instance, "recall_preset", {float(preset), speed});
}

// Publishes a source, and returns null when it cannot be published. The Sender's constructor
// reports failure through isOpen() alone, so that check has to come before the handle is given
// out.
KVN_EXPORT NDIlib_send_instance_t NDIlib_send_create(const NDIlib_send_create_t* settings)
{
    if (!settings || !settings->p_ndi_name || failing("send_create"))
        return nullptr;
    Sender::Options options;
    options.clockVideo = settings->clock_video;
    options.clockAudio = settings->clock_audio;
    // The sender puts its own timestamps on pictures and sounds, so the caller's `timestamp` is
    // not read by the two send calls below.
    options.stampTimes = true;
    auto* sender = new Sender(Proto::Ndi, settings->p_ndi_name, options);
    if (!sender->isOpen()) {
        delete sender;
        return nullptr;
    }
    return sender;
}

KVN_EXPORT void NDIlib_send_destroy(NDIlib_send_instance_t instance) { delete sendOf(instance); }

// Copies the frame's description into a Picture and passes the pixels along with their size. With
// `clock_video` set, the call also sleeps until the frame is due. Null or empty frames are ignored
// without a word, as the function has no result.
KVN_EXPORT void NDIlib_send_send_video_v2(NDIlib_send_instance_t instance, const NDIlib_video_frame_v2_t* frame)
{
    Sender* sender = sendOf(instance);
    if (!sender || !frame || !frame->p_data || frame->xres <= 0 || frame->yres <= 0)
        return;
    // A stride of 0 or less means packed lines, worked out from the FourCC and the width.
    const int stride =
        frame->line_stride_in_bytes > 0 ? frame->line_stride_in_bytes : naturalStride(frame->FourCC, frame->xres);
    std::size_t bytes = pictureBytes(frame->FourCC, frame->xres, frame->yres, stride);
    // Used when pictureBytes gives no size for the format: a single plane of `stride` bytes a line
    // is assumed. A stride of 3840 with 1080 lines gives 4147200 bytes.
    if (bytes == 0)
        bytes = std::size_t(std::max(stride, 0)) * std::size_t(frame->yres);
    Picture fields;
    fields.fourcc = frame->FourCC;
    fields.width = frame->xres;
    fields.height = frame->yres;
    fields.stride = stride;
    fields.rateN = frame->frame_rate_N;
    fields.rateD = frame->frame_rate_D;
    fields.aspect = frame->picture_aspect_ratio;
    fields.frameFormat = frame->frame_format_type;
    fields.timecode = frame->timecode;
    fields.metadata = frame->p_metadata ? frame->p_metadata : "";
    sender->sendPicture(std::move(fields), frame->p_data, bytes);
}

KVN_EXPORT void NDIlib_send_send_audio_v3(NDIlib_send_instance_t instance, const NDIlib_audio_frame_v3_t* frame)
{
    Sender* sender = sendOf(instance);
    if (!sender || !frame || !frame->p_data || frame->no_channels <= 0 || frame->no_samples <= 0)
        return;
    Sound fields;
    fields.fourcc = frame->FourCC;
    fields.rate = frame->sample_rate;
    fields.channels = frame->no_channels;
    fields.samples = frame->no_samples;
    // Without a stride the channels are taken to lie one after another at 4 bytes a sample. 1600
    // samples give a stride of 6400, and two channels then make 12800 bytes.
    fields.channelStride = frame->channel_stride_in_bytes > 0 ? frame->channel_stride_in_bytes : frame->no_samples * 4;
    fields.timecode = frame->timecode;
    fields.metadata = frame->p_metadata ? frame->p_metadata : "";
    const std::size_t bytes = std::size_t(fields.channelStride) * std::size_t(fields.channels);
    sender->sendSound(std::move(fields), frame->p_data, bytes);
}

// Waits for the tally to change since it was last asked for. The record is filled on every pass,
// so it holds the present state even when the result is false. The change is used up by the call
// that reports it: a second caller on the same sender would not see it.
KVN_EXPORT bool NDIlib_send_get_tally(NDIlib_send_instance_t instance, NDIlib_tally_t* tally, std::uint32_t timeoutMs)
{
    Sender* sender = sendOf(instance);
    if (!sender || !tally)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool program = false;
        bool preview = false;
        const bool changed = sender->tally(program, preview);
        *tally = NDIlib_tally_t{program, preview};
        if (changed || std::chrono::steady_clock::now() >= deadline)
            return changed;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Waits only while there is no receiver at all, then returns the number at that moment. With one
// already connected it returns at once, whatever the timeout.
KVN_EXPORT int NDIlib_send_get_no_connections(NDIlib_send_instance_t instance, std::uint32_t timeoutMs)
{
    Sender* sender = sendOf(instance);
    if (!sender)
        return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (sender->connections() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sender->connections();
}
