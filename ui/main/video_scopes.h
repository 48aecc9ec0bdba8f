#pragma once
// The video scopes over the Preview monitor: a luma or RGB waveform, an RGB
// parade, a vectorscope, or a vectorscope beside a luma waveform, drawn from
// a 320 x 180 read-back of the Preview view (the compositor's "scopes"
// capture) at most ten times a second. Modes ending in "+ Preview" lie in a
// band over the lower part of the picture. GUI thread only.
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

namespace kvn {

class Engine;

enum class WaveformKind { Luma, Rgb, Parade };

// An RGBA picture (4 bytes a pixel, red first, `stride` bytes a line).
struct RgbaPicture {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// 320 x 256 and 256 x 256, premultiplied ARGB over translucent black.
QImage renderWaveform(const RgbaPicture& picture, WaveformKind kind);
QImage renderVectorscope(const RgbaPicture& picture);
// The image a mode shows for a picture; null for "None", empty and unknown modes.
QImage renderScopes(const QString& mode, const RgbaPicture& picture);

// The last scope image, null until the first.
QImage& scopeImage();
// Reads the "scopes" capture back (at most every 100 ms) and renders the
// mode's image from `engine`'s compositor; a missing or short read-back
// keeps the previous image.
void updateScopes(const QString& mode, Engine& engine);
// Draws the scope image over the picture: the whole picture blacked out, or
// the lower band for the "+ Preview" modes, keeping the image's aspect.
void paintScopeImage(QPainter& painter, const QRect& picture, const QString& mode);

}  // namespace kvn
