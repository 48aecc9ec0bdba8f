// The output slots' rules on the process's own show, settings, compositor
// and frame rate. GUI thread.
#include "devices/netvideo/output_slots.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "model/store.h"
#include "render/compositor.h"

namespace kvn::netout {

SlotContext processSlotContext()
{
    const Store& store = Store::instance();
    Engine& engine = Engine::instance();
    // The show and settings are held by reference, so the context reads them live; size and rate
    // are copies from this moment. Without a compositor the size stays at the struct's 1920x1080.
    SlotContext context{store.state, store.settings};
    if (const Compositor* compositor = engine.devices().compositor()) {
        context.outputWidth = compositor->requestedWidth();
        context.outputHeight = compositor->requestedHeight();
    }
    context.frameRate = engine.pacer().frameRate();
    return context;
}

// These overloads build a new context for each call, so a changed size or rate counts from the
// next one.
ViewKind viewForSource(const std::string& name) { return viewForSource(processSlotContext(), name); }

ViewKind outputSlotView(int index) { return outputSlotView(processSlotContext(), index); }

bool outputSlotSize(int index, int& width, int& height)
{
    return outputSlotSize(processSlotContext(), index, width, height);
}

}  // namespace kvn::netout
