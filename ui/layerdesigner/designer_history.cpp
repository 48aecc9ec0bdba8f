/*
 * Keeps undo and redo as moves of whole layer lists between two stacks. commit runs after the
 * store holds the edit and files the snapshot from before it; step hands a list back through the
 * caller's write.
 */
#include "ui/layerdesigner/designer_history.h"

#include "model/input_state.h"
#include "model/store.h"

#include <utility>

namespace kvn {

DesignerHistory::DesignerHistory(Store& store, std::string inputKey) : store_(store), inputKey_(std::move(inputKey))
{
    if (const Layers* now = layersNow())
        snapshot_ = *now;
}

const DesignerHistory::Layers* DesignerHistory::layersNow() const
{
    const InputState* input = store_.inputByKey(inputKey_);
    return input ? &input->layers : nullptr;
}

void DesignerHistory::commit()
{
    if (!layersNow())
        return;
    // The drag's moves were value patches: the edit marks the show unsaved here.
    store_.patch([](ProductionState&) {}, /*structural*/ true);
    undo_.push_back(std::move(snapshot_));
    redo_.clear();
    snapshot_ = *layersNow();
    if (int(undo_.size()) > kMaxUndo)
        undo_.erase(undo_.begin());
}

bool DesignerHistory::step(Direction direction, const std::function<void(const Layers&)>& write)
{
    std::vector<Layers>& from = direction == Direction::Undo ? undo_ : redo_;
    std::vector<Layers>& to = direction == Direction::Undo ? redo_ : undo_;
    const Layers* now = layersNow();
    if (from.empty() || !now)
        return false;
    // Copied before write changes the store. After an edit from A to B, undo puts B on the redo
    // stack and writes A; redo does the reverse.
    to.push_back(*now);
    snapshot_ = std::move(from.back());
    from.pop_back();
    write(snapshot_);
    return true;
}

}  // namespace kvn
