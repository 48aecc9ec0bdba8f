#pragma once
// The secrets a show holds, and how its files keep them: every streaming
// destination's key and password (and its address when that holds the key
// or credentials), the address or path of every input that names credentials
// ("rtsp://user:password@…", an SRT passphrase in the query), the SRT
// passphrase of every Stream input, a guest call's password and the
// password it calls another host with (and that host's address when it
// carries one, "…?pw="), and a meeting input's passcode and its meeting
// link when that carries one ("…/meet/<id>?p=<passcode>", "…?pwd="). Presets, the Last Preset, history
// versions and bundles hold them sealed for this user (platform/seal.h), as
// settings.json holds the web password; the show in memory holds them
// plain. A value that is not sealed (a preset of an older version, or typed
// in by hand) reads as it is. Any thread.
#include "model/json.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// Whether an address names credentials: user information in its authority,
// or a "passphrase" or "streamid" query item.
bool addressHasCredentials(std::string_view address);
// The address without them ("rtsp://user:pass@cam/live" -> "rtsp://cam/live"),
// as an input's title may show it; any other text unchanged.
std::string addressWithoutCredentials(std::string_view address);
// Whether a stream destination's address holds its key: credentials, or an
// RTMP stream name after the application ("rtmp://host/live/<key>").
bool destinationAddressHoldsKey(std::string_view address);

// Whether a meeting or call address carries a passcode: credentials, or a
// query item "p", "pw", "pwd", "pass", "passcode" or "password" (any case).
bool addressHasPasscode(std::string_view address);
// The address with those passcodes (and a user-information password) as
// "***"; any other text unchanged.
std::string maskPasscodes(std::string_view address);
// An input's params as a route shows them: its meeting's passcode and the
// passcodes of its meeting link masked.
Json maskedParams(Json params);

// Seals the secrets of a show's JSON form in place. When no key can be had
// they are left out (emptied), never written plain, and false comes back
// with `error` saying why.
bool sealShowSecrets(Json& show, QString* error = nullptr);

// Opens them in place. A secret sealed by another user or on another
// computer reads as empty and is named in `lost` ("Stream 1 key", "input 3
// address", ...).
void openShowSecrets(Json& show, std::vector<std::string>* lost = nullptr);

}  // namespace kvn
