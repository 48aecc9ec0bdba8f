// The plug-in manager's instances: loading or reusing them for the engine,
// storing their states into the show, and retiring and releasing them.
#include "audio/vst/plugin_manager.h"

#include "audio/vst/crash_journal.h"
#include "audio/vst/module_cache.h"
#include "audio/vst/owner_keys.h"
#include "audio/vst/slot_resolution.h"
#include "audio/vst/vst_plugin.h"
#include "audio/vst/vst3/module.h"

#include "app/log.h"
#include "model/audio_processing.h"
#include "model/beside_gui.h"
#include "model/production_state.h"
#include "model/program_trust.h"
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

// The store delays below are counted in timer ticks, not milliseconds, so changing this interval
// stretches or shortens them too: 30 ticks of 33 ms are 990 ms, 150 ticks are 4950 ms.
constexpr int kTickMs = 33;
constexpr int kQuietTicks = 30;     // about 1 s without a new edit
constexpr int kLongestTicks = 150;  // about 5 s after the first unsaved edit
constexpr int kSweepTicks = 30;
// Longer state texts are decoded beside the GUI thread. The raw limit below is three quarters of
// this one, for instance 3000 bytes against 4000 characters, so both directions switch over at
// about the same state size.
constexpr std::size_t kInlineStateText = kStateTextOnGui;
constexpr std::size_t kInlineStateBlob = kStateTextOnGui / 4 * 3;

bool exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

// The class the text names: by id, else by name (or vendor and name), else
// the shortest name holding it; the first in list order within a stage.
const PluginClass* findClass(const std::vector<PluginClass>& classes, const std::string& text)
{
    // Both sides are folded to one case, so neither the id nor the names need to match in case.
    // The three stages run strictly in order: a full id beats a full name, and a full name beats a
    // partial one.
    const std::string up = upper(text);
    const std::string low = lower(text);
    for (const PluginClass& c : classes)
        if (upper(c.uid) == up)
            return &c;
    for (const PluginClass& c : classes)
        if (lower(c.name) == low || lower(c.vendor + " " + c.name) == low)
            return &c;
    // Partial match: for "eq" with "Big EQ Rack" (11 characters) and "EQ One" (6), the second
    // wins. The comparison is strict, so of two equally long names the earlier one stays.
    const PluginClass* best = nullptr;
    for (const PluginClass& c : classes)
        if (lower(c.name).find(low) != std::string::npos && (!best || c.name.size() < best->name.size()))
            best = &c;
    // The result points into the caller's list, or is null when no stage matched. The list must
    // outlive it.
    return best;
}

}  // namespace

PluginManager& PluginManager::instance()
{
    // A static pointer, not a static object: no destructor runs for it at static destruction, so
    // the orderly end has to come from the quit signal connected in the constructor.
    static PluginManager* const manager = new PluginManager(Store::instance());
    return *manager;
}

PluginManager::PluginManager(Store& store) : store_(store)
{
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &PluginManager::tick);
    timer_.start();
    // Retiring follows the store: whatever way a slot leaves the show, the next change
    // notification finds its instance without a slot.
    connect(&store_, &Store::changed, this, &PluginManager::pruneInstances);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PluginManager::shutdown);
}

PluginManager::~PluginManager() { shutdown(); }

