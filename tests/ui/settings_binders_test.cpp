// The Settings window's binders on a window of a store of the test's own:
// each control writes its field of the edited copy and shows it again after
// any change, and the rules follow at once on every built page.
#include "model/store.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/fresh_combo.h"
#include "ui/settings/settings_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Each test gets a store and a window of its own. The binder functions of the window make the
// controls, place() puts them on a bare host widget, and from then on the test works through
// edited(), refreshAll() and the controls themselves.
class SettingsBinders : public ::testing::Test {
protected:
    SettingsBinders() : window(new SettingsWindow(store))
    {
        // The destructor deletes the window, so closing it must not let Qt free it first.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        host = new QWidget(window->body);
        layout = new QVBoxLayout(host);
    }
    // The body runs before the members are destroyed, so the store is still alive while the window
    // is torn down.
    ~SettingsBinders() override { delete window; }

    // addWidget gives the widget to host, so tests don't delete what they place. The pointer comes
    // back with its own type, which lets a control be made and placed in one expression.
    template <class W>
    W* place(W* widget)
    {
        layout->addWidget(widget);
        return widget;
    }

    // Declared before window, because members are built in this order and the window is
    // constructed over the store.
    Store store;
    SettingsWindow* window;
    QWidget* host;
    QVBoxLayout* layout;
};

TEST_F(SettingsBinders, EachControlWritesItsFieldAndShowsItAgain)
{
    // The accessor returns a reference, so one lambda serves both for reading the field and for
    // writing it.
    auto* box = place(window->chk("Volume", [](AppSettings& s) -> bool& { return s.alerts.volume; }));
    auto* seconds = place(window->spin(0, 99, [](AppSettings& s) -> int& { return s.web.port; }, 60));
    auto* level = place(window->dspin(1, 3600, 1, 0, [](AppSettings& s) -> double& { return s.alerts.volumeSeconds; }, 60));
    auto* toggle = place(window->tog([](AppSettings& s) -> bool& { return s.alerts.ftb; }, "FTB", QString(), 40));
    auto* swatch = place(window->swatch([](AppSettings& s) -> std::string& { return s.display.previewColour; }));
    // Brings the controls in line with the copy first, since a click flips whatever state the
    // control shows.
    window->refreshAll();

    box->click();
    EXPECT_TRUE(window->edited().alerts.volume);
    toggle->click();
    EXPECT_TRUE(window->edited().alerts.ftb);
    EXPECT_EQ(toggle->text(), "On");
    seconds->setValue(42);
    EXPECT_EQ(window->edited().web.port, 42);

    // A change made elsewhere reaches every control on the next refresh,
    // clamped by a spin box for display only.
    window->edited().alerts.volume = false;
    // Above the box's maximum of 3600: the box shows 3600 while the copy stays at 4000. A refresh
    // that wrote the shown value back would alter settings nobody touched.
    window->edited().alerts.volumeSeconds = 4000;
    window->edited().alerts.ftb = false;
    window->edited().display.previewColour = "#112233";
    window->refreshAll();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(level->value(), 3600);
    EXPECT_EQ(window->edited().alerts.volumeSeconds, 4000) << "the copy keeps what the box cannot show";
    EXPECT_EQ(toggle->text(), "Off");
    EXPECT_TRUE(swatch->styleSheet().contains("background:#112233;"));
    // The lower end of the same rule: 0 lies below the minimum of 1, so the box shows 1.
    window->edited().alerts.volumeSeconds = 0;
    window->refreshAll();
    EXPECT_EQ(level->value(), 1);
    EXPECT_EQ(store.settings.alerts.volumeSeconds, 5) << "nothing reaches the store before OK";
}

