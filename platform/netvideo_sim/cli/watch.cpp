// `watch`: receives one source as a receiver would, writes the pictures'
// bytes (as they came, one after another) to --out and the sound as
// interleaved 32-bit float to --audio-out, and prints one JSON line per
// frame: {"type":"video","fourcc","width","height","stride","rate","flags",
// "timestamp","bytes"} (flags: the NDI frame format type, or the OMT picture
// flags), {"type":"audio","fourcc","rate","channels","samples","timestamp"},
// {"type":"metadata","text"} and {"type":"quality","quality"} (what an OMT
// sender was created with). Ends after --frames pictures and --audio-frames
// sound blocks; exits 2 when --timeout seconds (60) pass first.
// --first-fourcc F and --first-centre "b0 b1 b2 b3" leave out the pictures
// before the first of FourCC F and the first of four bytes a pixel whose
// centre pixel is within 2 of those bytes: a sender's change of format or
// alpha reaches a receiver some pictures later, so a judge of the change
// waits for it here. How many were left out goes to standard error.
#include "platform/netvideo_sim/cli/cli.h"
#include "platform/netvideo_sim/fourcc.h"
#include "platform/netvideo_sim/receiver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace kvn::netsim::cli {

namespace {

std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (std::uint8_t(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(std::uint8_t(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void writeInterleaved(std::ofstream& out, Sound& sound)
{
    std::vector<float> frames(std::size_t(sound.samples) * std::size_t(sound.channels));
    const std::uint8_t* data = sound.data();
    for (int c = 0; c < sound.channels; ++c)
        for (int s = 0; s < sound.samples; ++s) {
            const std::size_t at = std::size_t(c) * std::size_t(sound.channelStride) + std::size_t(s) * 4;
            if (at + 4 <= sound.dataSize)
                std::memcpy(&frames[std::size_t(s) * std::size_t(sound.channels) + std::size_t(c)], data + at, 4);
        }
    out.write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size() * 4));
}

// The first picture a watch counts; an empty wish takes any.
struct FirstWanted {
    std::uint32_t fourcc = 0;
    std::vector<int> centre;

    bool matches(Picture& p) const
    {
        if (fourcc != 0 && p.fourcc != fourcc)
            return false;
        if (centre.empty())
            return true;
        const std::size_t at = std::size_t(p.height / 2) * std::size_t(p.stride) + std::size_t(p.width / 2) * 4;
        if (p.stride < p.width * 4 || at + 4 > p.dataSize)
            return false;
        for (std::size_t i = 0; i < 4; ++i)
            if (std::abs(int(p.data()[at + i]) - centre[i]) > 2)
                return false;
        return true;
    }
};

FirstWanted firstWanted(const Arguments& a)
{
    FirstWanted wanted;
    if (a.has("first-fourcc"))
        wanted.fourcc = fourccOf(a.get("first-fourcc"));
    if (a.has("first-centre")) {
        std::istringstream bytes(a.get("first-centre"));
        for (int v = 0; bytes >> v;)
            wanted.centre.push_back(v);
        if (wanted.centre.size() != 4)
            fail("--first-centre needs four bytes");
    }
    return wanted;
}

}  // namespace

int watch(const Arguments& a)
{
    Proto proto{};
    if (!protoFromName(a.get("proto"), proto))
        fail("watch needs --proto ndi or omt");
    if (!a.has("name") || !a.has("frames") || !a.has("out"))
        fail("watch needs --name, --frames and --out");
    const long wantedPictures = std::atol(a.get("frames").c_str());
    const long wantedSound = std::atol(a.get("audio-frames", "0").c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atol(a.get("timeout", "60").c_str()));
    std::ofstream out(a.get("out"), std::ios::binary | std::ios::trunc);
    std::ofstream audioOut;
    if (a.has("audio-out"))
        audioOut.open(a.get("audio-out"), std::ios::binary | std::ios::trunc);
    if (!out || (a.has("audio-out") && !audioOut))
        fail("cannot write the output files");

    Receiver::Options options;
    options.sourceName = a.get("name");
    options.hello.receiverName = "kvn-netvideo-sim watch";
    Receiver receiver(proto, options);
    const FirstWanted first = firstWanted(a);
    bool started = first.fourcc == 0 && first.centre.empty();
    long leftOut = 0;
    long pictures = 0;
    long blocks = 0;
    while (pictures < wantedPictures || blocks < wantedSound) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::cerr << "kvn-netvideo-sim: watch timed out with " << pictures << " pictures and " << blocks
                      << " sound blocks\n";
            return 2;
        }
        Receiver::Item item = receiver.take(true, true, true, 200);
        if (item.picture && !started && !first.matches(*item.picture)) {
            ++leftOut;
            continue;
        }
        if (item.picture) {
            Picture& p = *item.picture;
            if (!started) {
                started = true;
                std::cerr << "kvn-netvideo-sim: left out " << leftOut << " pictures before the first wanted\n";
            }
            out.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.dataSize));
            out.flush();
            const int flags = proto == Proto::Ndi ? p.frameFormat : p.flags;
            std::printf("{\"type\":\"video\",\"fourcc\":%s,\"width\":%d,\"height\":%d,\"stride\":%d,\"rate\":\"%d/%d\","
                        "\"flags\":%d,\"timestamp\":%lld,\"bytes\":%zu}\n",
                        jsonText(fourccText(p.fourcc)).c_str(), p.width, p.height, p.stride, p.rateN, p.rateD, flags,
                        static_cast<long long>(p.timestamp), p.dataSize);
            ++pictures;
        } else if (item.sound) {
            Sound& s = *item.sound;
            if (audioOut.is_open()) {
                writeInterleaved(audioOut, s);
                audioOut.flush();
            }
            std::printf("{\"type\":\"audio\",\"fourcc\":%s,\"rate\":%d,\"channels\":%d,\"samples\":%d,\"timestamp\":%lld}\n",
                        jsonText(fourccText(s.fourcc)).c_str(), s.rate, s.channels, s.samples,
                        static_cast<long long>(s.timestamp));
            ++blocks;
        } else if (item.metadata) {
            std::printf("{\"type\":\"metadata\",\"text\":%s}\n", jsonText(item.metadata->text).c_str());
        } else if (item.kind == Receiver::Kind::Quality) {
            std::printf("{\"type\":\"quality\",\"quality\":%d}\n", item.value);
        }
    }
    return 0;
}

}  // namespace kvn::netsim::cli
