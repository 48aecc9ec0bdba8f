/*
 * Runs a modal form over a private copy of one activator, record_. The constructor copies the
 * record, builds the widgets and calls refresh, which pushes record_ into them with their signals
 * blocked. User actions travel the other way: the handlers write record_ and call refresh where
 * other widgets depend on the change. A learn button puts a handler on the shortcut service, and
 * the MIDI message it receives comes back through the event queue to takeLearned. The settings
 * stay untouched until confirm patches them, and done drops the learn handler on the way out.
 */
#include "ui/controls/activator_editor.h"

#include "app/activator_events.h"
#include "model/store.h"
#include "model/uuid.h"
#include "remote/shortcuts/midi_messages.h"
#include "remote/shortcuts/shortcuts.h"
#include "ui/controls/led_values.h"
#include "ui/controls/midi_devices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

constexpr int kBoxWidth = 240;

Activator findOrCreate(const std::vector<Activator>& activators, const std::string& id)
{
    // Searched from the back, so the last of several records with one id wins. The caller gets a
    // copy, which keeps edits out of the settings until confirm.
    for (auto it = activators.rbegin(); it != activators.rend(); ++it)
        if (it->id == id)
            return *it;
    // No record matches: the new one gets an id of its own, so confirm finds nothing to replace
    // and appends it.
    Activator created;
    created.id = makeUuid();
    created.event = "None";
    created.type = "Off";
    return created;
}

QSpinBox* numberBox()
{
    auto* box = new QSpinBox;
    // 0 to 127 is what a MIDI data byte can carry, for notes and controllers alike.
    box->setRange(0, 127);
    box->setFixedWidth(52);
    return box;
}

// Shows `text` when the box holds it; otherwise the box stays where it was.
void showText(QComboBox* box, const QString& text)
{
    if (const int at = box->findText(text); at >= 0)
        box->setCurrentIndex(at);
}

QString inputText(const InputState& input)
{
    // The title goes in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title));
}

}  // namespace

const QStringList& activatorEventNames()
{
    // Converted once, on the first call; later calls return a reference to the same list.
    static const QStringList names = [] {
        QStringList out;
        for (const std::string& name : activatorEvents())
            out.append(QString::fromStdString(name));
        return out;
    }();
    return names;
}

int activatorValueNumber(double value)
{
    // Tested before the clamp, because casting NaN to int is undefined and an infinity should
    // count as the default, not as 127.
    if (!std::isfinite(value))
        return 0;
    // Clamping first keeps the cast in range, and the cast cuts the fraction: 64.9 gives 64, 300
    // gives 127, -5 gives 0.
    return int(std::clamp(value, 0.0, 127.0));
}

