#pragma once
// The operator's secrets, in one list: where each stands in the JSON form of
// a show and of the settings. A show's: every streaming destination's key and
// password (and its address while that holds the key or credentials), every
// input source's address or path naming credentials, an SRT passphrase, a
// guest call's password, the password it calls another host with and that
// host's address when it carries one, a meeting's passcode and its link when
// that carries one. The settings': the web password, the relay's token, the
// streaming profiles' destinations as above, every SRT output's passphrase
// and the other vendor's settings file kept for its next export (which holds
// its web password). And in both, the Value of every stored action's step
// that calls a function whose Value is a secret (secretValueOf): the
// show's triggers, Scheduler events, rundown steps and local shortcuts; the
// settings' shortcuts, macros, deck buttons and Signal Monitor checks. The Browser proxy's password stays sealed even in
// memory (sources/browser/browser_proxy_dialog.cpp), so no file holds it plain.
//
// Everything that keeps or writes them reads this list: the seal of presets
// (model/show_secrets.h) and of settings.json (model/settings_file.h), and
// the files written for a caller past this user, which leave them out
// (`withoutSecrets`). Any thread.
#include "model/json.h"

#include <functional>
#include <string>
#include <string_view>

namespace kvn {

struct AppSettings;
struct ProductionState;

// Whether the text at a secret place holds a secret now: a key or a password
// always, an address only while it names credentials, a key or a passcode.
using HoldsSecret = bool (*)(std::string_view text);
bool alwaysSecret(std::string_view text);

struct SecretPlace {
    std::string name;  // as notices and the log name it: "Stream 1 key", "input 3 call password", "web.password"
    HoldsSecret holds = alwaysSecret;
    // A document kept as its file had it (the vendor's settings file),
    // sealed at rest; its writer puts its secrets in from the settings,
    // so leaving the settings' secrets out leaves its own out too.
    bool keptDocument = false;
};
// Called for every text member at a secret place, whatever it holds.
using SecretVisit = std::function<void(Json& value, const SecretPlace& place)>;

// How the Value of a call of `function` (any case) holds a secret:
// StreamingSetKey and StreamingSetPassword always, StreamingSetURL while its
// address ("rtmp://…", or "<stream>,rtmp://…") holds a key or credentials;
// null for every other function.
HoldsSecret secretValueOf(std::string_view function);

// A call's Value as a label or log line shows it: "***" for a secret.
std::string valueShown(std::string_view function, const std::string& value);

void forEachShowSecret(Json& show, const SecretVisit& visit);
void forEachSettingsSecret(Json& settings, const SecretVisit& visit);
// The places of one input's source, named after `which` ("input 3").
void forEachSourceSecret(Json& source, const std::string& which, const SecretVisit& visit);

// The stored steps' secrets of a macros document (an array of macros, or
// an object with one under "macros"), as the settings keep it and the web
// route shows it.
void forEachMacrosSecret(Json& macros, const SecretVisit& visit);
// Every secret `places` visits in `json` left out (secretLeftOut), as
// written or shown to a caller past this user.
void leaveSecretsOut(Json& json, void (*places)(Json&, const SecretVisit&));

// `text` with its secret left out: an address without its credentials
// when nothing secret is left of it then, else empty; unchanged when it
// holds none.
std::string secretLeftOut(std::string_view text, HoldsSecret holds);

// As written for a caller past this user: every secret of the list left out.
ProductionState withoutSecrets(const ProductionState& show);
AppSettings withoutSecrets(const AppSettings& settings);

}  // namespace kvn
