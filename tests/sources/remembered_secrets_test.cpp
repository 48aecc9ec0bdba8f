// Secrets remembered by their text: masked wherever they stand in a line,
// the longer one first when one holds another.
#include "sources/url_redaction.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(RememberedSecrets, AreMaskedWhereverTheyStand)
{
    EXPECT_EQ(maskSecrets("joined with pw,x2 now"), "joined with pw,x2 now") << "nothing remembered yet";
    rememberSecret("pw,x2");
    rememberSecret("");
    rememberSecret("pw,x2-long");
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"joined with pw,x2 now", "joined with *** now"},
        {R"({"password":"pw,x2-long"})", R"({"password":"***"})"},
        {"pw,x2pw,x2", "******"},
        {"nothing secret", "nothing secret"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskSecrets(c.line), c.shown) << c.line;
}

}  // namespace
}  // namespace kvn
