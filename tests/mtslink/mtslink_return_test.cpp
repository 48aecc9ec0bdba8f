// The MTS Link instance of the meetings' return feed: MTS Link's table on
// the shared feed ("mtslink:return", its sizes, rate, taps and muting).
#include "meetings/mtslink/mtslink_module.h"
#include "return_fixture.h"

namespace kvn::mtslink {
namespace {

TEST(MtsLinkReturn, TheSharedFeedWithMtsLinkValues) { meeting::expectModuleReturn(mtsLinkTable(), "mtslink:return"); }

}  // namespace
}  // namespace kvn::mtslink
