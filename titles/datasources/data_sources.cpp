// The manager: finding and editing data sources, the global list in the
// machine settings, reloads and the reload and auto-next timers.
#include "titles/datasources/data_sources.h"

#include "app/log.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/datasources/data_memory.h"

#include <QNetworkAccessManager>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// Keeps the show's data sources up to date: it edits them through store patches, loads their
// tables, mirrors the list into the machine settings and runs a reload and an auto-next timer per
// source. Timers and loads carry only a source's id and look it up again when they fire, because
// the list may have changed meanwhile. Intervals are floored and capped at INT_MAX here, as a
// larger double has no defined conversion to int.
int wholeMs(double ms) { return int(std::min(std::floor(ms), double(INT_MAX))); }

}  // namespace

DataSources::DataSources(Store& store)
    : network(new QNetworkAccessManager(this)), store_(store), memory_(std::make_shared<DataMemory>())
{
    bool ok = false;
    // The override counts only when it parses as a whole number above zero; otherwise the default
    // stays.
    const int timeout = qEnvironmentVariableIntValue("KVN_DATASOURCE_TIMEOUT_MS", &ok);
    if (ok && timeout > 0)
        webTimeoutMs = timeout;  // program tests of silent servers
}

DataSources::~DataSources() { memory_->cancel(); }

// The old budget must be cancelled before memory_ is replaced, or its loads could no longer be
// reached from here. The waiting list is moved out before the callbacks run, so one that starts a
// new reload does not change the map being walked.
void DataSources::showReplaced()
{
    memory_->cancel();
    memory_ = std::make_shared<DataMemory>(*memory_);
    kept_.clear();
    // The reloads waiting for an answer are the old show's.
    for (auto& [id, slot] : std::exchange(inFlight_, {}))
        for (const RefreshDone& callback : slot.waiting)
            if (callback)
                callback(QStringLiteral("The show was replaced"));
}

std::size_t DataSources::memoryUsed() const { return memory_->usedInAll(); }

const DataSource* DataSources::find(const std::string& id) const
{
    for (const DataSource& s : store_.state.dataSources)
        if (s.id == id)
            return &s;
    return nullptr;
}

// An unknown id changes no source, though the patch is still made.
void DataSources::edit(const std::string& id, const std::function<void(DataSource&)>& change, bool structural)
{
    store_.patch(
        [&](ProductionState& state) {
            for (DataSource& s : state.dataSources)
                if (s.id == id)
                    change(s);
        },
        structural);
}