ActivatorEditor::ActivatorEditor(QWidget* parent, Store& store, Shortcuts& shortcuts, const std::string& id)
    : Window(QStringLiteral("Edit Activator"), 520, 0, parent, false),
      store_(store),
      shortcuts_(shortcuts),
      record_(findOrCreate(store.settings.activators, id))
{
    // Must come before refresh, which dereferences the widget pointers that buildGrid sets.
    buildGrid();
    // The notice is made only when no output is found; otherwise noOutputs stays null, so test it
    // before use.
    if (shortcuts_.midiOutputNames().isEmpty()) {
        noOutputs = new QLabel(
            QStringLiteral("No MIDI output devices detected. Activators are sent to every connected MIDI output."));
        noOutputs->setWordWrap(true);
        noOutputs->setStyleSheet(QStringLiteral("color:#AEB4BA;font-size:10px;"));
        bodyLayout->addWidget(noOutputs);
    }
    connect(addButton(QStringLiteral("OK"), true, false), &QPushButton::clicked, this, &ActivatorEditor::confirm);
    connect(addButton(QStringLiteral("Cancel"), false, false), &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

ActivatorEditor::~ActivatorEditor() = default;

void ActivatorEditor::buildGrid()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, 80);
    // The position of a label is its grid row, and the fields below are placed by the same
    // numbers: moving a label means moving its field too.
    const char* labels[] = {"Control", "Channel", "Event", "Input", "Type", "Value"};
    for (int row = 0; row < int(std::size(labels)); ++row)
        grid->addWidget(new QLabel(QString::fromLatin1(labels[row])), row, 0);

    auto* controlRow = new QHBoxLayout;
    controlRow->setSpacing(6);
    control = new QComboBox;
    // These texts are data as well as labels: the chosen one is stored in record_.control, and
    // refresh compares that with "ControlChange".
    control->addItems({QStringLiteral("Note"), QStringLiteral("ControlChange")});
    control->setFixedWidth(140);
    find = new QPushButton(QStringLiteral("Find ..."));
    controlRow->addWidget(control);
    controlRow->addWidget(find);
    controlRow->addStretch();
    grid->addLayout(controlRow, 0, 1);

    auto* channelRow = new QHBoxLayout;
    channelRow->setSpacing(6);
    channel = new QComboBox;
    for (int n = 1; n <= 16; ++n)
        channel->addItem(QString::number(n));
    channel->setFixedWidth(56);
    numberLabel = new QLabel;
    from = numberBox();
    from->setObjectName(QStringLiteral("noteFrom"));
    learnFrom = new QPushButton(QStringLiteral("Learn"));
    learnFrom->setObjectName(QStringLiteral("learnFrom"));
    to = numberBox();
    to->setObjectName(QStringLiteral("noteTo"));
    learnTo = new QPushButton(QStringLiteral("Learn"));
    learnTo->setObjectName(QStringLiteral("learnTo"));
    channelRow->addWidget(channel);
    channelRow->addSpacing(10);
    channelRow->addWidget(numberLabel);
    channelRow->addWidget(from);
    channelRow->addWidget(learnFrom);
    channelRow->addWidget(new QLabel(QStringLiteral("to")));
    channelRow->addWidget(to);
    channelRow->addWidget(learnTo);
    channelRow->addStretch();
    grid->addLayout(channelRow, 1, 1);

    event = new QComboBox;
    event->addItems(activatorEventNames());
    input = new QComboBox;
    type = new QComboBox;
    for (const std::string& kind : ledKinds())
        type->addItem(QString::fromStdString(kind));
    // Rows 0 and 1 hold the control and channel layouts, so event, input and type take rows 2, 3
    // and 4.
    int row = 2;
    for (QComboBox* box : {event, input, type}) {
        box->setFixedWidth(kBoxWidth);
        grid->addWidget(box, row++, 1, Qt::AlignLeft);
    }

    valueBox = new QFrame;
    valueBox->setObjectName(QStringLiteral("valBox"));
    valueBox->setFixedSize(kBoxWidth, 24);
    valueBox->setStyleSheet(QStringLiteral("#valBox{background:#1A3C75;}"));
    auto* valueRow = new QHBoxLayout(valueBox);
    valueRow->setContentsMargins(8, 0, 8, 0);
    valueRow->setSpacing(8);
    valueCheck = new QCheckBox;
    swatch = new QLabel;
    swatch->setFixedSize(14, 14);
    valueText = new QLabel;
    valueText->setStyleSheet(QStringLiteral("color:#fff;"));
    valueButton = new QPushButton(QStringLiteral("▾"));
    valueButton->setFixedWidth(20);
    valueButton->setStyleSheet(QStringLiteral("color:#fff;background:transparent;border:none;"));
    valueRow->addWidget(valueCheck);
    valueRow->addWidget(swatch);
    valueRow->addWidget(valueText, 1);
    valueRow->addWidget(valueButton);
    grid->addWidget(valueBox, 5, 1, Qt::AlignLeft);

    local = new QCheckBox(QStringLiteral("Local (This Preset Only)"));
    grid->addWidget(local, 6, 1);
    bodyLayout->addLayout(grid);

    // The combo boxes use activated, which fires on a user's choice and not on setCurrentIndex;
    // the spin and check boxes also signal programmatic changes, which is why refresh has to block
    // them.
    connect(control, &QComboBox::activated, this, [this] {
        record_.control = control->currentText().toStdString();
        refresh();
    });
    connect(channel, &QComboBox::activated, this, [this] { record_.channel = channel->currentText().toInt(); });
    // Raising the start drags the end along: with a range of 40 to 50, entering 60 gives 60 to 60.
    // The refresh then shows the new end.
    connect(from, &QSpinBox::valueChanged, this, [this](int v) {
        record_.noteFrom = v;
        record_.noteTo = std::max(record_.noteTo, v);
        refresh();
    });
    // The end may drop below the start while it is being typed, for instance at the "6" of "64";
    // confirm settles the order.
    connect(to, &QSpinBox::valueChanged, this, [this](int v) { record_.noteTo = v; });
    connect(event, &QComboBox::activated, this, [this] { record_.event = event->currentText().toStdString(); });
    // Takes the item's data, the bare input number or the kept key, rather than the visible text
    // with the title.
    connect(input, &QComboBox::activated, this,
            [this] { record_.input = input->currentData().toString().toStdString(); });
    connect(type, &QComboBox::activated, this, [this] { chooseType(type->currentText()); });
    connect(valueCheck, &QCheckBox::toggled, this, &ActivatorEditor::toggleValue);
    connect(valueButton, &QPushButton::clicked, this, &ActivatorEditor::pickValue);
    connect(local, &QCheckBox::toggled, this, [this](bool on) { record_.local = on; });
    connect(find, &QPushButton::clicked, this, [this] { learn(Learn::All); });
    connect(learnFrom, &QPushButton::clicked, this, [this] { learn(Learn::From); });
    connect(learnTo, &QPushButton::clicked, this, [this] { learn(Learn::To); });
}

