// Module "sendkeys": the functions "SendKeys", which types its Value into
// the focused application through XTest, and "__SendKeysParse", which only
// checks the grammar. The keystrokes go out one each 4 ms from the event
// loop, not in one wait, so a long text never holds the GUI thread.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "platform/key_injector.h"
#include "remote/shortcuts/send_keys.h"

#include <QCoreApplication>
#include <QTimer>
#include <deque>
#include <memory>

namespace kvn {
namespace {

constexpr int kKeystrokeGapMs = 4;
// Key codes lent to characters the keyboard map lacks are given back once
// the windows have read the keys: this long after the last keystroke.
constexpr int kKeymapRestoreMs = 500;

// The display connection, opened on first use and kept, and the keystrokes
// still to type. GUI thread.
class Typist {
public:
    Typist()
    {
        typing_.setInterval(kKeystrokeGapMs);
        QObject::connect(&typing_, &QTimer::timeout, [this] { typeNext(); });
        restore_.setSingleShot(true);
        QObject::connect(&restore_, &QTimer::timeout, [this] { restoreNow(); });
    }

    // The first keystroke goes now unless one went within a gap (then its
    // failure is the caller's); the rest follow in order, after any waiting.
    void type(const std::vector<Keystroke>& keystrokes)
    {
        KeyInjector& keys = injector();
        auto next = keystrokes.begin();
        if (!typing_.isActive())  // it runs one gap past the last keystroke
            sendKeystroke(*next++, keys);
        waiting_.insert(waiting_.end(), next, keystrokes.end());
        if (!typing_.isActive())
            typing_.start();
        restore_.start(kKeymapRestoreMs);
    }

    void restoreNow()
    {
        if (injector_)
            injector_->restoreKeymap();
    }

    // The program quits: nothing more is typed, the map is given back.
    void end()
    {
        waiting_.clear();
        typing_.stop();
        restore_.stop();
        restoreNow();
    }

private:
    KeyInjector& injector()
    {
        if (!injector_)
            injector_ = openXTestInjector(nullptr);
        if (!injector_)
            throw ApiError("SendKeys: no display to type into");
        return *injector_;
    }

    // A key the display refuses ends the text: it is logged, as its caller
    // has had its answer.
    void typeNext()
    {
        if (waiting_.empty()) {
            typing_.stop();
            return;
        }
        const Keystroke keystroke = waiting_.front();
        waiting_.pop_front();
        try {
            sendKeystroke(keystroke, *injector_);
        } catch (const ApiError& e) {
            qWarning("%s; %zu keystrokes after it were not typed", e.what(), waiting_.size());
            waiting_.clear();
        }
        restore_.start(kKeymapRestoreMs);
    }

    std::unique_ptr<KeyInjector> injector_;
    std::deque<Keystroke> waiting_;
    QTimer typing_;
    QTimer restore_;
};

Typist& typist()
{
    static Typist* instance = new Typist;  // never destroyed: its timers must not outlive the application
    return *instance;
}

// Every name is checked before anything is typed.
void sendKeys(FunctionContext& c)
{
    const std::vector<Keystroke> keystrokes = parseSendKeys(QString::fromStdString(c.value));
    if (keystrokes.empty())
        return;
    checkKeyNames(keystrokes);
    typist().type(keystrokes);
}

void parseOnly(FunctionContext& c) { parseSendKeys(QString::fromStdString(c.value)); }

}  // namespace

KVN_MODULE(42, sendkeys)

void kvn_module_init_sendkeys(const ModuleContext& context)
{
    if (!context.functions)
        return;
    context.functions->add("General", {{.name = "SendKeys", .params = {FunctionParam::Value}, .run = &sendKeys},
                                       {.name = "__SendKeysParse",
                                        .params = {FunctionParam::Value},
                                        .run = &parseOnly,
                                        .role = FunctionRole::Hidden}});
    // The keyboard map is given back whole before the program quits.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { typist().end(); });
}

}  // namespace kvn