// Null can mean "not now" as well as "never": a slot whose large state is still being decoded gets
// null too, and the mix rebuild that follows the decoding asks again. The checks go from the crash
// hold over the live instance to the remembered refusals, and only then to a load.
std::shared_ptr<VstPlugin> PluginManager::obtain(const std::string& owner, const PluginSlot& slot)
{
    if (shuttingDown_ || slot.id.empty())
        return nullptr;
    const std::string key = instanceKey(owner, slot.id);
    // Checked before the live instances, so a hold on a class applies to each of its slots. The
    // notice's ending is what releaseHolds looks for, so the two texts have to change together.
    if (const PluginHold* hold = holds_.holds(owner, slot.id, slot.uid)) {
        setNotice(key, "VST3: " + (!slot.name.empty() ? slot.name : !hold->name.empty() ? hold->name : slot.path) +
                           " held after a crash");
        return nullptr;
    }
    if (const auto found = instances_.find(key); found != instances_.end()) {
        const std::shared_ptr<VstPlugin> plugin = found->second;
        // A slot without a class id accepts whatever class is loaded. The slot's id is folded to
        // upper case here because the instance keeps its own that way.
        const bool otherClass = !slot.uid.empty() && upper(slot.uid) != plugin->uid;
        // A slot whose stored path has gone keeps an instance loaded from elsewhere.
        const bool otherModule = !slot.path.empty() && slot.path != plugin->path && exists(slot.path);
        if (!otherClass && !otherModule) {
            // Cheapest test first: sameAs recognises a shared text, and only texts that are not
            // shared are compared in full. A state that really differs goes into the running
            // instance, with no reload.
            if (slot.state.sameAs(plugin->storedState))
                return plugin;  // the common path: no look at the text
            if (slot.state == plugin->storedState)
                plugin->storedState = slot.state;  // the same text, shared from now on
            else
                applySlotState(key, *plugin, slot.state);
            return plugin;
        }
        // The old instance leaves the map before the new one is loaded under the same key. It may
        // live on in the retired list while the mix still uses it.
        retire(plugin->owner, plugin->id);
    }
    // A failure is remembered for this pair only, so a new path or class id is tried at once,
    // while a changed state alone does not bring another attempt.
    const std::string attempt = slot.path + "|" + slot.uid;
    if (const auto failed = failedLoads_.find(key); failed != failedLoads_.end() && failed->second == attempt)
        return nullptr;
    // Counts only while the slot is still marked held. Once the mark is cleared, the remembered
    // refusal is skipped here, dropped below, and the load goes ahead.
    if (const auto held = heldSlots_.find(key); slot.held && held != heldSlots_.end() && held->second.first == attempt)
        return nullptr;
    heldSlots_.erase(key);
    return load(key, owner, slot);
}

std::shared_ptr<VstPlugin> PluginManager::load(const std::string& key, const std::string& owner, const PluginSlot& slot)
{
    // A large state is decoded beside the GUI thread first; the plug-in
    // loads with it once that is done (never runs a moment without it).
    std::optional<DecodedState> ready;
    // The first call starts the decoding and returns null. When decoded has put the result into
    // decodedStates_, the rebuild leads back here and the second call finds it.
    if (slot.state.size() > kInlineStateText) {
        const auto found = decodedStates_.find(key);
        // The text is compared as well as the key, since the slot may have received another state
        // after the decoding began. An outdated result is not used, and the new text is decoded
        // instead.
        if (found == decodedStates_.end() || !(found->second.text == slot.state)) {
            decodeBeside(key, slot.state);
            return nullptr;
        }
        ready = std::move(found->second);
        decodedStates_.erase(found);
    }
    // Only this copy is changed, never the slot. Its state is emptied when the decoded parts are
    // ready, so that the large text is not decoded a second time during the load. The parts are
    // applied further down.
    PluginSlot located = slot;
    if (ready)
        located.state = SharedText();
    // Three ways on: a slot the scan resolves loads from the resolved path, an unresolved held
    // slot is refused and remembered, and any other slot keeps its own path unless that path is
    // empty or gone.
    if (const SlotResolution resolved = resolveSlot(slot, records_, scanFolders()); resolved.hold == SlotHold::None) {
        located.path = resolved.path;
    } else if (slot.held) {
        // From a preset made elsewhere: nothing the scan did not find in the
        // user's folders is loaded before the user allows it.
        heldSlots_[key] = {slot.path + "|" + slot.uid, holdText(resolved.hold)};
        logWarning(QStringLiteral("VST3: %1 held: %2 (%3) - %4")
                       .arg(QString::fromStdString(slot.name.empty() ? slot.path : slot.name),
                            QLatin1String(kHeldBecause), QLatin1String(kHowToAllow),
                            QString::fromStdString(holdText(resolved.hold))));
        return nullptr;
    } else if (!slot.uid.empty() && (slot.path.empty() || !exists(slot.path))) {
        // The user's own show: a slot whose module moved loads from where
        // the scan found its class.
        const std::string wanted = upper(slot.uid);
        // The search does not stop at the first hit: if several records carry the class, the last
        // one gives the path. If none does, the slot's own path stays.
        for (const ModuleRecord& record : records_)
            for (const ClassRecord& c : record.classes)
                if (upper(c.uid) == wanted)
                    located.path = record.path;
    }
    CrashJournal& journal = CrashJournal::instance();
    std::string error;
    std::shared_ptr<VstPlugin> plugin;
    {
        // A plug-in that ends the program while it loads is held next time too.
        const int loading = journal.add(owner, slot.id, upper(slot.uid), slot.name);
        // The entry has to be written before the load starts, because nothing can be written once
        // a plug-in has ended the program. It is removed as soon as the load returns, whether that
        // succeeded or not.
        const CrashJournal::Call call(loading);
        plugin = VstPlugin::load(owner, located, &error);
        journal.remove(loading);
    }
    if (!plugin) {
        // Recorded with the slot's own path, even if the module was tried elsewhere, because
        // obtain builds its comparison from the slot.
        failedLoads_[key] = slot.path + "|" + slot.uid;
        logWarning(QStringLiteral("VST3: cannot load %1 - %2")
                       .arg(QString::fromStdString(slot.name.empty() ? slot.path : slot.name),
                            QString::fromStdString(error)));
        return nullptr;
    }
    // A second entry for the time the instance runs. It takes class id and name from the loaded
    // plug-in, since the slot may carry neither.
    const int entry = journal.add(owner, slot.id, plugin->uid, plugin->name());
    std::string libraryError;
    journal.setCode(entry, vst3::Module::libraryOf(plugin->path, libraryError));
    plugin->setJournalEntry(entry);
    // Clears what an earlier attempt left. This must come before noteStateFault, or a refused
    // state of this very load would lose its notice.
    notices_.erase(key);
    if (ready) {
        if (ready->parts)
            plugin->applyState(*ready->parts);
        else
            plugin->refuseState(ready->fault);
        // Set even when the state was refused, so the next obtain sees the slot's state as dealt
        // with and does not decode the same text again.
        plugin->storedState = slot.state;
    }
    noteStateFault(key, *plugin);
    // The owner and slot id are copied into the callback, because the slot reference ends with
    // this call. retire clears the callback again.
    plugin->onEditorClosed = [this, owner, id = slot.id] { storeState(owner, id); };
    instances_[key] = plugin;
    return plugin;
}

