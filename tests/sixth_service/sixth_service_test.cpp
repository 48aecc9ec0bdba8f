// A sixth service made by the recipe alone (standin/): the program's lists
// take it from the registries, its module plugs in through its context,
// it joins through its own function, and its return runs on the shared
// feed with its own capture name.
#include "app/http_routes.h"
#include "app/input_pages.h"
#include "meetings/common/meeting_module.h"
#include "meetings/common/meeting_setup.h"
#include "model/function_registry.h"
#include "model/input_kinds.h"
#include "return_fixture.h"
#include "sources/source_registry.h"
#include "support/own_registries.h"
#include "tests/sixth_service/standin/standin_module.h"
#include "ui/inputselect/kind_catalogue.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace kvn {
void kvn_module_init_standin(const ModuleContext& context);
}

namespace kvn::standin {
namespace {

// The rows of one of the Add Input dialog's categories.
std::vector<std::string> categoryRows(const std::vector<KindRow>& rows, const QString& title)
{
    std::vector<std::string> out;
    bool in = false;
    for (const KindRow& row : rows) {
        if (row.header) {
            in = row.text == title;
            continue;
        }
        if (in)
            out.push_back(row.text.toStdString());
    }
    return out;
}

TEST(SixthService, TheProgramsListsTakeItFromTheRegistries)
{
    const InputKind* kind = findInputKind("Standin");
    ASSERT_NE(kind, nullptr) << "the kind, added from the service's own folder";
    EXPECT_TRUE(kind->conference()) << "the Audio Bus Manager gives it a filter entry";
    EXPECT_TRUE(kind->multiCorder) << "the MultiCorder lists it";

    test::OwnRegistries own;
    FunctionRegistry functions;
    SourceRegistry sources;
    own.context.functions = &functions;
    own.context.sources = &sources;
    kvn_module_init_standin(own.context);
    for (const char* name : {"StandinJoinMeeting", "StandinLeaveMeeting"})
        EXPECT_NE(functions.find(name), nullptr) << name;
    EXPECT_TRUE(own.routes.find("standin").has_value());
    EXPECT_NE(sources.find("Standin"), nullptr);
    EXPECT_TRUE(own.dialogs.find("standinSetup")) << "its Setup dialog";

    // Its page among the Video Calls, after the built-in ones (the other
    // services' modules are not in this program).
    const std::vector<KindEntry> kinds = assembleKinds(own.pages, [](const QString&) { return true; });
    const std::vector<KindRow> rows = kindRows(kinds, {}, {}, false);
    EXPECT_EQ(categoryRows(rows, QStringLiteral("VIDEO CALLS")), (std::vector<std::string>{"Video Call", "Zoom", "Stand-in"}));
    EXPECT_TRUE(categoryRows(rows, QStringLiteral("OTHER")).empty());
}

TEST(SixthService, ItsReturnRunsOnTheSharedFeed) { meeting::expectModuleReturn(standinTable(), "standin:return"); }

}  // namespace
}  // namespace kvn::standin
