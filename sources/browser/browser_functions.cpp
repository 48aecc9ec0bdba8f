#include "sources/browser/browser_functions.h"

#include "app/engine_host.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/browser/browser_page.h"
#include "sources/browser/browser_rules.h"
#include "sources/browser/web_browser_source.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <cstdio>

namespace kvn {

namespace {

void navigate(EngineHost& host, WebBrowserSource& source, const std::string& reference, const std::string& value)
{
    Store& store = host.store();
    const InputState* input = store.findInput(reference);
    const std::string key = input ? input->key : source.id;
    store.patch(
        [&](ProductionState& production) {
            for (InputState& each : production.inputs)
                if (each.key == key)
                    each.source.path = value;
        },
        true);
    if (source.view()) {
        source.setUrl(normaliseBrowserUrl(QString::fromStdString(value)));
        source.view()->load(QUrl(source.url()));
    }
}

void click(WebBrowserSource& source, const QString& where)
{
    const QStringList parts = where.split(QLatin1Char(','));
    const double x = parts.size() > 0 ? parts[0].toDouble() : 0.0;
    const double y = parts.size() > 1 ? parts[1].toDouble() : 0.0;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    source.forwardEvent(&press, {x, y});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    source.forwardEvent(&release, {x, y});
}

void type(WebBrowserSource& source, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c), false, 1);
        source.forwardEvent(&press, {0.0, 0.0});
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c), false, 1);
        source.forwardEvent(&release, {0.0, 0.0});
    }
}

void testCommand(WebBrowserSource& source, const QString& command)
{
    if (!source.view())
        return;
    if (command.startsWith(QLatin1String("click:"))) {
        click(source, command.mid(6));
    } else if (command.startsWith(QLatin1String("type:"))) {
        type(source, command.mid(5));
    } else if (command.startsWith(QLatin1String("eval:"))) {
        source.evalPrint(command.mid(5));
    } else if (command.startsWith(QLatin1String("load:"))) {
        source.view()->load(QUrl(command.mid(5)));
    } else if (command == QLatin1String("kill")) {
        source.killRenderProcess();
    } else if (command == QLatin1String("audible")) {
        std::fprintf(stdout, "[browser] audible %d muted %d\n", source.page()->recentlyAudible() ? 1 : 0,
                     source.page()->isAudioMuted() ? 1 : 0);
        std::fflush(stdout);
    }
}

}  // namespace

bool handleBrowserFunction(EngineHost& host, const std::string& name, const FunctionCall& call)
{
    if (name.rfind("Browser", 0) != 0 && name != "__BrowserTest")
        return false;
    WebBrowserSource* source = browserSourceFor(host.store(), call.input());
    if (!source)
        throw ApiError("Input is not a Web Browser input");
    const std::string value = call.value();
    QWebEngineView* view = source->view();
    if (name == "BrowserNavigate") {
        navigate(host, *source, call.input(), value);
    } else if (name == "BrowserBack") {
        if (view)
            view->back();
    } else if (name == "BrowserForward") {
        if (view)
            view->forward();
    } else if (name == "BrowserReload") {
        if (view)
            view->reload();
    } else if (name == "BrowserMouseEnabled" || name == "BrowserMouseDisabled") {
        source->mouseEnabled = name == "BrowserMouseEnabled";
        source->updateInteractEnabled();
    } else if (name == "BrowserKeyboardEnabled" || name == "BrowserKeyboardDisabled") {
        source->keyboardEnabled = name == "BrowserKeyboardEnabled";
        source->updateInteractEnabled();
    } else if (name == "BrowserExecuteScript" || name == "BrowserScript") {
        if (view)
            source->page()->runJavaScript(QString::fromStdString(value), QWebEngineScript::MainWorld);
    } else if (name == "BrowserInteract") {
        source->openInteract();
    } else if (name == "__BrowserTest") {
        testCommand(*source, QString::fromStdString(value));
    } else {
        return false;
    }
    return true;
}

}  // namespace kvn
