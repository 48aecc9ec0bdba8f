// The Audio Ducking window. The rule list is rebuilt only when the ducker
// reloaded its rules (its revision moved) or the window added, duplicated
// or removed one; edits of the selected rule change only what the 50 ms
// refresh shows.
#include "production/automation/ducking_window.h"

#include "app/module_registry.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/uuid.h"
#include "production/automation/automation.h"
#include "production/automation/automation_widgets.h"
#include "production/automation/ducking.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kvn::automation {

namespace {

// Builds the window and keeps it in step with the ducker. Control runs two ways: widgets edit the
// selected rule in the ducker's own list and save it at once, while a timer copies rules and
// run-time state back into labels and bars. Store changes take a third path, which reloads the
// ducker and rebuilds or refills only what differs. The selection is held as a rule id, and the
// loading flag keeps values written by code from being taken for edits.
const QString kDuckGrey = QStringLiteral("#3A424C");

// The QPointer turns null when the window is destroyed, which is how openDuckWindow() knows
// whether to raise a window or make one.
QPointer<Window>& duckWindowPointer()
{
    static QPointer<Window> window;
    return window;
}

// One spin box of the selected rule: its field, caption and look.
struct RuleSpin {
    // A pointer to member, so one loop can build the boxes and another can fill them without
    // naming the fields.
    double DuckRule::*field;
    const char* caption;
    const char* objectName;
    double lo, hi, step;
    int decimals;
    const char* suffix;
    const char* toolTip;
    int row, column;
};

// These ranges are narrower than those accepted on load. A stored depth of -90 shows as -60 but
// stays -90 in the rule until the box is edited. The row and column place the caption; the box
// goes one column further right, hence columns 0 and 2.
constexpr RuleSpin kRuleSpins[] = {
    {&DuckRule::threshold, "Threshold", "duck.threshold", -90, 0, 1, 1, " dBFS",
     "Trigger level (pre-fader peak) that starts ducking", 0, 0},
    {&DuckRule::depth, "Depth", "duck.depth", -60, 0, 1, 1, " dB", "How much the targets are lowered while ducking", 0,
     2},
    {&DuckRule::attack, "Attack", "duck.attack", 1, 5000, 10, 0, " ms", "Time to reach the full depth", 1, 0},
    {&DuckRule::hold, "Hold", "duck.hold", 0, 10000, 50, 0, " ms",
     "Ducking continues this long after the trigger fell below the threshold", 1, 2},
    {&DuckRule::release, "Release", "duck.release", 1, 10000, 50, 0, " ms", "Time to return to the normal level", 2,
     0},
};

// Repaints only when the level moved more than 0.05 dB or the marker or
// the flag changed.
void showBar(LevelBar* bar, double level, double marker, bool active)
{
    // The comparison is with the level last shown, not the last one measured, so a slow drift
    // still adds up to a repaint.
    if (std::fabs(bar->level - level) <= 0.05 && bar->marker == marker && bar->active == active)
        return;
    bar->level = level;
    bar->marker = marker;
    bar->active = active;
    bar->update();
}

QLabel* duckLabel(const QString& text, const char* style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QString::fromUtf8(style));
    return label;
}

QString reductionText(double reduction)
{
    // Values just below zero, such as -0.04, would otherwise be printed as "-0.0".
    return reduction >= -0.05 ? QStringLiteral("0.0 dB") : QStringLiteral("%1 dB").arg(reduction, 0, 'f', 1);
}

}  // namespace

