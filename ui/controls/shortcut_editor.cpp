/*
 * Runs the dialog as a loop around draft_: user actions write into the draft, and refresh() copies
 * the draft back into the widgets. The constructor opens the draft, builds both pages, connects
 * them and refreshes, and that order matters because connectControls() and refresh() dereference
 * widgets the page builders create. Pickers, key capture and presets take the same path: change
 * the draft, then call refresh(), which also decides which rows are visible. confirm() turns the
 * draft into a stored record, while cancelling simply drops it. A running capture is ended in
 * done(), and editShortcut() clears the key learn handler once more after the dialog object is
 * gone.
 */
#include "ui/controls/shortcut_editor.h"

#include "app/function_catalog.h"
#include "app/key_names.h"
#include "model/option_tables.h"
#include "model/store.h"
#include "remote/shortcuts/shortcuts.h"
#include "ui/controls/find_control.h"
#include "ui/controls/function_reference.h"
#include "ui/controls/select_function.h"
#include "ui/controls/shortcut_targets.h"
#include "ui/kit/new_features.h"
#include "ui/windows/message_boxes.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {
namespace {

constexpr const char* kCaptureIdle = "Click to press a key";
constexpr const char* kCaptureListening = "Press a key...";
constexpr const char* kListeningStyle = "background:#FFF4B0;color:#000;border:1px solid #0078D7;";
// Shown on the colour button and used as the picker's starting colour when the shortcut has none.
// It is not written into the draft, so a missing colour stays missing until the operator picks
// one.
constexpr const char* kDefaultColour = "#0B7A0B";
constexpr const char* kHintStyle = "color:#888;";
// Holds a non-ASCII arrow, so refresh() decodes it with fromUtf8; the capture captions are plain
// ASCII and go through fromLatin1.
constexpr const char* kFunctionSuffix = "   \u25BE";
// One hour. The spin box range and the clamp in refresh() both use it and have to agree.
constexpr int kMaxDurationMs = 3600000;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Packs widgets into one margin-free line. The row comes back without a parent, so the caller has
// to put it in a layout, which then takes ownership. With `stretch` false no spacer follows, and
// the widgets share the full width, as the Value row needs for its text field.
QWidget* rowOf(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    if (stretch)
        layout->addStretch(1);
    return row;
}

QLabel* hint(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QString::fromLatin1(kHintStyle));
    return label;
}

// Sets `field` unless the operator is typing in it.
void setUnlessFocused(QLineEdit* field, const std::string& text)
{
    if (!field->hasFocus())
        field->setText(qs(text));
}

// Matches the whole text, case included. Text that is not in the list leaves the current selection
// alone instead of clearing it, and refresh() relies on that for unknown display styles.
void selectText(QComboBox* list, const QString& text)
{
    const int at = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        list->setCurrentIndex(at);
}

}  // namespace

// The widget members are plain pointers with no value until buildGeneral() and buildAdvanced()
// have run, so nothing may touch them earlier. refresh() comes last and fills the empty controls
// from the draft.
ShortcutEditor::ShortcutEditor(QWidget* parent, Store& store, Shortcuts& service, const std::string& id)
    : TabbedWindow(QStringLiteral("Add Shortcut"), 700, 600, parent, false, true),
      store_(store),
      service_(service),
      draft_(openDraft(store.settings.shortcuts, store.state.inputs, id))
{
    // The base class needs a title before draft_ exists; whether the shortcut is new is known only
    // here, so the title is set a second time.
    setWindowTitle(draft_.isNew ? QStringLiteral("Add Shortcut") : QStringLiteral("Edit Shortcut"));
    addPage(QStringLiteral("General"), buildGeneral(), QString());
    addPage(QStringLiteral("Advanced"), buildAdvanced(), QString());
    connect(addButton(QStringLiteral("OK"), true, false), &QPushButton::clicked, this, [this] { confirm(); });
    connect(addButton(QStringLiteral("Cancel"), false, false), &QPushButton::clicked, this, &QDialog::reject);
    connectControls();
    refresh();
}

ShortcutEditor::~ShortcutEditor() = default;

