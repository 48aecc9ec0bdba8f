#include "audio/fft.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace kvn {
namespace {

bool isPowerOfTwo(std::size_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

void bitReverse(std::complex<float>* x, std::size_t n)
{
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
}

// u, v := u + v·w, u − v·w
inline void butterfly(float* u, float* v, float wr, float wi)
{
    const float tr = v[0] * wr - v[1] * wi;
    const float ti = v[0] * wi + v[1] * wr;
    v[0] = u[0] - tr;
    v[1] = u[1] - ti;
    u[0] += tr;
    u[1] += ti;
}

// Twiddles e^(−2πij/m) of every stage up to m = 4096 (the scope's length),
// computed in double precision, stored as float pairs stage after stage so
// that each stage reads them in order. Built at program start: nothing is
// computed or allocated on the audio thread.
constexpr std::size_t kTabledLength = 4096;
class TwiddleTable {
public:
    TwiddleTable()
    {
        for (std::size_t half = 1; half < kTabledLength; half <<= 1)
            for (std::size_t j = 0; j < half; ++j) {
                const double angle = -std::numbers::pi * double(j) / double(half);
                values_[2 * (half - 1 + j)] = float(std::cos(angle));
                values_[2 * (half - 1 + j) + 1] = float(std::sin(angle));
            }
    }
    const float* stage(std::size_t half) const { return values_.data() + 2 * (half - 1); }

private:
    std::array<float, 2 * (kTabledLength - 1)> values_{};
};
const TwiddleTable kTwiddles;

void conjugate(std::complex<float>* x, std::size_t n)
{
    float* d = reinterpret_cast<float*>(x);
    for (std::size_t i = 0; i < n; ++i)
        d[2 * i + 1] = -d[2 * i + 1];
}

}  // namespace

bool fft(std::complex<float>* x, std::size_t n)
{
    if (!isPowerOfTwo(n))
        return false;
    bitReverse(x, n);
    // Plain float arithmetic on the interleaved pairs: std::complex
    // multiplication would go through the library's NaN-checking helper.
    float* d = reinterpret_cast<float*>(x);
    for (std::size_t m = 2; m <= n; m <<= 1) {
        const std::size_t half = m / 2;
        if (m <= kTabledLength) {
            const float* w = kTwiddles.stage(half);
            for (std::size_t k = 0; k < n; k += m)
                for (std::size_t j = 0; j < half; ++j)
                    butterfly(d + 2 * (k + j), d + 2 * (k + j + half), w[2 * j], w[2 * j + 1]);
            continue;
        }
        // Longer stages: the twiddle runs in double precision across the
        // stage and is used as float; one twiddle serves every block.
        const double angle = -2.0 * std::numbers::pi / double(m);
        const double stepRe = std::cos(angle), stepIm = std::sin(angle);
        double wRe = 1.0, wIm = 0.0;
        for (std::size_t j = 0; j < half; ++j) {
            for (std::size_t k = j; k < n; k += m)
                butterfly(d + 2 * k, d + 2 * (k + half), float(wRe), float(wIm));
            const double next = wRe * stepRe - wIm * stepIm;
            wIm = wRe * stepIm + wIm * stepRe;
            wRe = next;
        }
    }
    return true;
}

bool fft(std::vector<std::complex<float>>& data)
{
    return fft(data.data(), data.size());
}

bool inverseFft(std::complex<float>* x, std::size_t n)
{
    if (!isPowerOfTwo(n))
        return false;
    conjugate(x, n);
    fft(x, n);
    const float scale = 1.0f / float(n);
    float* d = reinterpret_cast<float*>(x);
    for (std::size_t i = 0; i < n; ++i) {
        d[2 * i] *= scale;
        d[2 * i + 1] *= -scale;
    }
    return true;
}

}  // namespace kvn
