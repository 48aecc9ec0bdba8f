#pragma once
// The data sources: named tables loaded from files, web addresses and
// workbooks, or fed by other modules, whose selected row fills title fields.
// The list lives in the show (ProductionState::dataSources) and, with the
// option "dataSourcesGlobal", also in the machine settings. Everything here
// runs on the GUI thread.
#include "model/data_source.h"
#include "model/function_call.h"
#include "model/json.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QNetworkAccessManager;
class QTimer;

namespace kvn {

class DataCharge;
class DataMemory;
class Store;
struct FunctionRegistration;

// Push bindings are the options "bind|<input key>|<field name>" = column.
inline constexpr std::string_view kBindPrefix = "bind|";

// The types a user can create or import, in the order the window offers
// them. "SDI" and "ScoreboardOCR" exist only as fed data sources.
extern const std::vector<std::string> dataSourceTypes;

// What a feeding module tells about one of its data sources.
struct FedSourceNote {
    std::string text;  // shown in place of the type and address; empty: no note
    bool attention = false;
    std::string actionLabel;
    std::function<void()> action;
    // True: an empty cell of that column leaves bound fields as they are.
    std::function<bool(const std::string& column)> holdEmpty;
};
using FedSourceProvider = std::function<FedSourceNote(const DataSource&)>;

// A new data source of `type`, not stored: fresh id, a name unique among
// `existing` ("Text", "Text 2", ...), the type's options and reload interval.
DataSource newDataSource(const std::string& type, const std::vector<DataSource>& existing);
// Reads a record over `base`, strictly: a member of the wrong JSON type
// throws std::runtime_error (global list, imports).
DataSource readDataSourceStrict(const Json& record, DataSource base = {});
// The records as a JSON array, each with an empty table list.
Json dataSourcesWithoutTables(const std::vector<DataSource>& sources);

// A later provider of a type replaces the earlier one.
void registerFedSource(const std::string& type, FedSourceProvider provider);
std::map<std::string, FedSourceProvider>& fedSources();
FedSourceNote fedSourceNote(const DataSource& source);
bool fedSourceAccepts(const DataSource& source, const std::string& column);

class DataSources : public QObject {
public:
    // Tables and an empty text, or no tables and the reason.
    using LoadDone = std::function<void(std::vector<DataTable> tables, QString error)>;
    using RefreshDone = std::function<void(const QString& error)>;

    // The manager of the data sources of `store`'s show, which outlives it.
    explicit DataSources(Store& store);
    ~DataSources() override;

    Store& store() const { return store_; }

    // Into the show's list; valid until the next patch.
    const DataSource* find(const std::string& id) const;
    void edit(const std::string& id, const std::function<void(DataSource&)>& change, bool structural);

    void loadGlobal();
    void saveGlobal();

    // Reads the source's file or address and parses it off the GUI thread;
    // `done` runs at most once, inside the call for what needs no reading,
    // else later on this thread, and not once the show was replaced. A file
    // or web answer over 64 MB fails, and so does a web answer not complete
    // within three web timeouts; what the load allocates counts in the
    // show's memory budget (data_memory.h), and a load past it fails.
    void load(const DataSource& source, LoadDone done);
    // The same with the load's part of the budget, which keeps what its
    // tables hold for as long as the caller keeps it.
    using ChargedDone = std::function<void(std::vector<DataTable> tables, QString error, std::shared_ptr<DataCharge>)>;
    void loadCharged(const DataSource& source, ChargedDone done);
    // The show was replaced: its loads under way stop at their next count
    // and are dropped, and the new show's data sources start a budget of
    // their own.
    void showReplaced();
    // What the data sources take of the budget, loaded and loading (with
    // what the loads of shows replaced still hold until they stop).
    std::size_t memoryUsed() const;
    // Loads now and stores the tables; a failure keeps the old ones.
    void refresh(const std::string& id, RefreshDone done = {});

    // Writes the selected row (push bindings) and the bound cells (pull
    // bindings) into title fields; writes nothing when nothing differs.
    void apply(const std::string& id);
    void select(const std::string& id, int row);
    void step(const std::string& id, int delta);
    // "name[,table[,row]]": the data source of that name, the table selected
    // on the way; null when none.
    const DataSource* byNameTable(const std::string& value);
    // Binds unbound Title fields to the columns of the same name.
    void matchNames(const std::string& id);
    // Reloads, once each, every data source bound to a field of the input.
    void refreshInput(const std::string& inputKey);

    // Creates or updates the data source `id` with another module's tables
    // and writes its selected row into the bound fields. An empty name keeps
    // the name.
    void feed(const std::string& id, const std::string& type, const std::string& name,
              std::vector<DataTable> tables);

    // The nine DataSource functions' registrations: each acts on the data
    // source its Value names ("name[,table[,row]]") and fails with "Data
    // Source not found: <Value>" when there is none.
    std::vector<FunctionRegistration> functions();
    // The family of the other names that begin with "DataSource": it fails
    // as the nine do when Value names no data source, and otherwise does
    // not take the call (the engine's stand-in answers it).
    bool checkOtherFunction(const FunctionCall& call);
    // Brings the reload and auto-next timers in line with the list.
    void reconcile();

    struct TimerSlot {
        QTimer* timer = nullptr;
        int intervalMs = 0;
    };
    std::string globalText;  // the global list last read or written; empty while off
    QNetworkAccessManager* network = nullptr;
    std::map<std::string, TimerSlot> refreshTimers;
    std::map<std::string, TimerSlot> autoNextTimers;

    // A web load that sees no data this long fails (20 s; tests shorten it).
    int webTimeoutMs = 20000;

private:
    void setTimer(std::map<std::string, TimerSlot>& map, const std::string& id, int intervalMs,
                  std::function<void()> action);
    void webLoad(const DataSource& source, const QString& address, const QString& requestAddress,
                 std::shared_ptr<DataCharge> charge, ChargedDone done);

    // The reload of each id still waiting for its answer, so that a slow or
    // silent server gets one request per data source, not one per tick.
    struct InFlight {
        std::string url;
        std::vector<RefreshDone> waiting;
    };
    std::map<std::string, InFlight> inFlight_;
    Store& store_;
    std::shared_ptr<DataMemory> memory_;
    // What each data source's tables keep of the budget, by id.
    std::map<std::string, std::shared_ptr<DataCharge>> kept_;
};

// The spreadsheet service's CSV export of a sheet link or a bare id.
QString spreadsheetExportAddress(const QString& address);
// The service's host; tests point it at a server of their own.
QString& spreadsheetHost();
// A text with the user and password left out of every address in it.
QString withoutCredentials(const QString& text);

}  // namespace kvn
