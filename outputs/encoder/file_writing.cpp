#include "outputs/encoder/file_writing.h"
#include "outputs/encoder/ffmpeg_text.h"
#include "platform/held_folder.h"
#include "sources/descriptor_io.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace kvn::enc {

namespace {

// Fragments from the start: the header holds no sample table, so a file cut
// anywhere plays up to its last whole fragment. It waits for the first
// fragment, whose pictures carry the parameter sets of an encoder that
// gives no global header. Fragments end only at the sink's flushes, which
// put each out whole: cut at key frames (every picture of an intra codec)
// the file's last fragment would wait half written in the I/O buffer.
constexpr char kFragmentedMovFlags[] = "+frag_custom+empty_moov+delay_moov+default_base_moof";

bool isMov(const std::string& format) { return format == "mp4" || format == "mov"; }

bool fragmentedAlready(const std::map<std::string, std::string>& options)
{
    const auto flags = options.find("movflags");
    return flags != options.end()
           && (flags->second.find("frag_") != std::string::npos || flags->second.find("empty_moov") != std::string::npos);
}

// The input and output of one rewrite; whatever it opened goes with it.
struct Rewrite {
    AVFormatContext* input = nullptr;
    AVIOContext* inputIo = nullptr;
    AVFormatContext* output = nullptr;
    AVPacket* packet = nullptr;
    AVPacket* lastPicture = nullptr;
    AVRational frameRate{0, 1};     // the pictures' (0: as the input says)
    std::int64_t picturesEndUs = 0;  // where the last picture ends (0: where it says)
    std::vector<int> outputIndex;  // per input stream; -1: left out

    ~Rewrite()
    {
        av_packet_free(&packet);
        av_packet_free(&lastPicture);
        avformat_close_input(&input);
        closeDescriptorIo(&inputIo);
        if (output) {
            closeDescriptorIo(&output->pb);
            avformat_free_context(output);
        }
    }

    // The recorded file, read through its descriptor.
    int openInput(int fd, const std::string& url)
    {
        input = avformat_alloc_context();
        if (!input || !attachDescriptor(input, fd, false))
            return AVERROR(ENOMEM);
        inputIo = input->pb;
        return avformat_open_input(&input, url.c_str(), nullptr, nullptr);
    }

    // A start timecode's track is not copied: the muxer writes it anew from
    // the video stream's "timecode" (it cannot copy one).
    static bool timecodeTrack(const AVStream* stream)
    {
        return stream->codecpar->codec_type == AVMEDIA_TYPE_DATA
               && stream->codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd');
    }

    bool copyStreams()
    {
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVStream* from = input->streams[i];
            if (timecodeTrack(from)) {
                outputIndex.push_back(-1);
                continue;
            }
            outputIndex.push_back(int(output->nb_streams));
            AVStream* to = avformat_new_stream(output, nullptr);
            if (!to || avcodec_parameters_copy(to->codecpar, from->codecpar) < 0)
                return false;
            to->time_base = from->time_base;
            // The take's rate, not what its packets average or begin with:
            // a take with gaps has fewer, and a drop-frame start timecode
            // needs its 30000/1001.
            const bool picture = from->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && frameRate.num > 0;
            to->avg_frame_rate = picture ? frameRate : from->avg_frame_rate;
            to->r_frame_rate = picture ? frameRate : from->r_frame_rate;
            to->disposition = from->disposition;
            av_dict_copy(&to->metadata, from->metadata, 0);
        }
        av_dict_copy(&output->metadata, input->metadata, 0);
        return true;
    }

    // 0 at the end of the input, else FFmpeg's error. Each picture waits
    // for the next, so that the last one can be made to stand to the end
    // of the pictures.
    int copyPackets()
    {
        int read;
        while ((read = av_read_frame(input, packet)) >= 0) {
            const int to = std::size_t(packet->stream_index) < outputIndex.size() ? outputIndex[packet->stream_index] : -1;
            if (to < 0) {
                av_packet_unref(packet);
                continue;
            }
            const AVStream* from = input->streams[packet->stream_index];
            av_packet_rescale_ts(packet, from->time_base, output->streams[to]->time_base);
            packet->stream_index = to;
            packet->pos = -1;
            const bool picture = output->streams[to]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
            if (picture && lastPicture->data) {
                if (const int written = av_interleaved_write_frame(output, lastPicture); written < 0)
                    return written;
            }
            if (picture)
                av_packet_move_ref(lastPicture, packet);
            else if (const int written = av_interleaved_write_frame(output, packet); written < 0)
                return written;
        }
        if (read != AVERROR_EOF)
            return read;
        if (!lastPicture->data)
            return 0;
        const AVStream* stream = output->streams[lastPicture->stream_index];
        const std::int64_t end = av_rescale_q(picturesEndUs, AVRational{1, 1000000}, stream->time_base);
        if (picturesEndUs > 0 && lastPicture->pts != AV_NOPTS_VALUE && end > lastPicture->pts + lastPicture->duration)
            lastPicture->duration = end - lastPicture->pts;
        return av_interleaved_write_frame(output, lastPicture);
    }
};

// EBML, as Matroska is written: element ids and sizes as variable-length integers.
constexpr std::uint32_t kEbmlHeader = 0x1A45DFA3;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kInfo = 0x1549A966;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kVoid = 0xEC;
constexpr std::uint32_t kDuration = 0x4489;
constexpr std::size_t kDurationRoom = 11;  // a duration element: 2-byte id, 1-byte size, 8-byte float
constexpr std::size_t kHeaderRead = 65536;

