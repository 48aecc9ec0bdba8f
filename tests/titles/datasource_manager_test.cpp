// The data-source manager on a store of the test's own: bindings into title fields,
// row moves and the DataSource functions, timers, feeds, the global list,
// loading from files and from a web server of the test's own, and the list
// file.
#include "app/startup_hooks.h"
#include "datasource_test_tools.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "support/serve_events.h"
#include "titles/datasources/data_sources.h"
#include "titles/datasources/table_parsers.h"
#include "title_test_tools.h"
#include "titles/datasources/list_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <optional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

class DataSourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetShow(store);
        store.patch(
            [](ProductionState& s) {
                s.inputs = {test::titleInput("t1", {"Headline.Text", "Name.Text", "Tint.Color"}),
                            test::titleInput("t2", {"Headline.Text"})};
                s.inputs[1].type = "GT";
                s.inputs[0].gt->fields[2].type = "Color";
                DataSource d;
                d.id = "d1";
                d.name = "Players";
                d.type = "Excel/CSV";
                d.loop = false;
                d.tables = {test::playersTable(), DataTable{"Teams", {"Team"}, {{"Reds"}, {"Blues"}}}};
                s.dataSources = {d};
            },
            true);
        startupHooks().showToast = [this](const QString& text, int) { toasts << text; };
    }
    void TearDown() override
    {
        startupHooks().showToast = nullptr;
        test::resetShow(store);
        manager.reconcile();
    }

    void bind(const std::string& key, const std::string& column)
    {
        manager.edit("d1", [&](DataSource& s) { s.options.editObject()["bind|" + key] = column; }, true);
    }
    void pull(const std::string& input, int field, DataSourceBinding b)
    {
        store.patch([&](ProductionState& s) { s.inputs[std::size_t(store.inputIndex(input))].gt->fields[std::size_t(field)].dataSource = b; }, true);
    }
    // As the dispatcher runs a call: the registration of the name, else the
    // family of the other DataSource names.
    std::string run(const std::string& name, const std::string& value)
    {
        const FunctionCall call = makeFunctionCall(name, {}, value);
        try {
            for (const FunctionRegistration& function : manager.functions())
                if (function.name == name) {
                    function.runCall(call);
                    return "handled";
                }
            return manager.checkOtherFunction(call) ? "handled" : "not handled";
        } catch (const ApiError& e) {
            return e.what();
        }
    }
    const DataSource& d1() { return *manager.find("d1"); }
    const TitleField& fieldOf(const std::string& key, const std::string& name) { return test::fieldOf(store, key, name); }

    Store store;
    DataSources manager{store};
    QStringList toasts;
};

TEST_F(DataSourcesTest, NewDataSourcesAndStrictRecords)
{
    manager.edit("d1", [](DataSource& s) { s.name = "Text"; }, true);
    store.patch([](ProductionState& s) { s.dataSources.push_back(DataSource{.id = "x", .name = "text 2"}); }, true);
    const DataSource text = newDataSource("Text", store.state.dataSources);
    EXPECT_EQ(text.name, "Text 3");
    EXPECT_EQ(text.id.size(), 36u);
    EXPECT_FALSE(text.loop);
    const DataSource csv = newDataSource("Excel/CSV", store.state.dataSources);
    EXPECT_EQ(csv.options.get(), (Json{{"delimiter", ","}, {"header", true}}));
    EXPECT_EQ(csv.updateMs, 1000);
    EXPECT_EQ(newDataSource("Google Sheets", store.state.dataSources).updateMs, 30000);
    EXPECT_EQ(newDataSource("RSS", store.state.dataSources).options.get(), Json::object());

    EXPECT_TRUE(readDataSourceStrict(Json::object()).loop);
    EXPECT_EQ(readDataSourceStrict(Json{{"selectedRow", 2.0}, {"updateMs", 5}}).selectedRow, 2);
    for (const Json& wrong : {Json{{"name", 5}}, Json{{"loop", "yes"}}, Json{{"updateMs", "1000"}},
                              Json{{"options", Json::array()}}, Json{{"tables", Json::array({Json{{"rows", Json::array({Json::array({1})})}}})}},
                              Json::array()})
        EXPECT_THROW(readDataSourceStrict(wrong), std::runtime_error) << wrong.dump();
}