// Creates the widgets of the first page and gives them ranges and fixed choices, but no values
// from the draft; those arrive with refresh(). Rows that depend on the key or the function keep
// their label in a member so label and controls can be hidden together.
QWidget* ShortcutEditor::buildGeneral()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(8);
    int row = 0;
    // Puts one label and its controls on the next grid row and returns the label, or null for an
    // empty text. Callers that hide the row later must keep the returned label, since hiding the
    // controls alone would leave the caption standing.
    auto add = [&](const QString& label, QWidget* controls) {
        QLabel* name = label.isEmpty() ? nullptr : new QLabel(label);
        if (name)
            grid->addWidget(name, row, 0);
        grid->addWidget(controls, row++, 1);
        return name;
    };

    keyList = new QComboBox;
    keyList->setObjectName(QStringLiteral("key"));
    for (const std::string& name : shortcutKeyChoices())
        keyList->addItem(qs(name));
    keyList->setMaxVisibleItems(20);
    findButton = new QPushButton(QStringLiteral("Find ..."));
    add(QStringLiteral("Key/Control"), rowOf({keyList, findButton}));

    // These captions double as data: connectControls() passes box->text() to toggledModifier(),
    // and refresh() looks for the same words in the modifier list. Translating or rewording one
    // would change what is stored and stop the box from showing it.
    ctrlBox = new QCheckBox(QStringLiteral("Ctrl"));
    shiftBox = new QCheckBox(QStringLiteral("Shift"));
    altBox = new QCheckBox(QStringLiteral("Alt"));
    ctrlBox->setObjectName(QStringLiteral("modCtrl"));
    shiftBox->setObjectName(QStringLiteral("modShift"));
    altBox->setObjectName(QStringLiteral("modAlt"));
    captureButton = new QPushButton(QString::fromLatin1(kCaptureIdle));
    captureButton->setToolTip(QStringLiteral("Click and press a key (with Ctrl / Shift / Alt) to assign it"));
    // The "on" property is the one record of whether a capture is running. toggleCapture() and
    // done() read it, so it has to change together with the handler.
    captureButton->setProperty("on", false);
    captureButton->setObjectName(QStringLiteral("capture"));
    captureButton->setMinimumWidth(160);
    modifierRow = rowOf({ctrlBox, shiftBox, altBox, captureButton});
    add(QString(), modifierRow);

    // The item data, not the position or text, is what goes into the draft: 0 for "Any", otherwise
    // the channel number from 1 to 16.
    channelList = new QComboBox;
    channelList->addItem(QStringLiteral("Any"), 0);
    for (int channel = 1; channel <= 16; ++channel)
        channelList->addItem(QString::number(channel), channel);
    numberLabel = new QLabel(QStringLiteral("Note"));
    numberBox = new QSpinBox;
    numberBox->setRange(0, 127);
    midiRow = rowOf({new QLabel(QStringLiteral("Channel")), channelList, numberLabel, numberBox});
    midiLabel = add(QStringLiteral("MIDI"), midiRow);

    buttonBox = new QSpinBox;
    buttonBox->setRange(0, 31);
    buttonBox->setObjectName(QStringLiteral("button"));
    buttonRow = rowOf({buttonBox, hint(QStringLiteral("Gamepad button (0 A, 1 B, 2 X, 3 Y, 4 LB, 5 RB, 6 Back, "
                                                      "7 Start; Find detects it)"))});
    buttonLabel = add(QStringLiteral("Button"), buttonRow);

    functionButton = new QPushButton;
    functionButton->setToolTip(QStringLiteral("Select Function"));
    functionButton->setObjectName(QStringLiteral("function"));
    functionButton->setMinimumWidth(200);
    functionButton->setStyleSheet(QStringLiteral("text-align:left;padding:2px 8px;"));
    add(QStringLiteral("Function"), rowOf({functionButton}));
    reference = new QPlainTextEdit;
    reference->setReadOnly(true);
    reference->setFixedHeight(58);
    reference->setStyleSheet(QStringLiteral("background:#E9E9E9;color:#333;"));
    add(QString(), reference);

    durationBox = new QSpinBox;
    durationBox->setRange(0, kMaxDurationMs);
    add(QStringLiteral("Duration"), rowOf({durationBox, new QLabel(QStringLiteral("Milliseconds"))}));

    valueField = new QLineEdit;
    presetsButton = new QPushButton(QStringLiteral("Presets \u25BE"));
    presetsButton->setToolTip(QStringLiteral("Countdown durations"));
    markNewFeature(presetsButton, "countdown.presets");
    auto* valueRow = rowOf({valueField, presetsButton}, false);
    add(QStringLiteral("Value"), valueRow);

    targetList = new QComboBox;
    targetList->setMinimumWidth(180);
    assignBox = new QCheckBox(QStringLiteral("Assign Shortcut to Input Number"));
    add(QStringLiteral("Input"), rowOf({targetList, assignBox}));

    mixList = new QComboBox;
    mixList->setObjectName(QStringLiteral("mix"));
    mixList->setToolTip(QStringLiteral("The mix this function switches: Mix 1 is the main Preview / Output, Mix "
                                       "2-16 are the Mix inputs in the order they were added"));
    mixList->setMinimumWidth(180);
    mixLabel = add(QStringLiteral("Mix"), mixList);

    titleField = new QLineEdit;
    description1Field = new QLineEdit;
    description2Field = new QLineEdit;
    add(QStringLiteral("Title"), titleField);
    add(QStringLiteral("Description1"), description1Field);
    add(QStringLiteral("Description2"), description2Field);

    displayList = new QComboBox;
    // The styles are string views, which need not end in a null character, so the size is passed
    // along. refresh() compares the chosen text with "Colour", "Image" and "Thumbnail" to decide
    // which extra controls to show.
    for (std::string_view style : shortcutButtonStyles)
        displayList->addItem(QString::fromUtf8(style.data(), qsizetype(style.size())));
    colourButton = new QPushButton;
    colourButton->setFixedSize(40, 20);
    colourButton->setToolTip(QStringLiteral("Button colour"));
    imageField = new QLineEdit;
    imageField->setPlaceholderText(QStringLiteral("Image file"));
    browseButton = new QPushButton(QStringLiteral("Browse"));
    thumbnailNote = hint(QStringLiteral("Shows a thumbnail of the Input"));
    add(QStringLiteral("Display"), rowOf({displayList, colourButton, imageField, browseButton, thumbnailNote}));

    auto* boxes = new QWidget;
    auto* column = new QVBoxLayout(boxes);
    column->setContentsMargins(0, 4, 0, 0);
    localBox = new QCheckBox(QStringLiteral("Local Shortcut (This Preset Only)"));
    webBox = new QCheckBox(QStringLiteral("Show in Web Controller"));
    telestratorBox = new QCheckBox(QStringLiteral("Show in Telestrator"));
    disabledBox = new QCheckBox(QStringLiteral("Disabled"));
    disabledBox->setToolTip(QStringLiteral(
        "Keep the shortcut without letting it run (vMix shortcut templates carry disabled shortcuts)"));
    for (QCheckBox* box : {localBox, webBox, telestratorBox, disabledBox})
        column->addWidget(box);
    add(QString(), boxes);
    // By now `row` is one past the last used row. Giving that empty row the stretch pushes the
    // form to the top of the page.
    grid->setRowStretch(row, 1);
    return page;
}

