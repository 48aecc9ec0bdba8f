// Module "shortcuts": the shortcut service over the program's engine, and
// its functions "KeyPress" (runs the shortcuts of the key named by Value,
// without modifiers; succeeds whether or not any matched) and
// "ActivatorRefresh"; the test hook "midiPorts" gives the names of the
// opened MIDI inputs and outputs as {"inputs": [...], "outputs": [...]};
// "gamepadButtons" with a comma-separated list of button numbers (0 A ...
// 11 right trigger; empty for none) puts one controller holding them in
// place of the machine's and reads the controllers at once.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "platform/gamepads.h"
#include "remote/shortcuts/shortcuts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kvn {
namespace {

// One controller that holds what the test hook says.
class HeldGamepad final : public GamepadBackend {
public:
    GamepadSlots poll() override { return {reading}; }
    PadReading reading;
};

// The XInput pad bit of each button number (GamepadButton's bit order).
constexpr std::uint16_t kPadBits[] = {pad::A,         pad::B,          pad::X,    pad::Y,
                                      pad::LeftShoulder, pad::RightShoulder, pad::Back, pad::Start,
                                      pad::LeftThumb, pad::RightThumb};

PadReading heldButtons(const std::string& list)
{
    PadReading reading;
    for (const QString& item : QString::fromStdString(list).split(',', Qt::SkipEmptyParts)) {
        const int button = item.trimmed().toInt();
        if (button >= 0 && button < int(std::size(kPadBits)))
            reading.buttons |= kPadBits[button];
        else if (button == 10)
            reading.leftTrigger = 255;
        else if (button == 11)
            reading.rightTrigger = 255;
    }
    return reading;
}

}  // namespace

KVN_MODULE(40, shortcuts)

void kvn_module_init_shortcuts(const ModuleContext& context)
{
    Shortcuts* shortcuts = Shortcuts::instance();
    if (context.engine)
        shortcuts->init(*context.engine);
    context.testHooks.add({"midiPorts", [shortcuts](const std::string&) {
                               const QJsonObject ports{
                                   {"inputs", QJsonArray::fromStringList(shortcuts->midiInputNames())},
                                   {"outputs", QJsonArray::fromStringList(shortcuts->midiOutputNames())}};
                               return QJsonDocument(ports).toJson(QJsonDocument::Compact).toStdString();
                           }});
    context.testHooks.add({"gamepadButtons", [shortcuts](const std::string& list) {
                               static HeldGamepad held;
                               held.reading = heldButtons(list);
                               shortcuts->setGamepadBackend(&held);
                               shortcuts->pollControllers();
                               return std::string("ok");
                           }});
    if (!context.functions)
        return;
    context.functions->add(
        "General",
        {{.name = "KeyPress",
          .params = {FunctionParam::Value},
          .run = [shortcuts](FunctionContext& c) { shortcuts->triggerKey(c.value, {}); }},
         {.name = "ActivatorRefresh", .run = [shortcuts](FunctionContext&) { shortcuts->refreshActivators(); }}});
}

}  // namespace kvn
