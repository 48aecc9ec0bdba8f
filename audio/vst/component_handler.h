#pragma once
// What a plug-in's controller calls on its host: edits, dirty marks,
// restarts and editor requests. detach() (at unload) leaves late calls
// without effect. A call from a thread of the plug-in's own is carried to
// the GUI thread before it touches the rings or the timers.
#include "audio/vst/vst_plugin.h"
#include "audio/vst/vst3/controller.h"
#include "audio/vst/vst3/ref.h"

#include <atomic>
#include <functional>
#include <memory>

namespace kvn::vst {

class ComponentHandler : public vst3::RefCounted<vst3::IComponentHandler, vst3::IComponentHandler2> {
public:
    static vst3::Ref<ComponentHandler> make(VstPlugin::Impl& impl, std::weak_ptr<VstPlugin> plugin);
    // GUI thread.
    void detach() { impl_ = nullptr; }

    vst3::tresult beginEdit(vst3::ParamID id) override;
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::tresult endEdit(vst3::ParamID id) override;
    vst3::tresult restartComponent(vst3::int32 flags) override;

    vst3::tresult setDirty(vst3::TBool state) override;
    vst3::tresult requestOpenEditor(vst3::FIDString name) override;
    vst3::tresult startGroupEdit() override;
    vst3::tresult finishGroupEdit() override;

private:
    ComponentHandler(VstPlugin::Impl& impl, std::weak_ptr<VstPlugin> plugin)
        : impl_(&impl), plugin_(std::move(plugin))
    {
    }
    bool attached() const { return impl_ != nullptr; }
    // `work` on the GUI thread while still attached.
    void onGui(std::function<void(VstPlugin::Impl&)> work);
    // `work` from a zero-delay timer of the GUI thread while the plug-in exists.
    void later(std::function<void(VstPlugin&)> work);

    std::atomic<VstPlugin::Impl*> impl_;
    std::weak_ptr<VstPlugin> plugin_;
};

}  // namespace kvn::vst