TEST_F(DataSourcesTest, PushAndPullBindingsWriteOnlyWhatChanged)
{
    bind("t1|Name.Text", "Name");
    bind("t2|Headline.Text", "Number");
    bind("t1|Nope", "Missing column");
    manager.edit("d1", [](DataSource& s) { s.options.editObject()["bind|t1|Tint.Color"] = 5; }, true);
    pull("t1", 0, {.id = "d1", .table = "Teams", .row = "2", .column = "Auto", .format = "Team: {0}"});
    manager.select("d1", 2);
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "Cy");
    EXPECT_EQ(fieldOf("t2", "Headline.Text").value, "");  // a short-of-cells row
    EXPECT_EQ(fieldOf("t1", "Headline.Text").value, "Team: Blues");
    EXPECT_EQ(fieldOf("t1", "Tint.Color").value, "");

    const auto revision = store.revision();
    manager.apply("d1");
    EXPECT_EQ(store.revision(), revision);  // nothing differs: no patch

    // The cell's own "{0}" is not replaced again; a missing row skips the field.
    manager.edit("d1", [](DataSource& s) { s.tables[1].rows[1][0] = "{0}"; }, false);
    manager.apply("d1");
    EXPECT_EQ(fieldOf("t1", "Headline.Text").value, "Team: {0}");
    pull("t1", 0, {.id = "d1", .row = "9"});
    manager.select("d1", 0);
    EXPECT_EQ(fieldOf("t1", "Headline.Text").value, "Team: {0}");
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "Ann");
    manager.select("d1", 99);  // past the end: no row, nothing written
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "Ann");
}

TEST_F(DataSourcesTest, AFedSourceCanHoldEmptyCells)
{
    registerFedSource("ScoreboardOCR", [](const DataSource&) { return FedSourceNote{.text = "first"}; });
    registerFedSource("ScoreboardOCR", [](const DataSource&) {
        return FedSourceNote{.text = "second", .holdEmpty = [](const std::string& column) { return column == "Number"; }};
    });
    bind("t1|Name.Text", "Number");
    manager.feed("d1", "ScoreboardOCR", "", {test::playersTable()});
    EXPECT_EQ(fedSourceNote(d1()).text, "second");
    EXPECT_EQ(d1().name, "Players");
    EXPECT_EQ(d1().updateMs, 0);
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "7");
    manager.select("d1", 2);  // an empty Number
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "7");
    EXPECT_TRUE(fedSourceAccepts(d1(), "Number"));
    EXPECT_FALSE(fedSourceAccepts(DataSource{.type = "Text"}, "Number"));

    manager.edit("d1", [](DataSource& s) { s.selectedTable = 3; }, false);
    manager.feed("d1", "ScoreboardOCR", "Board", {test::playersTable()});
    EXPECT_EQ(d1().selectedTable, 0);
    EXPECT_EQ(d1().selectedRow, 2);
    EXPECT_EQ(d1().name, "Board");
    EXPECT_EQ(d1().options.get().size(), 1u);

    manager.feed("sdi1", "SDI", "Captions", {DataTable{"t", {"Text"}, {{"hello"}}}});
    ASSERT_NE(manager.find("sdi1"), nullptr);
    EXPECT_FALSE(manager.find("sdi1")->loop);
    EXPECT_EQ(fedSourceNote(*manager.find("sdi1")).text, "");
    fedSources().erase("ScoreboardOCR");
}

