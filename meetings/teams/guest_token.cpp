/*
 * Takes a token out of a JSON reply, then decodes the token's second dot-separated part to find
 * the id inside it. Each step that fails returns what has been read so far, so a token can come
 * back without an id.
 */
#include "meetings/teams/guest_token.h"
#include "model/json.h"

#include <QList>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

std::string stringAt(const nlohmann::json& object, const char* outer, const char* inner)
{
    const auto found = object.find(outer);
    if (found == object.end() || !found->is_object())
        return {};
    const auto value = found->find(inner);
    return value != found->end() && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

GuestToken readGuestToken(const QByteArray& body)
{
    GuestToken out;
    const nlohmann::json reply = kvn::tryParseJson(std::string_view(body.constData(), std::size_t(body.size())));
    if (!reply.is_object())
        return out;
    // The key's presence alone decides the form: if skypeGuestUserToken is there but malformed,
    // the token stays empty and "tokens" is not tried.
    out.token = reply.contains("skypeGuestUserToken") ? stringAt(reply, "skypeGuestUserToken", "skypetoken")
                                                      : stringAt(reply, "tokens", "skypeToken");
    // In a JWT the parts are header, claims and signature, so parts[1] holds the claims.
    const QList<QByteArray> parts = QByteArray::fromStdString(out.token).split('.');
    if (parts.size() < 2)
        return out;
    // Without the abort flag, Qt would skip invalid characters and return altered bytes instead of
    // a failure.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return out;
    const nlohmann::json claims = kvn::tryParseJson(std::string_view((*decoded).constData(), std::size_t((*decoded).size())));
    if (claims.is_object()) {
        const auto id = claims.find("skypeid");
        if (id != claims.end() && id->is_string())
            out.skypeId = id->get<std::string>();
    }
    return out;
}

}  // namespace kvn::teams
