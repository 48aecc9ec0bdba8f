// The plug-in manager's instances: loading or reusing them for the engine,
// storing their states into the show, and retiring and releasing them.
#include "audio/vst/plugin_manager.h"

#include "audio/vst/module_cache.h"
#include "audio/vst/owner_keys.h"
#include "audio/vst/slot_resolution.h"
#include "audio/vst/vst_plugin.h"

#include "app/log.h"
#include "model/audio_processing.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/text.h"
#include "model/uuid.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <set>

namespace kvn::vst {

namespace {

constexpr int kTickMs = 33;
constexpr int kQuietTicks = 30;     // about 1 s without a new edit
constexpr int kLongestTicks = 150;  // about 5 s after the first unsaved edit
constexpr int kSweepTicks = 30;

std::string upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

// The class the text names: by id, else by name (or vendor and name), else
// the shortest name holding it; the first in list order within a stage.
const PluginClass* findClass(const std::vector<PluginClass>& classes, const std::string& text)
{
    const std::string up = upper(text);
    const std::string low = lower(text);
    for (const PluginClass& c : classes)
        if (upper(c.uid) == up)
            return &c;
    for (const PluginClass& c : classes)
        if (lower(c.name) == low || lower(c.vendor + " " + c.name) == low)
            return &c;
    const PluginClass* best = nullptr;
    for (const PluginClass& c : classes)
        if (lower(c.name).find(low) != std::string::npos && (!best || c.name.size() < best->name.size()))
            best = &c;
    return best;
}

}  // namespace

PluginManager& PluginManager::instance()
{
    static PluginManager* const manager = new PluginManager(Store::instance());
    return *manager;
}

PluginManager::PluginManager(Store& store) : store_(store)
{
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &PluginManager::tick);
    timer_.start();
    connect(&store_, &Store::changed, this, &PluginManager::pruneInstances);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PluginManager::shutdown);
}

PluginManager::~PluginManager() { shutdown(); }

std::shared_ptr<VstPlugin> PluginManager::obtain(const std::string& owner, const PluginSlot& slot)
{
    if (shuttingDown_ || slot.id.empty())
        return nullptr;
    const std::string key = instanceKey(owner, slot.id);
    if (const auto found = instances_.find(key); found != instances_.end()) {
        const std::shared_ptr<VstPlugin> plugin = found->second;
        const bool otherClass = !slot.uid.empty() && upper(slot.uid) != plugin->uid;
        // A slot whose stored path has gone keeps an instance loaded from elsewhere.
        const bool otherModule = !slot.path.empty() && slot.path != plugin->path && exists(slot.path);
        if (!otherClass && !otherModule) {
            if (slot.state != plugin->storedState) {
                if (!slot.state.empty())
                    plugin->loadState(slot.state);
                plugin->storedState = slot.state;
            }
            return plugin;
        }
        retire(plugin->owner, plugin->id);
    }
    const std::string attempt = slot.path + "|" + slot.uid;
    if (const auto failed = failedLoads_.find(key); failed != failedLoads_.end() && failed->second == attempt)
        return nullptr;
    if (const auto held = heldSlots_.find(key); slot.held && held != heldSlots_.end() && held->second.first == attempt)
        return nullptr;
    heldSlots_.erase(key);

    PluginSlot located = slot;
    if (const SlotResolution resolved = resolveSlot(slot, records_, scanFolders()); resolved.hold == SlotHold::None) {
        located.path = resolved.path;
    } else if (slot.held) {
        // From a preset made elsewhere: nothing the scan did not find in the
        // user's folders is loaded before the user allows it.
        heldSlots_[key] = {attempt, holdText(resolved.hold)};
        logWarning(QStringLiteral("VST3: %1 held until allowed (command palette: AllowPresetProcesses) - %2")
                       .arg(QString::fromStdString(slot.name.empty() ? slot.path : slot.name),
                            QString::fromStdString(holdText(resolved.hold))));
        return nullptr;
    } else if (!slot.uid.empty() && (slot.path.empty() || !exists(slot.path))) {
        // The user's own show: a slot whose module moved loads from where
        // the scan found its class.
        const std::string wanted = upper(slot.uid);
        for (const ModuleRecord& record : records_)
            for (const ClassRecord& c : record.classes)
                if (upper(c.uid) == wanted)
                    located.path = record.path;
    }
    std::string error;
    std::shared_ptr<VstPlugin> plugin = VstPlugin::load(owner, located, &error);
    if (!plugin) {
        failedLoads_[key] = attempt;
        logWarning(QStringLiteral("VST3: cannot load %1 - %2")
                       .arg(QString::fromStdString(slot.name.empty() ? slot.path : slot.name),
                            QString::fromStdString(error)));
        return nullptr;
    }
    plugin->onEditorClosed = [this, owner, id = slot.id] { storeState(owner, id); };
    instances_[key] = plugin;
    return plugin;
}

