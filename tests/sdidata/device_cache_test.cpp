// The devices' documents read on a worker: the GUI thread's questions are
// answered at once, also while a build hangs in the driver, and a build
// older than a second is renewed.
#include "sdi_fixture.h"
#include "devices/sdi/data/device_cache.h"

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

namespace kvn::sdi::test {
namespace {

using DeviceDocumentCache = SdiData;

void waitForBuilds(DeviceCache& cache, std::uint64_t builds)
{
    for (int i = 0; i < 500 && cache.builds() < builds; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(cache.builds(), builds);
}

TEST_F(DeviceDocumentCache, AnswersAtOnceWhileABuildHangs)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls = 0;
    DeviceCache cache([&] {
        if (++calls == 2)
            released.wait();  // the driver hangs in the second build
        return std::map<std::string, DeviceDocuments>{{"pid:1", {Json{{"build", int(calls)}}, Json::object()}}};
    });
    EXPECT_FALSE(cache.find("pid:1"));  // none yet; a build is asked for
    waitForBuilds(cache, 1);
    EXPECT_EQ(cache.find("pid:1")->description.get()["build"], 1);
    nowMs += 1500;  // stale: the next question asks again, and that build hangs
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(cache.find("pid:1")->description.get()["build"], 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    EXPECT_FALSE(cache.find("pid:2"));
    release.set_value();
    waitForBuilds(cache, 2);
    EXPECT_EQ(cache.find("pid:1")->description.get()["build"], 2);
    EXPECT_EQ(calls, 2);  // one build for the hundred questions
}

TEST_F(DeviceDocumentCache, AFreshBuildIsNotAskedAgain)
{
    std::atomic<int> calls = 0;
    DeviceCache cache([&] {
        ++calls;
        return std::map<std::string, DeviceDocuments>{};
    });
    cache.refresh();
    waitForBuilds(cache, 1);
    nowMs += 900;
    cache.find("x");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 1);
    cache.refresh();  // a changed device list asks at once
    waitForBuilds(cache, 2);
}

}  // namespace
}  // namespace kvn::sdi::test
