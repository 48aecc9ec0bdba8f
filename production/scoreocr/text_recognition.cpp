// The probe with its notes, the per-thread recognisers and the two language
// slots of a recognition.
#include "production/scoreocr/text_recognition.h"

#include "platform/ocr.h"
#include "platform/unjoined_work.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kvn::ocr {

namespace {

namespace platform = kvn::platform::ocr;

// What the user and the reads are told, in one place.
enum class Message { NoComponent, NoRussianNote, NoLanguageNote, TooLarge, NoRussian, NoLanguage };
struct MessageRow {
    Message message;
    const char* text;
};
constexpr MessageRow kMessages[] = {
    {Message::NoComponent,
     "This system has no text recognition component (the Tesseract library, Debian package libtesseract5). Text and "
     "Number regions cannot be read here; Digits regions (LED / 7-segment scoreboards) are read by Kavren itself and "
     "work."},
    {Message::NoRussianNote,
     "This system has no Russian text recognition. Install it: the Debian package tesseract-ocr-rus (apt install "
     "tesseract-ocr-rus) \u2014 then restart Kavren. Latin text is read meanwhile."},
    {Message::NoLanguageNote,
     "This system has no text recognition language installed (the Debian package tesseract-ocr-eng). Text regions "
     "cannot be read; digit regions work."},
    {Message::TooLarge, "Region too large for text recognition on this system"},
    {Message::NoRussian, "No Russian text recognition on this system"},
    {Message::NoLanguage, "No text recognition language on this system"},
};

// Looks the message up row by row. A Message without a row would give an empty string, which in
// TextRead::error means success, so a new enumerator needs its own row.
std::string messageText(Message message)
{
    for (const MessageRow& row : kMessages)
        if (row.message == message)
            return row.text;
    return {};
}

}  // namespace

TextRecognitionStatus probeTextRecognition()
{
    TextRecognitionStatus status;
    const platform::ProbeResult found = platform::backend().probe();
    status.engine = found.engine;
    status.languages = found.languages;
    for (const std::string& tag : found.languages)
        status.russian = status.russian || tag == "ru";
    status.available = !status.languages.empty();
    // Tested first: an absent component also leaves no languages to use, and the last branch would
    // then advise installing a language. With the component there, {"en-US"} gets the note on
    // Russian, {"ru"} alone gets none, and an empty list gets the note on languages.
    if (!found.component)
        status.note = messageText(Message::NoComponent);
    else if (status.available && !status.russian)
        status.note = messageText(Message::NoRussianNote);
    else if (!status.available)
        status.note = messageText(Message::NoLanguageNote);
    return status;
}

namespace {

// This thread's recognisers by tag; a tag that gave none stays none.
platform::Recogniser* recogniserFor(const std::string& tag)
{
    // The map owns the recognisers and callers borrow bare pointers. Adding another tag leaves
    // earlier pointers valid, since map nodes do not move; a new backend generation destroys them
    // all.
    thread_local std::map<std::string, std::unique_ptr<platform::Recogniser>> made;
    thread_local int generation = -1;
    if (generation != platform::backendGeneration()) {
        made.clear();
        generation = platform::backendGeneration();
    }
    const auto found = made.find(tag);
    if (found != made.end())
        return found->second.get();
    platform::Backend& backend = platform::backend();
    std::unique_ptr<platform::Recogniser> recogniser;
    // The empty tag skips the support check and goes straight to the backend; recogniseText uses
    // it as its second try for Latin text.
    if (tag.empty() || backend.isLanguageSupported(tag))
        recogniser = backend.create(tag);
    // A null result is stored too, so a missing language is not tried again on this thread until
    // the generation changes.
    return made.emplace(tag, std::move(recogniser)).first->second.get();
}

// Looks for UTF-8 lead byte D0 or D1 with a continuation byte after it, which covers U+0400 to
// U+047F; "Ж" is D0 96. The bound i + 1 < size() keeps the look-ahead inside the string and also
// holds for an empty one, where size() - 1 would wrap.
bool hasCyrillic(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((lead == 0xD0 || lead == 0xD1) && next >= 0x80 && next <= 0xBF)
            return true;
    }
    return false;
}

// The one probe of the process: started once, read by everyone after. It
// lives as long as the process, as the probe's thread may outlive main.
struct StatusProbe {
    std::mutex mutex;
    std::condition_variable done;
    bool started = false;
    bool probed = false;
    TextRecognitionStatus status;  // written once, before `probed`
};

StatusProbe& statusProbe()
{
    static auto* probe = new StatusProbe;
    return *probe;
}

}  // namespace

