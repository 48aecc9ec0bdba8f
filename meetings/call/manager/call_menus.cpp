/*
 * Builds the card menu entries that drive a Video Call input. Changes take one of two paths: the
 * reconnect, video source and audio source entries execute a named function through the engine,
 * while the bandwidth choices write straight into the input's call settings in the store. Submenus
 * are filled by callbacks that look the settings up by input key at that moment, so the entries
 * hold no pointers to inputs. They do hold the engine's address, so the engine must outlive them.
 */
#include "meetings/call/manager/call_menus.h"

#include "engine/engine.h"
#include "meetings/call/call_service.h"
#include "meetings/call/manager/guest_hangup.h"
#include "meetings/call/manager/manager_window.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"

#include <QAction>
#include <QMenu>
#include <functional>

namespace kvn::call {

namespace {

// Menu order; the audio value sent is the label without its spaces.
constexpr const char* kVideoSources[] = {"Output 1", "Output 2", "Output 3", "Output 4", "None"};
constexpr const char* kAudioSources[] = {"Master", "Headphones", "Bus A", "Bus B", "Bus C",
                                         "Bus D",  "Bus E",      "Bus F", "Bus G"};
constexpr int kReturnKbps[] = {150, 300, 500, 800, 1200, 1500, 2000, 3000};
constexpr int kGuestKbps[] = {0, 300, 500, 800, 1200, 1500, 2000, 3000, 4000};  // 0 is "Auto"

const char* kDirectOnlyTip = "Calls go direct when the networks allow it, otherwise through the Kavren Call "
                             "server's TURN relay (strict NAT, mobile data)";

bool isCall(const InputState& input) { return input.type == "VideoCall"; }

// Returns a copy, so a menu holds nothing that a later store change could invalidate. An unknown
// key, or an input without call settings, gives a default CallSource, and the check marks then
// show its defaults.
CallSource callSettings(const std::string& key)
{
    const InputState* input = Store::instance().inputByKey(key);
    return input && input->source.call ? *input->source.call : CallSource{};
}

// A structural patch of the input's call settings, made when it has none.
void patchCall(const std::string& key, const std::function<void(CallSource&)>& change)
{
    Store::instance().patch(
        [&](ProductionState& show) {
            // The input is looked up again by key inside the patch, because the one the menu was
            // built for may be gone by the time a choice is made. With no match, change never
            // runs.
            for (InputState& input : show.inputs) {
                if (input.key != key)
                    continue;
                if (!input.source.call)
                    input.source.call = CallSource{};
                change(*input.source.call);
            }
        },
        true);
}

QAction* addChoice(QMenu* menu, const QString& title, bool checked, std::function<void()> choose)
{
    QAction* action = menu->addAction(title);
    action->setCheckable(true);
    action->setChecked(checked);
    // The menu is the connection's context, so the connection ends with the menu. Picking the
    // entry that is already checked also emits triggered, so choose runs again with the current
    // value.
    QObject::connect(action, &QAction::triggered, menu, std::move(choose));
    return action;
}

// 0 gives "Auto" and 1500 gives "1500 Kbps".
QString kbpsLabel(int kbps) { return kbps == 0 ? QStringLiteral("Auto") : QStringLiteral("%1 Kbps").arg(kbps); }

}  // namespace

std::vector<InputMenuItem> callMenuItems(Engine& engine)
{
    Engine* e = &engine;
    // The callbacks below copy this lambda, and with it the engine pointer, because they run after
    // this function has returned and its locals are gone.
    const auto run = [e](const char* function, const std::string& key, const std::string& value) {
        e->tryExecute(makeFunctionCall(function, key, value));
    };
    // Each entry fills either action or buildMenu and leaves the other empty. Both receive the
    // input's key when they are called, so one set of entries serves all the Video Call inputs.
    std::vector<InputMenuItem> items;
    items.push_back({.title = QStringLiteral("Open Call Manager"),
                     .appliesTo = isCall,
                     .action = [e](const std::string&) { openWindow(*e); },
                     .buildMenu = {}});
    // Always in its place, so that the entries after it never move under the
    // pointer; it asks first when the guest is on air.
    items.push_back({.title = QStringLiteral("Disconnect"),
                     .appliesTo = isCall,
                     .action = disconnectLater(engine),
                     .buildMenu = {},
                     .inCardMenu = false,
                     .enabledFor = [](const InputState& input) {
                         // An input without call settings counts as not connected, which leaves
                         // the entry disabled.
                         return input.source.call && input.source.call->connected;
                     }});
    items.push_back({.title = QStringLiteral("Reconnect"),
                     .appliesTo = isCall,
                     .action = [run](const std::string& key) { run("VideoCallReconnect", key, {}); },
                     .buildMenu = {}});
    items.push_back({.title = QStringLiteral("Video Source"),
                     .appliesTo = isCall,
                     .action = {},
                     .buildMenu =
                         [run](QMenu* menu, const std::string& key) {
                             const CallSource call = callSettings(key);
                             // Capturing the bare pointer is enough here, since the labels are
                             // string literals and outlive any menu.
                             for (const char* source : kVideoSources)
                                 addChoice(menu, QString::fromUtf8(source), call.videoSource == source,
                                           [run, key, source] { run("VideoCallVideoSource", key, source); });
                         }});
    items.push_back({.title = QStringLiteral("Audio Source"),
                     .appliesTo = isCall,
                     .action = {},
                     .buildMenu =
                         [run](QMenu* menu, const std::string& key) {
                             const CallSource call = callSettings(key);
                             for (const char* source : kAudioSources) {
                                 std::string value = source;
                                 // The label "Bus A" becomes the value "BusA"; "Master" has no
                                 // space and is sent as it is.
                                 std::erase(value, ' ');
                                 addChoice(menu, QString::fromUtf8(source), call.audioSource == source,
                                           [run, key, value] { run("VideoCallAudioSource", key, value); });
                             }
                         }});
    items.push_back({.title = QStringLiteral("Return Video Bandwidth (To Guest)"),
                     .appliesTo = isCall,
                     .action = {},
                     .buildMenu =
                         [](QMenu* menu, const std::string& key) {
                             const CallSource call = callSettings(key);
                             // A stored rate that is not in the table, say 1000, leaves all the
                             // choices unchecked.
                             for (const int kbps : kReturnKbps)
                                 addChoice(menu, kbpsLabel(kbps), call.returnKbps == kbps, [key, kbps] {
                                     patchCall(key, [kbps](CallSource& c) { c.returnKbps = kbps; });
                                 });
                         }});
    items.push_back({.title = QStringLiteral("Advanced Settings"),
                     .appliesTo = isCall,
                     .action = {},
                     .buildMenu = [](QMenu* menu, const std::string& key) {
                         const CallSource call = callSettings(key);
                         QMenu* guest = menu->addMenu(QStringLiteral("Remote Guest Video Bandwidth"));
                         for (const int kbps : kGuestKbps)
                             addChoice(guest, kbpsLabel(kbps), call.guestKbps == kbps, [key, kbps] {
                                 // Only this one field changes; the input's other call settings
                                 // stay as they are in the store at that moment, not as they were
                                 // when the menu opened.
                                 patchCall(key, [kbps](CallSource& c) { c.guestKbps = kbps; });
                             });
                         // A QMenu does not show its actions' tooltips by default, so without this
                         // the tip set below would stay unseen.
                         menu->setToolTipsVisible(true);
                         QAction* direct = menu->addAction(QStringLiteral("Allow only direct peer to peer connections"));
                         direct->setCheckable(true);
                         direct->setChecked(false);
                         direct->setEnabled(false);
                         direct->setToolTip(QString::fromUtf8(kDirectOnlyTip));
                     }});
    return items;
}

}  // namespace kvn::call
