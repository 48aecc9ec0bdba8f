#include "model/function_call.h"
#include "model/function_handlers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvn {

// A handler that adds others while the call is offered moves the list under
// the walk: the ones it added are asked in the same pass, after it.
TEST(FunctionHandlers, HandlersAddedWhileOfferingAreAskedInTheSamePass)
{
    FunctionHandlers handlers;
    std::vector<std::string> asked;
    handlers.add([&](const std::string& name, const FunctionCall&) {
        asked.push_back("first");
        if (handlers.size() == 1)
            for (int i = 0; i < 20; ++i)  // enough to reallocate the list
                handlers.add([&, i](const std::string& n, const FunctionCall&) {
                    asked.push_back("added " + std::to_string(i));
                    return i == 1 && n == "Mine";
                });
        return false;
    });
    EXPECT_TRUE(handlers.offer("Mine", makeFunctionCall("Mine")));
    EXPECT_EQ(asked, (std::vector<std::string>{"first", "added 0", "added 1"}));

    asked.clear();
    EXPECT_FALSE(handlers.offer("Theirs", makeFunctionCall("Theirs")));
    EXPECT_EQ(asked.size(), 21u);
    EXPECT_EQ(handlers.size(), 21u);
}

}  // namespace kvn
