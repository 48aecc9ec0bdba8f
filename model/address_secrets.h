#pragma once
// The secrets an address holds by where they stand, never by searching for
// their text (which would hide the same letters in any other word): the
// password of its user information and the values of its secret query
// items. The one masking of addresses: what logs show (redactUrl), what
// routes show (maskPasscodes), what the outputs show of a stream's target
// (displayUrl) and what a show seals read it here. Any thread.
#include <string>
#include <string_view>

namespace kvn {

// Which query items are secret: a stream's ("passphrase", "streamid"), or
// for the address of a meeting or a call those and its passcode ("p",
// "pw", "pwd", "pass", "passcode", "password"); keys in any letter case.
enum class QuerySecrets { Stream, Passcodes };

// Whether a query item ("key=value", or a key alone) is secret.
bool secretQueryItem(std::string_view item, QuerySecrets which);
// Whether a query item of the address (before its fragment) is secret.
bool hasSecretQueryItem(std::string_view address, QuerySecrets which);
// How a masked address shows what it hid: the text standing for a secret
// value, and whether its user information goes whole ("//user:password@"
// becomes "//", wherever it stands) or keeps the user ("user:***@").
struct AddressMask {
    std::string_view text = "***";
    bool dropUserInfo = false;
};

// The address with the values of its secret query items and the password
// of its user information as the mask says; the rest, fragment included,
// as it was.
std::string maskAddressSecrets(std::string_view address, QuerySecrets which, const AddressMask& mask = {});

}  // namespace kvn