TEST_F(DataSourcesTest, TheDataSourceFunctions)
{
    bind("t1|Name.Text", "Name");
    manager.select("d1", 2);
    struct Step {
        const char* function;
        const char* value;
        bool loop;
        int row;  // after the call
    };
    const Step steps[] = {
        {"DataSourceNextRow", "Players", false, 2},          {"DataSourceNextRow", "Players", true, 0},
        {"DataSourcePreviousRow", "Players", false, 0},      {"DataSourcePreviousRow", "Players", true, 2},
        {"DataSourceSelectRow", "players,players,1", false, 1}, {"DataSourceSelectRow", "Players", false, 0},
        {"DataSourceSelectRow", "Players,players,-4", false, 0}, {"DataSourceSelectRow", "Players,,2", false, 2},
        {"DataSourceSelectRow", "Players,players,x", false, 0},  {"DataSourceSelectRow", "Players,players, 3 ", false, 3},
        {"DataSourceSelectRow", "Players,,", false, 0},
    };
    for (const Step& s : steps) {
        manager.edit("d1", [&](DataSource& d) { d.loop = s.loop; }, false);
        EXPECT_EQ(run(s.function, s.value), "handled") << s.function;
        EXPECT_EQ(d1().selectedRow, s.row) << s.function << " " << s.value << (s.loop ? " loop" : "");
    }
    manager.select("d1", 1);
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "Bo");

    // Name and table in any letter case with spaces: the table is selected, the row kept.
    EXPECT_EQ(run("DataSourceAutoNextOn", "  PLAYERS , teams"), "handled");
    EXPECT_EQ(d1().selectedTable, 1);
    EXPECT_EQ(d1().selectedRow, 1);
    EXPECT_TRUE(d1().autoNext);
    EXPECT_EQ(run("DataSourcePause", "players"), "handled");
    EXPECT_TRUE(d1().paused);
    EXPECT_EQ(run("DataSourcePlayPause", "players"), "handled");
    EXPECT_FALSE(d1().paused);
    EXPECT_EQ(run("DataSourceAutoNextOnOff", "players"), "handled");
    EXPECT_FALSE(d1().autoNext);

    EXPECT_EQ(run("DataSourcePause", "nobody,x"), "Data Source not found: nobody,x");
    EXPECT_EQ(run("DataSourceRewind", "Players"), "not handled");
    EXPECT_EQ(run("DataSource", "Players"), "not handled");
    EXPECT_EQ(run("Fade", "Players"), "not handled");
}

TEST_F(DataSourcesTest, TimersFollowTheList)
{
    const auto interval = [&](std::map<std::string, DataSources::TimerSlot>& map) {
        const auto it = map.find("d1");
        return it == map.end() ? 0 : it->second.timer->interval();
    };
    manager.edit("d1", [](DataSource& s) { s.updateMs = 500; s.autoNext = true; s.autoNextSeconds = 0.2; }, false);
    manager.reconcile();
    EXPECT_EQ(interval(manager.refreshTimers), 1000);
    EXPECT_EQ(interval(manager.autoNextTimers), 1000);
    QTimer* kept = manager.refreshTimers["d1"].timer;
    manager.edit("d1", [](DataSource& s) { s.paused = true; s.name = "Renamed"; }, false);
    manager.reconcile();
    EXPECT_EQ(manager.refreshTimers["d1"].timer, kept);  // same interval: same timer, same phase
    EXPECT_EQ(interval(manager.autoNextTimers), 0);
    manager.edit("d1", [](DataSource& s) { s.updateMs = 2500.7; }, false);
    manager.reconcile();
    EXPECT_EQ(interval(manager.refreshTimers), 2500);
    manager.edit("d1", [](DataSource& s) { s.updateMs = 0; }, false);
    manager.reconcile();
    EXPECT_EQ(interval(manager.refreshTimers), 0);

    // Auto-next steps on its own.
    manager.edit("d1", [](DataSource& s) { s.updateMs = 0; s.paused = false; s.loop = true; s.selectedRow = 0; }, false);
    manager.reconcile();
    EXPECT_TRUE(test::serveUntil([&] { return d1().selectedRow == 1; }, 3000));
    store.patch([](ProductionState& s) { s.dataSources.clear(); }, false);
    manager.reconcile();
    EXPECT_TRUE(manager.refreshTimers.empty());
    EXPECT_TRUE(manager.autoNextTimers.empty());
}