void ActivatorEditor::fillInputs()
{
    // Rebuilt on each refresh from the store's current inputs. The empty first item stands for no
    // input.
    input->clear();
    input->addItem(QString(), QString());
    const QString wanted = QString::fromStdString(record_.input);
    // -1 marks a stored input that has not been matched yet; an empty one is already matched by
    // item 0.
    int selected = wanted.isEmpty() ? 0 : -1;
    for (const InputState& state : store_.state.inputs) {
        const QString number = QString::number(state.number);
        input->addItem(inputText(state), number);
        if (number == wanted)
            selected = input->count() - 1;
    }
    if (selected < 0) {
        // A key or title kept from elsewhere: shown as the input it finds.
        const InputState* found = store_.findInput(record_.input);
        // The extra item carries the original text as its data, so choosing it again keeps the
        // reference as it was. When the store finds no such input, that text is shown as it
        // stands.
        input->addItem(found ? inputText(*found) : wanted, wanted);
        selected = input->count() - 1;
    }
    input->setCurrentIndex(selected);
}

void ActivatorEditor::refresh()
{
    // The blockers last until the function returns. Without them setValue and setChecked would run
    // the handlers, which write record_ and call refresh again from inside it.
    const QSignalBlocker blocks[] = {QSignalBlocker(control), QSignalBlocker(channel),    QSignalBlocker(from),
                                     QSignalBlocker(to),      QSignalBlocker(event),      QSignalBlocker(input),
                                     QSignalBlocker(type),    QSignalBlocker(valueCheck), QSignalBlocker(local)};
    // A stored value that a box does not list leaves the box as it is, and record_ keeps that
    // value: showing a record never alters it.
    showText(control, QString::fromStdString(record_.control));
    showText(channel, QString::number(record_.channel));
    numberLabel->setText(record_.control == "ControlChange" ? QStringLiteral("Control") : QStringLiteral("Note"));
    from->setValue(record_.noteFrom);
    to->setValue(record_.noteTo);
    showText(event, QString::fromStdString(record_.event));
    fillInputs();
    showText(type, QString::fromStdString(record_.type));

    // The swatch, text and check box all use this integer form, so a stored 0.5 counts as 0, the
    // default.
    const int value = activatorValueNumber(record_.value);
    const bool fader = isFaderKind(record_.type);
    QString colour = QStringLiteral("#888");
    // The first entry with this value gives the colour; a value without an entry keeps the grey
    // set above.
    for (const LedValue& entry : ledValues(record_.type))
        if (entry.value == value) {
            colour = entry.colour.name();
            break;
        }
    swatch->setStyleSheet(QStringLiteral("background:%1;border:1px solid #000;").arg(colour));
    // A fader kind sends the event's own value, so its text wins over any stored number; after
    // that 0 reads as the default, and other values get their name from the type's list.
    valueText->setText(fader        ? QStringLiteral("Follows event value")
                       : value <= 0 ? QStringLiteral("Default (127)")
                                    : ledValueText(record_.type, value));
    valueCheck->setChecked(value > 0 && record_.type != "Off");
    valueCheck->setEnabled(record_.type != "Off" && !fader);
    valueButton->setEnabled(!fader);
    valueBox->setToolTip(fader ? QStringLiteral("Fader types send the event value (0-127)")
                               : QStringLiteral("Select Value"));
    local->setChecked(record_.local);

    // Button texts derive from learn_ alone, so whoever changes learn_ has to refresh for the
    // waiting state to show.
    const QString waiting = QStringLiteral("Waiting...");
    find->setText(learn_ == Learn::All ? waiting : QStringLiteral("Find ..."));
    learnFrom->setText(learn_ == Learn::From ? waiting : QStringLiteral("Learn"));
    learnTo->setText(learn_ == Learn::To ? waiting : QStringLiteral("Learn"));
}