bool PluginManager::loadsAsScanned(const PluginSlot& slot) const
{
    return resolveSlot(slot, records_, scanFolders()).hold == SlotHold::None;
}

std::string PluginManager::heldReason(const std::string& owner, const std::string& slotId) const
{
    const auto held = heldSlots_.find(instanceKey(owner, slotId));
    return held == heldSlots_.end() ? std::string() : held->second.second;
}

std::optional<PluginSlot> PluginManager::addPlugin(const std::string& owner, const std::string& text)
{
    if (!isValidOwner(store_.state, owner))
        return std::nullopt;
    const std::vector<PluginClass> classes = plugins();
    const PluginClass* chosen = findClass(classes, text);
    if (!chosen)
        return std::nullopt;
    PluginSlot slot;
    slot.id = makeUuid();
    slot.path = chosen->path;
    slot.name = chosen->name;
    slot.uid = chosen->uid;
    bool appended = false;
    store_.patch(
        [&](ProductionState& show) {
            if (std::vector<PluginSlot>* chain = chainIn(show, owner, true)) {
                chain->push_back(slot);
                appended = true;
            }
        },
        true);
    return appended ? std::optional<PluginSlot>(slot) : std::nullopt;
}

bool PluginManager::removePlugin(const std::string& owner, const std::string& slotId)
{
    bool removed = false;
    store_.patch(
        [&](ProductionState& show) {
            std::vector<PluginSlot>* chain = chainIn(show, owner, false);
            if (!chain)
                return;
            const auto it =
                std::find_if(chain->begin(), chain->end(), [&](const PluginSlot& s) { return s.id == slotId; });
            if (it != chain->end()) {
                chain->erase(it);
                removed = true;
            }
        },
        true);
    if (removed)
        retire(owner, slotId);
    return removed;
}

void PluginManager::storeState(const std::string& owner, const std::string& slotId)
{
    const std::shared_ptr<VstPlugin> plugin = findInstance(owner, slotId);
    if (!plugin)
        return;
    const std::string text = plugin->saveState();
    if (text.empty() || text == plugin->storedState)
        return;
    plugin->storedState = text;
    store_.patch(
        [&](ProductionState& show) {
            if (std::vector<PluginSlot>* chain = chainIn(show, owner, false))
                for (PluginSlot& slot : *chain)
                    if (slot.id == slotId)
                        slot.state = text;
        },
        true);
}

bool PluginManager::showEditor(const std::string& owner, const PluginSlot& slot)
{
    const std::shared_ptr<VstPlugin> plugin = obtain(owner, slot);
    if (!plugin)
        return false;
    plugin->showEditor();
    return true;
}

bool PluginManager::showEditorAt(const std::string& owner, int index)
{
    const std::vector<PluginSlot> chain = chainOf(owner);
    if (index < 0 || index >= int(chain.size()))
        return false;
    return showEditor(owner, chain[std::size_t(index)]);
}

void PluginManager::hideEditor(const std::string& owner, const std::string& slotId)
{
    if (const std::shared_ptr<VstPlugin> plugin = findInstance(owner, slotId))
        plugin->closeEditor();
}

std::shared_ptr<VstPlugin> PluginManager::findInstance(const std::string& owner, const std::string& slotId) const
{
    const auto found = instances_.find(instanceKey(owner, slotId));
    return found == instances_.end() ? nullptr : found->second;
}