RuleStrip::RuleStrip(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 5, 8, 5);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // The third column takes the spare width, so the bars grow while lamp, captions and value keep
    // their size.
    grid->setColumnStretch(2, 1);
    lamp = new Led(this);
    lamp->setFixedSize(14, 14);
    name = duckLabel(QString(), "font-weight:600;color:#fff;", this);
    summary = duckLabel(QString(), "color:#AEB4BA;font-size:10px;", this);
    auto* triggerCaption = duckLabel(QStringLiteral("Trigger"), "color:#8A949E;font-size:10px;", this);
    triggerCaption->setFixedWidth(52);
    trigger = new LevelBar(this);
    auto* reductionCaption = duckLabel(QStringLiteral("Reduction"), "color:#8A949E;font-size:10px;", this);
    reductionCaption->setFixedWidth(52);
    reduction = new LevelBar(this);
    reduction->gainReduction = true;
    reduction->showMarker = false;
    // Half the default scale, so that usual depths are easy to see: -15 dB fills half the bar.
    reduction->floor = -30;
    value = duckLabel(QString(), "font-family:Menlo,Consolas,monospace;font-size:10px;color:#F0A050;", this);
    // A fixed width keeps the bar from changing length as the digits change.
    value->setFixedWidth(64);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lamp, 0, 0);
    grid->addWidget(name, 0, 1, 1, 2);
    grid->addWidget(summary, 1, 1, 1, 3);
    grid->addWidget(triggerCaption, 2, 1);
    grid->addWidget(trigger, 2, 2, 1, 2);
    grid->addWidget(reductionCaption, 3, 1);
    grid->addWidget(reduction, 3, 2);
    grid->addWidget(value, 3, 3);
}

RuleStrip::~RuleStrip() = default;

void fillInputPicker(const Store& store, QListWidget* list, const std::vector<std::string>& checked)
{
    // Setting the check state of a row emits itemChanged, which pickerChanged() would store as an
    // edit.
    const QSignalBlocker blocker(list);
    list->clear();
    const auto isChecked = [&](const std::string& key) {
        return std::find(checked.begin(), checked.end(), key) != checked.end();
    };
    const auto addRow = [list](const QString& text, const std::string& key, bool on) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, QString::fromStdString(key));
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    // Title and suffix go in through one arg call, so a title that contains "%3" is not taken for
    // a placeholder.
    for (const InputState& input : store.state.inputs)
        addRow(QStringLiteral("%1 %2%3")
                   .arg(input.number)
                   .arg(QString::fromStdString(input.title), input.hasAudio ? QString() : QStringLiteral("  (no audio)")),
               input.key, isChecked(input.key));
    // Keys without an input get a checked row of their own. pickerChanged() rebuilds the rule's
    // list from the checked rows, so without them the next click would drop those keys.
    for (const std::string& key : checked)
        if (!store.inputByKey(key))
            addRow(QStringLiteral("(missing input)"), key, true);
}

struct DuckWindow::Parts {
    Ducker& ducker;
    // An id rather than a row, since rows shift when a rule is removed. Empty when nothing is
    // selected.
    std::string selectedId;
    // True while showSelected() fills the fields; the edit handlers return early then.
    bool loading = false;
    // The ducker revision the list was built from. It starts at -1, which no ducker revision
    // equals at the start, as those count up from 0.
    int seenRevision = -1;
    // The input signature the pickers were last filled for.
    std::string inputsSeen;
    // One strip per rule, at the same index as in the ducker's rules. The list widget owns them.
    std::vector<RuleStrip*> strips;

    QLabel* headline = nullptr;
    QListWidget* rules = nullptr;
    QGroupBox* selected = nullptr;
    QLineEdit* name = nullptr;
    QCheckBox* enabled = nullptr;
    QListWidget* triggers = nullptr;
    QListWidget* targets = nullptr;
    std::vector<QDoubleSpinBox*> spins;  // in the order of kRuleSpins
    LevelBar* triggerBar = nullptr;
    LevelBar* reductionBar = nullptr;
    QLabel* triggerText = nullptr;
    QLabel* statusText = nullptr;
};

