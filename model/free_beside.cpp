#include "model/free_beside.h"

#include "model/beside_gui.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace kvn {

namespace {

constexpr auto kWorkSlice = std::chrono::milliseconds(1);
constexpr auto kPause = std::chrono::milliseconds(2);

// The document's values down to `levels` below it, moved out; what holds
// them is freed here (its own blocks: an array's buffer, an object's nodes).
void piecesOf(Json value, int levels, std::vector<Json>& pieces)
{
    if (levels == 0 || !value.is_structured() || value.empty()) {
        pieces.push_back(std::move(value));
        return;
    }
    for (Json& child : value)
        piecesOf(std::move(child), levels - 1, pieces);
}

}  // namespace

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
    auto held = std::make_shared<Json>(std::move(document));
    onReader([held] {
        std::vector<Json> pieces;
        piecesOf(std::move(*held), 2, pieces);
        freeBeside(std::move(pieces));
    });
}

}  // namespace kvn
