/*
 * Shrinks an NV12 picture to a pixel budget by bilinear sampling. scaledSize picks the new size,
 * taps works out once for each axis which two source positions an output position mixes and how
 * strongly, and blend combines the four neighbours. Luma and chroma take the same path, chroma on
 * a grid of half the size.
 */
#include "meetings/media/nv12_scale.h"

#include <algorithm>
#include <cmath>

namespace kvn::telemost {

namespace {

// Source position of output row (or column) `i` of `out` from `in`, in 1/256.
struct Tap {
    int first, second, weight;
};

std::vector<Tap> taps(int out, int in)
{
    std::vector<Tap> result(size_t(std::max(out, 0)));
    for (int i = 0; i < out; ++i) {
        // Lines up pixel centres. For 4 pixels to 2, output 0 gives 256 - 128 = 128, halfway
        // between pixels 0 and 1, and output 1 gives 640, halfway between 2 and 3. Before the
        // first centre the position is negative and the weight 0, so the edge pixel is repeated.
        const int position = int(((2 * int64_t(i) + 1) * 128 * in) / out) - 128;
        const int first = std::clamp(position >> 8, 0, in - 1);
        result[size_t(i)] = {first, std::min(first + 1, in - 1), position < 0 ? 0 : (position & 0xFF)};
    }
    return result;
}

uint8_t blend(int a, int b, int c, int d, int fx, int fy)
{
    // The four weights add up to 65536; 32768 is the half that rounds. The largest sum, 255 *
    // 65536 + 32768, fits an int and shifts back to 255.
    return uint8_t(((256 - fy) * ((256 - fx) * a + fx * b) + fy * ((256 - fx) * c + fx * d) + 32768) >> 16);
}

}  // namespace

void scaledSize(int width, int height, int maxPixels, int& outWidth, int& outHeight)
{
    // 1280 x 720 under 230400 pixels has ratio 0.25, so s is 0.5 and the size 640 x 360. Clearing
    // the low bit keeps sides even, as the halved chroma needs.
    const double s = std::sqrt(double(maxPixels) / (double(width) * double(height)));
    outHeight = std::max(32, int(s * height) & ~1);
    outWidth = std::max(32, int(s * width) & ~1);
}

bool scaleToBudget(Nv12Picture& picture, int maxPixels)
{
    const int W = picture.width, H = picture.height;
    // The size check keeps the reads below inside the buffer; the 64-bit product cannot overflow.
    if (maxPixels < 1 || W <= 0 || H <= 0 || int64_t(W) * H <= maxPixels ||
        picture.pixels.size() < size_t(W) * size_t(H) * 3 / 2)
        return false;
    int w = 0, h = 0;
    scaledSize(W, H, maxPixels, w, h);
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 3 / 2);
    const uint8_t* src = picture.pixels.data();
    const std::vector<Tap> rows = taps(h, H), columns = taps(w, W);
    for (int y = 0; y < h; ++y) {
        const Tap& r = rows[size_t(y)];
        const uint8_t* a = src + size_t(r.first) * size_t(W);
        const uint8_t* c = src + size_t(r.second) * size_t(W);
        uint8_t* line = out.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const Tap& t = columns[size_t(x)];
            line[x] = blend(a[t.first], a[t.second], c[t.first], c[t.second], t.weight, r.weight);
        }
    }
    // The chroma grid: half the rows, pairs of bytes on half the columns.
    const uint8_t* chroma = src + size_t(W) * size_t(H);
    uint8_t* outChroma = out.data() + size_t(w) * size_t(h);
    const std::vector<Tap> chromaRows = taps(h / 2, H / 2), pairs = taps(w / 2, W / 2);
    for (int y = 0; y < h / 2; ++y) {
        const Tap& r = chromaRows[size_t(y)];
        const uint8_t* a = chroma + size_t(r.first) * size_t(W);
        const uint8_t* c = chroma + size_t(r.second) * size_t(W);
        uint8_t* line = outChroma + size_t(y) * size_t(w);
        for (int x = 0; x < w / 2; ++x) {
            const Tap& t = pairs[size_t(x)];
            // Cb mixes only with Cb and Cr with Cr, hence the step of two bytes between
            // neighbours.
            for (int k = 0; k < 2; ++k)
                line[2 * x + k] = blend(a[2 * t.first + k], a[2 * t.second + k], c[2 * t.first + k],
                                        c[2 * t.second + k], t.weight, r.weight);
        }
    }
    // Comes last because src and chroma point into the old buffer.
    picture.pixels = std::move(out);
    picture.width = w;
    picture.height = h;
    return true;
}

}  // namespace kvn::telemost
