// Texts past every reader: the settings' and presets' readers refuse bytes
// that are not UTF-8 and the windows hand over only Unicode, so a script
// gets such bytes into a stored action here, to show what the program does
// with a text that reached it by a road nobody checked.
//   kvn.hook("shortcutBytes", '{"key":"F13","fn":"SetInputName","input":"4","valueHex":"ff fe"}')
// appends that shortcut with its Value made of the bytes given in hex.
#include "app/test_hooks.h"
#include "harness/harness_hooks.h"
#include "model/json_fields.h"
#include "model/store.h"

#include <QByteArray>

namespace kvn {

namespace {

std::string shortcutBytes(Store& store, const std::string& arg)
{
    const Json fields = parseJson(arg);
    if (!fields.is_object())
        return "expected a JSON object";
    Shortcut shortcut;
    shortcut.key = fields.value("key", std::string());
    shortcut.fn = fields.value("fn", std::string());
    shortcut.input = fields.value("input", std::string());
    const std::string hex = fields.value("valueHex", std::string());
    shortcut.value = QByteArray::fromHex(QByteArray::fromStdString(hex)).toStdString();
    store.patchSettings([&](AppSettings& settings) { settings.shortcuts.push_back(std::move(shortcut)); });
    return "ok";
}

}  // namespace

void harness::addRawTextDriver(TestHookRegistry& hooks, Store& store)
{
    hooks.add({"shortcutBytes", [&store](const std::string& arg) { return shortcutBytes(store, arg); }});
}

}  // namespace kvn
