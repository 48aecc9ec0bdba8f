/*
 * Turns named function calls into actions on a running browser page. A static table pairs each
 * name with its parameters and a step, and browserFunctions wraps each entry in a registration. A
 * call first finds its page through pageOf, which throws when there is none, and then runs the
 * step on it. Most steps only touch the page, while navigate also changes the stored production,
 * and the test command is split further by its text prefix.
 */
#include "sources/browser/browser_functions.h"

#include "app/engine_host.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/page_caller.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/browser/browser_rules.h"
#include "sources/browser/web_browser_source.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kvn {

namespace {

void navigate(EngineHost& host, WebBrowserSource& source, const std::string& reference, const std::string& value)
{
    Store& store = host.store();
    const InputState* input = store.findInput(reference);
    // The patch below matches inputs by key, so the reference is resolved first. When it finds no
    // input, the source's own id serves as the key.
    const std::string key = input ? input->key : source.id;
    const bool fromElsewhere = pastThisUser(host.caller());
    store.patch(
        [&](ProductionState& production) {
            for (InputState& each : production.inputs)
                if (each.key == key) {
                    each.source.path = value;
                    each.source.url.reset();  // the page is the one named now
                    namePage(each.source, value, fromElsewhere);
                }
        },
        true);
    // A source that has not started gets only the stored address. A started one loads at once,
    // using the normalised form, whereas the patch set path to the text as given.
    if (source.started()) {
        source.setUrl(normaliseBrowserUrl(std::string_view(value)));
        source.load(QUrl(source.url()), host.caller());
    }
}

// Takes "x,y" as fractions of the page: "0.5,0.25" on a 1280 by 720 page lands at 640, 180. A
// missing or unreadable number counts as 0, and forwardEvent clamps both to 0..1.
void click(WebBrowserSource& source, const QString& where)
{
    const QStringList parts = where.split(QLatin1Char(','));
    const double x = parts.size() > 0 ? parts[0].toDouble() : 0.0;
    const double y = parts.size() > 1 ? parts[1].toDouble() : 0.0;
    // The event's own points stay empty because forwardEvent takes the place from its second
    // argument. The press reports the left button as held, the release reports none.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    source.forwardEvent(&press, {x, y});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    source.forwardEvent(&release, {x, y});
}

// Sends a press and a release for each UTF-16 unit. The key code is 0, so the character travels
// only as the event's text; the position is not used for keys. Nothing reaches the page while
// keyboardEnabled is off.
void type(WebBrowserSource& source, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c), false, 1);
        source.forwardEvent(&press, {0.0, 0.0});
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c), false, 1);
        source.forwardEvent(&release, {0.0, 0.0});
    }
}

// The number passed to mid is the length of the prefix, 6 for "click:" and 5 for the others. A
// command that matches no branch does nothing.
void testCommand(EngineHost& host, WebBrowserSource& source, const QString& command)
{
    if (!source.started())
        return;
    if (command.startsWith(QLatin1String("click:"))) {
        click(source, command.mid(6));
    } else if (command.startsWith(QLatin1String("type:"))) {
        type(source, command.mid(5));
    } else if (command.startsWith(QLatin1String("eval:"))) {
        source.evalPrint(command.mid(5));
    } else if (command.startsWith(QLatin1String("load:"))) {
        // Goes straight to the page: unlike navigate, this neither changes the stored input nor
        // normalises the address.
        source.load(QUrl(command.mid(5)), host.caller());
    } else if (command == QLatin1String("kill")) {
        source.killRenderProcess();
    } else if (command == QLatin1String("killhost")) {
        // Ends the whole host process, where "kill" asks the host to end its renderer.
        source.killPageHost();
    } else if (command == QLatin1String("audible")) {
        source.printAudible();
    }
}

// The running page of the call's Input; every Browser name needs one.
WebBrowserSource& pageOf(EngineHost& host, const FunctionCall& call)
{
    WebBrowserSource* source = browserSourceFor(host.store(), call.input());
    if (!source)
        throw ApiError("Input is not a Web Browser input");
    return *source;
}

// The unused host parameter keeps the signature of BrowserStep, so both script names can point
// here directly.
void runScript(EngineHost&, WebBrowserSource& source, const FunctionCall& call)
{
    source.runScript(QString::fromStdString(call.value()));
}

