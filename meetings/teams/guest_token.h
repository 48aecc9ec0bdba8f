#pragma once
// The guest or visitor token in a token reply, and the identity it names.
#include <QByteArray>
#include <string>

namespace kvn::teams {

struct GuestToken {
    std::string token;    // empty when the reply holds none
    std::string skypeId;  // "skypeid" of the token's middle part; empty when unreadable
};

GuestToken readGuestToken(const QByteArray& body);

}  // namespace kvn::teams
