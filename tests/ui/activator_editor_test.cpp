// The Edit Activator dialog over a store of its own and the process's
// shortcut service: a new activator's defaults, the range boxes, learning
// from MIDI in each mode (and a message that comes after the dialog went),
// the value box by LED kind, stored inputs that are no number, unusable
// values, and OK's one patch in place or at the end.
#include "model/store.h"
#include "remote/shortcuts/midi_messages.h"
#include "remote/shortcuts/shortcuts.h"
#include "ui/controls/activator_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvn {
namespace {

class ActivatorEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InputState red;
        red.key = "k-red";
        red.number = 1;
        red.title = "Red";
        InputState blue = red;
        blue.key = "k-blue";
        blue.number = 2;
        blue.title = "Blue";
        store.state.inputs = {red, blue};
        Activator stored;
        stored.id = "a1";
        stored.event = "Input";
        stored.input = "k-blue";
        stored.type = "Button LED";
        stored.noteFrom = 36;
        stored.noteTo = 36;
        store.settings.activators = {stored};
    }
    void TearDown() override { service().setLearnHandler({}); }
    static Shortcuts& service() { return *Shortcuts::instance(); }
    // A message as the service hands it on, taken on the next turn.
    static void receive(const MidiEventInfo& event)
    {
        service().handleMidi(event);
        QCoreApplication::processEvents();
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    Store store;
};

