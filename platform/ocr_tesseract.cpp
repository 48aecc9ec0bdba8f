// The engine behind platform/ocr.h on this system: libtesseract, LSTM only,
// one TessBaseAPI per recogniser. A build without the library answers
// "no component" and recognises nothing.
#include "platform/ocr.h"

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#ifdef KVN_HAVE_TESSERACT
#include <tesseract/baseapi.h>

// libgomp's, which the engine's library itself uses.
extern "C" void omp_set_num_threads(int count);
#endif

namespace kvn::platform::ocr {

Backend& systemBackend();

namespace {

// The language data each tag loads; one row per language the program offers.
struct LanguageRow {
    std::string_view tag;
    const char* data;
};
constexpr LanguageRow kLanguages[] = {
    {"en-US", "eng"},
    {"ru", "rus"},
};

// Larger pictures are refused before the engine sees them.
constexpr int kMaxDimension = 8192;

const char* dataFor(const std::string& tag)
{
    if (tag.empty()) {
        // The user's profile: the language part of LANG, English otherwise.
        const char* lang = std::getenv("LANG");
        return lang && std::string_view(lang).starts_with("ru") ? "rus" : "eng";
    }
    for (const LanguageRow& row : kLanguages)
        if (row.tag == tag)
            return row.data;
    return nullptr;
}

std::string trimmedLines(std::string_view text)
{
    std::string joined;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t first = line.find_first_not_of(" \t\r\f\v");
        if (first == std::string_view::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(" \t\r\f\v") - first + 1);
        if (!joined.empty())
            joined += ' ';
        joined += line;
    }
    return joined;
}

#ifdef KVN_HAVE_TESSERACT

// The engine's OpenMP team spins while it waits; on a few shared cores one
// thread per recogniser reads fastest.
void oneOpenMpThread()
{
    thread_local bool limited = false;
    if (!limited) {
        omp_set_num_threads(1);
        limited = true;
    }
}

class TesseractRecogniser : public Recogniser {
public:
    bool init(const char* data)
    {
        oneOpenMpThread();
        return api_.Init(nullptr, data, tesseract::OEM_LSTM_ONLY) == 0;
    }

    Recognised recognise(const GreyLines& picture) override
    {
        oneOpenMpThread();
        Recognised result;
        if (picture.width <= 0 || picture.height <= 0 || !picture.bytes)
            return result;
        api_.SetImage(picture.bytes, picture.width, picture.height, 1, picture.width);
        api_.SetSourceResolution(300);
        // A block first; a short score or name that the block layout misses
        // often reads as one line.
        for (const tesseract::PageSegMode mode : {tesseract::PSM_SINGLE_BLOCK, tesseract::PSM_SINGLE_LINE}) {
            api_.SetPageSegMode(mode);
            char* text = api_.GetUTF8Text();
            if (!text) {
                result.error = "The text recognition failed on this picture";
                break;
            }
            result.text = trimmedLines(text);
            delete[] text;
            if (!result.text.empty())
                break;
        }
        api_.Clear();
        return result;
    }

private:
    tesseract::TessBaseAPI api_;
};

#endif

class TesseractBackend : public Backend {
public:
    ProbeResult probe() override
    {
        std::call_once(probed_, [this] { probed_result_ = runProbe(); });
        return probed_result_;
    }

    bool isLanguageSupported(const std::string& tag) override
    {
        const char* data = dataFor(tag);
        if (!data)
            return false;
        const ProbeResult& found = probe();
        for (const LanguageRow& row : kLanguages)
            if (std::string_view(row.data) == data)
                for (const std::string& installed : found.languages)
                    if (installed == row.tag)
                        return true;
        return false;
    }

    std::unique_ptr<Recogniser> create(const std::string& tag) override
    {
#ifdef KVN_HAVE_TESSERACT
        const char* data = dataFor(tag);
        if (!data || !isLanguageSupported(tag))
            return nullptr;
        // The Russian model alone reads Latin names as Cyrillic look-alikes
        // ("EAGLES" as "ЕАСЬЕЗ"); with English beside it each script reads
        // as itself, so a Latin name is not taken for a Russian reading.
        std::string languages = data;
        if (languages == "rus" && isLanguageSupported("en-US"))
            languages += "+eng";
        auto recogniser = std::make_unique<TesseractRecogniser>();
        if (!recogniser->init(languages.c_str()))
            return nullptr;
        return recogniser;
#else
        return nullptr;
#endif
    }

    int maxImageDimension() const override { return kMaxDimension; }

private:
    static ProbeResult runProbe()
    {
        ProbeResult result;
#ifdef KVN_HAVE_TESSERACT
        result.component = true;
        result.engine = std::string("Tesseract ") + tesseract::TessBaseAPI::Version();
        oneOpenMpThread();
        for (const LanguageRow& row : kLanguages) {
            tesseract::TessBaseAPI api;
            if (api.Init(nullptr, row.data, tesseract::OEM_LSTM_ONLY) == 0)
                result.languages.emplace_back(row.tag);
            api.End();
        }
#else
        result.engine = "Tesseract";
        result.error = "this build has no Tesseract library";
#endif
        return result;
    }

    std::once_flag probed_;
    ProbeResult probed_result_;
};

}  // namespace

Backend& systemBackend()
{
    static TesseractBackend engine;
    return engine;
}

}  // namespace kvn::platform::ocr