// Builds the extra keys page. Its two buttons are connected right here, because they are local
// variables that connectControls() cannot reach.
QWidget* ShortcutEditor::buildAdvanced()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("Trigger the following keys in addition to this Shortcut:")));
    extraKeyList = new QComboBox;
    extraKeyList->setMaxVisibleItems(20);
    for (const std::string& name : keyNames())
        extraKeyList->addItem(qs(name));
    // Moves the starting choice to "A"; if the key names lack it, the list stays on its first
    // entry.
    selectText(extraKeyList, QStringLiteral("A"));
    auto* add = new QPushButton(QStringLiteral("Add"));
    column->addWidget(rowOf({extraKeyList, add}));
    extraKeyView = new QListWidget;
    extraKeyView->setFixedSize(260, 220);
    column->addWidget(extraKeyView);
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    column->addWidget(rowOf({remove}));
    column->addStretch(1);

    // addExtraKey() reports whether the list changed, so a refused key costs no rebuild and the
    // selection in the view survives.
    connect(add, &QPushButton::clicked, this, [this] {
        if (addExtraKey(draft_.shortcut.extraKeys, extraKeyList->currentText().toStdString()))
            refresh();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // The view's row can be used directly as an index because refresh() fills the view from
        // extraKeys in order. With nothing selected currentRow() is -1, which the range check
        // turns into no action.
        const int row = extraKeyView->currentRow();
        std::vector<std::string>& keys = draft_.shortcut.extraKeys;
        if (row < 0 || row >= int(keys.size()))
            return;
        keys.erase(keys.begin() + row);
        refresh();
    });
    return page;
}