void PluginManager::applySlotState(const std::string& key, VstPlugin& plugin, const SharedText& text)
{
    // storedState stays as it was until the decoding ends, so each obtain in between arrives here
    // again. decodeBeside ignores those repeats.
    if (text.size() > kInlineStateText) {
        decodeBeside(key, text);  // the instance keeps its state until then
        return;
    }
    // An empty text is recorded but not loaded: the running instance keeps its present settings.
    if (!text.empty())
        plugin.loadState(text);
    plugin.storedState = text;
    noteStateFault(key, plugin);
}

void PluginManager::decodeBeside(const std::string& key, const SharedText& text)
{
    if (const auto under = decoding_.find(key); under != decoding_.end() && under->second.sameAs(text))
        return;
    // One text per key: a newer one replaces the entry, which is how decoded recognises the older
    // result as outdated.
    decoding_[key] = text;
    // The manager may be gone when the work finishes. The guarded pointer is then null, and the
    // last step does nothing.
    const QPointer<PluginManager> self(this);
    besideGui([self, key, text]() -> GuiStep {
        DecodedState state{text, std::nullopt, {}};
        state.parts = readStateText(text, &state.fault);
        // mutable, because a lambda's captures are otherwise const and the decoded state could not
        // be moved out.
        return [self, key, state = std::move(state)]() mutable {
            if (self)
                self->decoded(key, std::move(state));
        };
    });
}

// Example: text A is being decoded when text B arrives for the same key. A's result does not match
// the entry and is dropped, and the entry stays for B. A slot that left the show has no entry any
// more, so its result is dropped too.
void PluginManager::decoded(const std::string& key, DecodedState state)
{
    const auto under = decoding_.find(key);
    if (shuttingDown_ || under == decoding_.end() || !under->second.sameAs(state.text))
        return;  // another text came meanwhile
    decoding_.erase(under);
    if (const auto found = instances_.find(key); found != instances_.end()) {
        VstPlugin& plugin = *found->second;
        if (state.parts)
            plugin.applyState(*state.parts);
        else
            plugin.refuseState(state.fault);
        plugin.storedState = state.text;
        noteStateFault(key, plugin);
        return;
    }
    // No instance yet, so the result waits for load. It has to be in the map before the rebuild is
    // asked for, or the load would start the decoding over.
    decodedStates_[key] = std::move(state);
    if (mixRebuild_)
        mixRebuild_();
}

