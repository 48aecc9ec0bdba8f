/*
 * Turns a controller's notifications into work for the GUI thread. Those with an effect go through
 * onGui, which looks up the Impl only when the work runs, or through later, which adds a turn of
 * the event loop and locks the weak pointer. The result is returned without waiting for that work,
 * so kResultOk means accepted, not done.
 */
#include "audio/vst/component_handler.h"

#include "audio/vst/gui_thread.h"
#include "audio/vst/vst_plugin_impl.h"

#include <QTimer>

namespace kvn::vst {

using namespace vst3;

Ref<ComponentHandler> ComponentHandler::make(VstPlugin::Impl& impl, std::weak_ptr<VstPlugin> plugin)
{
    return Ref<ComponentHandler>::adopt(new ComponentHandler(impl, std::move(plugin)));
}

void ComponentHandler::onGui(std::function<void(VstPlugin::Impl&)> work)
{
    // This reference keeps the handler alive until the work runs, even if its other owners let go
    // first.
    Ref<ComponentHandler> self = Ref<ComponentHandler>::share(this);
    runOnGuiThread([self, work = std::move(work)] {
        if (VstPlugin::Impl* impl = self->impl_.load())
            work(*impl);
    });
}

void ComponentHandler::later(std::function<void(VstPlugin&)> work)
{
    onGui([plugin = plugin_, work = std::move(work)](VstPlugin::Impl&) {
        // No context object: Qt runs it from this (the GUI) thread's loop.
        QTimer::singleShot(0, [plugin, work] {
            // The lock holds the plug-in for the whole of the work, so it cannot be destroyed
            // halfway.
            if (const std::shared_ptr<VstPlugin> alive = plugin.lock())
                work(*alive);
        });
    });
}

tresult ComponentHandler::beginEdit(ParamID) { return kResultOk; }
tresult ComponentHandler::startGroupEdit() { return kResultOk; }
tresult ComponentHandler::finishGroupEdit() { return kResultOk; }

tresult ComponentHandler::performEdit(ParamID id, ParamValue value)
{
    if (!attached())
        return kResultFalse;
    onGui([id, value](VstPlugin::Impl& impl) { impl.queueEdit(id, value); });
    return kResultOk;
}

tresult ComponentHandler::endEdit(ParamID)
{
    onGui([](VstPlugin::Impl& impl) { impl.dirty = true; });
    return kResultOk;
}

tresult ComponentHandler::setDirty(TBool state)
{
    if (state)
        onGui([](VstPlugin::Impl& impl) { impl.dirty = true; });
    return kResultOk;
}

tresult ComponentHandler::restartComponent(int32 flags)
{
    if (!attached())
        return kResultFalse;
    onGui([](VstPlugin::Impl& impl) { impl.dirty = true; });
    // Other flags only mark the plug-in dirty. When one of these three is set, restart receives
    // the whole flags value, not just the matching bits.
    if (flags & (kReloadComponent | kIoChanged | kLatencyChanged))
        later([flags](VstPlugin& plugin) { plugin.impl().restart(flags); });
    return kResultOk;
}

tresult ComponentHandler::requestOpenEditor(FIDString)
{
    if (!attached())
        return kResultFalse;
    later([](VstPlugin& plugin) { plugin.showEditor(); });
    return kResultOk;
}

}  // namespace kvn::vst