TEST_F(SettingsBinders, CombosShowAFieldTheyDoNotOffer)
{
    // The field holds "Widescreen", which is not offered, so it becomes an extra item at index 0
    // and the count is 3 instead of 2.
    auto* texts = place(window->cmb({"Top", "Bottom"}, [](AppSettings& s) -> std::string& { return s.display.aspect; }, 0));
    auto* numbers = place(window->cmbInt({1, 2, 4}, [](AppSettings& s) -> int& { return s.web.callPort; }, 0));
    int asked = 0;
    std::vector<std::pair<std::string, std::string>> changes;
    auto* data = place(window->cmbData(
        [&asked] {
            ++asked;
            return std::vector<std::pair<QString, QString>>{{"a", "Alpha"}, {"b", "Beta"}};
        },
        [](AppSettings& s) -> std::string& { return s.display.theme; }, 0,
        [&changes](const std::string& from, const std::string& to) { changes.emplace_back(from, to); },
        " (not connected)"));
    // 7 is not among 1, 2 and 4, so the combo is expected to hold four items with 7 current.
    window->edited().web.callPort = 7;
    window->refreshAll();

    EXPECT_EQ(texts->itemText(0), "Widescreen");
    EXPECT_EQ(texts->currentIndex(), 0);
    EXPECT_EQ(texts->count(), 3);
    EXPECT_EQ(numbers->count(), 4);
    EXPECT_EQ(numbers->currentText(), "7");
    EXPECT_EQ(data->count(), 3);
    EXPECT_EQ(data->currentText(), "Charcoal8 (not connected)");

    // How often the options were asked for up to here doesn't matter; the test compares the count
    // around the opening alone.
    const int before = asked;
    data->showPopup();
    EXPECT_EQ(asked, before + 1) << "the options are asked for again when the list opens";
    EXPECT_EQ(data->currentText(), "Charcoal8 (not connected)");
    data->hidePopup();

    // Qt emits activated only for a choice by the user, so the test sets the index and then emits
    // the signal itself. Index 2 is "Bottom", after "Widescreen" and "Top".
    texts->setCurrentIndex(2);
    Q_EMIT texts->activated(2);
    EXPECT_EQ(window->edited().display.aspect, "Bottom");
    // Index 1 is Beta, so here the missing value stands behind the offered ones, unlike in the
    // text combo.
    data->setCurrentIndex(1);
    Q_EMIT data->activated(1);
    EXPECT_EQ(window->edited().display.theme, "b");
    // One choice gives one call, with the value before and the value after it.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(std::string("Charcoal8"), std::string("b")));
    EXPECT_EQ(data->count(), 2) << "the missing value's item goes once it is no longer the field";
}

TEST_F(SettingsBinders, ALineIsLeftAloneWhileTheOperatorTypes)
{
    auto* edit = place(window->line([](AppSettings& s) -> std::string& { return s.web.username; }, 0, true, "user"));
    window->show();
    window->refreshAll();
    EXPECT_EQ(edit->text(), "admin");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);

    // Made active inside the program, not through the X server: parallel
    // tests on the same display take its focus from each other.
    QApplication::setActiveWindow(window);
    // Focus arrives through the event loop, so the test waits for it, up to two seconds.
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000));
    // Between "ad" and "min": the typed x gives "adxmin" and leaves the cursor at 3.
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(window->edited().web.username, "adxmin");
    // The copy changes under a focused line. Putting "other" into the line now would wipe the
    // typed text and move the cursor.
    window->edited().web.username = "other";
    window->refreshAll();
    EXPECT_EQ(edit->text(), "adxmin");
    EXPECT_EQ(edit->cursorPosition(), 3);
    // Without the focus the line follows the copy again at the next refresh.
    edit->clearFocus();
    window->refreshAll();
    EXPECT_EQ(edit->text(), "other");
    window->hide();
}

TEST_F(SettingsBinders, RulesFollowAtOnceOnEveryBuiltPage)
{
    auto* advanced = place(window->chk("Advanced", [](AppSettings& s) -> bool& { return s.showAdvanced; }));
    auto* row = place(new QPushButton("advanced row"));
    auto* greyed = place(new QPushButton("greyed row"));
    window->showIf(row, [](const AppSettings& s) { return s.showAdvanced; });
    window->enable(greyed, [](const AppSettings& s) { return s.showAdvanced; });
    // Shared by the tab bar, which writes it, and the rule below, which reads it.
    auto index = std::make_shared<int>(0);
    QTabBar* tabs = place(window->subTabs({"One", "Two"}, index));
    auto* second = place(new QPushButton("group two"));
    window->showIf(second, [index](const AppSettings&) { return *index == 1; });
    // isVisible() is false for any widget whose window is hidden, so the window has to be shown
    // for these checks to mean something.
    window->show();
    window->refreshAll();
    EXPECT_FALSE(row->isVisible());
    EXPECT_FALSE(greyed->isEnabled());
    EXPECT_FALSE(second->isVisible());

    // No refreshAll() follows: the click itself has to apply the rules to the other widgets.
    advanced->click();
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(greyed->isEnabled());
    tabs->setCurrentIndex(1);
    EXPECT_EQ(*index, 1);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(store.settings, Store().settings) << "switching a sub-tab changes nothing stored";
    window->hide();
}

TEST(SettingsWidgets, ToggleLookKeepsAFixedCaption)
{
    // Made without a caption, so setToggleLook writes On or Off on it. The second button has a
    // caption and changes its colour alone.
    QPushButton* plain = toggleButton(QString(), 40);
    QPushButton* fixed = toggleButton("NDI", 40);
    setToggleLook(plain, true);
    setToggleLook(fixed, true);
    EXPECT_EQ(plain->text(), "On");
    EXPECT_EQ(fixed->text(), "NDI");
    EXPECT_TRUE(fixed->styleSheet().contains("#0B7A0B"));
    setToggleLook(fixed, false);
    EXPECT_EQ(fixed->text(), "NDI");
    EXPECT_TRUE(fixed->styleSheet().contains("#4A5059"));
    EXPECT_EQ(plain->height(), 18);
    // The buttons have no parent to free them.
    delete plain;
    delete fixed;
}

}  // namespace
}  // namespace kvn
