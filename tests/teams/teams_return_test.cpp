// The Teams instance of the meetings' return feed: Teams' table on the
// shared feed ("teams:return", its sizes, rate, taps and muting).
#include "meetings/teams/teams_module.h"
#include "return_fixture.h"

namespace kvn::teams {
namespace {

TEST(TeamsReturn, TheSharedFeedWithTeamsValues) { meeting::expectModuleReturn(teamsTable(), "teams:return"); }

}  // namespace
}  // namespace kvn::teams
