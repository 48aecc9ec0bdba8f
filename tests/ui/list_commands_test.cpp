// The input list commands on the program's store and engine (not started):
// Input Search, Category Names and closing an input, answered through
// their modal windows.
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "model/store.h"
#include "ui/main/input_list_commands.h"
#include "modal_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace kvn {
namespace {

using test::press;
using test::whenModal;

// Works on the one store and engine that the whole program shares, so the constructor wipes what
// an earlier test may have left: inputs, view state, category names and the close confirmation.
class ListCommands : public ::testing::Test {
protected:
    ListCommands()
    {
        store.patch([](ProductionState& show) {
            show.inputs.clear();
            show.ui = UiState{};
            // Only the first name is set; the names of the six categories after it must come from
            // the defaults.
            show.categoryNames = {"All"};
        }, false);
        store.patchSettings([](AppSettings& s) { s.options.confirmInputClose = false; });
    }
    // Returns the key, which is how the tests find the input again after the list has changed.
    std::string add(const std::string& title, int category)
    {
        return Engine::instance()
            .inputList()
            .addInput("Colour", InputSource{}, title, [&](InputState& input) { input.category = category; })
            .key;
    }
    Store& store = Store::instance();
};

TEST_F(ListCommands, InputSearchTrimsAndEscapeKeeps)
{
    store.patch([](ProductionState& show) { show.ui.search = "old"; }, false);
    // The answer has to be arranged before the window opens, because openInputSearch returns only
    // once the window is closed.
    whenModal([](QWidget* modal) {
        auto* field = modal->findChild<QLineEdit*>();
        EXPECT_EQ(field->text(), "old");
        EXPECT_EQ(field->placeholderText(), "Input name");
        // Escape in a QDialog ends in reject(), so this stands for the key.
        static_cast<QDialog*>(modal)->reject();
    });
    openInputSearch(store);
    EXPECT_EQ(store.state.ui.search, "old");

    whenModal([](QWidget* modal) {
        // Spaces alone are trimmed to nothing, which clears the search.
        modal->findChild<QLineEdit*>()->setText("   ");
        press(modal, "OK");
    });
    openInputSearch(store);
    EXPECT_EQ(store.state.ui.search, "");
    // Searching only changes the view, so the show does not count as changed.
    EXPECT_FALSE(store.state.unsaved);

    whenModal([](QWidget* modal) {
        // The outer spaces go, the one inside the name stays.
        modal->findChild<QLineEdit*>()->setText("  cam 2 ");
        press(modal, "OK");
    });
    openInputSearch(store);
    EXPECT_EQ(store.state.ui.search, "cam 2");
    whenModal([](QWidget* modal) { press(modal, "Clear"); });
    openInputSearch(store);
    EXPECT_EQ(store.state.ui.search, "");
}

TEST_F(ListCommands, CategoryNamesFallBackToTheDefaults)
{
    // Two inputs in category 3 and one in category 2 give the counts checked below, including the
    // singular "1 input".
    add("a", 3);
    add("b", 3);
    add("c", 2);
    whenModal([](QWidget* modal) {
        const auto fields = modal->findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 6);
        EXPECT_EQ(fields[0]->text(), "Red");
        EXPECT_EQ(fields[5]->text(), "Blue");
        // The first name, "All", has no field, so category 3 is at index 2.
        EXPECT_TRUE(fields[2]->hasSelectedText());  // the row asked for
        QStringList counts;
        for (QLabel* label : modal->findChildren<QLabel*>())
            if (label->text().contains(" input"))
                counts << label->text();
        EXPECT_EQ(counts, (QStringList{"0 inputs", "1 input", "2 inputs", "0 inputs", "0 inputs", "0 inputs"}));
        // One name to trim and one left empty: the first is stored as "Hosts", the second falls
        // back to "Green".
        fields[0]->setText("  Hosts ");
        fields[1]->setText("");
        press(modal, "OK");
    });
    openCategoryNames(store, 3);
    EXPECT_EQ(store.state.categoryNames,
              (std::vector<std::string>{"All", "Hosts", "Green", "Orange", "Purple", "Aqua", "Blue"}));
    // Unlike the search, the names belong to the show and mark it as changed.
    EXPECT_TRUE(store.state.unsaved);

    whenModal([](QWidget* modal) {
        const auto fields = modal->findChildren<QLineEdit*>();
        EXPECT_FALSE(fields[0]->hasSelectedText());
        fields[3]->setText("Changed");
        // Reset fills only the fields. Cancel then drops them, so the stored "Hosts" survives
        // although its field already read "Red".
        press(modal, "Reset");
        EXPECT_EQ(fields[0]->text(), "Red");
        press(modal, "Cancel");
    });
    // There are six categories, so 7 matches no row and the first field is not selected in its
    // place.
    openCategoryNames(store, 7);
    EXPECT_EQ(store.state.categoryNames[1], "Hosts");
}

