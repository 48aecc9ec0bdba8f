/*
 * Creates the component and edit controller of one plug-in class from a module's factory, and
 * takes them down again in reverse order. A missing or failing component makes initialize() return
 * false, while a missing or failing controller only leaves controller_ empty. The flags single_
 * and connected_ record what initialize() achieved, and release() reads them to know which steps
 * to undo. The host context is a file-wide pointer, so it has to be set before the first
 * initialize() that should pass it on.
 */
#include "audio/vst/vst3/plug_provider.h"

#include "audio/vst/vst3/messages.h"

#include <atomic>

namespace kvn::vst3 {

namespace {
// A bare pointer that takes no reference, so the object's lifetime stays with whoever sets it.
std::atomic<FUnknown*> context{nullptr};

template <class I>
Ref<I> create(IPluginFactory* factory, const Uid& cid)
{
    void* obj = nullptr;
    if (factory->createInstance(cid.data(), I::iid.data(), &obj) != kResultOk || !obj)
        return {};
    // The factory has already counted this reference for the caller, so it is adopted; sharing it
    // would leave the count one too high and the object would never end.
    return Ref<I>::adopt(static_cast<I*>(obj));
}
}  // namespace

void setPluginContext(FUnknown* c) { context = c; }
FUnknown* pluginContext() { return context; }

PlugProvider::PlugProvider(std::shared_ptr<Module> module, ClassInfo info)
    : module_(std::move(module)), info_(std::move(info))
{
}

PlugProvider::~PlugProvider() { release(); }

bool PlugProvider::initialize(std::string& errors)
{
    // Lets initialize() run again on the same provider: without it the assignments below would
    // drop a live plug-in that was never disconnected or terminated.
    release();
    IPluginFactory* factory = module_ ? module_->factory() : nullptr;
    if (!factory) {
        errors += "No plug-in factory for " + info_.name + "\n";
        return false;
    }
    Ref<IComponent> component = create<IComponent>(factory, info_.id);
    if (!component) {
        errors += "The factory did not create the component of " + info_.name + "\n";
        return false;
    }
    if (component->initialize(pluginContext()) != kResultOk) {
        errors += "The component of " + info_.name + " did not initialise\n";
        return false;
    }
    // Stored only after its initialize() succeeded, so release() never terminates a component that
    // failed to start.
    component_ = component;

    // Here both members refer to one object, already initialised above, so it gets no second
    // initialize() and no connection to itself.
    if (Ref<IEditController> own = query<IEditController>(component.get())) {
        controller_ = own;
        single_ = true;
        return true;
    }
    Uid controllerId{};
    // No class id, or one of all zeros, means a component without an editor side, which still
    // counts as success and adds nothing to errors.
    if (component->getControllerClassId(controllerId.data()) != kResultOk || controllerId == Uid{})
        return true;
    Ref<IEditController> controller = create<IEditController>(factory, controllerId);
    if (!controller) {
        errors += "The factory did not create the edit controller of " + info_.name + "\n";
        return true;
    }
    if (controller->initialize(pluginContext()) != kResultOk) {
        errors += "The edit controller of " + info_.name + " did not initialise\n";
        return true;
    }
    controller_ = controller;
    const Ref<IConnectionPoint> a = query<IConnectionPoint>(component_.get());
    const Ref<IConnectionPoint> b = query<IConnectionPoint>(controller_.get());
    if (a && b) {
        a->connect(b.get());
        b->connect(a.get());
        connected_ = true;
    }
    return true;
}

void PlugProvider::release()
{
    // Runs while both objects are still initialised, as they must be to answer the queries and
    // drop each other's pointer.
    if (connected_) {
        const Ref<IConnectionPoint> a = query<IConnectionPoint>(component_.get());
        const Ref<IConnectionPoint> b = query<IConnectionPoint>(controller_.get());
        if (a && b) {
            a->disconnect(b.get());
            b->disconnect(a.get());
        }
        connected_ = false;
    }
    // With single_ set, the component's own terminate() below covers the controller too; calling
    // it here would terminate the same object twice.
    if (controller_ && !single_)
        controller_->terminate();
    controller_.reset();
    if (component_)
        component_->terminate();
    component_.reset();
    single_ = false;
}

}  // namespace kvn::vst3
