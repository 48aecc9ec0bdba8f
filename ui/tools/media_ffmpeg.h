#pragma once
// The steps the media jobs share (media_probe.cpp), for their .cpp files
// only: FFmpeg's headers stay out of every public header.
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kvn {

// Opens and analyses `path` (repair: corrupt packets dropped, missing
// timestamps generated, error checks off). The caller closes `*input`.
bool openMediaInput(const QString& path, AVFormatContext** input, QString* error, bool repair);
// The best stream of `type` with its decoder opened (library-chosen thread
// count); false with *stream negative when there is none.
bool openBestDecoder(AVFormatContext* input, AVMediaType type, int* stream, AVCodecContext** decoder);
QString ffmpegErrorText(int code);

// The container's duration in ms, 0 when unknown.
double containerDurationMs(const AVFormatContext* input);
// A timestamp of `stream` in ms from the stream's first one (its start time,
// so a transport stream starting at 10 h reads 0 at its start); -1 when missing.
double streamTimeMs(const AVStream* stream, int64_t ts);
// Calls `progress` with timeMs / durationMs clamped to 0..1, when both are known.
template <typename F>
void reportProgress(const F& progress, double timeMs, double durationMs)
{
    if (progress && durationMs > 0 && timeMs >= 0)
        progress(timeMs / durationMs < 1 ? timeMs / durationMs : 1.0);
}

}  // namespace kvn