TEST_F(ListCommands, ClosingAsksWhenSetAndNeverWhileLocked)
{
    add("On Air", 0);  // the first input of the show takes the programme
    const std::string key = add("Camera", 0);
    // No answer is arranged here: an unknown key has to return without opening a window, or the
    // test would hang. The locked close below relies on the same.
    closeInput(Engine::instance(), "no-such-key");
    store.patch([](ProductionState& show) { show.ui.locked = true; }, false);
    closeInput(Engine::instance(), key);
    EXPECT_NE(store.inputByKey(key), nullptr);
    store.patch([](ProductionState& show) { show.ui.locked = false; }, false);

    store.patchSettings([](AppSettings& s) { s.options.confirmInputClose = true; });
    // Kept outside the lambda because the message box is gone by the time closeInput returns.
    QString asked;
    whenModal([&](QWidget* modal) {
        asked = static_cast<QMessageBox*>(modal)->text();
        static_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
    });
    closeInput(Engine::instance(), key);
    EXPECT_EQ(asked, "Close Camera?");
    EXPECT_NE(store.inputByKey(key), nullptr);
    whenModal([](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); });
    closeInput(Engine::instance(), key);
    EXPECT_EQ(store.inputByKey(key), nullptr);

    store.patchSettings([](AppSettings& s) { s.options.confirmInputClose = false; });
    const std::string other = add("Other", 0);
    // With the confirmation off and the input off air, it is removed at once.
    closeInput(Engine::instance(), other);
    EXPECT_EQ(store.inputByKey(other), nullptr);
}

TEST_F(ListCommands, AnInputOnAirIsClosedOnlyAfterYesToAQuestionNamingWhere)
{
    Engine& engine = Engine::instance();
    const std::string colour = add("Colour 1", 0);
    const std::string title = add("Lower Third", 0);
    const std::string clip = add("Clip", 0);
    const std::string mix = engine.inputList().addInput("Mix", InputSource{}, "Mix 1").key;
    const std::string call = add("Call 1", 0);
    const std::string spare = add("Spare", 0);
    // Overlays count from 0 here and from 1 in the questions, so index 3 is "Overlay 4". Clip is
    // on air twice: directly, and through the mix in overlay 6. Phase "in" counts as on air just
    // like "on".
    store.patch([&](ProductionState& show) {
        show.active = colour;
        show.overlays[0] = {.input = title, .phase = "on"};
        show.overlays[3] = {.input = clip, .phase = "in"};
        show.overlays[5] = {.input = mix, .phase = "on"};
        for (InputState& input : show.inputs) {
            if (input.key == mix)
                input.mix->active = clip;
            if (input.key == call) {
                input.source.call = CallSource{.guestName = "Ada", .connected = true};
                // The call shows the colour in a layer but is not on air yet, so the colour's
                // first question names only the output.
                input.layers[0].input = colour;
            }
        }
    }, false);
    const struct {
        std::string key;
        QString question;
    } cases[] = {
        {colour, "Colour 1 is on air (Output). Close Colour 1?"},
        {title, "Lower Third is on air (Overlay 1). Close Lower Third?"},
        {clip, "Clip is on air (Overlay 4, Overlay 6 through Mix 1). Close Clip?"},
        {spare, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(closeQuestion(engine, c.key), c.question) << c.key;
    // The colour leaves the output itself but stays visible through the call's layer, as its
    // question further down says.
    store.patch([&](ProductionState& show) { show.active = call; }, false);
    EXPECT_EQ(closeQuestion(engine, call), "Call 1 is on air (Output) with Ada: closing it ends the call. Close Call 1?");
    // When title and guest name are the same, the question leaves out "with Ada".
    store.patch([&](ProductionState& show) { show.inputs[std::size_t(store.inputIndex(call))].title = "Ada"; }, false);
    EXPECT_EQ(closeQuestion(engine, call), "Ada is on air (Output): closing it ends the call. Close Ada?");
    EXPECT_EQ(closeQuestion(engine, colour), "Colour 1 is on air (Output through Ada). Close Colour 1?");
    // The settings' own question for an input off air.
    store.patchSettings([](AppSettings& s) { s.options.confirmInputClose = true; });
    EXPECT_EQ(closeQuestion(engine, spare), "Close Spare?");
    // Off again, so the questions that follow come from being on air and not from the setting.
    store.patchSettings([](AppSettings& s) { s.options.confirmInputClose = false; });

    // No keeps it on air; Yes removes it.
    QString asked;
    whenModal([&](QWidget* modal) {
        asked = static_cast<QMessageBox*>(modal)->text();
        press(modal, "No");
    });
    closeInput(engine, title);
    EXPECT_EQ(asked, "Lower Third is on air (Overlay 1). Close Lower Third?");
    EXPECT_NE(store.inputByKey(title), nullptr);
    EXPECT_EQ(store.state.overlays[0].input, title);
    whenModal([](QWidget* modal) { press(modal, "Yes"); });
    closeInput(engine, title);
    EXPECT_EQ(store.inputByKey(title), nullptr);

    // Removed elsewhere while the question is open: it closes by itself, and
    // a second close meanwhile asks nothing more.
    int questions = 0;
    // Runs while the question opened by the closeInput below is waiting. The inner closeInput must
    // return without a second window. Removing the input and letting events run then has to close
    // the question, since no button is pressed here.
    whenModal([&](QWidget*) {
        ++questions;
        closeInput(engine, call);
        engine.inputList().removeInput(call);
        test::settle();
    });
    closeInput(engine, call);
    EXPECT_EQ(questions, 1);
    // Neither the first question nor a second one is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(store.inputByKey(call), nullptr);
    EXPECT_NE(store.inputByKey(spare), nullptr);
}

}  // namespace
}  // namespace kvn