bool PluginManager::loadsAsScanned(const PluginSlot& slot) const
{
    return resolveSlot(slot, records_, scanFolders()).hold == SlotHold::None;
}

std::string PluginManager::heldReason(const std::string& owner, const std::string& slotId) const
{
    // Filled in by load, so a slot that has not been asked for since it was held gives no reason
    // yet.
    const auto held = heldSlots_.find(instanceKey(owner, slotId));
    return held == heldSlots_.end() ? std::string() : held->second.second;
}

std::optional<PluginSlot> PluginManager::addPlugin(const std::string& owner, const std::string& text)
{
    if (!isValidOwner(store_.state, owner))
        return std::nullopt;
    const std::vector<PluginClass> classes = plugins();
    // Points into the local list above, which therefore has to stay alive until the fields are
    // copied into the slot.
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
    // The flag tells whether the owner had a chain to append to. The returned copy carries the new
    // id, by which the caller can address the slot.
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
    // The show is changed first. If the change notification has already retired the instance, this
    // call finds nothing and returns.
    if (removed)
        retire(owner, slotId);
    return removed;
}

void PluginManager::storeState(const std::string& owner, const std::string& slotId)
{
    const std::shared_ptr<VstPlugin> plugin = findInstance(owner, slotId);
    if (!plugin)
        return;
    // Without a value there is nothing to store, and the show keeps the state it had.
    std::optional<QByteArray> blob = plugin->stateBlobNow();
    if (!blob)
        return;
    if (std::size_t(blob->size()) <= kInlineStateBlob) {
        commitState(owner, slotId, *plugin, stateText(*blob));
        return;
    }
    // Encoded beside the GUI thread, and compared there with what the
    // instance stored (both texts stay as they are meanwhile).
    const QPointer<PluginManager> self(this);
    // The work holds the plug-in weakly: a shared pointer would count as a user and keep a retired
    // instance from being released. The stored text is captured to detect a change in the
    // meantime.
    besideGui([self, owner, slotId, blob = std::move(*blob), stored = plugin->storedState,
               weak = std::weak_ptr<VstPlugin>(plugin)]() -> GuiStep {
        SharedText text(stateText(blob));
        if (text == stored)
            return {};
        return [self, owner, slotId, weak, stored, text = std::move(text)] {
            const std::shared_ptr<VstPlugin> plugin = weak.lock();
            // The text is stored only if the same instance still serves the slot and its stored
            // text has not been replaced since. Otherwise this older state would overwrite a newer
            // one.
            if (self && plugin && self->findInstance(owner, slotId) == plugin && plugin->storedState.sameAs(stored))
                self->commitState(owner, slotId, *plugin, text);
        };
    });
}

// Encodes on the GUI thread whatever the size. shutdown uses it because the plug-ins are unloaded
// right after, and a step finishing later would come too late.
void PluginManager::storeStateNow(const std::string& owner, const std::string& slotId)
{
    if (const std::shared_ptr<VstPlugin> plugin = findInstance(owner, slotId))
        if (const std::optional<QByteArray> blob = plugin->stateBlobNow())
            commitState(owner, slotId, *plugin, stateText(*blob));
}

void PluginManager::commitState(const std::string& owner, const std::string& slotId, VstPlugin& plugin,
                                SharedText text)
{
    // An empty text never replaces a stored state, and an unchanged one does not touch the show.
    if (text.empty() || text == plugin.storedState)
        return;
    // Set before the show changes, so an obtain that follows the change finds the very text the
    // instance came from and does not load it back into the plug-in.
    plugin.storedState = text;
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
    // May load the plug-in. While a large state is still being decoded there is no instance, and
    // the answer is false.
    const std::shared_ptr<VstPlugin> plugin = obtain(owner, slot);
    if (!plugin)
        return false;
    plugin->showEditor();
    return true;
}

