/*
 * Hides the secret parts of an address while keeping the rest of its text in place.
 * maskAddressSecrets either removes the user information first and then rewrites the query, or
 * rewrites the query and then masks the password. forEachQueryItem is the one walk over the query;
 * hasSecretQueryItem uses it only to look and throws the rebuilt text away.
 */
#include "model/address_secrets.h"

#include "model/text.h"

#include <algorithm>
#include <iterator>

namespace kvn {

namespace {

// Calls `each` with every query item of the address (the fragment is not
// the query); what it gives back stands in the item's place.
template <class Each> std::string forEachQueryItem(std::string_view address, Each each)
{
    const std::size_t query = address.find('?');
    if (query == std::string_view::npos)
        return std::string(address);
    const std::size_t fragment = address.find('#', query);
    std::string out(address.substr(0, query + 1));
    // For "u?a=1&p=2#t" the '?' is at 1 and the '#' at 9, so 9 - 1 - 1 = 7 characters remain:
    // "a=1&p=2". Without a fragment, npos takes everything to the end.
    std::string_view rest = address.substr(query + 1, fragment == std::string_view::npos ? fragment : fragment - query - 1);
    // Empty items count too: "?a&&b" makes three calls and keeps both separators, and a bare "?"
    // makes one call with an empty text.
    for (bool first = true;; first = false) {
        const std::size_t amp = rest.find('&');
        if (!first)
            out += '&';
        out += each(rest.substr(0, amp));
        if (amp == std::string_view::npos)
            break;
        rest = rest.substr(amp + 1);
    }
    if (fragment != std::string_view::npos)
        out += address.substr(fragment);
    return out;
}

// "user:password@" in the authority becomes "user:<mask>@".
std::string maskUserPassword(std::string masked, std::string_view kMask)
{
    const std::size_t scheme = masked.find("://");
    if (scheme == std::string::npos)
        return masked;
    const std::size_t end = masked.find_first_of("/?#", scheme + 3);
    const std::size_t at = masked.rfind('@', end == std::string::npos ? end : end - 1);
    if (at == std::string::npos || at < scheme + 3)
        return masked;
    const std::size_t colon = masked.find(':', scheme + 3);
    // A colon behind the '@' belongs to the port, and npos is larger than any position, so
    // "//user@host:80" stays as it is in both respects.
    if (colon < at)
        masked.replace(colon + 1, at - colon - 1, kMask);
    return masked;
}

// Every "//" with user information after it ("//user:password@", no "/"
// or "@" inside) becomes "//".
std::string dropUserInfo(std::string_view address)
{
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = address.find("//"); at != std::string_view::npos; at = address.find("//", at + 2)) {
        const std::size_t end = address.find_first_of("/@", at + 2);
        if (end == std::string_view::npos || address[end] != '@')
            continue;
        out += address.substr(done, at + 2 - done);
        done = end + 1;
        // The loop adds 2, so the search goes on at end + 1, just behind the '@'.
        at = end - 1;
    }
    return out + std::string(address.substr(done));
}

}  // namespace

bool secretQueryItem(std::string_view item, QuerySecrets which)
{
    static constexpr std::string_view kStream[] = {"passphrase", "streamid"};
    static constexpr std::string_view kPasscodes[] = {"p", "pw", "pwd", "pass", "passcode", "password"};
    // Without '=' the count is npos and the whole item is the key.
    const std::string key = lower(item.substr(0, item.find('=')));
    const auto among = [&key](const auto& keys) { return std::find(std::begin(keys), std::end(keys), key) != std::end(keys); };
    return among(kStream) || (which == QuerySecrets::Passcodes && among(kPasscodes));
}

bool hasSecretQueryItem(std::string_view address, QuerySecrets which)
{
    bool found = false;
    forEachQueryItem(address, [&](std::string_view item) {
        found = found || secretQueryItem(item, which);
        return std::string();
    });
    return found;
}

std::string maskAddressSecrets(std::string_view address, QuerySecrets which, const AddressMask& mask)
{
    const std::string withoutUser = mask.dropUserInfo ? dropUserInfo(address) : std::string(address);
    std::string masked = forEachQueryItem(withoutUser, [which, &mask](std::string_view item) {
        const std::size_t eq = item.find('=');
        // A key alone has no value to hide: "?pwd" stays unchanged, although secretQueryItem and
        // hasSecretQueryItem report it as secret.
        return eq != std::string_view::npos && secretQueryItem(item, which)
                   ? std::string(item.substr(0, eq + 1)) + std::string(mask.text)
                   : std::string(item);
    });
    return mask.dropUserInfo ? masked : maskUserPassword(std::move(masked), mask.text);
}

}  // namespace kvn
