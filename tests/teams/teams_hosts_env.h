#pragma once
// The process's Teams host table for these tests (read once by the
// program): the consumer service is the HTTPS stub on localhost, the
// organisational hosts "teamsorg.test" and "alt.test"; the push channel
// is the WebSocket stub, the consumer conversation the HTTPS stub.
#include "https_stub.h"
#include "push_stub.h"

namespace kvn::teams::test {

// The stub behind the consumer host; reset by every client test.
HttpsStub& consumerStub();

}  // namespace kvn::teams::test
