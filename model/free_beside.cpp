#include "model/free_beside.h"

#include "model/beside_gui.h"

#include <QCoreApplication>
#include <QThread>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace kvn {

namespace {

constexpr auto kWorkSlice = std::chrono::milliseconds(1);
constexpr auto kPause = std::chrono::milliseconds(2);
// Values taken apart between two looks at the clock.
constexpr int kValuesAtOnce = 256;

// Freeing this many values costs the GUI thread a frame's worth.
constexpr std::size_t kLargeValues = 4096;

bool holdsAtLeast(const Json& value, std::size_t most)
{
    std::vector<const Json*> open{&value};
    std::size_t seen = 0;
    while (!open.empty()) {
        const Json* at = open.back();
        open.pop_back();
        if (!at->is_structured())
            continue;
        seen += at->size();
        if (seen >= most)
            return true;
        for (const Json& child : *at)
            open.push_back(&child);
    }
    return false;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void releaseOffGui(Json& value)
{
    if (onGuiThread() && holdsAtLeast(value, kLargeValues))
        freeBeside(std::move(value));
}

}  // namespace

void freeLargeValuesBeside() { setJsonValueRelease(&releaseOffGui); }

void freeGradually(std::function<bool()> freeOne)
{
    onReader([freeOne = std::move(freeOne)] {
        auto sliceStart = std::chrono::steady_clock::now();
        while (freeOne()) {
            if (std::chrono::steady_clock::now() - sliceStart < kWorkSlice)
                continue;
            std::this_thread::sleep_for(kPause);
            sliceStart = std::chrono::steady_clock::now();
        }
    });
}

void freeBeside(Json document)
{
    if (!document.is_structured())
        return;
    // Taken apart from the top: each container is freed once its values
    // that hold blocks of their own are moved out, so no step frees more
    // than one container's nodes.
    auto open = std::make_shared<std::vector<Json>>();
    open->push_back(std::move(document));
    freeGradually([open] {
        for (int n = 0; n < kValuesAtOnce && !open->empty(); ++n) {
            Json value = std::move(open->back());
            open->pop_back();
            if (value.is_structured())
                for (Json& child : value)
                    if (child.is_structured() || child.is_string())
                        open->push_back(std::move(child));
        }
        return !open->empty();
    });
}

}  // namespace kvn
