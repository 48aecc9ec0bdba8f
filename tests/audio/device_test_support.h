#pragma once
// Sound devices for tests: the Null back end with a chosen device set, a
// monitor of what its outputs play, and waiting for a device thread.
#include "platform/audio_backend.h"
#include "platform/null_audio.h"

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn::test {

// Polls `done` until it holds or `seconds` pass; device threads run on
// their own clocks.
template <class Pred>
bool waitFor(Pred done, double seconds = 5.0)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Keeps the blocks every Null output plays, per device.
class PlayedSound : public NullOutputMonitor {
public:
    struct Block {
        int channels = 0;
        std::vector<float> samples;
    };

    void played(const std::string& device, const float* samples, int frames, int channels) override
    {
        std::lock_guard lock(mutex_);
        blocks_[device].push_back({channels, std::vector<float>(samples, samples + frames * channels)});
    }

    std::vector<Block> blocks(const std::string& device)
    {
        std::lock_guard lock(mutex_);
        return blocks_[device];
    }

    std::size_t count(const std::string& device)
    {
        std::lock_guard lock(mutex_);
        return blocks_[device].size();
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<Block>> blocks_;
};

// Every test on the Null back end with the default devices plus its own.
class NullDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(selectAudioBackend("null"));
        setNullAudioDevices(defaultNullAudioDevices());
        setNullOutputMonitor(&played);
    }
    void TearDown() override { setNullOutputMonitor(nullptr); }

    static void addDevices(std::vector<NullAudioDevice> extra)
    {
        std::vector<NullAudioDevice> all = defaultNullAudioDevices();
        all.insert(all.end(), extra.begin(), extra.end());
        setNullAudioDevices(all);
    }

    PlayedSound played;  // outputs are closed before it goes (declared in the tests after it)
};

}  // namespace kvn::test
