#pragma once
// The first picture of a still file FFmpeg's picture decoders know (run-
// length TGA, and the other formats Qt's readers do not; never a JPEG,
// which Qt's reader reads alone), read through the
// descriptor the caller opened (no name is opened again) with a bounded
// probe: a megabyte read to name the format, only picture demuxers taken,
// no stream probing, and the decoder refusing past the picture budget
// before it allocates. Any thread.
#include <QImage>
#include <QString>
#include <string>

namespace kvn {

// Null when the file is no picture FFmpeg reads; `refusal` says why when
// its size is past the picture budget. `name` is the file's name, whose
// suffix names the formats that have no header of their own (TGA).
// RGBA8888, premultiplied.
QImage readFfmpegStill(int fd, const QString& name, std::string* refusal);

}  // namespace kvn
