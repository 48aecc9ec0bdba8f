// The script object's core: named functions, the show and the settings as
// JSON, and the registries modules fill. Nothing a function, a route or a
// hook throws reaches the script engine: its message becomes the result.
#include "harness/test_api.h"

#include "app/function_catalog.h"
#include "app/http_routes.h"
#include "app/log.h"
#include "app/input_pages.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/test_hooks.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "model/chosen_folders.h"
#include "model/function_registry.h"
#include "model/json.h"
#include "model/later_reply.h"
#include "model/store.h"
#include "remote/scripts/vb/translate_vbnet.h"
#include "remote/state_publisher.h"

#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

constexpr int kLaterWaitMs = 60000;

// Compact, members in name order, UTF-8 kept; a text that is not valid
// UTF-8 gets replacement characters instead of failing the method.
QString compactJson(const Json& value)
{
    return QString::fromStdString(dumpJson(value));
}

// Runs `call` the way local controls do: the empty text on success, else
// the failure's message (tryExecute logs it as a warning).
// A call that answers later (a file read beside the GUI thread) is waited
// for here, the event loop running, as a script's call would be.
QString runCall(Engine& engine, const FunctionCall& call)
{
    std::string error;
    std::shared_ptr<LaterReply> later;
    try {
        LaterScope scope;
        const bool done = engine.tryExecute(call, &error);
        later = scope.reply();
        if (!done)
            return QString::fromStdString(error);
    } catch (...) {  // tryExecute passes on what is no std::exception
        return QString::fromStdString("Function failed: " + call.function());
    }
    if (!later)
        return {};
    QEventLoop loop;
    // Both outlive this wait: the answer may come after it gave up.
    auto outcome = std::make_shared<std::optional<LaterReply::Outcome>>();
    later->then([outcome, waiting = QPointer<QEventLoop>(&loop)](const LaterReply::Outcome& o) {
        *outcome = o;
        if (waiting)
            waiting->quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(kLaterWaitMs);
    if (!*outcome)
        loop.exec();
    if (!*outcome)
        return QString::fromStdString(call.function() + ": no answer within " + std::to_string(kLaterWaitMs / 1000) + " s");
    return (*outcome)->ok ? QString() : QString::fromStdString((*outcome)->text);
}

// A JSON value as a function parameter: a text as it stands, anything else
// in its compact JSON form.
std::string parameterText(const Json& value)
{
    return value.is_string() ? value.get<std::string>() : dumpJson(value);
}

// Every item of the parsed parameter text as a parameter of `call`.
void addParameters(const Json& params, FunctionCall& call)
{
    if (params.is_object()) {
        for (const auto& [name, value] : params.items())
            call.params[name] = parameterText(value);
    } else if (params.is_array()) {
        for (std::size_t i = 0; i < params.size(); ++i)
            call.params[std::to_string(i)] = parameterText(params[i]);
    } else {
        call.params[""] = parameterText(params);
    }
}

// The titles of a registry's entries, in its order.
template <typename Entries>
Json titlesOf(const Entries& entries)
{
    Json out = Json::array();
    for (const auto& entry : entries)
        out.push_back(entry.title.toStdString());
    return out;
}

}  // namespace

QString TestApi::exec(const QString& fn, const QString& input, const QString& value)
{
    return runCall(engine_, makeFunctionCall(fn.toStdString(), input.toStdString(), value.toStdString()));
}

QString TestApi::execJson(const QString& fn, const QString& paramsJson)
{
    FunctionCall call = makeFunctionCall(fn.toStdString());
    try {
        addParameters(parseJson(paramsJson.toStdString()), call);
    } catch (const std::exception&) {
        return QStringLiteral("bad JSON");
    }
    return runCall(engine_, call);
}

QString TestApi::state()
{
    return compactJson(Json(engine_.store().state));
}

QString TestApi::settings()
{
    return compactJson(Json(engine_.store().settings));
}

QString TestApi::functions()
{
    const FunctionRegistry& registry = functionRegistry();
    Json list = Json::array();
    for (const FunctionInfo& info : functionCatalog()) {
        Json params = Json::array();
        if (const FunctionRegistration* function = registry.find(info.name))
            for (const FunctionParam param : function->params.list())
                params.push_back(std::string(functionParamName(param)));
        list.push_back({{"name", info.name},
                        {"category", info.category},
                        {"description", info.description},
                        {"params", std::move(params)}});
    }
    return compactJson(list);
}

QString TestApi::route(const QString& segment, const QString& path)
{
    const std::optional<HttpRouteHandler> handler = findHttpRoute(segment.toStdString());
    if (!handler)
        return {};
    HttpRequest request;
    request.method = "GET";
    request.path = path.isEmpty() ? "/" + segment.toStdString() : path.toStdString();
    try {
        return QString::fromStdString((*handler)(request).body);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Route failed: ") + segment;
    }
}

namespace {

// Hooks and files are how a script tells the peers outside to act, and
// they read the program through its servers, which answer from the state
// the GUI thread published: what the script did in the event-loop turn it
// runs in is published first, as it would be once the turn ended.
void peersSeeTheScript() { net::publishAfterCall(); }

}  // namespace

QString TestApi::hook(const QString& name, const QString& arg)
{
    peersSeeTheScript();
    const TestHookEntry* entry = testHookRegistry().find(name.toStdString());
    if (!entry || !entry->run)
        return QStringLiteral("no hook ") + name;
    const TestHook run = entry->run;  // the hook may register hooks
    try {
        return QString::fromStdString(run(arg.toStdString()));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Hook failed: ") + name;
    }
}

QString TestApi::dialogs()
{
    std::vector<std::string> names;
    for (const DialogEntry& dialog : dialogRegistry())
        names.push_back(dialog.name);
    std::sort(names.begin(), names.end());  // by code unit
    const Json report = {{"dialogs", names},
                         {"settingsTabs", titlesOf(settingsTabRegistry())},
                         {"inputPages", titlesOf(uiHookRegistry())},
                         {"tools", titlesOf(windowList())}};
    return compactJson(report);
}

QString TestApi::readFile(const QString& path)
{
    kvn::flushLogFile();  // the log may be the file read: what was logged before is in it
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void TestApi::chooseFolder(const QString& folder) { kvn::chooseFolder(engine_.store(), folder); }

bool TestApi::fileExists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool TestApi::writeFile(const QString& path, const QString& text)
{
    peersSeeTheScript();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

QString TestApi::vbToJs(const QString& vb)
{
    return QString::fromStdString(translateVbNet(vb.toStdString()));
}

}  // namespace kvn
