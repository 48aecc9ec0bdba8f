#include "app/module_context.h"
#include "source_test_support.h"
#include "sources/input_menu_registry.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace kvn {

using test::makeInput;

TEST(InputMenuRegistry, CardItemsFirstThenTrailingItemsBehindOneSeparator)
{
    std::vector<std::string> triggered;
    InputMenuRegistry items;
    const auto onlyCameras = [](const InputState& input) { return input.type == "Camera"; };
    items.add({"Adjust", {}, {}, [](QMenu* menu, const std::string& key) {
                   menu->addAction(QString::fromStdString("Adjust " + key));
               }, true});
    items.add({"Card but no builder", {}, [&](const std::string&) { triggered.push_back("x"); }, {}, true});
    EXPECT_TRUE(items.add({"Reset", {}, [&](const std::string& key) { triggered.push_back(key); }, {}, false}));
    items.add({"Camera only", onlyCameras, [&](const std::string&) { triggered.push_back("cam"); }, {}, false});
    items.add({"More", {}, {}, [](QMenu* menu, const std::string& key) {
                   menu->addAction(QString::fromStdString("Sub " + key));
               }, false});
    ASSERT_EQ(items.items().size(), 5u);

    QMenu menu;
    const InputState input = makeInput("Colour", "k7");
    items.addCardItems(&menu, input);
    menu.addAction("Card's own entry");
    items.addTrailingItems(&menu, input);

    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? "--" : action->text());
    EXPECT_EQ(texts, QStringList({"Adjust k7", "Card's own entry", "--", "Reset", "More"}));

    menu.actions()[3]->trigger();
    EXPECT_EQ(triggered, std::vector<std::string>{"k7"});
    QMenu* sub = menu.actions()[4]->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->actions()[0]->text(), "Sub k7");

    // An empty menu gets no leading separator; the camera gets its entry.
    QMenu bare;
    items.addTrailingItems(&bare, makeInput("Camera", "c1"));
    ASSERT_EQ(bare.actions().size(), 3);
    EXPECT_EQ(bare.actions()[0]->text(), "Reset");
    EXPECT_EQ(bare.actions()[1]->text(), "Camera only");
}

TEST(InputMenuRegistry, TheProgramsModuleContextHoldsTheProcessItems)
{
    EXPECT_EQ(programContext().inputMenus, &InputMenuRegistry::instance());
}

}  // namespace kvn