void ActivatorEditor::chooseType(const QString& kind)
{
    record_.type = kind.toStdString();
    const std::vector<LedValue> values = ledValues(record_.type);
    const int value = activatorValueNumber(record_.value);
    // A value that the new type also lists survives the change of type.
    const bool listed =
        std::any_of(values.begin(), values.end(), [value](const LedValue& v) { return v.value == value; });
    if (!listed) {
        // Otherwise the first entry not named "Off" is taken, so that the LED lights up, or the
        // first entry if all are "Off". front() needs ledValues to return at least one entry.
        const auto named =
            std::find_if(values.begin(), values.end(), [](const LedValue& v) { return v.name != "Off"; });
        record_.value = (named != values.end() ? *named : values.front()).value;
    }
    refresh();
}

void ActivatorEditor::toggleValue(bool on)
{
    // Unticking stores 0, the default, and forgets the earlier number; ticking puts in 127 only
    // where the value reads as 0.
    if (!on)
        record_.value = 0;
    else if (activatorValueNumber(record_.value) <= 0)
        record_.value = 127;
    refresh();
}

void ActivatorEditor::pickValue()
{
    if (isFaderKind(record_.type))
        return;
    // An empty result means nothing was chosen, and the record stays as it is.
    if (const std::optional<int> chosen = selectLedValue(this, record_.type, activatorValueNumber(record_.value))) {
        record_.value = *chosen;
        refresh();
    }
}

void ActivatorEditor::learn(Learn mode)
{
    // A second press on the waiting button cancels: the handler is removed and the button gets its
    // usual text back.
    if (learn_ == mode) {
        learn_ = Learn::None;
        shortcuts_.setLearnHandler({});
        refresh();
        return;
    }
    // Pressing another learn button while one waits just switches the mode, and the new handler is
    // set in place of the previous one.
    learn_ = mode;
    refresh();
    // Called on the service's dispatch (the MIDI thread's post or a test):
    // the message is copied and taken on a later turn, if the dialog lives.
    shortcuts_.setLearnHandler([editor = QPointer<ActivatorEditor>(this)](const MidiEventInfo& event) {
        // Posting to the application object runs the lambda on its thread, the GUI thread. The
        // QPointer is tested there, since the dialog may be gone by the time the queue is served.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [editor, event] {
                if (editor)
                    editor->takeLearned(event);
            },
            Qt::QueuedConnection);
    });
}

void ActivatorEditor::takeLearned(const MidiEventInfo& event)
{
    // Type and channel come from the message in every mode, so learning just one end of the range
    // can change both.
    record_.control = event.type;
    record_.channel = event.channel;
    switch (learn_) {
        case Learn::All:
            // Find sets a single control: number 36 gives the range 36 to 36.
            record_.noteFrom = record_.noteTo = event.number;
            break;
        case Learn::From:
            // The end that was not learned moves only if the range would turn round: with 40 to
            // 50, learning 60 as the start gives 60 to 60, and learning 45 gives 45 to 50.
            record_.noteFrom = event.number;
            record_.noteTo = std::max(record_.noteTo, event.number);
            break;
        case Learn::To:
        case Learn::None:
            // The mirror case: with 40 to 50, learning 30 as the end gives 30 to 30.
            record_.noteTo = event.number;
            record_.noteFrom = std::min(record_.noteFrom, event.number);
            break;
    }
    // Reset before refresh, which would otherwise still write "Waiting..." on the button.
    learn_ = Learn::None;
    refresh();
}

void ActivatorEditor::confirm()
{
    // The end is lifted to the start if it was typed lower: 60 to 40 is stored as 60 to 60.
    Activator stored = record_;
    stored.noteTo = std::max(stored.noteFrom, stored.noteTo);
    // The lambda holds stored by reference, so it has to run before confirm returns.
    store_.patchSettings([&stored](AppSettings& settings) {
        for (Activator& existing : settings.activators)
            if (existing.id == stored.id) {
                existing = stored;
                return;
            }
        settings.activators.push_back(stored);
    });
    // Comes after the patch, so that the service works from the settings just stored.
    shortcuts_.refreshActivators();
    accept();
}

void ActivatorEditor::done(int result)
{
    // QDialog's accept and reject both end here, so a handler cannot outlast the dialog's closing
    // by either route.
    learn_ = Learn::None;
    shortcuts_.setLearnHandler({});
    Window::done(result);
}

bool editActivator(Store& store, const std::string& id)
{
    // The shortcut service must exist by now, as its instance is dereferenced. exec blocks until
    // the dialog closes, so the editor can live on the stack.
    ActivatorEditor editor(dialogParent(), store, *Shortcuts::instance(), id);
    return editor.exec() == QDialog::Accepted;
}

}  // namespace kvn