// Connects the controls to the draft. The signals differ in a way that matters: activated,
// textActivated and textEdited fire on user action alone, whereas valueChanged and toggled also
// fire when code sets the control. That is why refresh() blocks signals around spin boxes and
// check boxes; without it, showing a value would write it back.
void ShortcutEditor::connectControls()
{
    // The lambdas below keep this reference, so the Shortcut object inside draft_ must live as
    // long as the connections. Assigning new contents to it is fine, since its address stays the
    // same.
    Shortcut& s = draft_.shortcut;
    // Key and display style refresh the dialog because other rows appear or vanish with them. Most
    // handlers below just store their value, as no other control depends on it.
    connect(keyList, &QComboBox::textActivated, this, [this, &s](const QString& text) {
        s.key = text.toStdString();
        refresh();
    });
    // `box` is captured by value, so each lambda keeps its own check box rather than the loop
    // variable.
    for (QCheckBox* box : {ctrlBox, shiftBox, altBox})
        connect(box, &QCheckBox::toggled, this, [&s, box](bool on) {
            s.modifiers = toggledModifier(s.modifiers, box->text().toStdString(), on);
        });
    connect(captureButton, &QPushButton::clicked, this, [this] { toggleCapture(); });
    connect(findButton, &QPushButton::clicked, this, [this] { find(); });
    connect(channelList, &QComboBox::activated, this,
            [this](int index) { draft_.midi.channel = channelList->itemData(index).toInt(); });
    // One number serves both MIDI kinds: it is the note for a note key and the controller for a
    // control change. The label text set in refresh() is what tells them apart.
    connect(numberBox, &QSpinBox::valueChanged, this, [this](int value) { draft_.midi.note = value; });
    connect(buttonBox, &QSpinBox::valueChanged, this, [this](int value) { draft_.button = value; });
    connect(functionButton, &QPushButton::clicked, this, [this] { chooseFunction(); });
    connect(durationBox, &QSpinBox::valueChanged, this, [&s](int value) { s.duration = value; });
    connect(valueField, &QLineEdit::textEdited, this, [&s](const QString& text) { s.value = text.toStdString(); });
    connect(presetsButton, &QPushButton::clicked, this, [this] { showPresets(); });
    // Stores the item's data, which is the value shortcutTargets() supplied, not the text the
    // operator sees.
    connect(targetList, &QComboBox::activated, this,
            [this, &s](int index) { s.input = targetList->itemData(index).toString().toStdString(); });
    connect(assignBox, &QCheckBox::toggled, this, [&s](bool on) { s.assignToInputNumber = on; });
    connect(mixList, &QComboBox::activated, this,
            [this, &s](int index) { s.mix = mixOfChoice(mixList->itemData(index).toInt()); });
    connect(titleField, &QLineEdit::textEdited, this, [&s](const QString& text) { s.title = text.toStdString(); });
    connect(description1Field, &QLineEdit::textEdited, this,
            [&s](const QString& text) { s.description1 = text.toStdString(); });
    connect(description2Field, &QLineEdit::textEdited, this,
            [&s](const QString& text) { s.description2 = text.toStdString(); });
    connect(displayList, &QComboBox::textActivated, this, [this, &s](const QString& text) {
        s.display = text.toStdString();
        refresh();
    });
    connect(colourButton, &QPushButton::clicked, this, [this] { chooseColour(); });
    connect(imageField, &QLineEdit::textEdited, this, [&s](const QString& text) { s.image = text.toStdString(); });
    connect(browseButton, &QPushButton::clicked, this, [this] { browseImage(); });
    connect(localBox, &QCheckBox::toggled, this, [&s](bool on) { s.local = on; });
    connect(webBox, &QCheckBox::toggled, this, [&s](bool on) { s.showInWeb = on; });
    connect(telestratorBox, &QCheckBox::toggled, this, [&s](bool on) { s.showInTelestrator = on; });
    connect(disabledBox, &QCheckBox::toggled, this, [&s](bool on) { s.disabled = on; });
}

