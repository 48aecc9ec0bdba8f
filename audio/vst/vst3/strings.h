#pragma once
// The fixed-size texts of the VST3 records as UTF-8, bounded by their
// arrays: a plug-in's text without its terminating zero never reads beyond.
#include "audio/vst/vst3/unknown.h"

#include <cstddef>
#include <string>

namespace kvn::vst3 {

std::string fromChars(const char8* text, std::size_t capacity);
std::string fromUtf16(const char16* text, std::size_t capacity);

template <std::size_t N>
std::string textOf(const char8 (&text)[N]) { return fromChars(text, N); }
template <std::size_t N>
std::string textOf(const char16 (&text)[N]) { return fromUtf16(text, N); }

// Writes `utf8` with a terminating zero into `out` of `capacity` units;
// false (and `out` empty) when it does not fit.
bool toUtf16(const std::string& utf8, char16* out, std::size_t capacity);

}  // namespace kvn::vst3
