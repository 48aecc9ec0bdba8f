#pragma once
// The text recognition of this platform: Tesseract 5 (libtesseract), one
// recogniser per language and thread, and a scripted fake that tests
// install. Language tags follow the BCP 47 spelling callers use ("en-US",
// "ru"); the empty tag stands for the languages of the user's profile (LANG).
//
// Thread contract: `probe` blocks its caller while it looks at the installed
// language data; a `Recogniser` is used by the thread that made it only
// (OpenMP is held to one thread there); the back end may be swapped only
// while no recogniser is alive.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn::platform::ocr {

struct ProbeResult {
    bool component = false;              // the recognition library is present
    std::string engine;                  // "Tesseract 5.3.0"
    std::vector<std::string> languages;  // tags of the installed languages, in the engine's order
    std::string error;                   // why the probe failed; empty when it ran
};

// 8-bit grey lines of a picture, rows packed.
struct GreyLines {
    int width = 0;
    int height = 0;
    const std::uint8_t* bytes = nullptr;
};

struct Recognised {
    std::string text;   // the lines, trimmed and joined by one space
    std::string error;  // empty on success
};

class Recogniser {
public:
    virtual ~Recogniser() = default;
    // Blocks the calling thread until the engine answers.
    virtual Recognised recognise(const GreyLines& picture) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual ProbeResult probe() = 0;
    virtual bool isLanguageSupported(const std::string& tag) = 0;
    // A recogniser for the tag, or null when the language cannot be loaded.
    virtual std::unique_ptr<Recogniser> create(const std::string& tag) = 0;
    // The largest width or height a picture may have.
    virtual int maxImageDimension() const = 0;
};

// The back end in use: the installed fake, else the engine of this system.
Backend& backend();

// A back end whose answers a test scripts: the languages it offers, and for
// every recognition (tag, width, height) the answer. Every call is recorded.
struct FakeCall {
    std::string tag;
    int width = 0;
    int height = 0;
};
struct FakeScript {
    bool component = true;
    std::string engine = "Fake 1.0";
    std::vector<std::string> languages = {"en-US", "ru"};
    int maxDimension = 8192;
    std::function<Recognised(const FakeCall&)> answer;
};
// Installs the fake (replacing an earlier one) / goes back to the engine.
void installFake(FakeScript script);
void removeFake();
// Counts the back-end changes, so that threads drop recognisers they made
// of an earlier back end.
int backendGeneration();
// The calls the fake answered since it was installed, in order.
std::vector<FakeCall> fakeCalls();

}  // namespace kvn::platform::ocr