bool PluginManager::showEditorAt(const std::string& owner, int index)
{
    const std::vector<PluginSlot> chain = chainOf(owner);
    // Checked while still signed: a negative index converted to size_t would become a huge
    // position.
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
    // Keeps the instance alive past the erase, so its editor can still be closed and it can move
    // to the retired list.
    std::shared_ptr<VstPlugin> plugin = found->second;
    instances_.erase(found);
    // Edits still waiting for their quiet time are dropped with the mark.
    dirtyMarks_.erase(key);
    // Cleared before the editor is closed, so that closing it cannot start another store for this
    // slot.
    plugin->onEditorClosed = nullptr;
    plugin->closeEditor();
    retired_.push_back(std::move(plugin));
}

void PluginManager::tick()
{
    ++ticks_;
    // Goes first, so a new fault has its notice before the loop below starts skipping that
    // instance.
    noteProcessFaults();
    for (const auto& [key, plugin] : instances_) {
        if (plugin->processFault() != ProcessWatch::Fault::None)
            continue;  // bypassed for good: nothing more is asked of it
        plugin->pumpParameters();
        if (plugin->takeDirty()) {
            // try_emplace leaves an existing mark alone, so firstTick stays at the first unsaved
            // edit while lastTick moves on. A single edit at tick 100 is stored at tick 130. Edits
            // on every tick from 100 on are stored at tick 250, when 250 - 100 reaches the longest
            // wait.
            auto [mark, fresh] = dirtyMarks_.try_emplace(key);
            if (fresh)
                mark->second.firstTick = ticks_;
            mark->second.lastTick = ticks_;
        }
    }
    // Collected first, because the marks are erased while they are worked off, which would break a
    // running loop over the map.
    std::vector<std::string> due;
    for (const auto& [key, mark] : dirtyMarks_)
        if (ticks_ - mark.lastTick >= kQuietTicks || ticks_ - mark.firstTick >= kLongestTicks)
            due.push_back(key);
    for (const std::string& key : due) {
        // Erased before storing, so a later edit begins a new mark with its own first tick.
        dirtyMarks_.erase(key);
        if (const auto found = instances_.find(key); found != instances_.end()) {
            const std::shared_ptr<VstPlugin> plugin = found->second;
            storeState(plugin->owner, plugin->id);
        }
    }
    if (ticks_ % kSweepTicks == 0) {
        // A count of one means that only the retired list holds the instance. findInstance no
        // longer hands it out, so the engine cannot pick it up again.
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
            // The last references go before the modules are swept, so that modules these instances
            // were using can count as unused.
            released.clear();
            releaseUnusedModules();
        }
    }
}

void PluginManager::pruneInstances()
{
    if (instances_.empty() && failedLoads_.empty() && heldSlots_.empty() && notices_.empty() && decoding_.empty()
        && decodedStates_.empty())
        return;
    // The keys of every slot in the show, from the input chains and the effect chains alike.
    // Whatever is kept under another key belongs to a slot that is gone.
    std::set<std::string> live;
    for (const InputState& input : store_.state.inputs)
        for (const PluginSlot& slot : input.audio.plugins)
            live.insert(instanceKey(input.key, slot.id));
    for (const auto& [owner, fx] : store_.state.audio.fx)
        for (const PluginSlot& slot : fx.plugins)
            live.insert(instanceKey(owner, slot.id));
    // Gathered first, because retire erases from the map this loop walks through.
    std::vector<std::pair<std::string, std::string>> gone;
    for (const auto& [key, plugin] : instances_)
        if (!live.count(key))
            gone.emplace_back(plugin->owner, plugin->id);
    for (const auto& [owner, id] : gone)
        retire(owner, id);
    // One generic lambda for maps with different values. erase returns the next element, so the
    // loop never advances from an erased one.
    const auto prune = [&live](auto& byKey) {
        for (auto it = byKey.begin(); it != byKey.end();)
            it = live.count(it->first) ? std::next(it) : byKey.erase(it);
    };
    prune(failedLoads_);
    prune(heldSlots_);
    prune(decoding_);
    prune(decodedStates_);
    // The counts before and after tell whether a notice went, and only then is the store touched.
    const std::size_t notices = notices_.size();
    prune(notices_);
    if (notices != notices_.size())
        store_.touch();
}