TEST_F(ActivatorEditorTest, NewActivatorDefaultsAndOkAppends)
{
    ActivatorEditor editor(nullptr, store, service(), "");
    EXPECT_EQ(editor.control->currentText(), "Note");
    EXPECT_EQ(editor.channel->currentText(), "1");
    EXPECT_EQ(editor.from->value(), 0);
    EXPECT_EQ(editor.to->value(), 0);
    EXPECT_EQ(editor.event->currentText(), "None");
    EXPECT_EQ(editor.event->count(), 161);
    EXPECT_EQ(items(editor.input), (QStringList{"", "1 Red", "2 Blue"}));
    EXPECT_EQ(editor.input->currentIndex(), 0);
    EXPECT_EQ(editor.type->currentText(), "Off");
    EXPECT_FALSE(editor.valueCheck->isChecked());
    EXPECT_FALSE(editor.valueCheck->isEnabled());
    EXPECT_EQ(editor.valueText->text(), "Default (127)");
    EXPECT_TRUE(editor.valueButton->isEnabled());

    editor.from->setValue(20);  // as the user's spin
    EXPECT_EQ(editor.to->value(), 20);
    editor.to->setValue(5);
    EXPECT_EQ(editor.record().noteFrom, 20);
    EXPECT_EQ(editor.record().noteTo, 5);
    editor.confirm();
    ASSERT_EQ(store.settings.activators.size(), 2u);
    const Activator& added = store.settings.activators[1];
    EXPECT_FALSE(added.id.empty());
    EXPECT_NE(added.id, "a1");
    EXPECT_EQ(added.noteFrom, 20);
    EXPECT_EQ(added.noteTo, 20);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST_F(ActivatorEditorTest, LearningEachWay)
{
    ActivatorEditor editor(nullptr, store, service(), "a1");
    editor.learn(ActivatorEditor::Learn::All);
    EXPECT_EQ(editor.find->text(), "Waiting...");
    receive({"ControlChange", 3, 7, 64, true});
    EXPECT_EQ(editor.record().control, "ControlChange");
    EXPECT_EQ(editor.record().channel, 3);
    EXPECT_EQ(editor.record().noteFrom, 7);
    EXPECT_EQ(editor.record().noteTo, 7);
    EXPECT_EQ(editor.numberLabel->text(), "Control");
    EXPECT_EQ(editor.find->text(), "Find ...");
    EXPECT_EQ(editor.learning(), ActivatorEditor::Learn::None);

    editor.to->setValue(30);
    editor.learn(ActivatorEditor::Learn::From);
    EXPECT_EQ(editor.learnFrom->text(), "Waiting...");
    receive({"Note", 1, 40, 100, true});
    EXPECT_EQ(editor.record().noteFrom, 40);
    EXPECT_EQ(editor.record().noteTo, 40);
    EXPECT_EQ(editor.from->value(), 40);
    EXPECT_EQ(editor.to->value(), 40);

    editor.from->setValue(20);
    editor.learn(ActivatorEditor::Learn::To);
    receive({"Note", 1, 10, 100, true});
    EXPECT_EQ(editor.record().noteFrom, 10);
    EXPECT_EQ(editor.record().noteTo, 10);

    // The same button twice cancels; another one switches.
    editor.learn(ActivatorEditor::Learn::From);
    editor.learn(ActivatorEditor::Learn::From);
    EXPECT_EQ(editor.learnFrom->text(), "Learn");
    receive({"Note", 1, 99, 100, true});
    EXPECT_EQ(editor.record().noteFrom, 10);
    editor.learn(ActivatorEditor::Learn::From);
    editor.learn(ActivatorEditor::Learn::To);
    EXPECT_EQ(editor.learnFrom->text(), "Learn");
    EXPECT_EQ(editor.learnTo->text(), "Waiting...");
}

TEST_F(ActivatorEditorTest, ClosingEndsLearningAndLateMessagesAreDropped)
{
    auto editor = std::make_unique<ActivatorEditor>(nullptr, store, service(), "a1");
    editor->learn(ActivatorEditor::Learn::All);
    service().handleMidi({"Note", 1, 50, 100, true});  // queued
    editor.reset();
    QCoreApplication::processEvents();

    ActivatorEditor second(nullptr, store, service(), "a1");
    second.learn(ActivatorEditor::Learn::All);
    second.reject();
    receive({"Note", 1, 51, 100, true});  // the handler went with the close
    EXPECT_EQ(second.record().noteFrom, 36);
    EXPECT_EQ(store.settings.activators[0].noteFrom, 36);
}

TEST_F(ActivatorEditorTest, ValueBoxByKind)
{
    ActivatorEditor editor(nullptr, store, service(), "a1");
    EXPECT_EQ(editor.input->currentText(), "2 Blue");  // the key shown as its input
    EXPECT_EQ(editor.input->count(), 4);

    editor.type->setCurrentText("Novation LED Button");
    Q_EMIT editor.type->activated(editor.type->currentIndex());
    EXPECT_EQ(editor.record().value, 13);
    EXPECT_TRUE(editor.valueText->text().contains("Red")) << editor.valueText->text().toStdString();

    editor.type->setCurrentText("Fader");
    Q_EMIT editor.type->activated(editor.type->currentIndex());
    EXPECT_EQ(editor.valueText->text(), "Follows event value");
    EXPECT_FALSE(editor.valueCheck->isEnabled());
    EXPECT_FALSE(editor.valueButton->isEnabled());
    EXPECT_EQ(editor.valueBox->toolTip(), "Fader types send the event value (0-127)");

    editor.type->setCurrentText("Button LED");
    Q_EMIT editor.type->activated(editor.type->currentIndex());
    editor.valueCheck->setChecked(false);
    EXPECT_EQ(editor.record().value, 0);
    EXPECT_EQ(editor.valueText->text(), "Default (127)");
    editor.valueCheck->setChecked(true);
    EXPECT_EQ(editor.record().value, 127);

    editor.confirm();
    ASSERT_EQ(store.settings.activators.size(), 1u);  // replaced in place
    EXPECT_EQ(store.settings.activators[0].input, "k-blue");
    EXPECT_EQ(store.settings.activators[0].type, "Button LED");
}

TEST_F(ActivatorEditorTest, UnusableStoredValues)
{
    EXPECT_EQ(activatorValueNumber(1e300), 127);
    EXPECT_EQ(activatorValueNumber(-1e300), 0);
    EXPECT_EQ(activatorValueNumber(std::nan("")), 0);
    EXPECT_EQ(activatorValueNumber(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(activatorValueNumber(12.9), 12);

    store.settings.activators[0].value = 1e300;
    store.settings.activators[0].input = "nobody";
    store.settings.activators[0].channel = 0;
    store.settings.activators[0].event = "NoSuchEvent";
    ActivatorEditor editor(nullptr, store, service(), "a1");
    EXPECT_TRUE(editor.valueCheck->isChecked());
    EXPECT_EQ(editor.input->currentText(), "nobody");
    EXPECT_EQ(editor.channel->currentText(), "1");
    editor.confirm();
    EXPECT_EQ(store.settings.activators[0].value, 1e300);  // kept as stored until changed
    EXPECT_EQ(store.settings.activators[0].event, "NoSuchEvent");
}

}  // namespace
}  // namespace kvn
