// The script object's device lists and tool drivers in this process: the
// source lists, the output status hook and what it pins, and the web
// addresses caught while a script runs and given back after it.
#include "app/module_context.h"
#include "app/test_hooks.h"
#include "harness/harness_hooks.h"
#include "model/outputs_status_pin.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/network_source_lists.h"
#include "script_fixture.h"

#include <QDesktopServices>
#include <QJSEngine>
#include <QUrl>

namespace kvn::test {
namespace {

// The output status hook as the harness module adds it, over this process's store.
class ToolDrivers : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        harness::addOutputsStatusDriver(testHookRegistry(), engine.store());
    }
};

TEST_F(ToolDrivers, SourceListsAndTheOutputStatusHook)
{
    EXPECT_EQ(run("kvn.syphonServers() + kvn.syphonOutputs() + kvn.omtSources()"), "[][][]");
    NetworkSourceLists& lists = *programContext().sourceLists;
    lists.add({"OMT", [] { return std::vector<std::string>{"STUDIO (Cam 1)", "Ünïcode"}; }});
    EXPECT_EQ(run("kvn.omtSources()"), QString::fromUtf8("[\"STUDIO (Cam 1)\",\"Ünïcode\"]"));
    lists.remove("OMT");

    EXPECT_EQ(run(R"(kvn.hook("setOutputsStatus", '{"recording":true,"recordingStart":5,"srt":[true,false,true]}'))"),
              "ok");
    const OutputsStatus& status = Store::instance().state.outputsStatus;
    EXPECT_TRUE(status.recording);
    EXPECT_EQ(status.recordingStart, 5.0);
    EXPECT_EQ(status.srt, (std::vector<bool>{true, false, true, false, false, false, false, false}));
    EXPECT_TRUE(outputsStatusPinned());
    const QString state = run("kvn.outputsState()");
    EXPECT_TRUE(state.contains("\"recording\":true")) << state.toStdString();
    EXPECT_TRUE(state.contains("\"recordingStart\":5")) << state.toStdString();

    // Wrong shapes are answered, not applied.
    EXPECT_EQ(run(R"(kvn.hook("setOutputsStatus", '[1]'))"), "expected a JSON object");
    EXPECT_NE(run(R"(kvn.hook("setOutputsStatus", '{"recording":"yes"}'))"), "ok");
    EXPECT_TRUE(Store::instance().state.outputsStatus.recording);
    EXPECT_EQ(run(R"(kvn.hook("setOutputsStatus", '{"recording":false,"pinned":false}'))"), "ok");
    EXPECT_FALSE(outputsStatusPinned());
}

TEST_F(ToolDrivers, WebAddressesOpenedAreCaughtNotBrowsed)
{
    QJSEngine script;
    auto* api = new TestApi(&script, engine);
    EXPECT_EQ(api->openedUrls(), "");
    api->captureUrls();
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl("https://example.org/a#new&v=1&os=Debian%20GNU%2FLinux")));
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl("http://example.org/b")));
    const QStringList urls = api->openedUrls().split('\n');
    ASSERT_EQ(urls.size(), 2);
    EXPECT_TRUE(urls[0].startsWith("https://example.org/a#new&v=1&os=Debian")) << urls[0].toStdString();
    EXPECT_EQ(urls[1], "http://example.org/b");
    delete api;  // gives the schemes back before it goes
    EXPECT_EQ(run("kvn.openFiles('')"), "0");
}

}  // namespace
}  // namespace kvn::test
