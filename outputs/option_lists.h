/*
 * Holds compile-time tables of choices, with no logic of their own. The texts are views of string
 * literals, so they last as long as the program and cost nothing to copy. Each array states its
 * length: an entry added without raising the number does not compile, while a number raised
 * without an entry leaves an empty text or a 0 at the end.
 */
#pragma once
// The fixed choices of the recording, MultiCorder and streaming windows.
// Several settings store exactly these texts and numbers.
#include <array>
#include <string_view>
#include <utility>

namespace kvn::options {

inline constexpr std::array<std::string_view, 4> kStreamingEngines = {"FMLE", "FFMPEG", "FFMPEG2", "FFMPEG6"};
inline constexpr std::string_view kStreamingEngineTip = "Kavren encodes every stream with its built-in FFmpeg libraries";
// The ratio is part of the entry, so a comparison with the bare word "Vertical" does not match.
inline constexpr std::array<std::string_view, 3> kAspectCrops = {"Original", "Square (1:1)", "Vertical (9:16)"};
// "1b" stands between 1.0 and 1.1, so the list can't be handled as plain decimal numbers.
inline constexpr std::array<std::string_view, 16> kH264Levels = {"1.0", "1b",  "1.1", "1.2", "1.3", "2.0",
                                                                 "2.1", "2.2", "3.0", "3.1", "3.2", "4.0",
                                                                 "4.1", "4.2", "5.0", "5.1"};
// The texts count from 1 and the array from 0: index 4 holds "Output 5".
inline constexpr std::array<std::string_view, 8> kOutputSources = {"Output 1", "Output 2", "Output 3", "Output 4",
                                                                   "Output 5", "Output 6", "Output 7", "Output 8"};
// These are x264's own preset names, from the fastest to the slowest, so their spelling must stay
// as it is.
inline constexpr std::array<std::string_view, 9> kX264Presets = {"ultrafast", "superfast", "veryfast",
                                                                 "faster",    "fast",      "medium",
                                                                 "slow",      "slower",    "veryslow"};
// Only some letter groups are offered: "AB" and "CD" are here, "AC" is not.
inline constexpr std::array<std::string_view, 16> kStreamAudioChannels = {
    "Master", "BusA", "BusB", "BusC", "BusD", "BusE", "BusF", "BusG",
    "MA",     "MAB",  "AB",   "CD",   "ABCD", "DE",   "FG",   "DEFG"};
inline constexpr std::array<std::string_view, 2> kWmvCodecs = {"WMV1", "WMV2"};
// Only the number after "WMA 9.2 - " reaches the encoder.
inline constexpr std::array<std::string_view, 24> kWmaProfiles = {
    "WMA 9.2 - 64 kbps, 44 kHz, stereo CBR",
    "WMA 9.2 - 48 kbps, 44 kHz, stereo CBR",
    "WMA 9.2 - 32 kbps, 44 kHz, stereo CBR",
    "WMA 9.2 - 192 kbps, 48 kHz, stereo CBR",
    "WMA 9.2 - 191 kbps, 48 kHz, stereo LowDelay CBR",
    "WMA 9.2 - 160 kbps, 48 kHz, stereo CBR",
    "WMA 9.2 - 128 kbps, 48 kHz, stereo CBR",
    "WMA 9.2 - 127 kbps, 48 kHz, stereo LowDelay CBR",
    "WMA 9.2 - 96 kbps, 48 kHz, stereo CBR",
    "WMA 9.2 - 95 kbps, 48 kHz, stereo LowDelay CBR",
    "WMA 9.2 - 64 kbps, 48 kHz, stereo CBR",
    "WMA 9.2 - 63 kbps, 48 kHz, stereo LowDelay CBR",
    "WMA 9.2 - 8 kbps, 8 kHz, mono (A/V) CBR",
    "WMA 9.2 - 6 kbps, 8 kHz, mono (A/V) CBR",
    "WMA 9.2 - 5 kbps, 8 kHz, mono (A/V) CBR",
    "WMA 9.2 - 12 kbps, 8 kHz, stereo CBR",
    "WMA 9.2 - 10 kbps, 11 kHz, mono CBR",
    "WMA 9.2 - 8 kbps, 11 kHz, mono CBR",
    "WMA 9.2 - 20 kbps, 22 kHz, mono CBR",
    "WMA 9.2 - 16 kbps, 22 kHz, mono CBR",
    "WMA 9.2 - 32 kbps, 22 kHz, stereo CBR",
    "WMA 9.2 - 22 kbps, 22 kHz, stereo CBR",
    "WMA 9.2 - 20 kbps, 22 kHz, stereo CBR",
    "WMA 9.2 - 40 kbps, 32 kHz, stereo CBR",
};
// (stored, shown): the stored word stays the other vendor's, for its settings files.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kMultiCorderFormats = {{
    {"AVI", "AVI"}, {"vMix AVI", "Kavren AVI"}, {"MKV", "MKV"}, {"MP4", "MP4"}, {"FFMPEG", "FFMPEG"}}};

// Rises in uneven steps, so a rate between two entries, such as 5000, has no entry of its own.
inline constexpr std::array<int, 29> kVideoBitRates = {50,   100,  200,   300,   350,   500,   650,   800,
                                                       950,  1000, 1200,  1500,  1800,  2000,  2500,  3000,
                                                       3500, 4000, 4500,  6000,  8000,  10000, 12000, 15000,
                                                       20000, 25000, 30000, 40000, 50000};  // kbit/s
// Runs from high to low, the other way round from the video rates: the first entry here is the
// highest.
inline constexpr std::array<int, 10> kAudioBitRates = {320, 256, 224, 192, 160, 128, 112, 96, 80, 64};  // kbit/s
// Steps of 5 s up to 40 s, then one minute and whole minutes up to five.
inline constexpr std::array<int, 14> kStreamDelays = {0, 5, 10, 15, 20, 25, 30, 35, 40, 60, 120, 180, 240, 300};  // s
// Every second up to 10 s, then steps of 5 s up to 50 s.
inline constexpr std::array<int, 19> kNetworkBuffers = {0,  1,  2,  3,  4,  5,  6,  7,  8, 9,
                                                        10, 15, 20, 25, 30, 35, 40, 45, 50};  // s

}  // namespace kvn::options
