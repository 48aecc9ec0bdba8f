// The Rundown window's segment editor over a rundown of its own: what the
// pane shows for the selected segment, how each field writes back, the
// step cards, and the shared input chooser.
#include "model/production_state.h"
#include "production/showctl/rundown_window.h"
#include "production/showctl/segment_editor.h"
#include "showctl_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace kvn::test {
namespace {

// Drives the segment editor pane against a real rundown and store from the base fixture, with two
// inputs and two segments of 60 and 30 seconds. The tests look widgets up by their visible text,
// tool tip or placeholder, act on them by signals or clicks, and read the result back from
// rundown.data(). Changes from the other side go in through rundown.edit() or the store. After
// either, settle() has to run before widgets that refresh through the event loop are read.
class SegmentEditorTest : public ShowctlTest {
protected:
    SegmentEditorTest()
    {
        camera = addInput("Camera");
        addInput("Slides");
        segments({60, 30});
        window = showctl::buildRundown(rundown, store);
        editor = window->findChild<showctl::SegmentEditor*>();
        table = window->findChild<QTableWidget*>();
    }
    // The editor and the table are descendants of the window, so this one delete frees them too.
    // It runs before the base fixture's members are destroyed, while the rundown and the store the
    // window was built on still exist.
    ~SegmentEditorTest() override { delete window; }

    // Returns the first match in child order, or nullptr. Callers name W themselves, because a
    // lambda passed as a std::function gives the compiler nothing to deduce it from.
    template <class W>
    W* find(const std::function<bool(W*)>& test)
    {
        for (W* w : editor->findChildren<W*>())
            if (test(w))
                return w;
        return nullptr;
    }
    QLineEdit* line(const char* placeholder)
    {
        return find<QLineEdit>([&](QLineEdit* e) { return e->placeholderText() == placeholder; });
    }
    QPushButton* button(const QString& text)
    {
        return find<QPushButton>([&](QPushButton* b) { return b->text() == text; });
    }
    QComboBox* chooser(const char* tip)
    {
        return find<QComboBox>([&](QComboBox* c) { return c->toolTip() == tip; });
    }
    QLabel* label(const char* text)
    {
        return find<QLabel>([&](QLabel* l) { return l->text() == text; });
    }
    // Relies on the name being the first line edit among the editor's children; a field created
    // ahead of it would be picked instead.
    QLineEdit* nameField() { return editor->findChildren<QLineEdit*>().front(); }
    // Handling one event may post another, hence several rounds. Deferred deletes are sent
    // explicitly, since processEvents() alone can leave objects waiting after deleteLater() when
    // no event loop is running.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // setText() does not emit editingFinished, which a user's Enter or loss of focus would, so the
    // signal is emitted by hand.
    void finishDuration(const QString& text)
    {
        QLineEdit* field = line("mm:ss");
        field->setText(text);
        Q_EMIT field->editingFinished();
        settle();
    }