DuckWindow::DuckWindow(Window* window, Ducker& ducker)
    : QObject(window), parts_(std::make_unique<Parts>(Parts{ducker}))
{
    Parts& p = *parts_;
    // Counts this window as a reason to run the gain computer, so the meters move even while
    // ducking is off. The handler on the window's destruction takes the count back and lets the
    // timer stop.
    ++ducker.openWindows;
    ducker.updateTimer();
    QObject::connect(window, &QObject::destroyed, &ducker, [&ducker] {
        --ducker.openWindows;
        ducker.updateTimer();
    });
    window->setSizeGripEnabled(true);
    QWidget* body = window->body;

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The button shares no state with the rest of the window; it reads the ducker itself, so a
    // switch made elsewhere shows up too.
    header->addWidget(makeOnOffButton(
        QStringLiteral("Ducking"), [&ducker] { return ducker.active; }, [&ducker] { ducker.setActive(!ducker.active); },
        body, QStringLiteral("duck.toggle")));
    auto* headColumn = new QVBoxLayout;
    headColumn->setSpacing(2);
    p.headline = duckLabel(QString(), "font-size:13px;font-weight:600;color:#fff;", body);
    auto* explanation = duckLabel(QStringLiteral("While a trigger input (e.g. a microphone) is above the threshold, the "
                                              "target inputs (e.g. music) are lowered. Faders do not move."),
                               "color:#AEB4BA;", body);
    explanation->setWordWrap(true);
    headColumn->addWidget(p.headline);
    headColumn->addWidget(explanation);
    header->addLayout(headColumn, 1);
    window->bodyLayout->addLayout(header);

    auto* main = new QHBoxLayout;
    main->setSpacing(10);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(duckLabel(QStringLiteral("Rules"), "font-weight:600;", body));
    p.rules = new QListWidget(body);
    p.rules->setObjectName(QStringLiteral("duck.rules"));
    p.rules->setMinimumWidth(360);
    p.rules->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    p.rules->setStyleSheet(QStringLiteral(
        "QListWidget{background:#14181C;border:1px solid #3E4854;color:#D8DADD;} QListWidget::item{border-bottom:1px "
        "solid #262D35;} QListWidget::item:selected{background:#1A3C75;}"));
    left->addWidget(p.rules, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    const std::pair<const char*, const char*> buttonRows[] = {
        {"Add Rule", "duck.add"}, {"Duplicate", "duck.duplicate"}, {"Remove", "duck.remove"}};
    // Kept in the order of buttonRows, because the click connections below pick the buttons by
    // index.
    std::vector<Btn*> made;
    for (const auto& [text, objectName] : buttonRows) {
        auto* button = new Btn(QString::fromUtf8(text), QString(), body);
        button->setObjectName(QString::fromUtf8(objectName));
        buttons->addWidget(button);
        made.push_back(button);
    }
    buttons->addStretch();
    left->addLayout(buttons);
    main->addLayout(left, 5);

    p.selected = new QGroupBox(QStringLiteral("Selected Rule"), body);
    auto* box = new QVBoxLayout(p.selected);
    box->setContentsMargins(10, 14, 10, 10);
    box->setSpacing(8);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    nameRow->addWidget(new QLabel(QStringLiteral("Name"), p.selected));
    p.name = new QLineEdit(p.selected);
    p.name->setObjectName(QStringLiteral("duck.name"));
    nameRow->addWidget(p.name, 1);
    p.enabled = new QCheckBox(QStringLiteral("Enabled"), p.selected);
    nameRow->addWidget(p.enabled);
    box->addLayout(nameRow);
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(8);
    // Both pickers differ only in caption and object name; which rule list they edit is decided by
    // their connections below.
    const auto picker = [&](const char* caption, const char* objectName) {
        auto* column = new QVBoxLayout;
        column->setSpacing(3);
        column->addWidget(duckLabel(QString::fromUtf8(caption), "font-weight:600;", p.selected));
        auto* list = new QListWidget(p.selected);
        list->setObjectName(QString::fromUtf8(objectName));
        list->setMinimumHeight(140);
        column->addWidget(list, 1);
        pickers->addLayout(column);
        return list;
    };
    p.triggers = picker("Trigger inputs (sidechain)", "duck.triggers");
    p.targets = picker("Target inputs (ducked)", "duck.targets");
    box->addLayout(pickers, 1);
    auto* spinGrid = new QGridLayout;
    spinGrid->setHorizontalSpacing(8);
    spinGrid->setVerticalSpacing(5);
    spinGrid->setColumnStretch(4, 1);
    for (const RuleSpin& s : kRuleSpins) {
        auto* spin = new QDoubleSpinBox(p.selected);
        spin->setObjectName(QString::fromUtf8(s.objectName));
        spin->setRange(s.lo, s.hi);
        spin->setSingleStep(s.step);
        spin->setDecimals(s.decimals);
        spin->setSuffix(QString::fromUtf8(s.suffix));
        spin->setToolTip(QString::fromUtf8(s.toolTip));
        spin->setFixedWidth(90);
        spinGrid->addWidget(new QLabel(QString::fromUtf8(s.caption), p.selected), s.row, s.column);
        spinGrid->addWidget(spin, s.row, s.column + 1);
        // Pushed in table order: showSelected() pairs box i with row i of kRuleSpins.
        p.spins.push_back(spin);
        // The field is copied into the handler because the loop variable is gone when it runs.
        // Filling the box from code also emits this signal, and editSelected() drops that while
        // loading.
        QObject::connect(spin, &QDoubleSpinBox::valueChanged, this, [this, field = s.field](double v) {
            editSelected([&](DuckRule& rule) { rule.*field = v; });
        });
    }
    box->addLayout(spinGrid);
    auto* meters = new QGridLayout;
    meters->setHorizontalSpacing(8);
    meters->setVerticalSpacing(4);
    meters->setColumnStretch(1, 1);
    p.triggerBar = new LevelBar(p.selected);
    p.triggerBar->setFixedHeight(16);
    p.reductionBar = new LevelBar(p.selected);
    p.reductionBar->gainReduction = true;
    p.reductionBar->showMarker = false;
    p.reductionBar->floor = -30;
    p.reductionBar->setFixedHeight(16);
    const char* mono = "font-family:Menlo,Consolas,monospace;font-size:10px;";
    p.triggerText = duckLabel(QString(), mono, p.selected);
    // Fixed, so the two bars keep their length when the text beside them changes.
    p.triggerText->setFixedWidth(150);
    p.statusText = duckLabel(QString(), mono, p.selected);
    p.statusText->setFixedWidth(150);
    meters->addWidget(new QLabel(QStringLiteral("Trigger level"), p.selected), 0, 0);
    meters->addWidget(p.triggerBar, 0, 1);
    meters->addWidget(p.triggerText, 0, 2);
    meters->addWidget(new QLabel(QStringLiteral("Gain reduction"), p.selected), 1, 0);
    meters->addWidget(p.reductionBar, 1, 1);
    meters->addWidget(p.statusText, 1, 2);
    box->addLayout(meters);
    main->addWidget(p.selected, 6);
    window->bodyLayout->addLayout(main, 1);

    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    // textEdited fires for typing only, not for setText, so showing another rule does not come
    // back as an edit.
    QObject::connect(p.name, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string name = text.toStdString();
        editSelected([&](DuckRule& rule) { rule.name = name; });
    });
    QObject::connect(p.enabled, &QCheckBox::toggled, this, [this](bool on) {
        // editSelected() would ignore the call anyway, but the tick below has to be skipped as
        // well.
        if (parts_->loading)
            return;
        editSelected([&](DuckRule& rule) { rule.enabled = on; });
        parts_->ducker.tick();  // a disabled rule lets go of its targets now
    });
    QObject::connect(p.triggers, &QListWidget::itemChanged, this, [this] { pickerChanged(PickerRole::Triggers); });
    QObject::connect(p.targets, &QListWidget::itemChanged, this, [this] { pickerChanged(PickerRole::Targets); });
    QObject::connect(made[0], &QPushButton::clicked, this, [this] { addRule(); });
    QObject::connect(made[1], &QPushButton::clicked, this, [this] { duplicateRule(); });
    QObject::connect(made[2], &QPushButton::clicked, this, [this] { removeRule(); });
    QObject::connect(p.rules, &QListWidget::currentRowChanged, this, [this](int row) { selectRow(row); });
    QObject::connect(&ducker.store(), &Store::changed, this, [this] { storeChanged(); });
    // A child of this object, so the refresh stops with it.
    auto* timer = new QTimer(this);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, this, [this] { refresh(); });
    timer->start();
    // Comes last because it fills widgets created above. The first rule is selected, or none when
    // the list is empty.
    rebuild(ducker.rules.empty() ? std::string() : ducker.rules.front().id);
}

