// Setting the API's backend has the state publisher follow the new one; the
// telestrator route's build has no publisher, so there is nothing to follow.
#include "remote/state_publisher.h"

namespace kvn::net {

void followNewBackend() {}

}  // namespace kvn::net
