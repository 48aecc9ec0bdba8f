#pragma once
// Creates one plug-in of a module class: its component, its edit
// controller (a class of its own, or the component itself answering
// IEditController), both initialised with the plug-in context and their
// connection points joined. The provider owns them: destroying it
// disconnects and terminates them. GUI thread.
#include "audio/vst/vst3/component.h"
#include "audio/vst/vst3/controller.h"
#include "audio/vst/vst3/module.h"

#include <memory>
#include <string>

namespace kvn::vst3 {

// The host context handed to every plug-in a provider initialises (the
// host application object); null until set. The caller keeps it alive.
void setPluginContext(FUnknown* context);
FUnknown* pluginContext();

class PlugProvider {
public:
    PlugProvider(std::shared_ptr<Module> module, ClassInfo info);
    ~PlugProvider();
    PlugProvider(const PlugProvider&) = delete;
    PlugProvider& operator=(const PlugProvider&) = delete;

    // Creates and connects the plug-in. False without a component, with
    // what went wrong in `errors`; a controller that cannot be made leaves
    // the component alone (noted in `errors`, still true).
    bool initialize(std::string& errors);

    IComponent* component() const { return component_.get(); }
    IEditController* controller() const { return controller_.get(); }
    // The component answers IEditController itself.
    bool singleComponent() const { return single_; }
    const ClassInfo& classInfo() const { return info_; }

private:
    void release();

    std::shared_ptr<Module> module_;
    ClassInfo info_;
    Ref<IComponent> component_;
    Ref<IEditController> controller_;
    bool single_ = false;
    bool connected_ = false;
};

}  // namespace kvn::vst3
