// `publish`: one source of raw pictures (and raw sound) from files, looped,
// at its frame rate; what receivers send back is printed as it comes:
// "tally <program> <preview>", "metadata <text>", "ptz <call> <values>",
// "flags <n>", "quality <n>", and "connect"/"disconnect" with the
// receiver's name. Sound files are interleaved 32-bit float (what
// `ffmpeg -f f32le` writes); they go out planar.
#include "platform/netvideo_sim/cli/cli.h"
#include "platform/netvideo_sim/fourcc.h"
#include "platform/netvideo_sim/sender.h"
#include "platform/netvideo_sim/sim_clock.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>

namespace kvn::netsim::cli {

namespace {

// The signal handler does nothing but set this; publish() reads it at the head of its loop and
// leaves by a normal return, so its locals are destroyed.
std::atomic<bool> stopping{false};

void onSignal(int) { stopping.store(true); }

// Held for a whole line and its flush, so lines printed from different threads never mix.
std::mutex printMutex;

void print(const std::string& line)
{
    std::lock_guard lock(printMutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// %g drops trailing zeros and keeps six significant digits: 0.5 gives "0.5", 1 gives "1".
std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// The callback publish() hands to the Sender. Each event becomes one print() call, so a PTZ line
// is put together with all its values before it is printed.
void printEvent(const SenderEvent& event)
{
    using Kind = SenderEvent::Kind;
    switch (event.kind) {
    case Kind::Connect:
        print("connect " + event.text);
        break;
    case Kind::Disconnect:
        print("disconnect " + event.text);
        break;
    case Kind::Tally:
        print("tally " + std::to_string(int(event.program)) + " " + std::to_string(int(event.preview)));
        break;
    case Kind::Metadata:
        print("metadata " + event.text);
        break;
    case Kind::Ptz: {
        std::string line = "ptz " + event.text;
        for (const float value : event.values)
            line += " " + number(value);
        print(line);
        break;
    }
    case Kind::Flags:
        print("flags " + std::to_string(event.value));
        break;
    case Kind::Quality:
        print("quality " + std::to_string(event.value));
        break;
    }
}

// Reads whole frames of a file or of standard input ("-"); a file starts
// again at its end, standard input keeps its last frame.
class FrameReader {
public:
    FrameReader(const std::string& path, std::size_t bytes) : bytes_(bytes), stdin_(path == "-")
    {
        if (!stdin_) {
            file_.open(path, std::ios::binary);
            if (!file_)
                fail("cannot read " + path);
        }
    }
    // Reads into a fresh buffer and swaps it in only when the frame is whole, so after false the
    // caller's picture is untouched and can be sent again.
    bool next(std::vector<std::uint8_t>& into)
    {
        std::vector<std::uint8_t> frame(bytes_);
        if (stdin_) {
            if (std::fread(frame.data(), 1, bytes_, ::stdin) != bytes_)
                return false;
        } else if (!readLooped(frame)) {
            return false;
        }
        into.swap(frame);
        return true;
    }

private:
    // The first try may meet the end of the file, the second then reads from the start. An
    // incomplete tail is skipped: a file of 2.5 frames plays 0, 1, 0, 1. A file shorter than one
    // frame fails both tries.
    bool readLooped(std::vector<std::uint8_t>& frame)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            file_.read(reinterpret_cast<char*>(frame.data()), std::streamsize(bytes_));
            if (std::size_t(file_.gcount()) == bytes_)
                return true;
            // A short read sets the fail bit, and seekg does nothing while it is set, so the
            // clearing comes first.
            file_.clear();
            file_.seekg(0);
        }
        return false;
    }
    std::size_t bytes_;
    bool stdin_;
    std::ifstream file_;
};

// Black in the code's layout: video-range luma 16 and neutral chroma, opaque.
std::vector<std::uint8_t> blackPicture(const std::string& fourcc, int width, int height, int stride, std::size_t bytes)
{
    std::vector<std::uint8_t> picture(bytes, 0);
    // The size of the first plane; for the packed 4:2:2 codes it covers all the colour samples,
    // and what follows it is alpha.
    const std::size_t luma = std::size_t(stride) * std::size_t(height);
    if (fourcc == "UYVY" || fourcc == "UYVA") {
        // Bytes run U Y V Y, so the odd ones are luma and the even ones chroma.
        for (std::size_t i = 0; i < luma; ++i)
            picture[i] = i % 2 ? 16 : 128;
        std::fill(picture.begin() + std::ptrdiff_t(luma), picture.end(), 255);
    } else if (fourcc == "NV12" || fourcc == "I420" || fourcc == "YV12") {
        std::fill(picture.begin(), picture.begin() + std::ptrdiff_t(luma), 16);
        std::fill(picture.begin() + std::ptrdiff_t(luma), picture.end(), 128);
    } else {
        // The remaining codes are filled as four bytes a pixel with alpha last; the colour bytes
        // stay 0.
        for (std::size_t i = 3; i < picture.size(); i += 4)
            picture[i] = 255;
    }
    (void)width;
    return picture;
}

// A whole file of interleaved 32-bit float sound frames.
std::vector<float> wholeSound(const std::string& path, int channels)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t frame = std::size_t(channels) * 4;
    // Iterating over the buffer leaves the stream's state alone, so this catches a file that did
    // not open: the fail bit set without the end-of-file bit.
    if (!in.eof() && !in.good())
        fail("cannot read " + path);
    if (bytes.size() < frame)
        fail(path + " holds no whole sound frame");
    // The division drops an incomplete last frame: with 2 channels a frame is 8 bytes, so 20 bytes
    // give 2 frames, or 4 floats.
    std::vector<float> samples(bytes.size() / frame * std::size_t(channels));
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

}  // namespace

// Checks the options first, since fail() ends the process, then opens the sender and sends one
// picture per frame period, preceded by that period's sound, until a signal sets the flag.
int publish(const Arguments& a)
{
    Proto proto{};
    if (!protoFromName(a.get("proto"), proto))
        fail("publish needs --proto ndi or omt");
    const std::string name = a.get("name");
    int width = 0;
    int height = 0;
    int rateN = 0;
    int rateD = 0;
    if (std::sscanf(a.get("size", "1920x1080").c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
        fail("--size wants WxH");
    if (std::sscanf(a.get("fps", "30000/1001").c_str(), "%d/%d", &rateN, &rateD) != 2 || rateN <= 0 || rateD <= 0)
        fail("--fps wants N/D");
    const std::string fourccName = a.get("fourcc", "UYVY");
    const std::uint32_t fourcc = fourccOf(fourccName);
    const int stride = naturalStride(fourcc, width);
    const std::size_t bytes = pictureBytes(fourcc, width, height, stride);
    if (fourccName.size() != 4 || bytes == 0)
        fail("unknown --fourcc " + fourccName);
    const int channels = std::atoi(a.get("channels", "2").c_str());
    const int sampleRate = std::atoi(a.get("rate", "48000").c_str());
    // Checked before wholeSound(), which divides by the size of a sample frame.
    if (a.has("audio") && (channels <= 0 || sampleRate <= 0))
        fail("--audio wants --rate R and --channels C above 0");

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Writing to a peer that has gone then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    Sender sender(proto, name, Sender::Options{.stampTimes = proto == Proto::Ndi, .stallUntil = a.get("stall-until")},
                  printEvent);
    if (!sender.isOpen())
        fail("cannot publish \"" + name + "\" (taken, or no folder: " + folder() + ")");
    // Comes after the isOpen() check, so a script may wait for this line before it looks for the
    // source.
    print("publishing " + name + " " + sender.url());

    std::unique_ptr<FrameReader> video;
    if (a.has("video"))
        video = std::make_unique<FrameReader>(a.get("video"), bytes);
    const std::vector<float> sound = a.has("audio") ? wholeSound(a.get("audio"), channels) : std::vector<float>{};
    std::size_t soundAt = 0;  // the next sample frame of the looped file
    // Sent throughout without --video, and until a first whole frame has been read with it.
    std::vector<std::uint8_t> picture = blackPicture(fourccName, width, height, stride, bytes);
    std::vector<float> planar;

    Picture fields;
    fields.fourcc = fourcc;
    fields.width = width;
    fields.height = height;
    fields.stride = stride;
    fields.rateN = rateN;
    fields.rateD = rateD;
    fields.aspect = float(width) / float(height);
    fields.frameFormat = a.has("interlaced") ? 0 : 1;
    fields.flags = std::atoi(a.get("frame-flags", "0").c_str());
    fields.colourSpace = std::atoi(a.get("colour-space", height >= 720 ? "709" : "601").c_str());
    fields.timecode = INT64_MAX;

    const std::int64_t start = monotonicNs();
    long long samplesSent = 0;
    for (std::int64_t i = 0; !stopping.load(); ++i) {
        // Each due time is worked out from the start, not from the previous frame, so rounding and
        // late frames don't add up: at 30000/1001, frame 30 is due 1.001 s after the start.
        sleepUntilNs(start + std::int64_t(1e9 * double(i) * rateD / rateN));
        if (video)
            video->next(picture);  // standard input at its end keeps the last picture
        fields.timestamp = realtime100ns();
        if (!sound.empty()) {
            // The running total due by the end of this frame; the block carries the difference, so
            // fractions are never lost. At 48000 Hz and 30000/1001 the totals 1601, 3203, 4804,
            // 6406, 8008 give blocks of 1601, 1602, 1601, 1602 and 1602.
            const long long due = (i + 1) * (long long)sampleRate * rateD / rateN;
            const int samples = int(due - samplesSent);
            samplesSent = due;
            const std::size_t frames = sound.size() / std::size_t(channels);
            planar.resize(std::size_t(samples) * std::size_t(channels));
            // Channel c fills its own run of `samples` floats: in a block of 1601, the second
            // channel starts at index 1601. soundAt lives on between blocks and wraps at the last
            // frame, so the loop has no gap.
            for (int s = 0; s < samples; ++s, soundAt = (soundAt + 1) % frames)
                for (int c = 0; c < channels; ++c)
                    planar[std::size_t(c) * std::size_t(samples) + std::size_t(s)] =
                        sound[soundAt * std::size_t(channels) + std::size_t(c)];
            Sound block;
            block.fourcc = fourccOf(proto == Proto::Ndi ? "FLTp" : "FPA1");
            block.rate = sampleRate;
            block.channels = channels;
            block.samples = samples;
            // In bytes, 4 for each float: 1601 samples give 6404.
            block.channelStride = samples * 4;
            block.timecode = INT64_MAX;
            // The same stamp as the picture sent just below, which ties the two together.
            block.timestamp = fields.timestamp;
            sender.sendSound(block, reinterpret_cast<const std::uint8_t*>(planar.data()), planar.size() * 4);
        }
        sender.sendPicture(fields, picture.data(), picture.size());
    }
    return 0;
}

// Prints one name per line; with no live source it prints nothing and still returns 0.
int list(const Arguments& a)
{
    Proto proto{};
    if (!protoFromName(a.get("proto"), proto))
        fail("list needs --proto ndi or omt");
    for (const SourceEntry& entry : liveSources(proto))
        std::cout << entry.name << "\n";
    return 0;
}

}  // namespace kvn::netsim::cli
