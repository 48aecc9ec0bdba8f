// Stopgap: the least of the playback controls and of undo that the switching
// needs, until the input list and playback controls land; removed then.
#include "engine/engine.h"

#include "model/store.h"
#include "sources/source.h"

namespace kvn {

void Engine::play(const std::string& key)
{
    patchInput(key, [](InputState& input) { input.state = "Running"; }, false);
    if (Source* source = sourceFor(key))
        source->play();
}

void Engine::pause(const std::string& key)
{
    patchInput(key, [](InputState& input) { input.state = "Paused"; }, false);
    if (Source* source = sourceFor(key))
        source->pause();
}

void Engine::restart(const std::string& key)
{
    if (Source* source = sourceFor(key))
        source->restart();
}

void Engine::selectIndex(const std::string& key, int index)
{
    patchInput(key, [index](InputState& input) { input.selectedIndex = index; }, true);
}

void Engine::undoRemove() {}

}  // namespace kvn
