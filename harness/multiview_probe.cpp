// The multiview overlay as the engine hands it to the compositor, as JSON,
// so that a script can check tiles, labels, tally, meters and the blinking
// alert without reading pixels:
//   kvn.hook("multiview", "1")   multiview 1 ("2" the second); "null" while
//                                nobody watches a multiview
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "harness/harness_hooks.h"
#include "render/multiview_overlay.h"

#include <nlohmann/json.hpp>

namespace kvn {

namespace {

nlohmann::json tileJson(const MultiviewTile& tile)
{
    return {{"view", tile.view},
            {"label", tile.label},
            {"tally", int(tile.tally)},
            {"levelLeft", tile.levelLeft},
            {"levelRight", tile.levelRight}};
}

std::string multiviewJson(Engine& engine, const std::string& arg)
{
    const int number = arg.empty() ? 1 : std::atoi(arg.c_str());
    if (number != 1 && number != 2)
        return "failed: multiview 1 or 2";
    const std::optional<MultiviewOverlay> overlay = engine.buildMultiview(number - 1, false);
    if (!overlay)
        return "null";
    nlohmann::json tiles = nlohmann::json::array();
    for (const MultiviewTile& tile : overlay->tiles)
        tiles.push_back(tileJson(tile));
    const nlohmann::json json = {{"layout", overlay->layout},
                                 {"titleTop", overlay->titleTop},
                                 {"tiles", tiles},
                                 {"alert", overlay->alert},
                                 {"previewColour", overlay->previewColour},
                                 {"programColour", overlay->programColour}};
    return json.dump();
}

}  // namespace

void harness::addMultiviewProbe(TestHookRegistry& hooks, Engine& engine)
{
    hooks.add({"multiview", [&engine](const std::string& arg) { return multiviewJson(engine, arg); }});
}

}  // namespace kvn