DuckWindow::~DuckWindow() = default;

const std::string& DuckWindow::selectedId() const
{
    return parts_->selectedId;
}

// Recreates the list and selects the rule with the given id, falling back to the first one. Both
// markers are recorded first, so that storeChanged() does not rebuild again for the same state.
void DuckWindow::rebuild(const std::string& id)
{
    Parts& p = *parts_;
    const Ducker& ducker = p.ducker;
    p.seenRevision = ducker.revision;
    p.inputsSeen = inputsSignature(ducker.store());
    {
        // Clearing the list and setting its row would otherwise run selectRow() in the middle of
        // the rebuild, while strips and rules do not match.
        const QSignalBlocker blocker(p.rules);
        p.rules->clear();
        // Clearing the list gives up its item widgets, so the pointers to them must go at the same
        // moment.
        p.strips.clear();
        int current = -1;
        for (std::size_t i = 0; i < ducker.rules.size(); ++i) {
            auto* item = new QListWidgetItem(p.rules);
            item->setData(Qt::UserRole, QString::fromStdString(ducker.rules[i].id));
            item->setSizeHint(QSize(0, 78));
            auto* strip = new RuleStrip;
            // Hands the strip to the list, which deletes it with its row.
            p.rules->setItemWidget(item, strip);
            p.strips.push_back(strip);
            if (ducker.rules[i].id == id && current < 0)
                current = int(i);
        }
        if (current < 0 && !ducker.rules.empty())
            current = 0;
        p.rules->setCurrentRow(current);
        // Set by hand, as the blocked signal does not reach selectRow().
        p.selectedId = current < 0 ? std::string() : ducker.rules[std::size_t(current)].id;
    }
    showSelected();
    refresh();
}

