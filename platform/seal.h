#pragma once
// Sealing of secrets (passwords, stream keys, tokens) kept in the user's
// files: AES-256-GCM under a 32-byte key of this user, created on first use
// with mode 0600 in the user's config folder. A sealed text reads
// "kvnseal1:" followed by base64 of nonce, ciphertext and tag. Any thread.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// Whether `text` has the sealed form (it may still fail to open).
bool isSealedText(std::string_view text);

// `plain` sealed; nullopt when no key could be had (`error` says why; it never
// holds the secret).
std::optional<std::string> sealText(std::string_view plain, QString* error = nullptr);

// The plain text of a sealed value; a value not in the sealed form is plain
// already and comes back unchanged. A sealed value that does not open (another
// user's key, a damaged text) gives empty text and sets `failed`.
std::string unsealText(std::string_view text, bool* failed = nullptr);

// Where this user's key lives.
QString sealKeyPath();

}  // namespace kvn