TEST_F(DataSourcesTest, MatchNamesBindsUnboundFieldsOnce)
{
    manager.edit("d1", [](DataSource& s) { s.tables[0].columns = {" headline ", "Name", "Tint"}; }, false);
    manager.matchNames("d1");
    EXPECT_EQ(d1().options.get(), (Json{{"bind|t1|Headline.Text", " headline "}, {"bind|t1|Name.Text", "Name"}}));
    EXPECT_EQ(fieldOf("t1", "Headline.Text").value, "Ann");
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "Reds");
    manager.matchNames("d1");
    EXPECT_EQ(toasts, (QStringList{"Bound 2 fields by name", "No unbound Title field has the name of a column"}));
}

class DataLoadingTest : public DataSourcesTest {
protected:
    // The answer of one load, served until it arrives.
    std::pair<std::vector<DataTable>, QString> loadOf(const DataSource& source)
    {
        std::optional<std::pair<std::vector<DataTable>, QString>> answer;
        manager.load(source, [&](std::vector<DataTable> tables, QString error) { answer.emplace(std::move(tables), error); });
        EXPECT_TRUE(test::serveUntil([&] { return answer.has_value(); }, 15000));
        return answer.value_or(std::pair<std::vector<DataTable>, QString>{});
    }
    static DataSource source(const std::string& type, const std::string& url)
    {
        DataSource s;
        s.type = type;
        s.url = url;
        return s;
    }
};

TEST_F(DataLoadingTest, FilesAndAddresses)
{
    const QString folder = test::freshFolder(QStringLiteral("loading"));
    ASSERT_TRUE(test::writeFile(folder + "/players.csv", "Name\nAnn\n"));
    const std::string path = (folder + "/players.csv").toStdString();

    EXPECT_EQ(loadOf(source("Excel/CSV", "  " + path + "\t")).first.at(0).rows.at(0).at(0), "Ann");
    EXPECT_EQ(loadOf(source("Excel/CSV", "file://" + path)).first.size(), 1u);
    EXPECT_EQ(loadOf(source("Excel/CSV", "FILE://" + path)).second, QString::fromStdString("Unable to open FILE://" + path));
    EXPECT_EQ(loadOf(source("Excel/CSV", " ")).second, QStringLiteral("No file or URL specified"));
    EXPECT_EQ(loadOf(source("Excel/CSV", path + ".missing")).second, QString::fromStdString("Unable to open " + path + ".missing"));
    // What is no plain file is refused unread: a pipe nobody writes to, a
    // device without end, a folder.
    const std::string pipe = (folder + "/pipe.csv").toStdString();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& other : {pipe, std::string("/dev/zero"), folder.toStdString()})
        EXPECT_EQ(loadOf(source("Excel/CSV", other)).second, QString::fromStdString("Unable to open " + other + ": not a file"));
    EXPECT_EQ(loadOf(source("ZoomChat", "")).first.at(0).name, "Chat");
    DataSource board = source("ScoreboardOCR", "");
    board.tables = {test::playersTable()};
    EXPECT_EQ(loadOf(board).first, board.tables);
    const auto unknown = loadOf(source("Nope", path));
    EXPECT_TRUE(unknown.first.empty());
    EXPECT_TRUE(unknown.second.isEmpty());
    EXPECT_FALSE(loadOf(source("JSON", path)).second.isEmpty());

    EXPECT_EQ(spreadsheetExportAddress("https://x/spreadsheets/d/ab-C_1/edit#gid=7&gid=9"),
              "https://docs.google.com/spreadsheets/d/ab-C_1/export?format=csv&gid=7");
    EXPECT_EQ(spreadsheetExportAddress("bareId"), "https://docs.google.com/spreadsheets/d/bareId/export?format=csv");
    EXPECT_EQ(withoutCredentials("Error transferring http://ann:s3cret@host:81/a.csv - ftp://u@h/x"),
              "Error transferring http://host:81/a.csv - ftp://h/x");
}

