// The segment editor pane and the shared input and function choosers.
#include "production/showctl/segment_editor.h"

#include "app/function_catalog.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "production/showctl/live_display.h"
#include "production/showctl/option_lists.h"
#include "production/showctl/rundown.h"
#include "production/showctl/rundown_table.h"
#include "production/showctl/time_texts.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace kvn::showctl {

namespace {

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

QLabel* sectionLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#FFFFFF;font-weight:700;font-size:12px;padding-top:4px;"));
    return label;
}

QLabel* greyLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#7F8890;"));
    return label;
}

QFormLayout* form()
{
    auto* f = new QFormLayout;
    f->setSpacing(6);
    f->setHorizontalSpacing(8);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return f;
}

// No duration field for a cut, the preview, the numbered transitions and stingers.
bool usesDuration(const std::string& transition)
{
    // rfind with start position 0 can only match at the very beginning, so each call is a prefix
    // test. "Stinger2" gives 0 and is ruled out, while a name without the prefix gives npos and
    // passes. An empty transition name passes too.
    return transition != "Cut" && transition != "Preview" && transition.rfind("Transition", 0) != 0 &&
           transition.rfind("Stinger", 0) != 0;
}

// Turns a stored colour into the button's caption: "None" when empty, the palette name when
// cueColours has the same value, else the stored text itself. Case is ignored, so "#1f5fad" and
// "#1F5FAD" get the same palette name if there is one.
QString colourText(const std::string& colour)
{
    if (colour.empty())
        return QStringLiteral("None");
    const QString text = fromStd(colour);
    for (const CueColour& c : cueColours)
        if (!c.colour.empty() && text.compare(QString::fromUtf8(c.colour.data(), int(c.colour.size())),
                                              Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.name.data(), int(c.name.size()));
    return text;
}

// Runs `fill` with the widget's own signals blocked, so that showing stored data isn't mistaken
// for a user edit and written back to the rundown. The blocker restores the previous state when it
// leaves scope. Only signals sent by `w` itself are held back.
template <class Widget, class Fill>
void quietly(Widget* w, Fill fill)
{
    const QSignalBlocker block(w);
    fill();
}

}  // namespace

// Refills the chooser from the store and selects the row for `key`, with signals blocked
// throughout. An exact key match wins, then whatever Store::findInput resolves, and a key that
// matches nothing gets a row of its own. Each row keeps the input's key as its item data, which is
// what the handlers read back.
void fillInputChooser(QComboBox* chooser, const Store& store, const std::string& key, const QString& noneText)
{
    const QSignalBlocker block(chooser);
    chooser->clear();
    // Row 0 carries an empty string, so picking it stores an empty key. Index 0 also stands for
    // "no match yet" in the check after the loop.
    chooser->addItem(noneText, QString());
    int selected = 0;
    for (const InputState& input : store.state.inputs) {
        chooser->addItem(QStringLiteral("%1 %2").arg(input.number).arg(fromStd(input.title)), fromStd(input.key));
        if (!key.empty() && key == input.key)
            selected = chooser->count() - 1;
    }
    // Reached only when no input has exactly this key. The store may still resolve it, and the row
    // is then looked up by the resolved input's key, with findData's -1 for a missing row turned
    // into row 0.
    if (!key.empty() && selected == 0) {
        if (const InputState* found = store.findInput(key)) {
            selected = std::max(0, chooser->findData(fromStd(found->key)));
        } else {
            // An unresolved key stays visible and selected with its original text as data, instead
            // of looking as if no input had been set.
            chooser->addItem(QStringLiteral("⚠ ") + fromStd(key), fromStd(key));
            selected = chooser->count() - 1;
        }
    }
    chooser->setCurrentIndex(selected);
}

// Builds an editable chooser over the function catalogue. NoInsert keeps typed text from being
// added to the list, and the completer, owned by the chooser, matches anywhere in a name
// regardless of case.
QComboBox* makeFunctionChooser(QWidget* parent)
{
    auto* chooser = new QComboBox(parent);
    chooser->setEditable(true);
    chooser->setInsertPolicy(QComboBox::NoInsert);
    // The catalogue may list a name more than once; insert().second is true only for the first, so
    // each name gets one row.
    std::set<std::string> seen;
    QStringList names;
    for (const FunctionInfo& f : functionCatalog())
        if (seen.insert(f.name).second)
            names << fromStd(f.name);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The blank row comes first so that a step with no function yet shows an empty field instead
    // of the first function in the list.
    chooser->addItem(QString());
    chooser->addItems(names);
    chooser->setMaxVisibleItems(20);
    auto* completer = new QCompleter(names, chooser);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    chooser->setCompleter(completer);
    return chooser;
}

