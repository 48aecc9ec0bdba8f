// Device lists and tool drivers: the network sources the program sees, the
// live output status, dialogs by name, files opened as the program opens
// them, and the web addresses it opens, caught instead of browsed.
//   kvn.hook("setOutputsStatus", '{"recording":true,"recordingStart":...}')
// sets run-time output status fields (never saved) and pins them, so that
// the bars can be checked before the outputs exist; '{"pinned":false}'
// hands them back to the output controller.
#include "app/audio_settings_hooks.h"
#include "app/colour_match_hooks.h"
#include "app/input_select_hooks.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "app/settings_tabs.h"
#include "app/startup_hooks.h"
#include "app/test_hooks.h"
#include "app/updater/update_check.h"
#include "engine/engine.h"
#include "engine/status_alerts.h"
#include "harness/harness_hooks.h"
#include "harness/test_api.h"
#include "model/outputs_status.h"
#include "model/outputs_status_pin.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/network_source_lists.h"
#include "ui/inputselect/input_select.h"
#include "ui/main/tools_menu.h"
#include "ui/main/window_glue.h"
#include "ui/updater/updater_ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTimer>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

const char* const kCapturedSchemes[] = {"https", "http", "file"};

// The addresses one script object caught, and whether the script object
// is the desktop's handler of the captured schemes. Found by its name: the
// class has no meta-object of its own, so findChild<UrlCapture*> would take
// any child (a timer) for it.
class UrlCapture : public QObject {
public:
    explicit UrlCapture(QObject* parent) : QObject(parent) { setObjectName(kName); }

    static constexpr const char* kName = "kvnUrlCapture";
    QStringList urls;
    bool handling = false;
};

UrlCapture* findUrlCapture(TestApi* api)
{
    return static_cast<UrlCapture*>(
        api->findChild<QObject*>(QLatin1String(UrlCapture::kName), Qt::FindDirectChildrenOnly));
}

UrlCapture* urlCapture(TestApi* api)
{
    if (UrlCapture* capture = findUrlCapture(api))
        return capture;
    return new UrlCapture(api);
}

QString jsonText(const Json& value)
{
    return QString::fromStdString(value.dump());
}

// The status fields a script may set, by their JSON names.
template <typename T>
struct StatusField {
    const char* name;
    T OutputsStatus::*member;
};
const StatusField<bool> kFlags[] = {{"recording", &OutputsStatus::recording},   {"external", &OutputsStatus::external},
                                    {"multiCorder", &OutputsStatus::multiCorder}, {"fullscreen", &OutputsStatus::fullscreen},
                                    {"ndiOff", &OutputsStatus::ndiOff},         {"omtOff", &OutputsStatus::omtOff},
                                    {"playList", &OutputsStatus::playList}};
const StatusField<double> kTimes[] = {{"recordingStart", &OutputsStatus::recordingStart},
                                      {"streamingStart", &OutputsStatus::streamingStart}};
const StatusField<std::int64_t> kCounts[] = {{"recordingFrames", &OutputsStatus::recordingFrames},
                                            {"recordingDropped", &OutputsStatus::recordingDropped},
                                            {"streamingFrames", &OutputsStatus::streamingFrames},
                                            {"streamingDropped", &OutputsStatus::streamingDropped}};
const StatusField<std::vector<bool>> kLists[] = {
    {"streaming", &OutputsStatus::streaming}, {"streamingDown", &OutputsStatus::streamingDown},
    {"srt", &OutputsStatus::srt},             {"srtConnected", &OutputsStatus::srtConnected},
    {"fullscreenOn", &OutputsStatus::fullscreenOn}};

// Lists keep their length: a shorter list sets its first entries.
void readStatus(const Json& patch, OutputsStatus& status)
{
    for (const auto& field : kFlags)
        if (patch.contains(field.name))
            status.*field.member = patch.at(field.name).get<bool>();
    for (const auto& field : kTimes)
        if (patch.contains(field.name))
            status.*field.member = patch.at(field.name).get<double>();
    for (const auto& field : kCounts)
        if (patch.contains(field.name))
            status.*field.member = patch.at(field.name).get<std::int64_t>();
    for (const auto& field : kLists) {
        if (!patch.contains(field.name))
            continue;
        std::vector<bool>& bits = status.*field.member;
        const Json& values = patch.at(field.name);
        for (std::size_t i = 0; i < bits.size() && i < values.size(); ++i)
            bits[i] = values.at(i).get<bool>();
    }
}