    std::string camera;
    QWidget* window = nullptr;
    showctl::SegmentEditor* editor = nullptr;
    QTableWidget* table = nullptr;
};

TEST_F(SegmentEditorTest, NothingSelected)
{
    ASSERT_NE(editor, nullptr);
    table->clearSelection();
    settle();
    // isVisibleTo() tells whether the label would show if the editor did, so the check does not
    // depend on the window being on screen.
    EXPECT_TRUE(label("Select a segment to edit it.")->isVisibleTo(editor));
    EXPECT_FALSE(nameField()->isEnabled());
    EXPECT_FALSE(button("Add Step")->isEnabled());
    EXPECT_FALSE(label("Functions run when the segment goes on air (Input · Value · delay after Go).")->isVisibleTo(editor));
    // Rows count from 0 and the heading from 1, so row 1 is "Segment 2".
    table->selectRow(1);
    settle();
    EXPECT_FALSE(label("Select a segment to edit it.")->isVisibleTo(editor));
    EXPECT_NE(label("Segment 2"), nullptr);
    EXPECT_TRUE(nameField()->isEnabled());
}

TEST_F(SegmentEditorTest, FieldsWriteBack)
{
    finishDuration("90");
    EXPECT_EQ(rundown.data().segments[0].duration, 90);
    EXPECT_EQ(line("mm:ss")->text(), "01:30");
    // An open length is stored as 0. The field then reads 00:00, while the table's duration column
    // spells it "open".
    finishDuration("open");
    EXPECT_EQ(rundown.data().segments[0].duration, 0);
    EXPECT_EQ(line("mm:ss")->text(), "00:00");
    EXPECT_EQ(table->item(0, 2)->text(), "open");
    finishDuration("x");
    EXPECT_EQ(rundown.data().segments[0].duration, 0);
    EXPECT_EQ(line("mm:ss")->text(), "00:00") << "the stored value back";

    // textEdited comes from typing and not from setText(), so it is emitted directly. A name of
    // blanks leaves "Seg 1" in place, while blanks around real text are kept.
    Q_EMIT nameField()->textEdited("   ");
    EXPECT_EQ(rundown.data().segments[0].name, "Seg 1");
    Q_EMIT nameField()->textEdited(" News ");
    EXPECT_EQ(rundown.data().segments[0].name, " News ") << "stored as typed";

    // Notes go in once, 350 ms after the last change.
    auto* notes = editor->findChild<QPlainTextEdit*>();
    notes->setPlainText("Line 1");
    notes->setPlainText("Line 1\nLine 2");
    // No events have run since the two changes, so a delayed write cannot have happened yet. An
    // immediate write would fail here.
    EXPECT_EQ(rundown.data().segments[0].notes, "");
    QElapsedTimer waited;
    waited.start();
    // Ends as soon as the notes arrive, or after 3 seconds so that a missing write fails the next
    // check and does not hang the test.
    while (rundown.data().segments[0].notes.empty() && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(rundown.data().segments[0].notes, "Line 1\nLine 2");
    // The timer started after the last change, so it can read a little under 350 ms; 300 leaves
    // room for that and still rules out an early write.
    EXPECT_GE(waited.elapsed(), 300);

    EXPECT_EQ(button("None")->text(), "None");
    rundown.edit([](showctl::RundownData& d) { d.segments[0].colour = "#1f5fad"; });
    settle();
    EXPECT_NE(button("Blue"), nullptr);
    // A colour with no name in the editor is shown as its hex text.
    rundown.edit([](showctl::RundownData& d) { d.segments[0].colour = "#123456"; });
    settle();
    EXPECT_NE(button("#123456"), nullptr);
}

TEST_F(SegmentEditorTest, OnGoChoosers)
{
    QComboBox* input = chooser("Input sent to the Output when the segment goes on air");
    auto* spin = find<QSpinBox>([](QSpinBox* s) { return s->maximum() == 10000; });
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->currentText(), "(none)");
    EXPECT_FALSE(spin->isEnabled()) << "no input";
    rundown.edit([](showctl::RundownData& d) {
        d.segments[0].input = "2";  // by number
        d.segments[0].transition = "Fade";
    });
    settle();
    EXPECT_EQ(input->currentText(), "2 Slides");
    EXPECT_TRUE(spin->isEnabled());
    // The input is still set here, so it is the transition alone that switches the spin box off;
    // "Fade" with the same input had it on.
    for (const char* plain : {"Cut", "Preview", "Transition2", "Stinger3"}) {
        rundown.edit([&](showctl::RundownData& d) { d.segments[0].transition = plain; });
        settle();
        EXPECT_FALSE(spin->isEnabled()) << plain;
    }
    // References that resolve to nothing stay visible: the unknown transition becomes the last
    // entry of its chooser, and the input is shown with a warning sign.
    rundown.edit([](showctl::RundownData& d) {
        d.segments[0].transition = "NoSuchEffect";
        d.segments[0].input = "Gone";
    });
    settle();
    auto* transition = find<QComboBox>([](QComboBox* c) { return c->findData("Fade") >= 0; });
    EXPECT_EQ(transition->currentText(), "NoSuchEffect");
    EXPECT_EQ(transition->currentIndex(), transition->count() - 1);
    EXPECT_EQ(input->currentText(), "⚠ Gone");

    auto* overlay = find<QComboBox>([](QComboBox* c) { return c->itemText(0) == "None"; });
    auto* takeOut = find<QCheckBox>([](QCheckBox* c) { return c->text() == "Take the overlay out when the segment ends"; });
    EXPECT_FALSE(takeOut->isEnabled());
    // setCurrentIndex() does not emit activated, which Qt keeps for a user's choice, so it is
    // emitted separately. Entry 0 is "None", so the index equals the stored overlay number.
    overlay->setCurrentIndex(3);
    Q_EMIT overlay->activated(3);
    settle();
    EXPECT_EQ(rundown.data().segments[0].overlay, 3);
    EXPECT_TRUE(takeOut->isEnabled());

    // A new input shows in the chooser at once; a deleted one is kept as
    // the stored reference with a warning.
    addInput("Guest");
    settle();
    EXPECT_GE(input->findText("3 Guest"), 0);
    rundown.edit([this](showctl::RundownData& d) { d.segments[0].input = camera; });
    settle();
    EXPECT_EQ(input->currentText(), "1 Camera");
    // The segment refers to the camera by key. With that input erased there is no title left to
    // look up, so the warning shows the key itself and not "Camera".
    store.patch([](ProductionState& show) { show.inputs.erase(show.inputs.begin()); }, true);
    settle();
    EXPECT_EQ(input->currentText(), QString::fromStdString("⚠ " + camera));
}

TEST_F(SegmentEditorTest, AStepOfNoFunctionShowsTheError)
{
    rundown.edit([](showctl::RundownData& d) { d.segments[0].steps = {{.function = "NoSuchFunction"}}; });
    failing = {"NoSuchFunction"};
    settle();
    calls.clear();
    button("Run Actions Now")->click();
    QString toast;
    // The toast is a top-level label, not a child of the editor. The texts of the visible ones are
    // joined, so the check does not depend on which label comes first.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisible())
            toast += label->text() + QStringLiteral(" | ");
    EXPECT_TRUE(toast.contains("Function not found: NoSuchFunction")) << toast.toStdString();
    EXPECT_FALSE(rundown.started()) << "the show state is untouched";
}

TEST_F(SegmentEditorTest, StepCards)
{
    EXPECT_NE(label("No extra steps."), nullptr);
    button("Add Step")->click();
    settle();
    ASSERT_EQ(rundown.data().segments[0].steps.size(), 1u);
    EXPECT_EQ(label("No extra steps."), nullptr);
    auto* card = editor->findChild<QWidget*>("stepCard");
    ASSERT_NE(card, nullptr);
    auto* value = card->findChild<QLineEdit*>();
    // The card may hold several line edits, so the one for the value is told apart by its
    // placeholder.
    for (QLineEdit* e : card->findChildren<QLineEdit*>())
        if (e->placeholderText() == "Value")
            value = e;
    Q_EMIT value->textEdited("42");
    settle();
    EXPECT_EQ(rundown.data().segments[0].steps[0].value, "42");
    // Comparing pointers shows that the card was not rebuilt. A new card for each keystroke would
    // take the focus away from the user while typing.
    EXPECT_EQ(editor->findChild<QWidget*>("stepCard"), card) << "an edit keeps the card";
    for (QPushButton* b : card->findChildren<QPushButton*>())
        if (b->text() == "✕")
            b->click();
    settle();
    EXPECT_TRUE(rundown.data().segments[0].steps.empty());
    EXPECT_NE(label("No extra steps."), nullptr);
}

TEST_F(ShowctlTest, InputChooserResolvesReferences)
{
    addInput("Camera");
    const std::string slides = addInput("Slides");
    QComboBox chooser;
    const struct {
        std::string key;
        const char* shown;
    } cases[] = {{"", "(no input)"}, {slides, "2 Slides"}, {"1", "1 Camera"}, {"Slides", "2 Slides"}, {"Nothing", "⚠ Nothing"}};
    for (const auto& c : cases) {
        showctl::fillInputChooser(&chooser, store, c.key, "(no input)");
        EXPECT_EQ(chooser.currentText(), c.shown) << c.key;
        EXPECT_EQ(chooser.itemText(0), "(no input)");
    }
    // The same box was filled five times, so 4 entries also prove that each fill clears the last
    // one. The count belongs to the final case, whose missing reference adds the fourth entry.
    EXPECT_EQ(chooser.count(), 4) << "none, two inputs and the missing one";
}

}  // namespace
}  // namespace kvn::test