// Builds the widgets once and leaves the segment's values to refreshEditor. The connections come
// last, so filling the fixed lists here can't cause an edit. The table is held by reference and
// must outlive the editor.
SegmentEditor::SegmentEditor(RundownTable& table, QWidget* parent)
    : QWidget(parent), t_(table), notesTimer_(new QTimer(this))
{
    // Each change to the notes restarts this timer, so the text is stored once, 350 ms after the
    // last change, rather than on every keystroke.
    notesTimer_->setSingleShot(true);
    notesTimer_->setInterval(350);
    auto* pane = new QVBoxLayout(this);
    pane->setContentsMargins(10, 8, 10, 10);
    pane->setSpacing(6);

    heading_ = sectionLabel(QStringLiteral("Segment"));
    pane->addWidget(heading_);
    QFormLayout* segment = form();
    name_ = new QLineEdit;
    segment->addRow(QStringLiteral("Name"), name_);
    auto* durationRow = new QHBoxLayout;
    duration_ = new QLineEdit;
    duration_->setFixedWidth(80);
    duration_->setPlaceholderText(QStringLiteral("mm:ss"));
    duration_->setToolTip(QStringLiteral("Planned duration: mm:ss, h:mm:ss or seconds (0 = open ended)"));
    autoAdvance_ = new QCheckBox(QStringLiteral("Auto-advance"));
    autoAdvance_->setToolTip(QStringLiteral("Go to the next segment automatically when the planned duration has elapsed"));
    durationRow->addWidget(duration_);
    durationRow->addWidget(autoAdvance_);
    durationRow->addStretch();
    segment->addRow(QStringLiteral("Duration"), durationRow);
    colour_ = new Btn(QStringLiteral("Colour"), QString());
    colour_->setFixedWidth(110);
    segment->addRow(QStringLiteral("Colour"), colour_);
    notes_ = new QPlainTextEdit;
    notes_->setFixedHeight(74);
    notes_->setPlaceholderText(QStringLiteral("Notes for the presenter / floor manager"));
    segment->addRow(QStringLiteral("Notes"), notes_);
    pane->addLayout(segment);

    pane->addWidget(sectionLabel(QStringLiteral("On Go")));
    QFormLayout* onGo = form();
    input_ = new QComboBox;
    input_->setToolTip(QStringLiteral("Input sent to the Output when the segment goes on air"));
    onGo->addRow(QStringLiteral("Input"), input_);
    auto* transitionRow = new QHBoxLayout;
    transition_ = new QComboBox;
    // The label is what the user sees; the value in the item data is what gets stored in the
    // segment and looked up again by refreshEditor.
    for (const TransitionChoice& c : transitionChoices())
        transition_->addItem(fromStd(c.label), fromStd(c.value));
    transitionMs_ = new QSpinBox;
    transitionMs_->setRange(0, 10000);
    transitionMs_->setSingleStep(100);
    transitionMs_->setSuffix(QStringLiteral(" ms"));
    transitionMs_->setFixedWidth(84);
    transitionRow->addWidget(transition_, 1);
    transitionRow->addWidget(transitionMs_);
    onGo->addRow(QStringLiteral("Transition"), transitionRow);
    auto* overlayRow = new QHBoxLayout;
    overlay_ = new QComboBox;
    overlay_->setFixedWidth(96);
    // Row number and overlay number must stay equal: the activated handler stores the row index as
    // the overlay, and refreshEditor selects the row by overlay number. Row 0 means no overlay.
    overlay_->addItem(QStringLiteral("None"), 0);
    for (int i = 1; i <= 8; ++i)
        overlay_->addItem(QStringLiteral("Overlay %1").arg(i), i);
    overlayInput_ = new QComboBox;
    overlayRow->addWidget(overlay_);
    overlayRow->addWidget(overlayInput_, 1);
    onGo->addRow(QStringLiteral("Overlay"), overlayRow);
    overlayOut_ = new QCheckBox(QStringLiteral("Take the overlay out when the segment ends"));
    onGo->addRow(QString(), overlayOut_);
    pane->addLayout(onGo);

    auto* stepsRow = new QHBoxLayout;
    stepsRow->addWidget(sectionLabel(QStringLiteral("Extra Steps")));
    stepsRow->addStretch();
    addStep_ = new Btn(QStringLiteral("Add Step"), QStringLiteral("Add a function run when the segment goes on air"));
    addStep_->setIcon(makeIcon(QStringLiteral("plus"), QColor("#D8DADD"), 16));
    stepsRow->addWidget(addStep_);
    pane->addLayout(stepsRow);
    // The step cards have a container of their own, so they can be hidden together and their
    // layout emptied without touching the rest of the pane.
    cards_ = new QWidget;
    cardsLayout_ = new QVBoxLayout(cards_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(4);
    pane->addWidget(cards_);
    hint_ = greyLabel(QStringLiteral("Functions run when the segment goes on air (Input · Value · delay after Go)."));
    hint_->setWordWrap(true);
    pane->addWidget(hint_);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 6, 0, 0);
    actions->setSpacing(6);
    putOnAir_ = new Btn(QStringLiteral("Put On Air"), QStringLiteral("Jump to this segment (same as double-clicking the row)"));
    runActions_ = new Btn(QStringLiteral("Run Actions Now"),
                          QStringLiteral("Run this segment's actions without changing the show state (rehearsal)"));
    actions->addWidget(putOnAir_);
    actions->addWidget(runActions_);
    actions->addStretch();
    pane->addLayout(actions);
    pane->addStretch();
    empty_ = greyLabel(QStringLiteral("Select a segment to edit it."));
    empty_->setAlignment(Qt::AlignCenter);
    pane->addWidget(empty_);

    // textEdited fires for typing only, not for setText. A blank name is not stored: while the
    // field is empty the segment keeps its last non-blank name. Otherwise the text is stored as
    // typed, without trimming.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.trimmed().isEmpty())
            editSelected([&](Segment& s) { s.name = text.toStdString(); });
    });
    // Parsed only when editing ends, because a half-typed time need not be a valid duration.
    connect(duration_, &QLineEdit::editingFinished, this, &SegmentEditor::durationFinished);
    // toggled also fires on setChecked, which is why refreshEditor sets this box through quietly.
    // The same goes for the other check box and the spin box's valueChanged.
    connect(autoAdvance_, &QCheckBox::toggled, this, [this](bool on) { editSelected([on](Segment& s) { s.autoAdvance = on; }); });
    connect(colour_, &QPushButton::clicked, this, &SegmentEditor::showColourMenu);
    connect(notes_, &QPlainTextEdit::textChanged, notesTimer_, qOverload<>(&QTimer::start));
    connect(notesTimer_, &QTimer::timeout, this, [this] {
        const std::string text = notes_->toPlainText().toStdString();
        editSelected([&](Segment& s) { s.notes = text; });
    });
    // activated fires only when the user picks a row, so selecting one from code stores nothing.
    connect(input_, &QComboBox::activated, this, [this] {
        const std::string key = input_->currentData().toString().toStdString();
        editSelected([&](Segment& s) { s.input = key; });
    });
    connect(transition_, &QComboBox::activated, this, [this] {
        const std::string value = transition_->currentData().toString().toStdString();
        editSelected([&](Segment& s) { s.transition = value; });
    });
    connect(transitionMs_, &QSpinBox::valueChanged, this,
            [this](int ms) { editSelected([ms](Segment& s) { s.transitionDuration = ms; }); });
    connect(overlay_, &QComboBox::activated, this,
            [this](int index) { editSelected([index](Segment& s) { s.overlay = index; }); });
    connect(overlayInput_, &QComboBox::activated, this, [this] {
        const std::string key = overlayInput_->currentData().toString().toStdString();
        editSelected([&](Segment& s) { s.overlayInput = key; });
    });
    connect(overlayOut_, &QCheckBox::toggled, this, [this](bool on) { editSelected([on](Segment& s) { s.overlayOut = on; }); });
    // The new step is default-constructed. Its card appears when refreshEditor sees that the step
    // count has changed.
    connect(addStep_, &QPushButton::clicked, this, [this] { editSelected([](Segment& s) { s.steps.push_back({}); }); });
    // RundownSelect is given a position counted from 1, so the segment at index 0 is sent as "1".
    // Nothing is sent when the selected id is no longer in the rundown.
    connect(putOnAir_, &QPushButton::clicked, this, [this] {
        if (const int i = t_.rundown.indexOf(t_.selectedId); i >= 0)
            t_.runFunction("RundownSelect", std::to_string(i + 1));
    });
    connect(runActions_, &QPushButton::clicked, this, &SegmentEditor::runSelectedActions);
}

