#pragma once
// The show's input list: add, remove with undo, duplicate as a virtual
// input, move and replace. Numbers stay 1..n in list order and keys stay
// unique; removal clears the references the show, the switcher and the
// overlay channels hold to the input. The store's change signal then makes,
// restarts or drops the running sources. GUI thread.
#include "model/input_state.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kvn {

class FramePacer;
class OverlayChannels;
class RunningSources;
class Store;
class Switcher;
class TitleHooks;
struct InputSource;

// A "Blank" placeholder the show started with that nothing uses: titled
// "Blank", not made as a Blank of the user's own, no enabled layer of its own
// and shown as no enabled layer of any input. A new input may take its place
// (the Add Input dialog, "AddInput").
bool isReplaceableBlank(const std::vector<InputState>& inputs, const InputState& input);

// A removed input with every reference its removal cleared, so that its
// undo can put it back where it was: on air, on preview, in overlay
// channels and slots, in mixes, layers and the dynamic inputs.
struct RemovedInput {
    InputState input;
    bool programme = false;
    bool preview = false;
    std::vector<int> overlays;         // channels showing it (in or on)
    std::vector<int> lastOverlays;     // channels keeping it as their last input
    std::vector<int> previewOverlays;  // preview-overlay slots
    std::vector<std::string> mixProgrammes;  // Mix inputs with it on their air
    std::vector<std::string> mixPreviews;
    std::vector<std::pair<std::string, std::size_t>> layers;  // input key, layer index
    std::vector<std::size_t> dynamicSlots;
};

class InputList {
public:
    // `inputsChanged` runs after every change of the list; new Title inputs
    // take their names and states through `titles`.
    InputList(Store& store, const FramePacer& pacer, RunningSources& sources, Switcher& switcher,
              OverlayChannels& overlays, const TitleHooks& titles, std::function<void()> inputsChanged);
    ~InputList();
    InputList(const InputList&) = delete;
    InputList& operator=(const InputList&) = delete;

    // The complete new input of a type: its defaults, the machine settings
    // new inputs inherit and `init` last; not stored.
    InputState makeInput(const std::string& type, const InputSource& source, const std::string& title,
                         const std::function<void(InputState&)>& init, int number) const;
    // Appends a new input (the first of an empty show goes to preview and
    // programme) and returns it as stored. Adding, duplicating and undoing a
    // removal throw ApiError "A show holds at most 500 inputs" at the cap.
    InputState& addInput(const std::string& type, const InputSource& source, const std::string& title,
                         const std::function<void(InputState&)>& init = {});
    // Removes the input and every reference to it; the last ten removed
    // inputs (the show's ui.closedInputs lists them, newest last) can come
    // back with undoRemove, in their old places, each
    // cleared reference into its slot again where nothing took it since (an
    // overlay channel brings it in with its transition).
    void removeInput(const std::string& key);
    void undoRemove();
    const std::vector<RemovedInput>& removedInputs() const { return removedInputs_; }
    // Appends a virtual copy showing the input's source.
    void duplicateInput(const std::string& key);
    // Moves the input to the 1-based position, bounded to the list.
    void moveInput(const std::string& key, int position);
    // A new type and source in place: key and number stay; with
    // keepSettings the picture, layer, audio and control settings too.
    void replaceInput(const std::string& key, const std::string& type, const InputSource& source,
                      const std::string& title, const std::function<void(InputState&)>& init, bool keepSettings);
    // Undo belongs to the show being replaced.
    void forgetRemoved();

private:
    void requireRoom() const;

    Store& store_;
    const FramePacer& pacer_;
    RunningSources& sources_;
    Switcher& switcher_;
    OverlayChannels& overlays_;
    const TitleHooks& titles_;
    std::function<void()> inputsChanged_;
    std::vector<RemovedInput> removedInputs_;  // newest last, at most ten
};

}  // namespace kvn