std::string setOutputsStatus(Store& store, const std::string& arg)
{
    const Json patch = parseJson(arg);
    if (!patch.is_object())
        return "expected a JSON object";
    OutputsStatus status = store.state.outputsStatus;
    readStatus(patch, status);  // throws on a wrong type: the hook's answer
    outputsStatusPinned() = !patch.contains("pinned") || patch.at("pinned").get<bool>();
    store.patch([&](ProductionState& show) { show.outputsStatus = status; }, false);
    return "ok";
}

}  // namespace

void harness::addOutputsStatusDriver(TestHookRegistry& hooks, Store& store)
{
    hooks.add({"setOutputsStatus", [&store](const std::string& arg) { return setOutputsStatus(store, arg); }});
}

QString TestApi::omtSources()
{
    Json names = Json::array();
    for (const std::string& name : networkSources(programContext().sourceLists, "OMT"))
        names.push_back(name);
    return jsonText(names);
}

QString TestApi::syphonServers()
{
    return QStringLiteral("[]");
}

QString TestApi::syphonOutputs()
{
    return QStringLiteral("[]");
}

QString TestApi::outputsState()
{
    return jsonText(Json(engine_.store().state.outputsStatus));
}

QString TestApi::alert()
{
    return QString::fromStdString(currentAlert());
}

void TestApi::openDialog(const QString& name)
{
    runFunctionOrNotice(name);
}

void TestApi::openDialogAsync(const QString& name)
{
    QTimer::singleShot(0, qApp, [name] { runFunctionOrNotice(name); });
}

void TestApi::openSettings(const QString& tab)
{
    kvn::openSettings(tab);
}

void TestApi::openAudioSettings(const QString& target)
{
    kvn::openAudioSettings(target.toStdString());
}

QString TestApi::colourMatch(const QString& key, const QString& cmd)
{
    return kvn::colourMatchTestHook(key.toStdString(), cmd);
}

void TestApi::openInputSettings(const QString& key, const QString& tab)
{
    kvn::openInputSettings(key.toStdString(), tab);
}

QString TestApi::updateAvailable()
{
    return updater::availableVersion();
}

void TestApi::checkUpdate()
{
    updater::check(false);
}

void TestApi::openUpdate()
{
    // Through the updater module's hook, which knows the show's store.
    QTimer::singleShot(0, qApp, [] {
        if (const auto& show = updater::checkHooks().showUpdateDialog)
            show();
    });
}

void TestApi::openInputSelect(const QString& kind)
{
    QTimer::singleShot(0, qApp, [&engine = engine_, kind] { kvn::openInputSelect(engine, kind); });
}

void TestApi::openInputSelectModeless(const QString& kind) { openInputSelectWindow(engine_, kind); }

bool TestApi::snapshotInputSelect(const QString& kind, const QString& png)
{
    return testInputSelect(engine_, kind, png);
}

void TestApi::changeInputModeless(const QString& key) { changeInput(key.toStdString(), false, false); }

void TestApi::openToolsMenu()
{
    QTimer::singleShot(0, qApp, [] { showToolsMenu(QPoint(400, 900)); });
}

int TestApi::openFiles(const QString& pathsJoined)
{
    const auto& open = startupHooks().openFiles;
    return open ? open(pathsJoined.split(QLatin1Char('|'))) : 0;
}

void TestApi::captureUrls()
{
    UrlCapture* capture = urlCapture(this);
    for (const char* scheme : kCapturedSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "urlOpened");
    capture->handling = true;
}

void TestApi::releaseUrlCapture()
{
    UrlCapture* capture = findUrlCapture(this);
    if (!capture || !capture->handling)
        return;
    for (const char* scheme : kCapturedSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    capture->handling = false;
}

void TestApi::urlOpened(const QUrl& u)
{
    urlCapture(this)->urls << u.toString();
}

QString TestApi::openedUrls()
{
    return urlCapture(this)->urls.join(QLatin1Char('\n'));
}

}  // namespace kvn
