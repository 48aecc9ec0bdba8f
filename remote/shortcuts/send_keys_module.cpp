// Module "sendkeys": the functions "SendKeys", which types its Value into
// the focused application through XTest with 4 ms after each keystroke (on
// the GUI thread, so a long text holds the program that long), and
// "__SendKeysParse", which only checks the grammar.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "platform/key_injector.h"
#include "remote/shortcuts/send_keys.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>

namespace kvn {
namespace {

constexpr auto kKeystrokeGap = std::chrono::milliseconds(4);
// Key codes lent to characters the keyboard map lacks are given back once
// the windows have read the keys; our own windows read them only after the
// function returns.
constexpr int kKeymapRestoreMs = 500;

// The display connection, opened on first use and kept.
class Typist {
public:
    KeyInjector& injector()
    {
        if (!injector_)
            injector_ = openXTestInjector(nullptr);
        if (!injector_)
            throw ApiError("SendKeys: no display to type into");
        return *injector_;
    }

    void restoreNow()
    {
        if (injector_)
            injector_->restoreKeymap();
    }

    void restoreLater()
    {
        if (!timer_) {
            timer_ = std::make_unique<QTimer>();
            timer_->setSingleShot(true);
            QObject::connect(timer_.get(), &QTimer::timeout, [this] { restoreNow(); });
        }
        timer_->start(kKeymapRestoreMs);
    }

private:
    std::unique_ptr<KeyInjector> injector_;
    std::unique_ptr<QTimer> timer_;
};

Typist& typist()
{
    static Typist instance;
    return instance;
}

void sendKeys(FunctionContext& c)
{
    const std::vector<Keystroke> keystrokes = parseSendKeys(QString::fromStdString(c.value));
    if (keystrokes.empty())
        return;
    KeyInjector& injector = typist().injector();
    typist().restoreLater();
    for (const Keystroke& keystroke : keystrokes) {
        sendKeystroke(keystroke, injector);
        std::this_thread::sleep_for(kKeystrokeGap);
    }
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
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { typist().restoreNow(); });
}

}  // namespace kvn