// The one path by which this pane changes a segment. The id is copied first, so the comparison
// holds to the selection as it was at the call. Segments are matched by id, not position, so
// reordering can't redirect an edit, and with no selection or an unknown id `change` is never
// called.
void SegmentEditor::editSelected(const std::function<void(Segment&)>& change)
{
    const std::string id = t_.selectedId;
    t_.rundown.edit([&](RundownData& d) {
        for (Segment& s : d.segments)
            if (!id.empty() && s.id == id)
                change(s);
    });
}

// Applies a change to one step of the selected segment. Cards capture their index when built, so
// it is checked against the current step count, and an index past the end is ignored.
void SegmentEditor::editStep(int index, const std::function<void(Step&)>& change)
{
    editSelected([&](Segment& s) {
        if (index >= 0 && index < int(s.steps.size()))
            change(s.steps[std::size_t(index)]);
    });
}

// Copies the selected segment into the widgets, the reverse of editSelected. Fields being typed in
// and choosers with an open list are left alone, and the widgets whose signals would store an edit
// are filled quietly, so a refresh doesn't write to the rundown.
void SegmentEditor::refreshEditor()
{
    const int i = t_.rundown.indexOf(t_.selectedId);
    const bool on = i >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{name_, duration_, autoAdvance_, colour_, notes_, input_,
                                                       transition_, transitionMs_, overlay_, overlayInput_,
                                                       overlayOut_, addStep_, runActions_, putOnAir_})
        w->setEnabled(on);
    empty_->setVisible(!on);
    cards_->setVisible(on);
    hint_->setVisible(on);
    if (!on) {
        heading_->setText(QStringLiteral("Segment"));
        // Clearing the remembered id makes the next selected segment differ from it, so its cards
        // are built even if the step count happens to be the same.
        cardsSegmentId_.clear();
        rebuildStepCards();
        return;
    }
    // This refers into the rundown's own data, so nothing below may trigger an edit while it is in
    // use.
    const Segment& s = t_.rundown.data().segments[std::size_t(i)];
    heading_->setText(QStringLiteral("Segment %1").arg(i + 1));
    // A focused field is skipped so that a refresh can't replace text under the user's cursor.
    // Equal text is skipped because setText would move the cursor and drop the undo history.
    const auto setLine = [](QLineEdit* field, const QString& text) {
        if (!field->hasFocus() && field->text() != text)
            quietly(field, [&] { field->setText(text); });
    };
    setLine(name_, fromStd(s.name));
    // The segment stores seconds while durationText takes milliseconds: 90 is passed as 90000.
    setLine(duration_, fromStd(durationText(s.duration * 1000)));
    if (!notes_->hasFocus() && notes_->toPlainText() != fromStd(s.notes))
        quietly(notes_, [&] { notes_->setPlainText(fromStd(s.notes)); });
    quietly(autoAdvance_, [&] { autoAdvance_->setChecked(s.autoAdvance); });
    colour_->setIcon(colourSwatch(fromStd(s.colour)));
    colour_->setText(colourText(s.colour));

    const std::string signature = inputsSignature(t_.store);
    // Refilling clears the list, which would pull the rows away from a user who has it open.
    if (!input_->view()->isVisible())
        fillInputChooser(input_, t_.store, s.input, QStringLiteral("(none)"));
    if (!overlayInput_->view()->isVisible())
        fillInputChooser(overlayInput_, t_.store, s.overlayInput, QStringLiteral("(none)"));
    t_.inputsSig = signature;

    quietly(transition_, [&] {
        // A stored transition that is not among the choices is added as an extra row, so the box
        // shows what the segment really holds. The row stays, so later refreshes find it and don't
        // add it twice.
        int index = transition_->findData(fromStd(s.transition), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) {
            transition_->addItem(fromStd(s.transition), fromStd(s.transition));
            index = transition_->count() - 1;
        }
        transition_->setCurrentIndex(index);
    });
    // A transition applies only with an input to send, so both boxes are disabled without one. The
    // time box also needs a transition that takes a duration: with "Cut" it stays disabled even
    // when an input is set.
    const bool hasInput = !s.input.empty();
    transition_->setEnabled(hasInput);
    transitionMs_->setEnabled(hasInput && usesDuration(s.transition));
    if (!transitionMs_->hasFocus())
        quietly(transitionMs_, [&] { transitionMs_->setValue(int(s.transitionDuration)); });
    // Clamping affects the display only: a stored 12 shows as Overlay 8 and a stored -1 as None,
    // while the segment keeps its value.
    quietly(overlay_, [&] { overlay_->setCurrentIndex(std::clamp(s.overlay, 0, 8)); });
    overlayInput_->setEnabled(s.overlay > 0);
    overlayOut_->setEnabled(s.overlay > 0);
    quietly(overlayOut_, [&] { overlayOut_->setChecked(s.overlayOut); });

    // Cards are rebuilt only when another segment is shown or the number of steps changes. Editing
    // a step's value changes neither, so the field being typed in survives the refresh that
    // follows.
    if (cardsSegmentId_ != s.id || cardsStepCount_ != (long long)s.steps.size()) {
        cardsSegmentId_ = s.id;
        cardsStepCount_ = (long long)s.steps.size();
        rebuildStepCards();
    }
}

