// Loading and unloading a plug-in, its parameters and its editor.
//
// Load failures give exactly one of: "No plugin path"; the module loader's
// description or "Could not load <path>"; "Plugin class <uid> not found in
// <path>"; the provider's errors or "Could not create <class>"; "<class> is
// not an audio processor"; "<class>: " and the set-up's reason.
#include "audio/vst/vst_plugin.h"

#include "audio/vst/bytes_stream.h"
#include "audio/vst/crash_journal.h"
#include "audio/vst/module_cache.h"
#include "audio/vst/owner_keys.h"
#include "audio/vst/vst_plugin_impl.h"
#include "audio/vst/vst3/class_id.h"
#include "audio/vst/vst3/factory.h"
#include "audio/vst/vst3/host_application.h"
#include "audio/vst/vst3/strings.h"

#include "app/log.h"
#include "model/audio_processing.h"
#include "model/store.h"

#include <algorithm>
#include <thread>
#include <map>

namespace kvn::vst {

using namespace vst3;

namespace {

// The first audio processor class that the slot names: by id when its uid
// is a class id, else the first one when it names no class, else by name.
const ClassInfo* chooseClass(const std::vector<ClassInfo>& classes, const PluginSlot& slot)
{
    const std::optional<Uid> wanted = slot.uid.size() == 32 ? uidFromText(slot.uid) : std::nullopt;
    for (const ClassInfo& c : classes) {
        if (c.category != kVstAudioEffectClass)
            continue;
        if (wanted ? c.id == *wanted : slot.name.empty() || c.name == slot.name)
            return &c;
    }
    return nullptr;
}

std::string withoutTrailingBreaks(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace

VstPlugin::VstPlugin(std::string ownerKey, std::string slotId)
    : owner(std::move(ownerKey)), id(std::move(slotId)), impl_(std::make_unique<Impl>(*this))
{
}

VstPlugin::~VstPlugin()
{
    unload();
    if (impl_->abandoned)
        (void)impl_.release();  // see unload
}

std::shared_ptr<VstPlugin> VstPlugin::load(const std::string& owner, const PluginSlot& slot, std::string* error)
{
    const auto fail = [error](std::string text) -> std::shared_ptr<VstPlugin> {
        if (error)
            *error = std::move(text);
        return nullptr;
    };
    if (slot.path.empty())
        return fail("No plugin path");
    std::string moduleError;
    std::shared_ptr<Module> module = loadModule(slot.path, &moduleError);
    if (!module)
        return fail(moduleError);
    const std::vector<ClassInfo> classes = module->classInfos();
    const ClassInfo* chosen = chooseClass(classes, slot);
    if (!chosen)
        return fail("Plugin class " + slot.uid + " not found in " + slot.path);

    std::shared_ptr<VstPlugin> plugin(new VstPlugin(owner, slot.id));
    Impl& impl = *plugin->impl_;
    impl.module = module;
    plugin->name_ = chosen->name;
    plugin->vendor = chosen->vendor.empty() ? module->factoryInfo().vendor : chosen->vendor;
    plugin->path = slot.path;
    plugin->uid = uidText(chosen->id);
    const auto failLoaded = [&](std::string text) {
        plugin->unload();
        return fail(std::move(text));
    };

    setPluginContext(hostApplication().unknown());
    impl.provider = std::make_unique<PlugProvider>(module, *chosen);
    std::string providerErrors;
    const bool made = impl.provider->initialize(providerErrors);
    if (!made || !impl.provider->component()) {
        providerErrors = withoutTrailingBreaks(providerErrors);
        return failLoaded(providerErrors.empty() ? "Could not create " + plugin->name_ : providerErrors);
    }
    impl.component = Ref<IComponent>::share(impl.provider->component());
    impl.controller = Ref<IEditController>::share(impl.provider->controller());
    impl.processor = query<IAudioProcessor>(impl.component.get());
    if (!impl.processor)
        return failLoaded(plugin->name_ + " is not an audio processor");

    if (impl.controller) {
        impl.singleComponent = impl.provider->singleComponent();
        const Ref<BytesStream> state = BytesStream::make();
        if (impl.component->getState(state.get()) == kResultOk) {
            state->seek(0, IBStream::kIBSeekSet, nullptr);
            if (!impl.singleComponent)
                impl.controller->setComponentState(state.get());
        }
        impl.handler = ComponentHandler::make(impl, plugin);
        impl.controller->setComponentHandler(impl.handler.get());
    }

    std::string setupError;
    bool setUp = false;
    {
        std::lock_guard lock(impl.mutex);  // no process thread yet: never waits
        setUp = impl.configure(&setupError);
        if (setUp)
            impl.activate();
    }
    if (!setUp)
        return failLoaded(plugin->name_ + ": " + setupError);

    if (!slot.state.empty())
        plugin->loadState(slot.state);
    plugin->storedState = slot.state;
    plugin->enabled.exchange(slot.enabled);
    impl.dirty = false;
    impl.watch = std::make_unique<ProcessWatch>(
        [&impl](float* left, float* right, int frames) { impl.processBlock(left, right, frames); }, processLimits_);
    logInfo(QStringLiteral("VST3: loaded %1 for %2 latency %3 samples")
                .arg(QString::fromStdString(plugin->name_), QString::fromStdString(owner))
                .arg(impl.latency.load()));
    return plugin;
}

void VstPlugin::unload()
{
    Impl& impl = *impl_;
    if (impl.abandoned)
        return;
    if (QPointer<QWidget> window = impl.editor) {
        impl.editor = nullptr;
        window->close();
        delete window.data();
    }
    if (impl.handler)
        impl.handler->detach();
    // A thread still inside a call keeps the plug-in: nothing of it is
    // released, ever, so the call can never return into freed code.
    if (impl.watch && !impl.watch->stop(impl.watch->fault() == ProcessWatch::Fault::None)) {
        impl.abandoned = true;
        impl.watch->demote();
        logWarning(QStringLiteral("VST3: %1 is left inside its process call").arg(QString::fromStdString(name_)));
        return;
    }
    {
        std::unique_lock<std::mutex> lock(impl.mutex, std::defer_lock);
        if (impl.component && impl.active && impl.lockForGui(lock)) {
            if (impl.processing)
                impl.processor->setProcessing(false);
            impl.component->setActive(false);
            impl.active = false;
            impl.processing = false;
        }
    }
    if (impl.controller)
        impl.controller->setComponentHandler(nullptr);
    impl.handler.reset();
    impl.processor.reset();
    impl.component.reset();
    impl.controller.reset();
    impl.provider.reset();
    impl.module.reset();
    CrashJournal::instance().remove(impl.journalEntry.exchange(-1));
}

bool VstPlugin::Impl::live() const
{
    return component && !abandoned && (!watch || watch->answering());
}

bool VstPlugin::Impl::lockForGui(std::unique_lock<std::mutex>& lock)
{
    if (abandoned || (watch && !watch->answering()))
        return false;
    // Polled for at most kGuiLockWait (a process call takes microseconds):
    // ThreadSanitizer does not follow the timed locks.
    const auto until = std::chrono::steady_clock::now() + kGuiLockWait;
    do {
        if (lock.try_lock())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    logWarning(QStringLiteral("VST3: %1 stopped answering").arg(QString::fromStdString(owner->name())));
    return false;
}

ProcessWatch::Fault VstPlugin::processFault() const
{
    return impl_->watch ? impl_->watch->fault() : ProcessWatch::Fault::None;
}

void VstPlugin::demoteProcessThread()
{
    if (impl_->watch)
        impl_->watch->demote();
}

void VstPlugin::setJournalEntry(int entry) { impl_->journalEntry.store(entry); }

int VstPlugin::journalEntry() const { return impl_->journalEntry.load(); }

ProcessWatch::Limits VstPlugin::processLimits_;

void VstPlugin::setProcessLimits(ProcessWatch::Limits limits) { processLimits_ = limits; }

std::string VstPlugin::name() const { return name_; }

int VstPlugin::latency() const { return impl_->latency.load(); }

bool VstPlugin::takeDirty() { return impl_->dirty.exchange(false); }

void VstPlugin::pumpParameters()
{
    Impl& impl = *impl_;
    if (!impl.controller || !impl.live())
        return;
    std::map<ParamID, double> reported;
    for (ParamPoint point; impl.outputRing.pop(point);)
        reported[point.id] = point.value;
    for (const auto& [param, value] : reported)
        impl.controller->setParamNormalized(param, value);
    for (auto it = impl.editOverflow.begin(); it != impl.editOverflow.end() && impl.editRing.push({it->first, it->second});)
        it = impl.editOverflow.erase(it);
}

std::vector<ParamInfo> VstPlugin::parameters() const
{
    std::vector<ParamInfo> params;
    IEditController* controller = impl_->controller.get();
    if (!controller || !impl_->live())
        return params;
    const int32 count = controller->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk)
            continue;
        ParamInfo p;
        p.id = info.id;
        p.title = textOf(info.title);
        p.units = textOf(info.units);
        p.value = controller->getParamNormalized(info.id);
        p.display = parameterText(info.id, p.value);
        p.defaultValue = info.defaultNormalizedValue;
        p.stepCount = info.stepCount;
        p.readOnly = info.flags & ParameterInfo::kIsReadOnly;
        p.hidden = info.flags & ParameterInfo::kIsHidden;
        p.list = info.flags & ParameterInfo::kIsList;
        p.bypass = info.flags & ParameterInfo::kIsBypass;
        params.push_back(std::move(p));
    }
    return params;
}

bool VstPlugin::setParameter(std::uint32_t param, double value)
{
    Impl& impl = *impl_;
    if (!impl.controller || !impl.live())
        return false;
    value = std::clamp(value, 0.0, 1.0);
    impl.controller->setParamNormalized(param, value);
    impl.queueEdit(param, value);
    return true;
}

std::string VstPlugin::parameterText(std::uint32_t param, double value) const
{
    IEditController* controller = impl_->controller.get();
    String128 text{};
    if (!controller || !impl_->live() || controller->getParamStringByValue(param, value, text) != kResultOk)
        return {};
    return textOf(text);
}

double VstPlugin::parameterValue(std::uint32_t param) const
{
    IEditController* controller = impl_->controller.get();
    return controller && impl_->live() ? controller->getParamNormalized(param) : 0.0;
}

void VstPlugin::showEditor()
{
    Impl& impl = *impl_;
    if (QWidget* window = impl.editor.data()) {
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    if (!impl.live())
        return;
    if (!impl.controller) {
        logWarning(QStringLiteral("VST3: \"%1\" has no edit controller").arg(QString::fromStdString(name_)));
        return;
    }
    const QString title =
        QString::fromStdString(name_ + " - " + ownerLabel(Store::instance().state, owner));
    const std::weak_ptr<VstPlugin> weak = weak_from_this();
    impl.editor = openEditorWindow(impl.controller.get(), title, [weak] {
        const std::shared_ptr<VstPlugin> self = weak.lock();
        if (!self)
            return;
        self->impl_->editor = nullptr;
        self->impl_->dirty = true;
        if (self->onEditorClosed)
            self->onEditorClosed();
    });
}

void VstPlugin::closeEditor()
{
    if (QWidget* window = impl_->editor.data())
        window->close();
}

bool VstPlugin::isEditorOpen() const { return !impl_->editor.isNull(); }

QWidget* VstPlugin::editorWindow() const { return impl_->editor.data(); }

}  // namespace kvn::vst
