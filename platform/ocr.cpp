// The back-end choice of platform/ocr.h and the scripted fake.
#include "platform/ocr.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace kvn::platform::ocr {

Backend& systemBackend();  // ocr_tesseract.cpp

namespace {

class FakeBackend;

std::mutex fakeMutex;
std::unique_ptr<FakeBackend> fake;  // under fakeMutex
std::vector<FakeCall> calls;        // under fakeMutex
// Changed under fakeMutex but atomic, so backendGeneration() can read it without the lock.
std::atomic<int> generation{0};

class FakeRecogniser : public Recogniser {
public:
    // The recogniser holds its own copy of the answer function and needs nothing from the
    // FakeBackend that made it.
    FakeRecogniser(std::string tag, std::function<Recognised(const FakeCall&)> answer)
        : tag_(std::move(tag)), answer_(std::move(answer))
    {
    }

    Recognised recognise(const GreyLines& picture) override
    {
        const FakeCall call{tag_, picture.width, picture.height};
        {
            // Recorded before the answer, so a script that calls fakeCalls() finds its own call in
            // the list. The lock ends before the script runs, since fakeMutex isn't recursive and
            // such a call would deadlock.
            std::lock_guard lock(fakeMutex);
            calls.push_back(call);
        }
        // Without a script the result is empty text and no error, which reads as success with
        // nothing found.
        return answer_ ? answer_(call) : Recognised{};
    }

private:
    std::string tag_;
    std::function<Recognised(const FakeCall&)> answer_;
};

class FakeBackend : public Backend {
public:
    explicit FakeBackend(FakeScript script) : script_(std::move(script)) {}

    ProbeResult probe() override
    {
        ProbeResult result;
        result.component = script_.component;
        result.engine = script_.engine;
        if (script_.component)
            result.languages = script_.languages;
        else
            result.error = "the fake has no component";
        return result;
    }

    bool isLanguageSupported(const std::string& tag) override
    {
        if (!script_.component)
            return false;
        // The empty tag needs at least one language, which is what lets create() take front() of
        // the list.
        if (tag.empty())
            return !script_.languages.empty();
        for (const std::string& language : script_.languages)
            if (language == tag)
                return true;
        return false;
    }

    std::unique_ptr<Recogniser> create(const std::string& tag) override
    {
        if (!isLanguageSupported(tag))
            return nullptr;
        // The profile's recogniser reads as the first installed language.
        return std::make_unique<FakeRecogniser>(tag.empty() ? script_.languages.front() : tag, script_.answer);
    }

    int maxImageDimension() const override { return script_.maxDimension; }

private:
    FakeScript script_;
};

}  // namespace

Backend& backend()
{
    // The lock covers only the choice. The reference is used after it is released, so swapping the
    // fake meanwhile would leave it dangling.
    std::lock_guard lock(fakeMutex);
    if (fake)
        return *fake;
    return systemBackend();
}

void installFake(FakeScript script)
{
    std::lock_guard lock(fakeMutex);
    fake = std::make_unique<FakeBackend>(std::move(script));
    // Cleared under the same lock as the swap, so the list never mixes calls from before and after
    // it.
    calls.clear();
    ++generation;
}

void removeFake()
{
    std::lock_guard lock(fakeMutex);
    fake.reset();
    calls.clear();
    ++generation;
}

int backendGeneration()
{
    return generation.load();
}

std::vector<FakeCall> fakeCalls()
{
    std::lock_guard lock(fakeMutex);
    return calls;
}

}  // namespace kvn::platform::ocr