// Empties the card layout, then adds one card per step of the selected segment, a placeholder
// label if it has no steps, or nothing if no segment is selected.
void SegmentEditor::rebuildStepCards()
{
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        // takeAt hands over the layout item but not its widget, so the two are disposed of
        // separately. The widget must not be deleted directly, since a rebuild can be set off by a
        // click on a button inside that same card.
        if (QWidget* w = item->widget()) {
            w->hide();  // gone at once, deleted once its signals are done
            w->deleteLater();
        }
        delete item;
    }
    const int i = t_.rundown.indexOf(t_.selectedId);
    if (i < 0)
        return;
    const std::vector<Step>& steps = t_.rundown.data().segments[std::size_t(i)].steps;
    if (steps.empty()) {
        cardsLayout_->addWidget(greyLabel(QStringLiteral("No extra steps.")));
        return;
    }
    for (int c = 0; c < int(steps.size()); ++c)
        cardsLayout_->addWidget(stepCard(c, steps[std::size_t(c)]));
}

// Builds the card for step `c`. Values are set before the signals are connected, so building
// stores nothing. The handlers capture the index, which stays right because adding or removing a
// step rebuilds the cards. They use the card as context, so they end with it.
QWidget* SegmentEditor::stepCard(int c, const Step& step)
{
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("stepCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#stepCard{background:#171B20;border:1px solid #2C333B;}"));
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(6, 5, 6, 6);
    box->setSpacing(4);

    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    first->setContentsMargins(0, 0, 0, 0);
    QLabel* number = greyLabel(QString::number(c + 1));
    number->setFixedWidth(12);
    QComboBox* function = makeFunctionChooser();
    function->setMinimumWidth(80);
    // The chooser is editable, so a function name missing from the catalogue is still shown as
    // stored.
    function->setCurrentText(fromStd(step.function));
    auto* remove = new Btn(QStringLiteral("✕"), QStringLiteral("Remove this step"));
    remove->setFixedWidth(24);
    first->addWidget(number);
    first->addWidget(function, 1);
    first->addWidget(remove);
    box->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->setContentsMargins(0, 0, 0, 0);
    second->addSpacing(16);
    auto* input = new QComboBox;
    input->setMinimumWidth(60);
    fillInputChooser(input, t_.store, step.input, QStringLiteral("(no input)"));
    auto* value = new QLineEdit(fromStd(step.value));
    value->setPlaceholderText(QStringLiteral("Value"));
    value->setFixedWidth(70);
    auto* delay = new QSpinBox;
    delay->setRange(0, 3600000);
    delay->setSingleStep(500);
    delay->setSuffix(QStringLiteral(" ms"));
    delay->setFixedWidth(84);
    delay->setToolTip(QStringLiteral("Delay after Go (ms)"));
    delay->setValue(step.delay);
    second->addWidget(input, 1);
    second->addWidget(value);
    second->addWidget(delay);
    box->addLayout(second);

    // Fires for each typed character as well as for picked rows, so the step follows the text as
    // it is entered, trimmed and passed through canonicalFunctionName.
    connect(function, &QComboBox::currentTextChanged, card, [this, c](const QString& text) {
        const std::string name = canonicalFunctionName(text.trimmed().toStdString());
        editStep(c, [&](Step& s) { s.function = name; });
    });
    // Erasing moves the later steps down by one: removing index 1 of three makes old index 2 the
    // new index 1. The changed count then leads refreshEditor to rebuild the cards with fresh
    // numbers and indices.
    connect(remove, &QPushButton::clicked, card, [this, c] {
        editSelected([c](Segment& s) {
            if (c < int(s.steps.size()))
                s.steps.erase(s.steps.begin() + c);
        });
    });
    connect(input, &QComboBox::activated, card, [this, c, input] {
        const std::string key = input->currentData().toString().toStdString();
        editStep(c, [&](Step& s) { s.input = key; });
    });
    connect(value, &QLineEdit::textEdited, card, [this, c](const QString& text) {
        editStep(c, [&](Step& s) { s.value = text.toStdString(); });
    });
    connect(delay, &QSpinBox::valueChanged, card, [this, c](int ms) { editStep(c, [ms](Step& s) { s.delay = ms; }); });
    return card;
}

