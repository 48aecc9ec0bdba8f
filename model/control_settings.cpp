#include "model/control_settings.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(WebSettings, enabled, port, callPort, telestrator, telestratorSource, telestratorQuality,
           telestratorHw, username, password, allowWithoutLogin, allowedOrigins, allowLocal, enhancedSecurity, lanOnly,
           tcpEnabled, tcpLanOnly, tcpPort, callCloud, callServer, callId, callToken, callAddress)

KVN_RECORD(MidiTrigger, channel, note, type)

KVN_RECORD(Shortcut, id, key, modifiers, colour, image, button, fn, input, value, duration, assignToInputNumber,
           title, description1, description2, display, local, showInWeb, showInTelestrator, disabled, extraKeys,
           midi, mix)

KVN_RECORD(Activator, id, control, channel, noteFrom, noteTo, event, input, type, value, local, device)

KVN_RECORD(UserScript, id, name, code, local)

}  // namespace kvn