void PluginManager::shutdown()
{
    if (shuttingDown_)
        return;
    // Copied out first: storing patches the show, and the change can lead to pruneInstances, which
    // may alter the map.
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& [key, plugin] : instances_)
        all.emplace_back(plugin->owner, plugin->id);
    for (const auto& [owner, id] : all)
        storeStateNow(owner, id);
    // Set after the states are stored and before anything is unloaded. From here on obtain gives
    // null, late decoding results are dropped, and a second shutdown returns at once.
    shuttingDown_ = true;
    timer_.stop();
    *cancel_ = true;
    // The cancel ends a running scan child at once; the worker is joined so
    // that no thread runs on into the program's static destruction.
    if (scanThread_ && scanThread_->isRunning())
        scanThread_->wait();
    // Unloaded explicitly, since clearing the lists would not end an instance that someone else
    // still holds.
    for (const auto& [key, plugin] : instances_)
        plugin->unload();
    for (const std::shared_ptr<VstPlugin>& plugin : retired_)
        plugin->unload();
    instances_.clear();
    retired_.clear();
    dirtyMarks_.clear();
    releaseUnusedModules();
    // Closed last, so the journal is still there while the plug-ins unload.
    CrashJournal::instance().close();
}

void PluginManager::noteProcessFaults()
{
    for (const auto& [key, plugin] : instances_) {
        const ProcessWatch::Fault fault = plugin->processFault();
        if (fault == ProcessWatch::Fault::None)
            continue;
        std::string text = "VST3: " + plugin->name() +
                           (fault == ProcessWatch::Fault::Threw ? " failed while processing" : " stopped answering");
        // The notice also serves as the memory: while it shows this text, the fault is not logged
        // again and the thread is not demoted again on each tick.
        if (const auto shown = notices_.find(key); shown != notices_.end() && shown->second == text)
            continue;
        logWarning(QString::fromStdString(text));
        plugin->demoteProcessThread();
        setNotice(key, std::move(text));
    }
}

void PluginManager::noteStateFault(const std::string& key, VstPlugin& plugin)
{
    // The common beginning marks notices about states. When a later state is taken, only such a
    // notice is cleared, and one about processing stays.
    const std::string refused = "VST3: " + plugin.name() + " state refused: ";
    if (const std::string fault = plugin.takeStateFault(); !fault.empty())
        setNotice(key, refused + fault);
    else if (const auto shown = notices_.find(key); shown != notices_.end() && shown->second.starts_with(refused))
        setNotice(key, {});  // a state taken since
}

void PluginManager::setNotice(const std::string& key, std::string text)
{
    const auto shown = notices_.find(key);
    // Nothing happens when no notice exists and none is given, or when the text is the same. An
    // empty text that gets past this test therefore always has an entry to erase.
    if (shown == notices_.end() ? text.empty() : shown->second == text)
        return;
    if (text.empty())
        notices_.erase(shown);
    else
        notices_[key] = std::move(text);
    store_.touch();  // the strips show it at their next refresh
}

std::vector<std::string> PluginManager::noticesFor(const std::string& owner) const
{
    std::vector<std::string> texts;
    // The line break ends the owner's part of the key: without it, owner "in1" would also collect
    // the notices of "in10". The map is sorted, so the matching keys lie together, and the loop
    // stops at the first other key.
    const std::string prefix = owner + "\n";
    for (auto it = notices_.lower_bound(prefix); it != notices_.end() && it->first.starts_with(prefix); ++it)
        texts.push_back(it->second);
    return texts;
}

void PluginManager::releaseHolds()
{
    if (holds_.all().empty())
        return;
    // The holds go before the rebuild, because obtain would otherwise refuse the same slots again
    // and put their notices back.
    holds_.releaseAll();
    for (auto it = notices_.begin(); it != notices_.end();)
        it = it->second.ends_with(" held after a crash") ? notices_.erase(it) : std::next(it);
    store_.touch();
    if (mixRebuild_)
        mixRebuild_();
}

}  // namespace kvn::vst
