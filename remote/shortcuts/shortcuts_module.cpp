// Module "shortcuts": the shortcut service over the program's engine, and
// its functions "KeyPress" (runs the shortcuts of the key named by Value,
// without modifiers; succeeds whether or not any matched) and
// "ActivatorRefresh"; the test hook "midiPorts" gives the names of the
// opened MIDI inputs and outputs as {"inputs": [...], "outputs": [...]};
// "gamepadButtons" with a comma-separated list of button numbers (0 A ...
// 11 right trigger; empty for none) puts one controller holding them in
// place of the machine's and reads the controllers at once; "midiFake"
// stands in for a MIDI controller where no MIDI system runs: "plug" puts
// the fake back end with one device "Fake Controller" in place of the
// machine's and reopens the ports, "send <hex bytes>" has the device send
// a message, "sent" gives what the program sent it, one message a line in
// hex.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "platform/gamepads.h"
#include "platform/midi_backend.h"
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

constexpr char kFakeDevice[] = "Fake Controller";

std::string hexBytes(const std::vector<std::uint8_t>& bytes)
{
    QStringList out;
    for (const std::uint8_t byte : bytes)
        out.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
    return out.join(QLatin1Char(' ')).toStdString();
}

// The "midiFake" hook; the service owns the back end, this keeps its address.
std::string fakeMidi(Shortcuts& shortcuts, const std::string& command)
{
    static FakeMidiBackend* fake = nullptr;
    const QString text = QString::fromStdString(command).trimmed();
    if (text == QLatin1String("plug")) {
        shortcuts.closeMidi();
        auto owned = std::make_unique<FakeMidiBackend>();
        fake = owned.get();
        fake->plug({kFakeDevice});
        shortcuts.setMidiBackend(std::move(owned));
        shortcuts.rescanMidi();
        return "ok";
    }
    if (!fake)
        return "not plugged";
    if (text.startsWith(QLatin1String("send "))) {
        std::vector<std::uint8_t> bytes;
        for (const QString& hex : text.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            bytes.push_back(std::uint8_t(hex.toUInt(nullptr, 16)));
        fake->inject(kFakeDevice, bytes);
        return "ok";
    }
    if (text == QLatin1String("sent")) {
        std::string out;
        for (const auto& [device, bytes] : fake->sent())
            out += hexBytes(bytes) + "\n";
        return out;
    }
    return "unknown command";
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
    context.testHooks.add(
        {"midiFake", [shortcuts](const std::string& command) { return fakeMidi(*shortcuts, command); }});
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
