#pragma once
// What the compositor renders for an output slot ("Output 1" to "Output 8"
// of the settings' outputs): the view its source name stands for, the Output
// without the overlay channels it hides, and the size it is sent at. Shared
// by the network senders, the virtual cameras and the outputs. Stateless;
// GUI thread (they read the show and the settings without a lock).
#include "render/view_kind.h"

#include <string>

namespace kvn {

struct AppSettings;
struct ProductionState;

namespace netout {

// What the rules read: the show, the settings, the compositor's output size
// and the production frame rate.
struct SlotContext {
    const ProductionState& state;
    const AppSettings& settings;
    int outputWidth = 1920;
    int outputHeight = 1080;
    double frameRate = 29.97;
};

// The process's: the store's show and settings, the engine's compositor and rate.
SlotContext processSlotContext();

// "Preview", "MultiView", "MultiView2", "Mix<n>" (spaces allowed before n:
// the n-th Mix input counting from Mix 2, virtual copies left out),
// "Input<n>…" (input number n) as written; anything else, and a Mix or
// input that does not exist (a number beyond 32 bits included), is the
// Output.
ViewKind viewForSource(const SlotContext& context, const std::string& name);
// The slot's view: its source's, the Output without the channels the slot's
// overlays hide; the Output for an index outside the slots.
ViewKind outputSlotView(const SlotContext& context, int index);
// The slot's picture size: "HD1080", "HD720", "SD" (576 lines at 25 or 50
// fps, else 480) or "<w>x<h>" give true; anything else (an index outside the
// slots reads "Default") false with the output size. Either way each
// dimension is made even and at least 16.
bool outputSlotSize(const SlotContext& context, int index, int& width, int& height);

// The same over processSlotContext().
ViewKind viewForSource(const std::string& name);
ViewKind outputSlotView(int index);
bool outputSlotSize(int index, int& width, int& height);

}  // namespace netout
}  // namespace kvn
