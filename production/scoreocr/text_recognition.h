#pragma once
// The text recognition of Text regions and of Number regions the printed
// figures do not settle: a thin adapter over the platform's engine
// (platform/ocr.h) that finds out once what is installed, explains what is
// missing, and reads a prepared picture with the recognisers the region's
// language asks for. Each worker thread keeps its own recognisers.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvn::ocr {

// 4 bytes a pixel (blue, green, red, alpha; premultiplied), rows packed.
struct OcrBitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bytes;
};

struct TextRead {
    std::string text;
    double confidence = -1.0;  // the engine gives none
    std::string error;         // empty on success
};

struct TextRecognitionStatus {
    bool available = false;  // at least one language installed
    bool russian = false;    // the Russian recogniser ("ru") is there
    std::string engine;      // "Tesseract 5.3.0"
    std::vector<std::string> languages;
    std::string note;  // what is missing, for the user; empty when nothing is
};

// Starts the probe of the process on a thread of its own (once; at start-up,
// so that it is done before anyone asks).
void startTextRecognitionProbe();
// The probe's answer; callers wait until it is there (workers only).
const TextRecognitionStatus& textRecognitionStatus();
// The answer when the probe is done, else none (also before it started):
// for the GUI thread, which never waits on the engine's files.
std::optional<TextRecognitionStatus> probedTextRecognition();
// At quit: the engine's data goes with the process's end, so a probe under
// way gets this long to finish first; the program ends without exit()'s
// clean-up while one is still inside the engine (platform/unjoined_work.h).
void awaitTextRecognitionProbe(std::chrono::milliseconds most);
// One probe of the platform now, on the calling thread (what the cached
// status holds).
TextRecognitionStatus probeTextRecognition();

// `language`: "Auto" (also any other value), "Russian" or "English". Blocks
// the calling worker thread until the engine answers; never throws.
TextRead recogniseText(const OcrBitmap& picture, const std::string& language);

}  // namespace kvn::ocr
