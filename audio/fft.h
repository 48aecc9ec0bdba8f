#pragma once
#include <complex>
#include <cstddef>
#include <vector>

namespace kvn {

// In-place forward FFT (radix-2, decimation in time, unnormalised, kernel
// e^(−2πi·k/n)) of a power-of-two length. Any other length is left alone and
// answers false. No allocation: safe on the audio mix thread.
bool fft(std::complex<float>* data, std::size_t n);
bool fft(std::vector<std::complex<float>>& data);

// The inverse transform, scaled by 1/n (conjugate, transform, conjugate).
bool inverseFft(std::complex<float>* data, std::size_t n);

}  // namespace kvn
