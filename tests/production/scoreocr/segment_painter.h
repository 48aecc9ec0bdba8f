#pragma once
// Seven-segment faces painted straight into grey pictures, with the
// geometry the reader expects of a real board: digits 40 x 72 with 8-pixel
// segments, 14 pixels apart, colons and points as squares.
#include "production/scoreocr/digit_reader.h"

#include <cmath>
#include <string>

namespace kvn::ocr::test {

struct Face {
    std::uint8_t lit = 230;
    std::uint8_t ground = 20;
    double slant = 0;  // degrees, + when the tops lean right
};

inline GreyImage paintSegments(const std::string& text, const Face& face = {})
{
    constexpr int W = 40, H = 72, T = 8, Gap = 14, Pad = 20;
    int width = 2 * Pad;
    for (const char c : text)
        width += (c == ':' || c == '.' ? T + 6 : W) + Gap;
    GreyImage picture(width, H + 2 * Pad, face.ground);
    const double shear = std::tan(face.slant * 3.14159265358979 / 180.0);
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const int sx = x + int(std::lround((picture.height / 2.0 - y) * shear));
                if (sx >= 0 && sx < picture.width)
                    picture.at(sx, y) = face.lit;
            }
    };
    // a b c d e f g, as rectangles in a digit's box; the bars overlap the
    // columns of the uprights, as on real faces.
    const int segments[7][4] = {
        {2, 0, W - 2, T},             {W - T, T, W, H / 2},       {W - T, H / 2, W, H - T},
        {2, H - T, W - 2, H},         {0, H / 2, T, H - T},       {0, T, T, H / 2},
        {2, H / 2 - T / 2, W - 2, H / 2 + T / 2},
    };
    const int bits[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};
    int x = Pad;
    for (const char c : text) {
        const int y = Pad;
        if (c >= '0' && c <= '9') {
            for (int s = 0; s < 7; ++s)
                if (bits[c - '0'] >> s & 1)
                    fill(x + segments[s][0], y + segments[s][1], x + segments[s][2], y + segments[s][3]);
            x += W + Gap;
        } else if (c == '-') {
            fill(x + segments[6][0], y + segments[6][1], x + segments[6][2], y + segments[6][3]);
            x += W + Gap;
        } else if (c == ':') {
            fill(x + 3, y + H / 4 - 4, x + 3 + T, y + H / 4 + 4);
            fill(x + 3, y + 3 * H / 4 - 4, x + 3 + T, y + 3 * H / 4 + 4);
            x += T + 6 + Gap;
        } else if (c == '.') {
            fill(x + 3, y + H - T, x + 3 + T, y + H);
            x += T + 6 + Gap;
        } else {
            x += W + Gap;  // a blank position
        }
    }
    return picture;
}

inline GreyImage inverted(GreyImage picture)
{
    for (std::uint8_t& v : picture.pixels)
        v = std::uint8_t(255 - v);
    return picture;
}

}  // namespace kvn::ocr::test