void DataSources::loadGlobal()
{
    if (!store_.settings.options.dataSourcesGlobal)
        return;
    const Json& ext = store_.settings.ext.object();
    const auto member = ext.find("dataSources");
    if (member == ext.end() || !member->is_array()) {
        // An empty text never equals a dumped array, which is at least "[]", so the save below is
        // certain to write the show's current list.
        globalText.clear();  // the settings no longer hold what the text says: write
        saveGlobal();
        return;
    }
    std::vector<DataSource> records;
    for (const Json& element : *member) {
        // Each record has its own try, so one bad record costs only itself and the rest still
        // load.
        try {
            records.push_back(readDataSourceStrict(element));
        } catch (const std::exception& e) {
            logWarning(QStringLiteral("A global data source was skipped: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    globalText = dumpJson(*member);
    store_.patch([&](ProductionState& state) { state.dataSources = records; }, false);
    // Walks the local copy, since a refresh can finish inside the call and patch the show's list.
    for (const DataSource& r : records)
        if (find(r.id))
            refresh(r.id);
}

void DataSources::saveGlobal()
{
    if (!store_.settings.options.dataSourcesGlobal) {
        // Forgetting the text means that the first save after the option is turned on again writes
        // the list.
        globalText.clear();
        return;
    }
    // Compared without tables, so a reload that only brings new rows does not rewrite the
    // settings.
    Json list = dataSourcesWithoutTables(store_.state.dataSources);
    std::string text = dumpJson(list);
    if (text == globalText)
        return;
    // Set before the patch, so a save reached from within it finds equal text and stops.
    globalText = std::move(text);
    store_.patchSettings([&](AppSettings& settings) { settings.ext.editObject()["dataSources"] = std::move(list); });
}

void DataSources::reconcile()
{
    std::vector<std::string> ids;
    for (const DataSource& s : store_.state.dataSources) {
        ids.push_back(s.id);
        // Zero or less means no reload; anything else runs at most once a second, so 250 becomes
        // 1000 ms.
        const int reload = s.updateMs > 0 ? wholeMs(std::max(s.updateMs, 1000.0)) : 0;
        // Zero stops the timer while paused or off. Otherwise 2.5 seconds gives 2500 ms and 0.2
        // seconds is raised to 1000 ms.
        const int next = s.autoNext && !s.paused ? wholeMs(std::max(s.autoNextSeconds, 1.0) * 1000) : 0;
        const std::string id = s.id;
        setTimer(refreshTimers, id, reload, [this, id] { refresh(id); });
        setTimer(autoNextTimers, id, next, [this, id] { step(id, +1); });
    }
    // Sources gone from the list give up their hold on the memory budget here, and their timers
    // below.
    std::erase_if(kept_, [&](const auto& kept) { return std::find(ids.begin(), ids.end(), kept.first) == ids.end(); });
    for (auto* map : {&refreshTimers, &autoNextTimers})
        for (auto it = map->begin(); it != map->end();) {
            if (std::find(ids.begin(), ids.end(), it->first) == ids.end()) {
                delete it->second.timer;
                it = map->erase(it);
            } else {
                ++it;
            }
        }
}

// Replaces a timer only when its interval changed. An interval of 0 removes the timer and its
// entry, so an entry in the map always stands for a started timer.
void DataSources::setTimer(std::map<std::string, TimerSlot>& map, const std::string& id, int intervalMs,
                           std::function<void()> action)
{
    const auto it = map.find(id);
    if (it != map.end()) {
        if (it->second.intervalMs == intervalMs)
            return;  // keeps its phase
        delete it->second.timer;
        map.erase(it);
    }
    if (intervalMs < 1)
        return;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, std::move(action));
    timer->start(intervalMs);
    map[id] = {timer, intervalMs};
}

void DataSources::refresh(const std::string& id, RefreshDone done)
{
    const DataSource* source = find(id);
    if (!source)
        return;
    InFlight& slot = inFlight_[id];
    // A non-empty waiting list marks a reload under way. A second request for the same address
    // joins it; after a change of address a separate load starts, which answers only its own
    // callback and leaves the entry alone.
    if (!slot.waiting.empty() && slot.url == source->url) {
        slot.waiting.push_back(std::move(done));  // answered with the reload already on its way
        return;
    }
    const bool tracked = slot.waiting.empty();
    if (tracked) {
        slot.url = source->url;
        // Pushed even when the callback is empty, because the entry itself is the mark. It must be
        // there before the load starts, which may finish inside the call.
        slot.waiting.push_back(done);
    }
    loadCharged(*source, [this, id, tracked, done](std::vector<DataTable> tables, QString error,
                                                   std::shared_ptr<DataCharge> charge) {
        std::vector<RefreshDone> callbacks{done};
        if (tracked) {
            // The entry goes before any callback runs, so a callback that asks for a reload starts
            // a new one instead of joining this finished one.
            callbacks = std::move(inFlight_[id].waiting);
            inFlight_.erase(id);
        }
        if (error.isEmpty()) {
            edit(
                id,
                [&](DataSource& s) {
                    s.tables = std::move(tables);
                    // The new data may have fewer tables: with index 4 and two tables left the
                    // selection becomes 1, and with none it becomes 0.
                    s.selectedTable = std::clamp(s.selectedTable, 0, std::max(0, int(s.tables.size()) - 1));
                },
                false);
            // The source may have been deleted during the load; its charge is then not kept.
            if (find(id))
                kept_[id] = std::move(charge);  // the old tables' part goes with them
            apply(id);
        } else {
            qWarning("Data source refresh failed: %s", withoutCredentials(error).toLocal8Bit().constData());
        }
        for (const RefreshDone& callback : callbacks)
            if (callback)
                callback(error);
    });
}

}  // namespace kvn