void DuckWindow::selectRow(int row)
{
    Parts& p = *parts_;
    // The row is -1 when the list has no current item; the selection is then empty and the fields
    // are disabled.
    const bool inRange = row >= 0 && std::size_t(row) < p.ducker.rules.size();
    p.selectedId = inRange ? p.ducker.rules[std::size_t(row)].id : std::string();
    showSelected();
}

// Copies the selected rule into the fields on the right. With no rule they are disabled and show a
// default rule's values, apart from an empty name.
void DuckWindow::showSelected()
{
    Parts& p = *parts_;
    const DuckRule* rule = p.ducker.find(p.selectedId);
    p.selected->setEnabled(rule != nullptr);
    p.selected->setTitle(rule ? QStringLiteral("Selected Rule") : QStringLiteral("Selected Rule (add a rule to start)"));
    p.loading = true;
    const DuckRule values = rule ? *rule : DuckRule{};
    // A field with the keyboard focus is left alone, so a store change does not replace text while
    // it is being typed. The spin boxes follow the same rule.
    if (!p.name->hasFocus())
        p.name->setText(rule ? QString::fromStdString(values.name) : QString());
    p.enabled->setChecked(values.enabled);
    for (std::size_t i = 0; i < p.spins.size(); ++i)
        if (!p.spins[i]->hasFocus())
            p.spins[i]->setValue(values.*kRuleSpins[i].field);
    fillInputPicker(p.ducker.store(), p.triggers, values.triggers);
    fillInputPicker(p.ducker.store(), p.targets, values.targets);
    // The marker moves with the selection at once, without waiting for the next refresh.
    p.triggerBar->marker = values.threshold;
    p.triggerBar->update();
    p.loading = false;
}

// The one path by which the fields change a rule. It edits the ducker's own entry, so the next
// tick already uses the value. The revision stays as it is, and the list is not rebuilt on each
// keystroke.
void DuckWindow::editSelected(const std::function<void(DuckRule&)>& change)
{
    Parts& p = *parts_;
    if (p.loading)
        return;
    DuckRule* rule = p.ducker.find(p.selectedId);
    if (!rule)
        return;
    change(*rule);
    p.ducker.save();
}

