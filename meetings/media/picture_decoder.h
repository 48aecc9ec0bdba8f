#pragma once
// Receive thread of a video receiver: FFmpeg's decoder for the stream's
// codec (low delay and slice threads, so one picture in gives one out) and
// the decoding of one assembled picture's units. The one video decoder of
// the received calls and meetings.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace kvn::telemost {

class PictureDecoder {
public:
    enum class Opened { Open, Failed, Missing };
    struct Decoded {
        AVFrame* picture = nullptr;  // the newest one, the caller's to free
        bool error = false;          // a unit was refused: flush and wait for a key frame
        int flagged = 0;             // pictures that came out with decode errors (or marked corrupt)
    };

    // FFmpeg's decoder for a codec name; nullptr when the build has none.
    using Lookup = std::function<const AVCodec*(const std::string& codec)>;

    // `threads`: the slice threads (0: as many as FFmpeg finds cores).
    // `lookup`: where decoders come from (empty: FFmpeg's own, below).
    explicit PictureDecoder(int threads = 4, Lookup lookup = {});
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Frees the current decoder and opens one for "h264", "vp8" or "vp9"
    // (any other name: H.264). Missing: FFmpeg has no such decoder.
    Opened open(const std::string& codec);
    bool isOpen() const { return context_ != nullptr; }
    const std::string& codec() const { return codec_; }
    void flush();
    Decoded decode(const std::vector<std::vector<uint8_t>>& units, int64_t ptsUs, bool keyframe);

private:
    void close();

    const int threads_;
    const Lookup lookup_;
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::string codec_;
};

}  // namespace kvn::telemost
