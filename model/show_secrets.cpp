#include "model/show_secrets.h"

#include "model/address_secrets.h"
#include "model/text.h"
#include "platform/seal.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// Which text members of a show are secrets: the plain secret fields always,
// an address only while `secret` says it holds one.
using Secret = bool (*)(std::string_view text);
using Visit = std::function<void(Json& value, const std::string& name, Secret secret)>;

bool always(std::string_view) { return true; }

Json* member(Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || !it->is_string() ? nullptr : &*it;
}

Json* objectMember(Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || !it->is_object() ? nullptr : &*it;
}

// The secrets of a meeting's set-up (an input's params "meeting").
template <class Text> void meetingSecrets(Json& meeting, const std::string& which, Text text)
{
    text(meeting, "password", which + " meeting passcode", always);
    text(meeting, "link", which + " meeting link", addressHasPasscode);
}

void forEachSecret(Json& show, const Visit& visit)
{
    const auto text = [&](Json& object, const char* key, const std::string& name, Secret secret) {
        if (Json* value = member(object, key))
            visit(*value, name, secret);
    };
    if (Json* destinations = show.is_object() && show.contains("streamingDestinations")
                                 ? &show["streamingDestinations"]
                                 : nullptr;
        destinations && destinations->is_array()) {
        int n = 0;
        for (Json& destination : *destinations) {
            const std::string stream = "Stream " + std::to_string(++n);
            text(destination, "key", stream + " key", always);
            text(destination, "password", stream + " password", always);
            text(destination, "url", stream + " address", destinationAddressHoldsKey);
        }
    }
    if (Json* inputs = show.is_object() && show.contains("inputs") ? &show["inputs"] : nullptr;
        inputs && inputs->is_array()) {
        int n = 0;
        for (Json& input : *inputs) {
            const std::string which = "input " + std::to_string(++n);
            Json* source = objectMember(input, "source");
            if (!source)
                continue;
            text(*source, "url", which + " address", addressHasCredentials);
            text(*source, "path", which + " address", addressHasCredentials);
            if (Json* srt = objectMember(*source, "srt"))
                text(*srt, "passphrase", which + " SRT passphrase", always);
            if (Json* call = objectMember(*source, "call")) {
                text(*call, "password", which + " call password", always);
                text(*call, "connectPassword", which + " call connect password", always);
                text(*call, "connectId", which + " call address", addressHasPasscode);
            }
            if (Json* params = objectMember(*source, "params"))
                if (Json* meeting = objectMember(*params, "meeting"))
                    meetingSecrets(*meeting, which, text);
        }
    }
}

}  // namespace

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
    if (Json* meeting = objectMember(params, "meeting"))
        meetingSecrets(*meeting, {}, [](Json& object, const char* key, const std::string&, Secret secret) {
            if (Json* value = member(object, key); value && !value->get_ref<const std::string&>().empty() &&
                                                 secret(value->get_ref<const std::string&>()))
                *value = secret == always ? std::string("***") : maskPasscodes(value->get_ref<const std::string&>());
        });
    return params;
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
    forEachSecret(show, [&](Json& value, const std::string&, Secret secret) {
        const std::string& plain = value.get_ref<const std::string&>();
        if (plain.empty() || isSealedText(plain) || !secret(plain))
            return;
        std::optional<std::string> text = sealed ? sealText(plain, error) : std::nullopt;
        sealed = text.has_value();
        value = text ? *text : std::string();
    });
    return sealed;
}

void openShowSecrets(Json& show, std::vector<std::string>* lost)
{
    forEachSecret(show, [&](Json& value, const std::string& name, Secret) {
        const std::string& text = value.get_ref<const std::string&>();
        if (!isSealedText(text))
            return;
        bool failed = false;
        value = unsealText(text, &failed);
        if (failed && lost)
            lost->push_back(name);
    });
}

}  // namespace kvn