using BrowserStep = void (*)(EngineHost& host, WebBrowserSource& source, const FunctionCall& call);

// One table entry. The step is a plain function pointer, so a lambda in the table must capture
// nothing and gets the host, page and call as arguments.
struct BrowserFunction {
    const char* name;
    FunctionParams params;
    BrowserStep step;
    FunctionRole role = FunctionRole::Listed;
    std::vector<FileUse> (*files)(const FunctionCall& call) = nullptr;  // the page it loads
};

constexpr FunctionParams kPage{FunctionParam::Input};
constexpr FunctionParams kPageValue{FunctionParam::Input, FunctionParam::Value};

const BrowserFunction kBrowserFunctions[] = {
    {"BrowserBack", kPage, [](EngineHost&, WebBrowserSource& source, const FunctionCall&) { source.goBack(); }},
    {"BrowserForward", kPage, [](EngineHost&, WebBrowserSource& source, const FunctionCall&) { source.goForward(); }},
    {"BrowserKeyboardDisabled", kPage,
     [](EngineHost&, WebBrowserSource& source, const FunctionCall&) {
         source.keyboardEnabled = false;
         // The Interact window is enabled while either flag is set, so this disables it only when
         // the mouse is off too. The flag itself is what makes forwardEvent refuse keys.
         source.updateInteractEnabled();
     }},
    {"BrowserKeyboardEnabled", kPage,
     [](EngineHost&, WebBrowserSource& source, const FunctionCall&) {
         source.keyboardEnabled = true;
         source.updateInteractEnabled();
     }},
    {"BrowserMouseDisabled", kPage,
     [](EngineHost&, WebBrowserSource& source, const FunctionCall&) {
         source.mouseEnabled = false;
         source.updateInteractEnabled();
     }},
    {"BrowserMouseEnabled", kPage,
     [](EngineHost&, WebBrowserSource& source, const FunctionCall&) {
         source.mouseEnabled = true;
         source.updateInteractEnabled();
     }},
    {"BrowserNavigate", kPageValue,
     [](EngineHost& host, WebBrowserSource& source, const FunctionCall& call) {
         navigate(host, source, call.input(), call.value());
     },
     FunctionRole::Listed, &valueAddressRead},
    {"BrowserReload", kPage, [](EngineHost&, WebBrowserSource& source, const FunctionCall&) { source.reload(); }},
    {"BrowserExecuteScript", kPageValue, &runScript, FunctionRole::Hidden},
    {"BrowserScript", kPageValue, &runScript, FunctionRole::Hidden},
    {"BrowserInteract", kPage,
     [](EngineHost&, WebBrowserSource& source, const FunctionCall&) { source.openInteract(); }, FunctionRole::Hidden},
    {"__BrowserTest", kPageValue,
     [](EngineHost& host, WebBrowserSource& source, const FunctionCall& call) {
         testCommand(host, source, QString::fromStdString(call.value()));
     },
     FunctionRole::Hidden},
};

}  // namespace

// The registrations keep a reference to `host`, which must outlive them. The step is copied into
// the closure.
std::vector<FunctionRegistration> browserFunctions(EngineHost& host)
{
    std::vector<FunctionRegistration> out;
    for (const BrowserFunction& function : kBrowserFunctions)
        out.push_back({.name = function.name,
                       .params = function.params,
                       .runCall = [&host, step = function.step](const FunctionCall& call) {
                           // The page is looked up at each call, so a registration holds no
                           // pointer to a source that may since have gone.
                           step(host, pageOf(host, call), call);
                       },
                       .role = function.role,
                       .files = function.files ? FilesUsed(function.files) : FilesUsed()});
    return out;
}

// pageOf is called only for its exception; the page it returns is ignored. "BrowserFoo" on an
// input without a page throws, while with a page the answer is false. "__BrowserTest" does not
// begin with "Browser" and skips the check.
bool checkOtherBrowserFunction(EngineHost& host, const FunctionCall& call)
{
    if (call.function().starts_with("Browser"))
        pageOf(host, call);
    return false;
}

}  // namespace kvn