// Reads one variable-length integer at `at`; the id keeps its length
// marker, a size loses it. False past the end or for a malformed one.
bool readVint(const std::vector<unsigned char>& bytes, std::size_t& at, bool keepMarker, std::uint64_t& value,
              bool* unknown = nullptr)
{
    if (at >= bytes.size() || bytes[at] == 0)
        return false;
    const int length = std::countl_zero(static_cast<unsigned char>(bytes[at])) + 1;
    if (at + std::size_t(length) > bytes.size())
        return false;
    value = keepMarker ? bytes[at] : bytes[at] & (0xFFu >> length);
    bool allOnes = value == (0xFFu >> length);
    for (int i = 1; i < length; ++i) {
        value = (value << 8) | bytes[at + std::size_t(i)];
        allOnes = allOnes && bytes[at + std::size_t(i)] == 0xFF;
    }
    if (unknown)
        *unknown = !keepMarker && allOnes;
    at += std::size_t(length);
    return true;
}

}  // namespace

std::int64_t matroskaDurationSlot(int fd)
{
    std::vector<unsigned char> bytes(kHeaderRead);
    std::size_t read = 0;
    while (read < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + read, bytes.size() - read, off_t(read));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        read += std::size_t(n);
    }
    bytes.resize(read);
    std::size_t at = 0;
    std::uint64_t id = 0, size = 0;
    if (!readVint(bytes, at, true, id) || id != kEbmlHeader || !readVint(bytes, at, false, size))
        return -1;
    at += std::size_t(size);
    if (!readVint(bytes, at, true, id) || id != kSegment || !readVint(bytes, at, false, size))
        return -1;
    // The segment's first elements, up to its first cluster.
    while (at < bytes.size()) {
        bool unknown = false;
        if (!readVint(bytes, at, true, id) || id == kCluster || !readVint(bytes, at, false, size, &unknown) || unknown)
            return -1;
        if (id != kInfo) {
            at += std::size_t(size);
            continue;
        }
        const std::size_t end = std::min(bytes.size(), at + std::size_t(size));
        while (at < end) {
            const std::size_t start = at;
            if (!readVint(bytes, at, true, id) || !readVint(bytes, at, false, size))
                return -1;
            at += std::size_t(size);
            if (id == kVoid && at - start == kDurationRoom)
                return std::int64_t(start);
        }
        return -1;
    }
    return -1;
}

bool stateMatroskaDuration(int fd, std::int64_t slot, double milliseconds)
{
    if (slot < 0 || fd < 0)
        return false;
    unsigned char element[kDurationRoom] = {0x44, 0x89, 0x88};
    static_assert(kDuration == 0x4489);
    const auto bits = std::bit_cast<std::uint64_t>(milliseconds);
    for (int i = 0; i < 8; ++i)
        element[3 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    return ::pwrite(fd, element, sizeof element, off_t(slot)) == ssize_t(sizeof element);
}

FileWriting fileWriting(const std::string& format, const std::map<std::string, std::string>& options)
{
    FileWriting writing{format, options, false, false};
    // AVI's counts are stated of what the file holds, none left queued.
    writing.drainBeforeFlush = isMov(format) || format == "avi";
    writing.flushAtKeyframes = format == "matroska" || format == "webm";
    writing.mxfDurations = format == "mxf";
    writing.aviLengths = format == "avi";
    writing.wavLengths = format == "wav";
    writing.flushEachPicture = !isMov(format) && !writing.flushAtKeyframes;
    if (isMov(format) && !fragmentedAlready(options)) {
        writing.muxerOptions["movflags"] = kFragmentedMovFlags;
        writing.rewriteAtEnd = true;
    } else if (format == "asf") {
        // A header written for a pipe states no sizes, so a cut file still reads.
        writing.unseekable = true;
        writing.rewriteAtEnd = true;
    }
    return writing;
}

bool rewriteFile(const HeldFolder& folder, const QString& name, int fd, const std::string& format,
                 const std::map<std::string, std::string>& options, const PictureTiming& pictures, std::string& error)
{
    const std::string url = (folder.path() + u'/' + name).toStdString();
    QString why;
    HeldFolder::Temporary copy = folder.temporary(name, 0666, &why);
    if (!copy.isOpen()) {
        error = why.toStdString();
        return false;
    }
    Rewrite rewrite;
    rewrite.frameRate = AVRational{pictures.fpsNum, std::max(pictures.fpsDen, 1)};
    rewrite.picturesEndUs = pictures.endUs;
    int code = rewrite.openInput(fd, url);
    if (code >= 0)
        code = avformat_alloc_output_context2(&rewrite.output, nullptr, format.c_str(), url.c_str());
    if (code >= 0 && !rewrite.copyStreams())
        code = AVERROR(ENOMEM);
    if (code >= 0 && !attachDescriptor(rewrite.output, copy.fd(), true))
        code = AVERROR(ENOMEM);
    rewrite.packet = code >= 0 ? av_packet_alloc() : nullptr;
    rewrite.lastPicture = code >= 0 ? av_packet_alloc() : nullptr;
    if (code >= 0 && (!rewrite.packet || !rewrite.lastPicture))
        code = AVERROR(ENOMEM);
    if (code >= 0) {
        AVDictionary* muxerOptions = ffmpegDictionary(options);
        code = avformat_write_header(rewrite.output, &muxerOptions);
        av_dict_free(&muxerOptions);
    }
    if (code >= 0)
        code = rewrite.copyPackets();
    if (code >= 0)
        code = av_write_trailer(rewrite.output);
    if (rewrite.output) {
        const int closed = closeDescriptorIo(&rewrite.output->pb);
        if (code >= 0 && closed < 0)
            code = closed;
    }
    if (code >= 0 && !copy.commit(true, &why)) {
        error = why.toStdString();
        return false;
    }
    if (code < 0) {
        error = ffmpegErrorText(code);
        return false;
    }
    return true;
}

}  // namespace kvn::enc