// Safe to call after any change to the draft, since it reads draft_ and writes to widgets alone.
// Lists that depend on the inputs are rebuilt from the store on each call, so they follow the
// state at that moment.
void ShortcutEditor::refresh()
{
    const Shortcut& s = draft_.shortcut;
    const QString key = qs(s.key);
    // Stays in force until the function returns, unlike the scoped blockers further down.
    const QSignalBlocker keys(keyList);
    // A key outside the fixed choices, for instance one from a capture, is appended so that it can
    // be shown. The entry stays for the life of the dialog, and the next refresh finds it instead
    // of adding it twice.
    if (keyList->findText(key, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        keyList->addItem(key);
    selectText(keyList, key);

    // Picks one of three sets of controls: MIDI channel and number, gamepad button, or modifiers
    // with the capture button for everything else. Hiding a set leaves its draft values alone, so
    // they are back when the key kind changes again.
    const bool midi = isMidiKey(s.key);
    const bool joystick = isJoystickKey(s.key);
    modifierRow->setVisible(!midi && !joystick);
    midiLabel->setVisible(midi);
    midiRow->setVisible(midi);
    buttonLabel->setVisible(joystick);
    buttonRow->setVisible(joystick);
    auto holds = [&s](const char* name) {
        return std::find(s.modifiers.begin(), s.modifiers.end(), name) != s.modifiers.end();
    };
    for (auto [box, name] : {std::pair{ctrlBox, "Ctrl"}, std::pair{shiftBox, "Shift"}, std::pair{altBox, "Alt"}}) {
        const QSignalBlocker blocked(box);
        box->setChecked(holds(name));
    }

    {
        // Blocking keeps the draft intact when a box cannot show its value. With a note of 200 the
        // box stops at 127; unblocked, valueChanged would then store 127 although nobody edited
        // it.
        const QSignalBlocker channels(channelList), number(numberBox), button(buttonBox);
        channelList->setCurrentIndex(channelList->findData(draft_.midi.channel));  // -1 outside 0..16
        numberLabel->setText(s.key == "MIDIControlChange" ? QStringLiteral("Control") : QStringLiteral("Note"));
        numberBox->setValue(draft_.midi.note);
        buttonBox->setValue(draft_.button);
    }

    functionButton->setText(qs(s.fn) + QString::fromUtf8(kFunctionSuffix));
    reference->setPlainText(functionReferenceText(s.fn));
    {
        const QSignalBlocker duration(durationBox);
        // Clamps before converting, because turning a double outside the int range into an int is
        // undefined. A duration of 5000000 shows as 3600000, -5 as 0 and 250.5 as 250, while the
        // draft keeps the original number until the operator changes the box.
        durationBox->setValue(int(std::clamp(s.duration, 0.0, double(kMaxDurationMs))));
    }
    setUnlessFocused(valueField, s.value);
    // Presets make sense for one function, so the button follows the function name exactly.
    presetsButton->setVisible(s.fn == "SetCountdown");

    const std::vector<InputState>& inputs = store_.state.inputs;
    {
        const QSignalBlocker targets(targetList);
        targetList->clear();
        // The items are kept in a local so that the index below is computed against the very list
        // that filled the combo box.
        const std::vector<TargetItem> items = shortcutTargets(inputs, s.input);
        for (const TargetItem& item : items)
            targetList->addItem(item.text, qs(item.value));
        targetList->setCurrentIndex(shortcutTargetIndex(items, s.input));
    }
    // The label and the list are hidden as a pair; the mix in the draft is not reset when the
    // function has no use for it.
    const bool usesMix = functionUsesMix(s.fn);
    mixLabel->setVisible(usesMix);
    mixList->setVisible(usesMix);
    {
        // assignBox has to be blocked because toggled fires on setChecked(); the mix list is
        // blocked while it is emptied and refilled.
        const QSignalBlocker mixes(mixList), assign(assignBox);
        mixList->clear();
        for (const MixItem& item : shortcutMixes(inputs))
            mixList->addItem(item.text, item.value);
        mixList->setCurrentIndex(shortcutMixIndex(s.mix));
        assignBox->setChecked(s.assignToInputNumber);
    }
    setUnlessFocused(titleField, s.title);
    setUnlessFocused(description1Field, s.description1);
    setUnlessFocused(description2Field, s.description2);

    {
        const QSignalBlocker display(displayList);
        selectText(displayList, qs(s.display));  // a style none of the four keeps the selection
    }
    colourButton->setVisible(s.display == "Colour");
    imageField->setVisible(s.display == "Image");
    browseButton->setVisible(s.display == "Image");
    thumbnailNote->setVisible(s.display == "Thumbnail");
    colourButton->setStyleSheet(QStringLiteral("background:%1;border:1px solid #555;")
                                    .arg(qs(s.colour.value_or(kDefaultColour))));
    setUnlessFocused(imageField, s.image.value_or(std::string()));

    for (auto [box, on] : {std::pair{localBox, s.local}, std::pair{webBox, s.showInWeb},
                           std::pair{telestratorBox, s.showInTelestrator}, std::pair{disabledBox, s.disabled}}) {
        const QSignalBlocker blocked(box);
        box->setChecked(on);
    }
    // Rebuilding also drops the selected row, so after a removal the operator has to select again
    // before removing another key.
    extraKeyView->clear();
    for (const std::string& extra : s.extraKeys)
        extraKeyView->addItem(qs(extra));
}

void ShortcutEditor::confirm()
{
    // The function is the one field checked here. Returning without accept() leaves the dialog
    // open with the draft as it was.
    if (draft_.shortcut.fn.empty()) {
        showWarning(QStringLiteral("Please select a Function."), QStringLiteral("Add Shortcut"));
        return;
    }
    // Builds the final record from the draft and the current inputs before the settings are
    // touched, so the patch only has to put it in place.
    const Shortcut saved = savedShortcut(draft_, store_.state.inputs);
    store_.patchSettings([&saved](AppSettings& settings) { storeShortcut(settings.shortcuts, saved); });
    // Comes after the patch, so that an Accepted result, which editShortcut() reports as true,
    // means the record has been handed to the store.
    accept();
}

void ShortcutEditor::toggleCapture()
{
    // A second click is a cancel: the handler goes away and the draft keeps its previous key.
    if (captureButton->property("on").toBool()) {
        endCapture();
        return;
    }
    captureButton->setProperty("on", true);
    captureButton->setText(QString::fromLatin1(kCaptureListening));
    captureButton->setStyleSheet(QString::fromLatin1(kListeningStyle));
    // Guarded: the service may hand a control on after the dialog is gone.
    auto take = [button = QPointer<QPushButton>(captureButton), editor = QPointer<ShortcutEditor>(this)](
                    const std::string& key, const std::vector<std::string>& modifiers) {
        if (button && editor)
            editor->takeCaptured(key, modifiers);
    };
    service_.setKeyLearnHandler(take);
}

// Undoes everything toggleCapture() set up: the handler, the flag, the caption and the highlight.
// It leaves the draft alone, so it serves a cancelled capture and a successful one alike.
void ShortcutEditor::endCapture()
{
    service_.setKeyLearnHandler({});
    captureButton->setProperty("on", false);
    captureButton->setObjectName(QStringLiteral("capture"));
    captureButton->setText(QString::fromLatin1(kCaptureIdle));
    captureButton->setStyleSheet(QString());
}

void ShortcutEditor::takeCaptured(const std::string& key, const std::vector<std::string>& modifiers)
{
    // A gamepad button or pad direction leaves the handler installed: end it here.
    endCapture();
    // The draft is updated first because refresh() chooses the visible rows by the new key;
    // capturing a gamepad button, for example, swaps the modifier row for the button row.
    takeCapturedKey(draft_, key, modifiers);
    refresh();
}

void ShortcutEditor::find()
{
    const std::optional<FoundControl> found = findControl(this, false);
    // Without a result nothing is touched, neither the key nor its modifiers.
    if (!found)
        return;
    draft_.shortcut.key = found->key;
    draft_.shortcut.modifiers = found->modifiers;
    // MIDI and button data are replaced only when the found control has them. After finding a
    // plain key, the earlier MIDI numbers stay in the draft, hidden by refresh().
    if (found->midi)
        draft_.midi = *found->midi;
    if (found->button)
        draft_.button = *found->button;
    refresh();
}

void ShortcutEditor::chooseFunction()
{
    const std::string chosen = selectFunction(this, draft_.shortcut.fn);
    // An empty name means nothing was chosen, so this path can replace a function but cannot clear
    // it.
    if (chosen.empty())
        return;
    draft_.shortcut.fn = chosen;
    // A new function also changes the reference text, the Mix row and the Presets button, which is
    // why a full refresh follows.
    refresh();
}

void ShortcutEditor::chooseColour()
{
    const QColor start(qs(draft_.shortcut.colour.value_or(kDefaultColour)));
    const QColor chosen = QColorDialog::getColor(start, this, QStringLiteral("Button colour"));
    // The colour dialog returns an invalid colour when it is cancelled; the stored colour, or its
    // absence, then stays.
    if (!chosen.isValid())
        return;
    // QColor writes lower-case hex digits, so "#0b7a0b" is raised to "#0B7A0B", the same form as
    // kDefaultColour.
    draft_.shortcut.colour = chosen.name(QColor::HexRgb).toUpper().toStdString();
    refresh();
}

void ShortcutEditor::browseImage()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select Image"), QString(),
                                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (path.isEmpty())
        return;
    draft_.shortcut.image = path.toStdString();
    refresh();
}

void ShortcutEditor::showPresets()
{
    // The menu can live on the stack because exec() blocks until it closes, and the chosen
    // action's handler runs before that. Each action captures its index by value, as the loop
    // counter is gone by then.
    QMenu menu(this);
    const std::vector<CountdownPreset>& presets = countdownPresets();
    for (std::size_t i = 0; i < presets.size(); ++i)
        connect(menu.addAction(presets[i].text), &QAction::triggered, this, [this, i] { choosePreset(i); });
    menu.exec(presetsButton->mapToGlobal(presetsButton->rect().bottomLeft()));
}

void ShortcutEditor::choosePreset(std::size_t index)
{
    // at() throws for an index outside the preset list, so callers must pass a position taken from
    // countdownPresets(), as showPresets() does.
    applyCountdownPreset(draft_.shortcut, countdownPresets().at(index));
    refresh();
}

// QDialog routes accept(), reject() and the window's close button through done(), which makes this
// the one place to stop a capture. The check leaves the service's handler alone when this dialog
// is not listening.
void ShortcutEditor::done(int result)
{
    if (captureButton->property("on").toBool())
        endCapture();
    TabbedWindow::done(result);
}

bool editShortcut(QWidget* parent, Store& store, Shortcuts& service, const std::string& id)
{
    // Declared outside the inner block so that the result outlives the editor. The block ends the
    // editor's life before the handler is cleared. The clearing is unconditional, so a caller with
    // a key learn handler of its own has to install it again afterwards.
    int result = QDialog::Rejected;
    {
        ShortcutEditor editor(parent, store, service, id);
        result = editor.exec();
    }
    // No capture outlives the dialog, whichever way it closed.
    service.setKeyLearnHandler({});
    return result == QDialog::Accepted;
}

}  // namespace kvn