// Stores the typed duration in seconds. "open", in any case and with spaces around it, counts as
// 0, and a negative result from parseDuration marks text it could not accept.
void SegmentEditor::durationFinished()
{
    const QString text = duration_->text();
    const double seconds = text.trimmed().toLower() == QStringLiteral("open") ? 0 : parseDuration(text.toStdString());
    if (seconds < 0) {
        showToast(QStringLiteral("Invalid duration: use mm:ss, h:mm:ss or seconds"), 2500);
        // Focus has to go first, because refreshEditor leaves a focused field alone and the
        // rejected text would stay instead of the stored duration.
        duration_->clearFocus();
        refreshEditor();
        return;
    }
    editSelected([seconds](Segment& s) { s.duration = seconds; });
    // After Enter the field still has focus and a refresh would skip it, so the normalised text is
    // written here directly.
    quietly(duration_, [&] { duration_->setText(fromStd(durationText(seconds * 1000))); });
}

// Offers the palette colours and a custom choice below the button. exec runs until the menu
// closes, so the menu can live on the stack; each action holds its own copy of the colour, as the
// loop variable is gone by then.
void SegmentEditor::showColourMenu()
{
    QMenu menu(this);
    for (const CueColour& c : cueColours) {
        const QString colour = QString::fromUtf8(c.colour.data(), int(c.colour.size()));
        menu.addAction(colourSwatch(colour), QString::fromUtf8(c.name.data(), int(c.name.size())), this,
                       [this, colour] { editSelected([&](Segment& s) { s.colour = colour.toStdString(); }); });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Custom…"), this, &SegmentEditor::pickCustomColour);
    menu.exec(colour_->mapToGlobal(colour_->rect().bottomLeft()));
}

// Opens the colour dialog on the segment's present colour, or on a default blue if that is empty
// or unreadable. Cancelling returns an invalid colour and changes nothing. The index is not used
// after the dialog, since the rundown may have changed meanwhile; editSelected finds the segment
// again by id.
void SegmentEditor::pickCustomColour()
{
    const int i = t_.rundown.indexOf(t_.selectedId);
    if (i < 0)
        return;
    const QColor stored(fromStd(t_.rundown.data().segments[std::size_t(i)].colour));
    const QColor chosen = QColorDialog::getColor(stored.isValid() ? stored : QColor("#1F5FAD"), t_.window,
                                                 QStringLiteral("Segment Colour"));
    if (chosen.isValid()) {
        // QColor::name gives lower-case "#rrggbb", so "#1f5fad" is stored as "#1F5FAD".
        const std::string name = chosen.name().toUpper().toStdString();
        editSelected([&](Segment& s) { s.colour = name; });
    }
}

// Runs the segment's actions through the rundown directly, unlike Put On Air, which goes through
// RundownSelect. runSegment takes the index from 0 while the message counts from 1, and an error
// text replaces the success message.
void SegmentEditor::runSelectedActions()
{
    const int i = t_.rundown.indexOf(t_.selectedId);
    if (i < 0)
        return;
    std::string error;
    t_.rundown.runSegment(i, &error);
    showToast(error.empty() ? QStringLiteral("Ran the actions of segment %1").arg(i + 1) : fromStd(error), 2500);
}

}  // namespace kvn::showctl
