// Kavren as a user runs it with data sources: a show whose Title inputs are
// bound to tables this test serves from its own loopback web server, driven
// over the HTTP API and judged by the field texts the XML state answers.
#include "datasource_test_tools.h"
#include "model/app_settings.h"
#include "model/json.h"
#include "model/presets.h"
#include "model/settings_file.h"
#include "support/free_port.h"
#include "support/own_ports.h"
#include "support/serve_events.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

constexpr int kStartMs = 30000;
constexpr int kTimeoutMs = 3000;  // the program's web time-out in this test

// Rows count from zero: Ann is 0, Bo 1 and Cy 2. Ann and Cy share a team, so a step between them
// shows in the headline alone.
const std::string kPlayersCsv = "Name,Team,Number\nAnn,Reds,7\nBo,Blues,11\nCy,Reds,23\n";

// A fixture that cannot be opened gives an empty body, which shows up later as fields that do not
// take their expected text.
QByteArray servedFixture(const char* name)
{
    QFile f(QStringLiteral(KVN_TEST_DATA "/datasources/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With loop set, a step past either end comes round to the other. The source is reloaded each
// second, and the same period applies to its automatic steps once they are switched on.
DataSource dataSource(const std::string& id, const std::string& name, const std::string& type, const std::string& url)
{
    DataSource s;
    s.id = id;
    s.name = name;
    s.type = type;
    s.url = url;
    s.loop = true;
    s.updateMs = 1000;
    s.autoNextSeconds = 1;
    return s;
}

// An empty row makes the field follow the source's selected row, as the first title's headline
// does; a number pins it to that row.
DataSourceBinding pullFrom(const std::string& id, const std::string& table, const std::string& column,
                           const std::string& row = {})
{
    DataSourceBinding b;
    b.id = id;
    b.table = table;
    b.column = column;
    b.row = row;
    return b;
}

// Runs the real program against web servers that live in this process. The files must be served
// and the settings and show written before the program starts, and requests to it go through once
// its log says the API is up. While the test waits it has to keep its own servers answering, which
// is why waits use serveUntil, serveFor and whileServing instead of a plain sleep.
class ProgramDataSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        web.put("/players.csv", kPlayersCsv);
        web.put("/players.xlsx", servedFixture("players.xlsx").toStdString());
        web.put("/feed.rss", servedFixture("feed.rss").toStdString());
        web.put("/data.json", servedFixture("nested.json").toStdString());

        AppSettings settings;
        // Done before the settings are sealed and written, because the client below connects to
        // this same port.
        ownPorts(settings.web);
        settings.display.frameRate = "PAL 25p";  // half the default: fewer frames drawn while it waits, none counted
        const std::optional<Json> sealed = sealedSettingsDocument(settings);
        // A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_TRUE(sealed);
        ASSERT_TRUE(writeFile(data + "/settings.json", QByteArray::fromStdString(dumpJson(*sealed, 2))));
        ASSERT_TRUE(writeFile(data + "/show.kavr", QByteArray::fromStdString(Presets::document(show()))));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KVN_DATASOURCE_TIMEOUT_MS", QString::number(kTimeoutMs));
        // The environment is read when the process starts, so the shorter time-out has to be in
        // place before that.
        kavren.setProcessEnvironment(env);
        kavren.start(QStringLiteral(KVN_KAVREN_BIN), {QStringLiteral("--user-data"), data});
        ASSERT_TRUE(kavren.waitForStarted(kStartMs));
        // A started process is not yet a listening one. Without this wait the first request could
        // be refused.
        ASSERT_TRUE(serveUntil([&] { return log().contains("TCP API: "); })) << log().constData();
        http = std::make_unique<httplib::Client>("127.0.0.1", settings.web.port);
        http->set_read_timeout(20);
    }
    void TearDown() override
    {
        // The process is not running if SetUp stopped early or the program ended by itself.
        // Waiting after the kill keeps QProcess from being destroyed with a live child.
        if (kavren.state() != QProcess::NotRunning) {
            kavren.kill();
            kavren.waitForFinished(5000);
        }
    }

    // Three title inputs: the first bound to the players' CSV by a pull
    // binding (Headline) and a push binding (Description), the second to the
    // workbook and the feed, the third to the JSON; and one silent source.
    ProductionState show()
    {
        ProductionState s;
        s.inputs = {titleInput("t1", {"Headline.Text", "Description.Text"}),
                    titleInput("t2", {"Headline.Text", "Description.Text"}),
                    titleInput("t3", {"Headline.Text", "Description.Text"})};
        // Input numbers start at 1, unlike the index.
        for (std::size_t i = 0; i < s.inputs.size(); ++i) {
            s.inputs[i].number = int(i + 1);
            s.inputs[i].gt->templateId = "classic-Blue";
        }
        s.inputs[0].gt->fields[0].dataSource = pullFrom("p", "", "Name");
        s.inputs[1].gt->fields[0].dataSource = pullFrom("w", "Teams", "City", "2");
        s.inputs[1].gt->fields[1].dataSource = pullFrom("f", "", "title", "1");
        s.inputs[2].gt->fields[0].dataSource = pullFrom("j", "", "n", "2");
        DataSource players = dataSource("p", "players", "Excel/CSV", web.url("/players.csv"));
        // A push binding is stored with the source and not with the field: its option name holds
        // the input key and the field, its value the column.
        players.options = Json{{"delimiter", ","}, {"header", true}, {"bind|t1|Description.Text", "Team"}};
        s.dataSources = {players, dataSource("w", "workbook", "Excel/CSV", web.url("/players.xlsx?raw=1")),
                         dataSource("f", "feed", "RSS", web.url("/feed.rss")),
                         dataSource("j", "numbers", "JSON", web.url("/data.json")),
                         dataSource("s", "silent", "Excel/CSV", silent.url("/never.csv"))};
        // Index 3 is the JSON source, so this depends on the order of the list above. The path
        // leads to the array inside the document whose entries become the rows.
        s.dataSources[3].options = Json{{"path", "data.items"}};
        return s;
    }

    // Reads the whole log again at each call. Before the file exists the result is empty, so a
    // poll simply finds nothing and goes on.
    QByteArray log() const
    {
        QFile f(data + "/logs/kavren.log");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Sends the value percent-encoded, since a path or a list with commas, blanks or an ampersand
    // would otherwise break the form. Status 0 means that no reply came at all.
    std::pair<int, std::string> run(const std::string& function, const std::string& value)
    {
        const std::string form = "Function=" + function + "&Value=" +
                                 QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
        const auto reply = whileServing([&] { return http->Post("/api/", form, "application/x-www-form-urlencoded"); });
        return reply ? std::pair{reply->status, reply->body} : std::pair{0, std::string()};
    }

    // Asks for a single text by XPath. A failure comes back as its status in angle brackets, such
    // as <404>, or <0> without a reply; that equals no expected text and is readable in a test's
    // message.
    std::string field(const char* input, const char* name)
    {
        const std::string xpath = "//input[@key='" + std::string(input) + "']/text[@name='" + name + "']";
        const auto reply = whileServing([&] {
            return http->Get("/api/?XPath=" + QUrl::toPercentEncoding(QString::fromStdString(xpath)).toStdString());
        });
        return reply && reply->status == 200 ? reply->body : "<" + std::to_string(reply ? reply->status : 0) + ">";
    }

    // Both texts must match in one poll. They are two requests, and the row may change between
    // them, in which case the next poll decides.
    bool fieldsBecome(const char* input, const std::string& headline, const std::string& description, int ms = 5000)
    {
        return serveUntil([&] { return field(input, "Headline.Text") == headline && field(input, "Description.Text") == description; }, ms);
    }

    // The servers are declared before the process and so are destroyed after it; their addresses
    // are also needed by show() during SetUp.
    FileServer web;
    SilentServer silent;
    QString data = freshFolder(QStringLiteral("datasources-data"));
    QProcess kavren;
    std::unique_ptr<httplib::Client> http;
};

TEST_F(ProgramDataSources, RowsReloadsAndFailuresReachTheTitleFields)
{
    ASSERT_EQ(run("OpenPreset", (data + "/show.kavr").toStdString()).first, 200);
    ASSERT_TRUE(fieldsBecome("t1", "Ann", "Reds")) << field("t1", "Headline.Text");
    EXPECT_TRUE(fieldsBecome("t2", "Bergen", "First"));      // a workbook despite the query
    EXPECT_TRUE(serveUntil([&] { return field("t3", "Headline.Text") == "2"; }, 5000));

    // The parameter is source, table and row, where the table of a CSV is its file name and row 2
    // is the third one, Cy.
    EXPECT_EQ(run("DataSourceSelectRow", "players,players.csv,2").first, 200);
    EXPECT_TRUE(fieldsBecome("t1", "Cy", "Reds", 1000));
    EXPECT_EQ(run("DataSourceNextRow", "players").first, 200);  // looping
    EXPECT_TRUE(fieldsBecome("t1", "Ann", "Reds", 1000));
    // The name is found despite blanks and capitals, and a step back from row 0 comes round to Cy.
    EXPECT_EQ(run("DataSourcePreviousRow", " PLAYERS ").first, 200);
    EXPECT_TRUE(fieldsBecome("t1", "Cy", "Reds", 1000));

    EXPECT_EQ(run("DataSourceAutoNextOn", "players").first, 200);
    // From Cy the automatic steps go to Ann and then Bo, one each second; 2500 ms leaves room for
    // a late one.
    EXPECT_TRUE(fieldsBecome("t1", "Ann", "Reds", 2500));
    EXPECT_TRUE(fieldsBecome("t1", "Bo", "Blues", 2500));
    EXPECT_EQ(run("DataSourceAutoNextOff", "players").first, 200);
    // Automatic stepping is off by now, so the row stays where it is put. An empty table name is
    // accepted.
    EXPECT_EQ(run("DataSourceSelectRow", "players,,0").first, 200);
    ASSERT_TRUE(fieldsBecome("t1", "Ann", "Reds", 1000));

    // A changed file shows within the reload interval and a little.
    web.put("/players.csv", "Name,Team,Number\nAnna,Greens,7\n");
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(fieldsBecome("t1", "Anna", "Greens", 4000));
    // The reload interval is 1000 ms, and the rest is slack. The longer wait above lets a slow
    // reload be reported as slow and not as missing.
    EXPECT_LT(clock.elapsed(), 2500);

    // A 404 keeps the last cells.
    web.remove("/players.csv");
    // Long enough for at least two reloads, which this process must keep answering with the 404.
    serveFor(2500);
    EXPECT_EQ(field("t1", "Headline.Text"), "Anna");
    EXPECT_TRUE(log().contains("Data source refresh failed: Error transferring")) << log().constData();

    const auto unknown = run("DataSourceNextRow", "x");
    EXPECT_EQ(unknown.first, 500);
    EXPECT_EQ(unknown.second, "Data Source not found: x");

    // The silent server: its loads time out, and while one waits the reload
    // ticks add no connection: at most one new connection per time-out.
    const QByteArray timedOut = "Data source refresh failed: No answer from " + QByteArray::fromStdString(silent.url("/never.csv"));
    ASSERT_TRUE(serveUntil([&] { return log().contains(timedOut); }, kTimeoutMs * 3)) << log().constData();
    // Counted after the first time-out is in the log, so at least one connection has been made.
    const int before = silent.connections;
    EXPECT_GE(before, 1);
    // The window of 2900 ms is shorter than the time-out of 3000, so at most one load can end and
    // be followed by another. A connection for each reload tick would add two or three.
    serveFor(kTimeoutMs - 100);
    EXPECT_LE(silent.connections - before, 1);
}

}  // namespace
}  // namespace kvn::test