void DuckWindow::addRule()
{
    Ducker& ducker = parts_->ducker;
    DuckRule rule;
    rule.id = makeUuid();
    // The number is the count plus one, so names can repeat: with "Rule 1" to "Rule 3", removing
    // the first and adding another gives a second "Rule 3". The id tells them apart.
    rule.name = "Rule " + std::to_string(ducker.rules.size() + 1);
    // The new rule has no triggers or targets yet, so it lowers nothing until some are checked.
    ducker.rules.push_back(rule);
    ducker.save();
    rebuild(rule.id);
}

void DuckWindow::duplicateRule()
{
    Ducker& ducker = parts_->ducker;
    const DuckRule* rule = ducker.find(parts_->selectedId);
    if (!rule)
        return;
    // A full copy is taken before the push_back, which may move the vector and leave the found
    // pointer dangling.
    DuckRule copy = *rule;
    // The copy needs its own id, or both rules would share one run-time entry and find() would
    // only reach the first.
    copy.id = makeUuid();
    copy.name += " (copy)";
    ducker.rules.push_back(copy);
    ducker.save();
    rebuild(copy.id);
}

void DuckWindow::removeRule()
{
    Ducker& ducker = parts_->ducker;
    const auto it = std::find_if(ducker.rules.begin(), ducker.rules.end(),
                                 [&](const DuckRule& r) { return r.id == parts_->selectedId; });
    if (it == ducker.rules.end())
        return;
    // Taken before the erase, which invalidates the iterator. The rule that moves into this place
    // is selected next: removing B from A, B, C selects C, and removing the last one selects its
    // predecessor.
    const std::size_t index = std::size_t(it - ducker.rules.begin());
    ducker.rules.erase(it);
    ducker.save();
    ducker.tick();  // its targets go back to their fader level now
    std::string next;
    if (index < ducker.rules.size())
        next = ducker.rules[index].id;
    else if (!ducker.rules.empty())
        next = ducker.rules.back().id;
    rebuild(next);
}

// Builds the whole key list anew from the checked rows instead of adding or removing one key. The
// stored order therefore becomes the order of the rows, with missing inputs at the end.
void DuckWindow::pickerChanged(PickerRole role)
{
    Parts& p = *parts_;
    if (p.loading)
        return;
    QListWidget* list = role == PickerRole::Triggers ? p.triggers : p.targets;
    std::vector<std::string> keys;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            keys.push_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
    editSelected([&](DuckRule& rule) { (role == PickerRole::Triggers ? rule.triggers : rule.targets) = keys; });
}

void DuckWindow::storeChanged()
{
    Parts& p = *parts_;
    // Must come before the comparison, as a reload is what moves the revision. After the window's
    // own save the stored text is equal, so nothing is reloaded and the list stays.
    p.ducker.reloadIfChanged();
    if (p.ducker.revision != p.seenRevision) {
        rebuild(p.selectedId);
        return;
    }
    const std::string signature = inputsSignature(p.ducker.store());
    // Only the inputs changed, by a new title for example: the pickers are refilled here, and the
    // summaries follow with the next refresh.
    if (signature != p.inputsSeen) {
        p.inputsSeen = signature;
        showSelected();
    }
}

