#include "model/show_secrets.h"

#include "model/address_secrets.h"
#include "model/secret_fields.h"
#include "model/text.h"
#include "platform/seal.h"

#include <nlohmann/json.hpp>

namespace kvn {

bool addressHasCredentials(std::string_view address)
{
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos)
        return false;
    const std::size_t end = address.find_first_of("/?#", scheme + 3);
    const std::string_view authority = address.substr(scheme + 3, end == std::string_view::npos ? end : end - scheme - 3);
    return authority.find('@') != std::string_view::npos || hasSecretQueryItem(address, QuerySecrets::Stream);
}

bool addressHasPasscode(std::string_view address)
{
    return addressHasCredentials(address) || hasSecretQueryItem(address, QuerySecrets::Passcodes);
}

std::string maskPasscodes(std::string_view address) { return maskAddressSecrets(address, QuerySecrets::Passcodes); }

Json maskedParams(Json params)
{
    // The params as a source holds them: the list's places of a source.
    Json source = Json::object();
    source["params"] = std::move(params);
    forEachSourceSecret(source, {}, [](Json& value, const SecretPlace& place) {
        const std::string& text = value.get_ref<const std::string&>();
        if (!text.empty() && place.holds(text))
            value = place.holds == alwaysSecret ? std::string("***") : maskPasscodes(text);
    });
    return std::move(source["params"]);
}

bool destinationAddressHoldsKey(std::string_view address)
{
    if (addressHasCredentials(address))
        return true;
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos || !lower(address.substr(0, scheme)).starts_with("rtmp"))
        return false;
    const std::size_t app = address.find('/', scheme + 3);
    const std::size_t stream = app == std::string_view::npos ? app : address.find('/', app + 1);
    return stream != std::string_view::npos && stream + 1 < address.size();
}

std::string addressWithoutCredentials(std::string_view address)
{
    if (!addressHasCredentials(address))
        return std::string(address);
    const std::size_t scheme = address.find("://");
    const std::size_t end = address.find_first_of("/?#", scheme + 3);
    const std::string_view authority = address.substr(scheme + 3, end == std::string_view::npos ? end : end - scheme - 3);
    const std::size_t at = authority.rfind('@');
    std::string out(address.substr(0, scheme + 3));
    out += at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (end == std::string_view::npos)
        return out;
    std::string_view rest = address.substr(end);
    const std::size_t query = rest.find('?');
    out += rest.substr(0, query);
    if (query == std::string_view::npos)
        return out;
    std::string_view items = rest.substr(query + 1);
    std::string kept;
    while (!items.empty()) {
        const std::size_t amp = items.find('&');
        const std::string_view item = items.substr(0, amp);
        if (!secretQueryItem(item, QuerySecrets::Stream))
            kept += (kept.empty() ? "" : "&") + std::string(item);
        items = amp == std::string_view::npos ? std::string_view() : items.substr(amp + 1);
    }
    return kept.empty() ? out : out + "?" + kept;
}

bool sealShowSecrets(Json& show, QString* error)
{
    bool sealed = true;
    forEachShowSecret(show, [&](Json& value, const SecretPlace& place) {
        const std::string& plain = value.get_ref<const std::string&>();
        if (plain.empty() || isSealedText(plain) || !place.holds(plain))
            return;
        std::optional<std::string> text = sealed ? sealText(plain, error) : std::nullopt;
        sealed = text.has_value();
        value = text ? *text : std::string();
    });
    return sealed;
}

void openShowSecrets(Json& show, std::vector<std::string>* lost)
{
    forEachShowSecret(show, [&](Json& value, const SecretPlace& place) {
        const std::string& text = value.get_ref<const std::string&>();
        if (!isSealedText(text))
            return;
        bool failed = false;
        value = unsealText(text, &failed);
        if (failed && lost)
            lost->push_back(place.name);
    });
}

}  // namespace kvn
