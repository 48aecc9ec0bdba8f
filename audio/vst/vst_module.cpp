// Module "vst": the plug-in host joined to the program. It installs the
// engine's plug-in factory, the plug-in functions, the hooks the audio
// windows use, the "VST Plugins" settings page and the test hook
// "vstDump"; watches the user's plug-in folders; and starts the first scan.
#include "audio/vst/crash_journal.h"
#include "audio/vst/held_question.h"
#include "audio/vst/plugin_manager.h"
#include "audio/vst/vst_functions.h"
#include "audio/vst/vst_plugin.h"
#include "audio/vst/vst_settings_tab.h"

#include "app/audio_plugin_hooks.h"
#include "app/engine_host.h"
#include "app/log.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/test_hooks.h"
#include "engine/engine_hooks.h"
#include "model/app_settings.h"
#include "model/folders.h"
#include "model/function_handlers.h"
#include "model/function_registry.h"
#include "model/store.h"

#include <QApplication>
#include <QTimer>
#include <memory>

namespace kvn {

KVN_MODULE(35, vst)

namespace {

using vst::PluginManager;

void addFunctions(FunctionRegistry& functions, PluginManager& manager)
{
    const auto step = [&manager](std::string name) {
        return [&manager, name](const FunctionCall& call) { vst::handleFunction(manager, manager.store(), name, call); };
    };
    std::vector<FunctionRegistration> registrations{
        {.name = "AudioPluginShow",
         .help = "Show the editor of the Input's audio plug-in number Value (from 1, default 1).",
         .params = {FunctionParam::Input, FunctionParam::Value},
         .runCall = step("AudioPluginShow")}};
    for (const std::string& name : vst::functionNames())
        if (name.starts_with("Vst"))
            registrations.push_back(
                {.name = name,
                 .params = {FunctionParam::Input, FunctionParam::Value},
                 .runCall = step(name),
                 .role = FunctionRole::Hidden,
                 .files = name == "VstSnapshotEditor" ? FilesUsed(&vst::editorSnapshotFiles) : FilesUsed()});
    functions.add("Audio", std::move(registrations));
}

void fillAudioHooks(PluginManager& manager)
{
    AudioPluginHooks& hooks = audioPluginHooks();
    hooks.list = [&manager] {
        std::vector<PluginInfo> list;
        for (const vst::PluginClass& c : manager.plugins())
            list.push_back({c.name, c.vendor, c.path, c.uid, c.category});
        return list;
    };
    hooks.rescan = [&manager] { manager.scan(true); };
    hooks.scanning = [&manager] { return manager.isScanning(); };
    hooks.whenScanned = [&manager](QObject* receiver, std::function<void()> ended) {
        QObject::connect(&manager, &PluginManager::scanFinished, receiver, std::move(ended), Qt::SingleShotConnection);
    };
    hooks.showEditor = [&manager](const std::string& owner, const PluginSlot& slot) {
        manager.showEditor(owner, slot);
    };
    hooks.notices = [&manager](const std::string& owner) { return manager.noticesFor(owner); };
    hooks.heldReason = [&manager](const std::string& owner, const PluginSlot& slot) {
        return manager.heldReason(owner, slot.id);
    };
}

// What a run that ended while plug-ins ran left: those plug-ins held, and
// the question whether to run them again, once the program is up.
void holdAfterCrash(PluginManager& manager)
{
    const vst::CrashNotes left = vst::CrashJournal::instance().open(dataFolder() + QStringLiteral("/vst3-running"));
    manager.holds().open(dataFolder() + QStringLiteral("/vst3-held.json"));
    const std::vector<vst::CrashNote> held = vst::pluginsToHold(left);
    for (const vst::CrashNote& note : held)
        logWarning(QStringLiteral("VST3: %1 is held: the program ended while it was running")
                       .arg(QString::fromStdString(note.name)));
    manager.holds().add(held);
    if (!manager.holds().all().empty() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QTimer::singleShot(0, &manager, [&manager] { vst::askAboutHeldPlugins(manager); });
}

// A changed list of user folders (order included) starts a scan.
void watchFolders(PluginManager& manager)
{
    Store& store = manager.store();
    auto known = std::make_shared<std::vector<std::string>>(store.settings.vst.folders);
    QObject::connect(&store, &Store::settingsChanged, &manager, [&manager, &store, known] {
        if (store.settings.vst.folders == *known)
            return;
        *known = store.settings.vst.folders;
        manager.scan(false);
    });
}

}  // namespace

void kvn_module_init_vst(const ModuleContext& context)
{
    PluginManager& manager = PluginManager::instance();
    if (context.engineHost) {
        EngineHost* host = context.engineHost;
        manager.setMixRebuild([host] { host->applyMixConfig(); });
    }
    if (context.engineHooks) {
        context.engineHooks->pluginFactory = [&manager](const std::string& owner, const PluginSlot& slot)
            -> std::shared_ptr<AudioPlugin> { return manager.obtain(owner, slot); };
        context.engineHooks->pluginSlotLoadsAsScanned = [&manager](const PluginSlot& slot) {
            return manager.loadsAsScanned(slot);
        };
    }
    if (context.functionHandlers)
        context.functionHandlers->add([&manager](const std::string& name, const FunctionCall& call) {
            return name == "__PluginShow" && vst::handleFunction(manager, manager.store(), name, call);
        });
    if (context.functions)
        addFunctions(*context.functions, manager);
    fillAudioHooks(manager);
    context.settingsTabs.add({QStringLiteral("VST Plugins"), [] { return createVstTab(); }, {}, QStringLiteral("music")});
    context.testHooks.add({"vstDump", [&manager](const std::string&) { return vst::dumpJson(manager, manager.store()); }});
    watchFolders(manager);
    holdAfterCrash(manager);
    manager.scan(false);
    if (context.engineHost)
        context.engineHost->applyMixConfig();
}

}  // namespace kvn