// Copies the ducker's state into the widgets and changes nothing in the ducker. It runs every 50
// ms, so labels, bars and lamps are touched only when their content differs.
void DuckWindow::refresh()
{
    Parts& p = *parts_;
    const Ducker& ducker = p.ducker;
    const Store& store = ducker.store();
    int duckingNow = 0;
    for (std::size_t i = 0; i < ducker.rules.size(); ++i) {
        const DuckRule& rule = ducker.rules[i];
        const auto found = ducker.runtime.find(rule.id);
        // A rule added since the last tick has no entry yet and shows as silent and idle.
        const DuckRuntime state = found == ducker.runtime.end() ? DuckRuntime{} : found->second;
        // Judged by the reduction, not the ducking flag, so a rule that is still releasing counts
        // until it is within half a dB of normal.
        if (state.reduction < -0.5)
            ++duckingNow;
        const bool above = state.level >= rule.threshold;
        // After a reload from elsewhere there can be more rules than strips until storeChanged()
        // rebuilds the list.
        if (i < p.strips.size()) {
            RuleStrip& strip = *p.strips[i];
            setLabelText(strip.name, QString::fromStdString(rule.name) + (rule.enabled ? QString() : QStringLiteral("  (disabled)")));
            setLabelText(strip.summary, QString::fromStdString(ruleSummary(store, rule)));
            // The flag makes the bar bright while the trigger is at or above the threshold and dim
            // below it.
            showBar(strip.trigger, state.level, rule.threshold, above);
            // This bar hides its marker, so its own value is passed back and only level and flag
            // can cause a repaint.
            showBar(strip.reduction, state.reduction, strip.reduction->marker, state.ducking);
            setLabelText(strip.value, reductionText(state.reduction));
            // Grey means the ducker or the rule is off, green that it is ready, orange that it
            // lowers its targets by more than 0.5 dB.
            QColor lamp(kDuckGrey);
            if (ducker.active && rule.enabled)
                lamp = QColor(state.reduction < -0.5 ? "#F07818" : "#1DB51D");
            if (strip.lamp->colour != lamp) {
                strip.lamp->colour = lamp;
                strip.lamp->update();
            }
        }
        // What follows feeds the meters of the selected rule only.
        if (rule.id != p.selectedId)
            continue;
        showBar(p.triggerBar, state.level, rule.threshold, above);
        showBar(p.reductionBar, state.reduction, p.reductionBar->marker, state.ducking);
        setLabelText(p.triggerText, QStringLiteral("%1 %2").arg(dbText(state.level, 1),
                                                           above ? QStringLiteral("\u25B2 above") : QString()));
        QString status;
        // The order matters: a switched-off ducker hides the state of the rule, and a disabled
        // rule hides its reduction. An enabled one shows, for instance, "-7.5 dB releasing" while
        // it climbs back.
        if (!ducker.active)
            status = QStringLiteral("Ducking is off");
        else if (!rule.enabled)
            status = QStringLiteral("Rule disabled");
        else if (state.reduction >= -0.05)
            status = QStringLiteral("0.0 dB idle");
        else
            status = QStringLiteral("%1 dB %2").arg(state.reduction, 0, 'f', 1).arg(
                state.ducking ? QStringLiteral("ducking") : QStringLiteral("releasing"));
        setLabelText(p.statusText, status);
    }
    QString headline = QStringLiteral("Off");
    if (ducker.active) {
        // Disabled rules are part of this number, so two rules with one at work read as "2 rules"
        // and "1 ducking now".
        const std::size_t count = ducker.rules.size();
        headline = QStringLiteral("%1 rule%2  \u00B7  %3")
                       .arg(count)
                       .arg(count == 1 ? QString() : QStringLiteral("s"),
                            duckingNow > 0 ? QStringLiteral("%1 ducking now").arg(duckingNow) : QStringLiteral("idle"));
    }
    setLabelText(p.headline, headline);
}

void openDuckWindow()
{
    // At most one window exists at a time; a second request brings the open one to the front.
    if (Window* open = duckWindowPointer()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Audio Ducking"), 1000, 580, mainWindow(), true);
    window->setObjectName(QStringLiteral("ducking"));
    // Not stored here, because the window is its QObject parent and deletes it.
    new DuckWindow(window, Ducker::instance());
    duckWindowPointer() = window;
    window->show();
}

void registerDuckWindow(DialogRegistry& dialogs)
{
    dialogs.add({"ducking", [] { openDuckWindow(); }});
    registerClickHooks(dialogs, {QStringLiteral("duck.toggle"), QStringLiteral("duck.add"),
                                 QStringLiteral("duck.duplicate"), QStringLiteral("duck.remove")});
    // Covers the first eight rows, 0 to 7; rules further down have no select entry.
    registerSelectHooks(dialogs, QStringLiteral("duck.rules"), 8);
}

}  // namespace kvn::automation
