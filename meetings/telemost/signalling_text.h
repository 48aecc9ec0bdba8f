#pragma once
// How Goloom signalling reads on the wire: every message compact, keys in
// ascending byte order, non-ASCII as UTF-8, invalid UTF-8 as U+FFFD; the
// trace's copy of a message with every "credentials" and "credential"
// value emptied; the client's constant capability offer.
#include "model/json.h"

#include <string>

namespace kvn::telemost {

std::string wireText(const Json& message);
// KVN_TELEMOST_TRACE read once per process: characters of each traced
// message (0 when unset, empty or not a number: no trace).
int traceLevel();
// The first `limit` characters of the message with credentials emptied.
std::string tracedText(const Json& message, int limit);
// The 35 capabilities the greeting offers.
Json capabilitiesOffer();

}  // namespace kvn::telemost