std::vector<PluginSlot> PluginManager::chainOf(const std::string& owner) const
{
    return vst::chainOf(store_.state, owner);
}

void PluginManager::retire(const std::string& owner, const std::string& slotId)
{
    const std::string key = instanceKey(owner, slotId);
    const auto found = instances_.find(key);
    if (found == instances_.end())
        return;
    std::shared_ptr<VstPlugin> plugin = found->second;
    instances_.erase(found);
    dirtyMarks_.erase(key);
    plugin->onEditorClosed = nullptr;
    plugin->closeEditor();
    retired_.push_back(std::move(plugin));
}

void PluginManager::tick()
{
    ++ticks_;
    for (const auto& [key, plugin] : instances_) {
        plugin->pumpParameters();
        if (plugin->takeDirty()) {
            auto [mark, fresh] = dirtyMarks_.try_emplace(key);
            if (fresh)
                mark->second.firstTick = ticks_;
            mark->second.lastTick = ticks_;
        }
    }
    std::vector<std::string> due;
    for (const auto& [key, mark] : dirtyMarks_)
        if (ticks_ - mark.lastTick >= kQuietTicks || ticks_ - mark.firstTick >= kLongestTicks)
            due.push_back(key);
    for (const std::string& key : due) {
        dirtyMarks_.erase(key);
        if (const auto found = instances_.find(key); found != instances_.end()) {
            const std::shared_ptr<VstPlugin> plugin = found->second;
            storeState(plugin->owner, plugin->id);
        }
    }
    if (ticks_ % kSweepTicks == 0) {
        const auto unused = [](const std::shared_ptr<VstPlugin>& plugin) { return plugin.use_count() == 1; };
        std::vector<std::shared_ptr<VstPlugin>> released;
        for (auto it = retired_.begin(); it != retired_.end();) {
            if (unused(*it)) {
                released.push_back(std::move(*it));
                it = retired_.erase(it);
            } else {
                ++it;
            }
        }
        for (const std::shared_ptr<VstPlugin>& plugin : released)
            plugin->unload();
        if (!released.empty()) {
            released.clear();
            releaseUnusedModules();
        }
    }
}

void PluginManager::pruneInstances()
{
    if (instances_.empty() && failedLoads_.empty() && heldSlots_.empty())
        return;
    std::set<std::string> live;
    for (const InputState& input : store_.state.inputs)
        for (const PluginSlot& slot : input.audio.plugins)
            live.insert(instanceKey(input.key, slot.id));
    for (const auto& [owner, fx] : store_.state.audio.fx)
        for (const PluginSlot& slot : fx.plugins)
            live.insert(instanceKey(owner, slot.id));
    std::vector<std::pair<std::string, std::string>> gone;
    for (const auto& [key, plugin] : instances_)
        if (!live.count(key))
            gone.emplace_back(plugin->owner, plugin->id);
    for (const auto& [owner, id] : gone)
        retire(owner, id);
    for (auto it = failedLoads_.begin(); it != failedLoads_.end();)
        it = live.count(it->first) ? std::next(it) : failedLoads_.erase(it);
    for (auto it = heldSlots_.begin(); it != heldSlots_.end();)
        it = live.count(it->first) ? std::next(it) : heldSlots_.erase(it);
}

void PluginManager::shutdown()
{
    if (shuttingDown_)
        return;
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& [key, plugin] : instances_)
        all.emplace_back(plugin->owner, plugin->id);
    for (const auto& [owner, id] : all)
        storeState(owner, id);
    shuttingDown_ = true;
    timer_.stop();
    *cancel_ = true;
    // The cancel ends a running scan child at once; the worker is joined so
    // that no thread runs on into the program's static destruction.
    if (scanThread_ && scanThread_->isRunning())
        scanThread_->wait();
    for (const auto& [key, plugin] : instances_)
        plugin->unload();
    for (const std::shared_ptr<VstPlugin>& plugin : retired_)
        plugin->unload();
    instances_.clear();
    retired_.clear();
    dirtyMarks_.clear();
    releaseUnusedModules();
}

}  // namespace kvn::vst
