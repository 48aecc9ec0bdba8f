#pragma once
// The Layer Designer's undo and redo: whole layer lists of one input. The
// snapshot is the input's layers after the last recorded edit; a commit
// pushes it onto the undo stack (at most 100 entries, the oldest dropped),
// empties the redo stack and takes the layers now as the new snapshot.
// Undo and Redo exchange the layers now with the top of a stack. Lives with
// its window; GUI thread only.
#include "model/layer_settings.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {

class Store;

class DesignerHistory {
public:
    static constexpr int kMaxUndo = 100;
    using Layers = std::vector<LayerState>;

    // The snapshot starts as the input's layers now.
    DesignerHistory(Store& store, std::string inputKey);

    // One edit recorded; marks the show changed. Nothing when the input is gone.
    void commit();

    enum class Direction { Undo, Redo };
    // Gives `write` the layers to restore (the caller writes them with a
    // structural patch); false when that stack is empty or the input is gone.
    bool step(Direction direction, const std::function<void(const Layers&)>& write);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    int undoCount() const { return int(undo_.size()); }
    const Layers& snapshot() const { return snapshot_; }

private:
    const Layers* layersNow() const;

    Store& store_;
    const std::string inputKey_;
    std::vector<Layers> undo_;
    std::vector<Layers> redo_;
    Layers snapshot_;
};

}  // namespace kvn