void startTextRecognitionProbe()
{
    StatusProbe& probe = statusProbe();
    {
        std::lock_guard lock(probe.mutex);
        // Checked and set under one lock, so of several simultaneous callers just one launches the
        // thread. The others return at once, without waiting for the answer.
        if (probe.started)
            return;
        probe.started = true;
    }
    // A probe still inside the engine at the end would meet the engine's
    // data freed by exit(): the program then ends without that clean-up.
    beginUnjoinedWork();
    std::thread([&probe] {
        // The engine is asked without the mutex held; otherwise probedTextRecognition would block
        // the GUI thread for as long as the probe runs.
        TextRecognitionStatus found = probeTextRecognition();
        {
            std::lock_guard lock(probe.mutex);
            probe.status = std::move(found);
            probe.probed = true;
        }
        endUnjoinedWork();
        probe.done.notify_all();
    }).detach();
}

// Starts the probe itself, so a caller cannot wait for one that nobody launched. The reference
// stays valid and needs no lock after the return, because the status is not written again once
// `probed` is set.
const TextRecognitionStatus& textRecognitionStatus()
{
    startTextRecognitionProbe();
    StatusProbe& probe = statusProbe();
    std::unique_lock lock(probe.mutex);
    probe.done.wait(lock, [&] { return probe.probed; });
    return probe.status;
}

void awaitTextRecognitionProbe(std::chrono::milliseconds most)
{
    StatusProbe& probe = statusProbe();
    std::unique_lock lock(probe.mutex);
    // Without a started probe there is nothing to wait for, and wait_for would use up the whole of
    // `most`.
    if (probe.started)
        probe.done.wait_for(lock, most, [&] { return probe.probed; });
}

std::optional<TextRecognitionStatus> probedTextRecognition()
{
    StatusProbe& probe = statusProbe();
    std::lock_guard lock(probe.mutex);
    if (!probe.probed)
        return std::nullopt;
    return probe.status;
}

TextRead recogniseText(const OcrBitmap& picture, const std::string& language)
{
    TextRead result;
    // An empty picture is not an error: both text and error come back empty.
    if (picture.width <= 0 || picture.height <= 0)
        return result;
    // The sides are widened before multiplying, so a large picture cannot overflow int. A 100 x 40
    // picture needs 16000 bytes; a longer buffer is accepted.
    if (picture.bytes.size() < std::size_t(picture.width) * std::size_t(picture.height) * 4) {
        result.error = "The picture holds fewer bytes than its size";
        return result;
    }
    platform::Backend& backend = platform::backend();
    if (picture.width > backend.maxImageDimension() || picture.height > backend.maxImageDimension()) {
        result.error = messageText(Message::TooLarge);
        return result;
    }

    // "Russian" asks for "ru" alone, "English" for Latin first, and any other value for both.
    platform::Recogniser* russian = language != "English" ? recogniserFor("ru") : nullptr;
    platform::Recogniser* latin = nullptr;
    if (language != "Russian") {
        latin = recogniserFor("en-US");
        if (!latin)
            latin = recogniserFor("");
    }
    // For "English" the Russian recogniser stands in when no Latin one could be made. "Russian"
    // has no such substitute and ends in the error below.
    if (!latin && !russian && language == "English")
        russian = recogniserFor("ru");
    if (!latin && !russian) {
        result.error = messageText(language == "Russian" ? Message::NoRussian : Message::NoLanguage);
        return result;
    }

    // The engine reads grey; the prepared pictures are opaque.
    std::vector<std::uint8_t> grey(std::size_t(picture.width) * std::size_t(picture.height));
    // The weights follow the blue, green, red byte order and add up to 256, so the shift by 8
    // keeps white at 255 and the sum within a byte; pure green gives 183 * 255 >> 8 = 182. Alpha
    // is ignored.
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const std::uint8_t* p = &picture.bytes[i * 4];
        grey[i] = std::uint8_t((19 * p[0] + 183 * p[1] + 54 * p[2]) >> 8);
    }
    const platform::GreyLines lines{picture.width, picture.height, grey.data()};
    auto read = [&](platform::Recogniser* recogniser) {
        platform::Recognised answer = recogniser->recognise(lines);
        if (result.error.empty())
            result.error = answer.error;
        return answer.text;
    };
    if (russian) {
        result.text = read(russian);
        // Cyrillic in the first answer settles it. An answer such as "12:45" has none, so the
        // Latin recogniser reads the same picture and its text wins unless it is empty.
        if (latin && !hasCyrillic(result.text)) {
            std::string latinText = read(latin);
            if (!latinText.empty())
                result.text = std::move(latinText);
        }
    } else {
        // `latin` cannot be null here, as the case with neither recogniser has already returned.
        result.text = read(latin);
    }
    return result;
}

}  // namespace kvn::ocr