TEST_F(DataLoadingTest, WebAddressesRefreshesAndFailures)
{
    test::FileServer web;
    web.put("/players.csv", "Name,Team,Number\nAnn,Reds,7\nBo,Blues,11\n");
    QFile book(QStringLiteral(KVN_TEST_DATA "/datasources/players.xlsx"));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    web.put("/players.xlsx", book.readAll().toStdString());
    EXPECT_EQ(loadOf(source("Excel/CSV", web.url("/players.xlsx?raw=1"))).first.size(), 2u);
    EXPECT_EQ(loadOf(source("Excel/CSV", "HTTP" + web.url("/players.csv").substr(4))).first.at(0).name, "players.csv");

    bind("t1|Name.Text", "Name");
    manager.edit("d1", [&](DataSource& s) { s.url = web.url("/players.csv"); }, true);
    std::vector<QString> answers;
    manager.refresh("d1", [&](const QString& e) { answers.push_back(e); });
    manager.refresh("d1", [&](const QString& e) { answers.push_back(e); });
    ASSERT_TRUE(test::serveUntil([&] { return answers.size() == 2; }, 15000));
    EXPECT_EQ(answers, (std::vector<QString>{QString(), QString()}));
    EXPECT_EQ(d1().tables.at(0).rows.size(), 2u);
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "Ann");

    // A 404 keeps the old tables and says why, without the credentials.
    web.remove("/players.csv");
    manager.edit("d1", [&](DataSource& s) { s.url = "http://ann:s3cret@" + web.url("/players.csv").substr(7); }, true);
    answers.clear();
    manager.refresh("d1", [&](const QString& e) { answers.push_back(e); });
    ASSERT_TRUE(test::serveUntil([&] { return answers.size() == 1; }, 15000));
    EXPECT_TRUE(answers[0].contains("Not Found")) << answers[0].toStdString();
    EXPECT_FALSE(answers[0].contains("s3cret"));
    EXPECT_EQ(d1().tables.at(0).rows.size(), 2u);
}

TEST_F(DataLoadingTest, ASilentServerTimesOutOnOneConnection)
{
    test::SilentServer silent;
    manager.webTimeoutMs = 1500;
    manager.edit("d1", [&](DataSource& s) { s.url = silent.url("/players.csv"); }, true);
    std::vector<QString> answers;
    for (int i = 0; i < 5; ++i) {
        manager.refresh("d1", [&](const QString& e) { answers.push_back(e); });
        test::serveFor(200);
    }
    ASSERT_TRUE(test::serveUntil([&] { return answers.size() == 5; }, 10000));
    manager.webTimeoutMs = 20000;
    EXPECT_EQ(silent.connections, 1);
    EXPECT_TRUE(answers[0].startsWith("No answer from http://127.0.0.1:")) << answers[0].toStdString();
    EXPECT_TRUE(answers[0].endsWith("within 2 s")) << answers[0].toStdString();
    EXPECT_EQ(d1().tables.size(), 2u);
}

TEST_F(DataLoadingTest, ReloadingAnInputReloadsEachBoundSourceOnce)
{
    test::FileServer web;
    web.put("/a.csv", "Name\nFromA\n");
    web.put("/b.csv", "Name\nFromB\n");
    manager.edit("d1", [&](DataSource& s) { s.url = web.url("/a.csv"); }, true);
    store.patch([&](ProductionState& s) { s.dataSources.push_back(DataSource{.id = "d2", .type = "Excel/CSV", .url = web.url("/b.csv")}); }, true);
    bind("t1|Name.Text", "Name");
    pull("t1", 0, {.id = "d2"});
    pull("t1", 2, {.id = "d2"});
    manager.refreshInput("t1");
    EXPECT_TRUE(test::serveUntil([&] { return fieldOf("t1", "Headline.Text").value == "FromB" && fieldOf("t1", "Name.Text").value == "FromA"; }, 10000));
    EXPECT_EQ(web.hits("/a.csv"), 1);
    EXPECT_EQ(web.hits("/b.csv"), 1);
}

