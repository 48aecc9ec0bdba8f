// Stopgap: the list selection and the undo of a removal that the switching
// needs, until the input list and playback controls land; removed then.
#include "engine/engine.h"

#include "model/store.h"

namespace kvn {

void Engine::selectIndex(const std::string& key, int index)
{
    patchInput(key, [index](InputState& input) { input.selectedIndex = index; }, true);
}

void Engine::undoRemove() {}

}  // namespace kvn