// The loads' threads of this program still running.
int loadsRunning()
{
    int running = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        running += comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "kvn-datasource";
    }
    return running;
}

// A source's tables keep their part of the show's memory budget until the
// source goes; a load of a show since replaced is dropped, with all it took.
TEST_F(DataLoadingTest, TablesKeepTheirMemoryAndAReplacedShowsLoadsAreDropped)
{
    const QString folder = test::freshFolder(QStringLiteral("budget"));
    ASSERT_TRUE(test::writeFile(folder + "/players.csv", "Name\nAnn\nBen\n"));
    ASSERT_TRUE(test::writeFile(folder + "/items.xml", "<r>" + QByteArray("<i/>").repeated(500000) + "</r>"));
    manager.edit("d1", [&](DataSource& s) { s.url = (folder + "/players.csv").toStdString(); }, true);
    std::optional<QString> refreshed;
    manager.refresh("d1", [&](const QString& error) { refreshed = error; });
    ASSERT_TRUE(test::serveUntil([&] { return refreshed.has_value(); }, 15000));
    EXPECT_EQ(*refreshed, QString());
    ASSERT_NE(manager.find("d1"), nullptr);
    EXPECT_EQ(manager.memoryUsed(), tableBytes(manager.find("d1")->tables));
    store.patch([](ProductionState& s) { s.dataSources.clear(); }, true);
    manager.reconcile();
    EXPECT_EQ(manager.memoryUsed(), 0u) << "the source gone, its tables' part too";

    bool answered = false;
    manager.load(source("XML", (folder + "/items.xml").toStdString()), [&](std::vector<DataTable>, QString) { answered = true; });
    manager.showReplaced();
    EXPECT_TRUE(test::serveUntil([] { return loadsRunning() == 0; }, 15000));
    QCoreApplication::processEvents();  // what the load's thread posted before it ended
    EXPECT_FALSE(answered) << "a replaced show's load is dropped";
    EXPECT_EQ(manager.memoryUsed(), 0u);
}

TEST_F(DataSourcesTest, TheGlobalList)
{
    const QString folder = test::freshFolder(QStringLiteral("global"));
    ASSERT_TRUE(test::writeFile(folder + "/g.csv", "Name\nGlobal\n"));
    store.patchSettings([](AppSettings& s) { s.options.dataSourcesGlobal = true; });
    manager.edit("d1", [&](DataSource& s) { s.url = (folder + "/g.csv").toStdString(); }, true);
    manager.loadGlobal();  // no array yet: the show's list becomes the global list
    const Json saved = store.settings.ext.object()["dataSources"];
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["tables"], Json::array());
    EXPECT_EQ(saved[0]["id"], "d1");

    store.patchSettings([](AppSettings& s) { s.ext.editObject()["dataSources"] = 5; });
    manager.loadGlobal();  // not an array: replaced by the show's list
    EXPECT_EQ(store.settings.ext.object()["dataSources"], saved);

    store.patchSettings([&](AppSettings& s) {
        Json list = saved;
        list.push_back(Json{{"id", "bad"}, {"loop", "yes"}});
        s.ext.editObject()["dataSources"] = list;
    });
    store.patch([](ProductionState& s) { s.dataSources = {DataSource{.id = "own"}}; }, true);
    manager.loadGlobal();
    ASSERT_EQ(store.state.dataSources.size(), 1u);
    // Reloaded from its file, off the GUI thread.
    EXPECT_TRUE(test::serveUntil([&] { return !d1().tables.empty() && !d1().tables[0].rows.empty(); }, 10000));
    EXPECT_EQ(d1().tables.at(0).rows.at(0).at(0), "Global");

    store.patchSettings([](AppSettings& s) { s.options.dataSourcesGlobal = false; });
    manager.saveGlobal();
    EXPECT_TRUE(manager.globalText.empty());
    store.patch([](ProductionState& s) { s.dataSources = {DataSource{.id = "own"}}; }, true);
    manager.loadGlobal();
    EXPECT_EQ(store.state.dataSources.at(0).id, "own");
}

TEST_F(DataSourcesTest, ExportThenImportAppendsCopies)
{
    const QString folder = test::freshFolder(QStringLiteral("list-file"));
    QString error;
    ASSERT_TRUE(exportDataSources(store.state.dataSources, folder + "/DataSources.json", &error)) << error.toStdString();
    QFile file(folder + "/DataSources.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    const Json document = parseJson(written.toStdString());
    EXPECT_EQ(document["format"], "Kavren-datasources");
    EXPECT_EQ(document["dataSources"][0]["tables"], Json::array());
    EXPECT_TRUE(written.startsWith("{\n  \""));

    const DataSourceImport copies = importDataSources(manager, written);
    EXPECT_EQ(copies.appended, 1);
    EXPECT_TRUE(copies.error.isEmpty());
    const auto& list = store.state.dataSources;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[1].id, "d1");
    EXPECT_EQ(list[1].name, "Players");
    EXPECT_TRUE(list[1].tables.empty());

    const Json records = Json::array({
        Json{{"type", "SDI"}, {"id", "s"}},
        Json{{"name", "no type"}},
        Json{{"type", "Excel/CSV"}, {"id", "same"}, {"tables", Json::array({Json{{"name", "old"}}})}},
        Json{{"type", "Google Sheets"}, {"id", "same"}},
    });
    EXPECT_EQ(importDataSources(manager, QByteArray::fromStdString(records.dump())).appended, 2);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2].id, "same");
    EXPECT_NE(list[3].id, "same");
    EXPECT_FALSE(list[2].loop);
    EXPECT_EQ(list[2].options.get(), (Json{{"delimiter", ","}, {"header", true}}));
    EXPECT_TRUE(list[2].tables.empty());
    EXPECT_EQ(list[3].updateMs, 30000);

    const Json bad = Json{{"dataSources", Json::array({Json{{"type", "Text"}}, Json{{"type", "Text"}, {"url", 5}}})}};
    const DataSourceImport failed = importDataSources(manager, QByteArray::fromStdString(bad.dump()));
    EXPECT_EQ(failed.appended, 1);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(list.size(), 5u);  // the record before the bad one stays
    EXPECT_FALSE(importDataSources(manager, "{ not json").error.isEmpty());
    EXPECT_FALSE(importDataSources(manager, "5").error.isEmpty());

    EXPECT_FALSE(exportDataSources(store.state.dataSources, folder + "/missing/folder/DataSources.json", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DataLoadingTest, OversizedAndEndlessAnswersFailWithoutHoldingTheCaller)
{
    const QString folder = test::freshFolder(QStringLiteral("oversized"));
    const std::string big = (folder + "/big.csv").toStdString();
    {
        QFile file(QString::fromStdString(big));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(300) << 20));  // sparse: no disk taken
    }
    EXPECT_EQ(loadOf(source("Excel/CSV", big)).second, QString::fromStdString(big + " is larger than 64 MB"));

    test::EndlessServer flood(1 << 20, 0);
    const QString tooLarge = loadOf(source("Excel/CSV", flood.url("/endless.csv"))).second;
    EXPECT_TRUE(tooLarge.endsWith("/endless.csv is larger than 64 MB")) << tooLarge.toStdString();

    // One byte every half second keeps the transfer alive: the whole answer's deadline ends it.
    test::EndlessServer trickle(1, 500);
    manager.webTimeoutMs = 1000;
    const QString trickled = loadOf(source("Excel/CSV", trickle.url("/trickle.csv"))).second;
    manager.webTimeoutMs = 20000;
    EXPECT_TRUE(trickled.startsWith("No complete answer from http://127.0.0.1:")) << trickled.toStdString();
    EXPECT_TRUE(trickled.endsWith("within 3 s")) << trickled.toStdString();
}

}  // namespace
}  // namespace kvn
