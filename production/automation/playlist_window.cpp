// The PlayList window: layout, the edits as structural patches of the
// selected play list, and the refresh from the store.
#include "production/automation/playlist_window.h"

#include "engine/engine.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/option_tables.h"
#include "model/production_state.h"
#include "model/store.h"
#include "production/automation/automation.h"
#include "production/automation/playlist.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvn::automation {

namespace {

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// The widgets are owned by the Qt window and held here as plain pointers, so this object is of use
// only while the window lives. Edits go from a widget's signal through editList() into the store,
// and the store's change signal calls refresh(), which writes the new state back into the widgets
// with their signals blocked.
struct PlayListUi {
    PlayListUi(PlayListRunner& runner, Store& store, std::function<bool(const FunctionCall&)> execute)
        : runner(runner), store(store), execute(std::move(execute))
    {
    }

    PlayListRunner& runner;
    Store& store;
    std::function<bool(const FunctionCall&)> execute;
    // What refreshLists() last drew. It compares against these and leaves a list widget alone when
    // nothing in it has changed.
    QStringList inputLabels, inputKeys, entryTexts;

    QComboBox* selector = nullptr;
    QListWidget* inputs = nullptr;
    QListWidget* entries = nullptr;
    QPushButton *add = nullptr, *remove = nullptr;
    Btn *up = nullptr, *down = nullptr;
    QLabel* durationLabel = nullptr;
    QDoubleSpinBox* duration = nullptr;
    QLabel* hint = nullptr;
    QCheckBox *loop = nullptr, *fromSelected = nullptr, *clearOverlays = nullptr, *manual = nullptr;
    QComboBox* transition = nullptr;
    QSpinBox* transitionMs = nullptr;
    QPushButton *start = nullptr, *previous = nullptr, *next = nullptr;

    // Applies `change` to the play list selected now; nothing when that index names none.
    void editList(const std::function<void(PlayList&)>& change)
    {
        // The index is taken before the patch and tested inside it. With no play lists
        // currentPlayListIndex() gives 0, which fails that test, so change is not called.
        const int index = currentPlayListIndex(store.state);
        store.patch(
            [&](ProductionState& show) {
                if (index >= 0 && index < int(show.playLists.size()))
                    change(show.playLists[std::size_t(index)]);
            },
            true);
    }
    // The widget can still show rows that the store's list no longer has, until the next refresh.
    // Such a row counts as no selection, so callers may index the list with any result that is not
    // -1.
    int selectedRow() const
    {
        const PlayList* list = currentPlayList(store.state);
        const int row = entries->currentRow();
        return list && row >= 0 && row < int(list->items.size()) ? row : -1;
    }
    // A fixed time is shown as it is, for example "00:00:05" for 5000 ms. An automatic entry shows
    // "Auto" with the input's duration, or "Auto" alone when the input is missing or has no
    // duration.
    std::string entryTime(const PlayListItem& item) const
    {
        if (item.duration > 0)
            return formatHms(item.duration);
        const InputState* input = runner.resolve(item.input);
        return input && input->duration > 0 ? "Auto " + formatHms(input->duration) : "Auto";
    }

    void refresh();
    void refreshLists(const ProductionState& show, const PlayList& list);
    void addInput();
    void removeEntry();
    void moveEntry(int step);
    void newList();
    void deleteList();
};

// Rebuilding a list widget loses its selection, so each list is compared with what was last drawn
// and touched only on a difference. The show's inputs keep their selection by key, the entries by
// row number.
void PlayListUi::refreshLists(const ProductionState& show, const PlayList& list)
{
    QStringList labels, keys;
    for (const InputState& input : show.inputs) {
        labels << QStringLiteral("%1 %2").arg(input.number).arg(qstr(input.title));
        keys << qstr(input.key);
    }
    if (labels != inputLabels || keys != inputKeys) {
        // The key is remembered rather than the row, since an input added or removed further up
        // shifts the rows. If the selected input is gone, nothing is selected afterwards.
        const QString kept = inputs->currentItem() ? inputs->currentItem()->data(Qt::UserRole).toString() : QString();
        // clear() and setCurrentItem() would otherwise emit currentRowChanged halfway through the
        // rebuild. refresh() sets the add button itself once the lists are done.
        const QSignalBlocker block(inputs);
        inputs->clear();
        for (int i = 0; i < labels.size(); ++i) {
            auto* item = new QListWidgetItem(labels[i], inputs);
            item->setData(Qt::UserRole, keys[i]);
            if (keys[i] == kept && !kept.isEmpty())
                inputs->setCurrentItem(item);
        }
        inputLabels = labels;
        inputKeys = keys;
    }

    const bool running = show.outputsStatus.playList;
    // With no run in progress this is -1, which matches no row, so an index left in the status by
    // an earlier run marks nothing.
    const int onAir = running ? show.outputsStatus.playListIndex : -1;
    QStringList texts;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const PlayListItem& item = list.items[i];
        const InputState* input = runner.resolve(item.input);
        // The three-string form of arg() fills all places in one pass, so a title that itself
        // contains "%2" is not filled in again.
        texts << QStringLiteral("%1%2 (%3)")
                     .arg(int(i) == onAir ? QStringLiteral("▶ ") : QString(),
                          input ? qstr(input->title) : QStringLiteral("(missing input %1)").arg(qstr(item.input)),
                          qstr(entryTime(item)));
    }
    if (texts != entryTexts) {
        const int row = entries->currentRow();
        const QSignalBlocker block(entries);
        // With an unchanged row count the texts are replaced in place, which keeps the selection
        // and the scroll position. This is the common case when only the entry on air moves on.
        if (entries->count() == texts.size()) {
            for (int i = 0; i < texts.size(); ++i)
                entries->item(i)->setText(texts[i]);
        } else {
            entries->clear();
            entries->addItems(texts);
        }
        // The bold row can be set inside this branch because the on-air mark is part of the text:
        // when another entry goes on air, the texts differ as well.
        for (int i = 0; i < entries->count(); ++i) {
            QFont font = entries->item(i)->font();
            font.setWeight(i == onAir ? QFont::Bold : QFont::Normal);
            entries->item(i)->setFont(font);
        }
        // Restored by number, so after a removal the entry that moved up is selected. If the last
        // row was removed, no row is selected.
        if (row >= 0 && row < entries->count())
            entries->setCurrentRow(row);
        entryTexts = texts;
    }
}

// Brings each widget in line with the store. It runs on every store change and on every change of
// the selected entry, so each setter whose signal would write to the store is blocked; without
// that a redraw would patch the store and call itself again.
void PlayListUi::refresh()
{
    const ProductionState& show = store.state;
    const PlayList* list = currentPlayList(show);
    if (!list)
        return;
    const bool running = show.outputsStatus.playList;
    {
        const QSignalBlocker block(selector);
        selector->clear();
        for (const PlayList& l : show.playLists)
            selector->addItem(qstr(l.name));
        selector->setCurrentIndex(currentPlayListIndex(show));
        // The runner looks up the selected list on each step, so choosing another here during a
        // run would carry the run over into that list.
        selector->setEnabled(!running);
    }
    refreshLists(show, *list);
    // Read after refreshLists(), which may have moved or dropped the selection. start() uses this
    // value when the list begins from the selected item.
    runner.selectedEntry = entries->currentRow();

    const int row = selectedRow();
    const bool selected = row >= 0;
    durationLabel->setVisible(selected);
    duration->setVisible(selected);
    hint->setText(selected ? QStringLiteral("seconds (0 = automatic, uses the input duration)")
                           : QStringLiteral("Select a PlayList item to edit its duration"));
    // Each keystroke patches the store and comes back here. Setting the value while the box has
    // the focus would rewrite the text under the cursor.
    if (selected && !duration->hasFocus()) {
        const QSignalBlocker block(duration);
        duration->setValue(list->items[std::size_t(row)].duration / 1000.0);
    }
    const std::pair<QCheckBox*, bool> boxes[] = {
        {loop, list->loop}, {fromSelected, list->beginFromSelected}, {clearOverlays, list->clearOverlays}, {manual, list->manual}};
    for (const auto& [box, on] : boxes) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    // While the drop-down is open its current item is left alone, so a store change does not move
    // the choice under the user's hand.
    if (!transition->view()->isVisible()) {
        const int found = transition->findData(qstr(list->transition), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        const QSignalBlocker block(transition);
        // An effect that is not in the box gives -1 from findData() and is shown as the first
        // item, "Transition 1".
        transition->setCurrentIndex(std::max(found, 0));
    }
    // playListTransition() ignores the list's duration when no effect is named, and a cut has no
    // length, so in both cases there is nothing to set.
    transitionMs->setEnabled(!list->transition.empty() && list->transition != "Cut");
    if (!transitionMs->hasFocus()) {
        const QSignalBlocker block(transitionMs);
        transitionMs->setValue(int(std::lround(list->transitionDuration)));
    }
    start->setText(running ? QStringLiteral("Stop") : QStringLiteral("Start"));
    if (auto* b = qobject_cast<Btn*>(start))
        b->setLive(running);
    // Stays enabled during a run even when the list has been emptied, since the same button stops
    // the run.
    start->setEnabled(running || !list->items.empty());
    previous->setEnabled(running);
    next->setEnabled(running);
    const int count = int(list->items.size());
    up->setEnabled(selected && row > 0);
    down->setEnabled(selected && row < count - 1);
    remove->setEnabled(selected);
    add->setEnabled(inputs->currentItem() != nullptr);
}

// Inserts after the selected entry, or at the end when none is selected, and then selects the new
// entry. Adding several inputs in a row therefore keeps their order: with row 1 selected the first
// goes to row 2 and the next to row 3.
void PlayListUi::addInput()
{
    QListWidgetItem* current = inputs->currentItem();
    if (!current)
        return;
    const std::string key = current->data(Qt::UserRole).toString().toStdString();
    const InputState* input = store.inputByKey(key);
    // 0 means automatic and needs an input with a length. One without, such as a still source,
    // gets a fixed 5 seconds that the user can see and edit.
    const PlayListItem item{.input = key, .duration = input && input->duration > 0 ? 0.0 : 5000.0};
    const int row = selectedRow();
    const int at = row >= 0 ? row + 1 : entries->count();
    int placed = at;
    editList([&](PlayList& list) {
        // The row came from the widget, so it is held to the size the list has inside the patch;
        // insert() past the end would be undefined.
        placed = std::clamp(at, 0, int(list.items.size()));
        list.items.insert(list.items.begin() + placed, item);
    });
    // The new row must exist in the widget before it can be selected.
    refresh();
    entries->setCurrentRow(placed);
}

// Needs no redraw of its own, because the store's change signal brings one.
void PlayListUi::removeEntry()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    editList([row](PlayList& list) {
        if (row < int(list.items.size()))
            list.items.erase(list.items.begin() + row);
    });
}

// Swaps the selected entry with its neighbour; step is -1 for up and 1 for down. The lower bound
// is tested here and the upper one inside the patch, where the list's size is current.
void PlayListUi::moveEntry(int step)
{
    const int row = selectedRow();
    const int target = row + step;
    if (row < 0 || target < 0)
        return;
    bool moved = false;
    editList([&](PlayList& list) {
        if (target < int(list.items.size()) && row < int(list.items.size())) {
            std::swap(list.items[std::size_t(row)], list.items[std::size_t(target)]);
            moved = true;
        }
    });
    refresh();
    // The selection follows the entry, so repeated clicks carry the same one further. When nothing
    // was swapped the selection stays.
    if (moved)
        entries->setCurrentRow(target);
}

// A cancelled dialog and a name of blanks both leave the show as it was. The new list goes to the
// end and becomes the selected one.
void PlayListUi::newList()
{
    bool ok = false;
    const QString proposed = QStringLiteral("PlayList %1").arg(store.state.playLists.size() + 1);
    const QString name = QInputDialog::getText(entries->window(), QStringLiteral("New PlayList"), QStringLiteral("Name"),
                                               QLineEdit::Normal, proposed, &ok)
                             .trimmed();
    if (!ok || name.isEmpty())
        return;
    store.patch(
        [&](ProductionState& show) {
            PlayList list;
            list.name = name.toStdString();
            show.playLists.push_back(list);
            show.selectedPlayList = int(show.playLists.size()) - 1;
        },
        true);
}

// Keeps at least one list, which refresh() needs to draw anything.
void PlayListUi::deleteList()
{
    if (store.state.playLists.size() <= 1) {
        showWarning(QStringLiteral("At least one PlayList is required."), QStringLiteral("Kavren"));
        return;
    }
    const int index = currentPlayListIndex(store.state);
    const QString name = qstr(store.state.playLists[std::size_t(index)].name);
    if (!confirmQuestion(QStringLiteral("Delete PlayList %1?").arg(name), QStringLiteral("Kavren")))
        return;
    store.patch(
        [index](ProductionState& show) {
            // Tested again inside the patch, because the lists may have changed while the question
            // stood open.
            if (index < int(show.playLists.size()) && show.playLists.size() > 1) {
                show.playLists.erase(show.playLists.begin() + index);
                // Selects the list before the deleted one: deleting index 2 selects 1, and
                // deleting 0 selects the new first list.
                show.selectedPlayList = std::max(index - 1, 0);
            }
        },
        true);
}

// The QPointer turns null when the window is destroyed, so openPlayList() then builds a new one
// instead of raising a dead pointer.
QPointer<Window>& playListWindow()
{
    static QPointer<Window> window;
    return window;
}

// Lets refreshPlayListWindow() reach the open window's widgets. The destroyed handler in
// buildPlayList() empties it.
std::shared_ptr<PlayListUi>& openUi()
{
    static std::shared_ptr<PlayListUi> ui;
    return ui;
}

// The stretch above and below keeps the buttons centred beside the lists.
QVBoxLayout* buttonColumn(std::initializer_list<QWidget*> buttons)
{
    auto* column = new QVBoxLayout;
    column->addStretch();
    for (QWidget* b : buttons)
        column->addWidget(b);
    column->addStretch();
    return column;
}

}  // namespace

// Cuts rather than rounds: 59999 ms gives 00:00:59 and 3661000 ms gives 01:01:01. Hours are not
// wrapped at 24 or 99, so 360000000 ms gives 100:00:00. An infinite value gives zero as well.
std::string formatHms(double ms)
{
    const long long total = std::isfinite(ms) && ms > 0 ? (long long)(ms / 1000.0) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

// Builds the widgets, connects them, and only then fills them through refresh(), so there is one
// path for the first drawing and all later ones. The runner and the store are held by reference
// and must outlive the window.
QWidget* buildPlayList(PlayListRunner& runner, Store& store, std::function<bool(const FunctionCall& call)> execute)
{
    // The window always edits some list, and refresh() draws nothing without one, so an empty show
    // gets a default list first.
    if (store.state.playLists.empty())
        store.patch(
            [](ProductionState& show) {
                show.playLists.push_back(PlayList{});
                show.selectedPlayList = 0;
            },
            true);
    auto* window = new Window(QStringLiteral("PlayList"), 720, 520, mainWindow(), true);
    window->setSizeGripEnabled(true);
    // Shared, because two holders need it: openUi() and the destroyed handler below, whose copy
    // keeps it alive as long as the window can still send signals. The other handlers take the
    // plain pointer.
    auto ui = std::make_shared<PlayListUi>(runner, store, std::move(execute));
    PlayListUi* u = ui.get();

    auto* top = new QHBoxLayout;
    auto* newButton = new Btn(QStringLiteral("New PlayList"), QString());
    auto* deleteButton = new Btn(QStringLiteral("Delete PlayList"), QString());
    u->selector = new QComboBox;
    u->selector->setFixedWidth(200);
    top->addWidget(newButton);
    top->addWidget(deleteButton);
    top->addStretch();
    top->addWidget(u->selector);
    window->bodyLayout->addLayout(top);

    auto* main = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Available Inputs")));
    u->inputs = new QListWidget;
    left->addWidget(u->inputs, 1);
    u->add = new Btn(QStringLiteral(">"), QStringLiteral("Add to PlayList"));
    u->remove = new Btn(QStringLiteral("<"), QStringLiteral("Remove from PlayList"));
    u->add->setFixedWidth(32);
    u->remove->setFixedWidth(32);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(QStringLiteral("Playlist")));
    u->entries = new QListWidget;
    middle->addWidget(u->entries, 1);
    const QColor iconColour("#D8DADD");
    u->up = new Btn(QString(), QStringLiteral("Move up"));
    u->up->setIcon(makeIcon(QStringLiteral("up"), iconColour, 16));
    u->down = new Btn(QString(), QStringLiteral("Move down"));
    u->down->setIcon(makeIcon(QStringLiteral("down"), iconColour, 16));
    main->addLayout(left, 1);
    main->addLayout(buttonColumn({u->add, u->remove}));
    main->addLayout(middle, 1);
    main->addLayout(buttonColumn({u->up, u->down}));
    window->bodyLayout->addLayout(main, 1);

    auto* durationRow = new QHBoxLayout;
    u->durationLabel = new QLabel(QStringLiteral("Duration"));
    u->duration = new QDoubleSpinBox;
    u->duration->setRange(0, 86400);
    u->duration->setSingleStep(0.5);
    u->duration->setFixedWidth(80);
    u->hint = new QLabel;
    u->hint->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    durationRow->addWidget(u->durationLabel);
    durationRow->addWidget(u->duration);
    durationRow->addWidget(u->hint);
    durationRow->addStretch();
    window->bodyLayout->addLayout(durationRow);

    auto* options = new QHBoxLayout;
    u->loop = new QCheckBox(QStringLiteral("Loop"));
    u->fromSelected = new QCheckBox(QStringLiteral("Begin from selected item"));
    u->clearOverlays = new QCheckBox(QStringLiteral("Clear Overlays"));
    u->manual = new QCheckBox(QStringLiteral("Manual Mode"));
    u->transition = new QComboBox;
    u->transition->setToolTip(
        QStringLiteral("Transition between the items: Transition 1 of the main window, or one of the PlayList's own"));
    u->transition->setMaxVisibleItems(12);
    // The visible text and the stored value differ here: the item's data is empty, which
    // playListTransition() reads as the show's first transition.
    u->transition->addItem(QStringLiteral("Transition 1"), QString());
    u->transition->addItem(QStringLiteral("Cut"), QStringLiteral("Cut"));
    // "Cut" is already the second item, so it is left out of the table's effects. The names are
    // string views, so their length is passed along.
    for (std::string_view name : transitionEffects)
        if (name != "Cut")
            u->transition->addItem(QString::fromUtf8(name.data(), int(name.size())),
                                   QString::fromUtf8(name.data(), int(name.size())));
    u->transitionMs = new QSpinBox;
    u->transitionMs->setRange(0, 10000);
    u->transitionMs->setSingleStep(100);
    u->transitionMs->setSuffix(QStringLiteral(" ms"));
    u->transitionMs->setFixedWidth(84);
    u->transitionMs->setToolTip(QStringLiteral("Duration of the transition (0 = the duration of Transition 1)"));
    for (QWidget* w : std::initializer_list<QWidget*>{u->loop, u->fromSelected, u->clearOverlays, u->manual})
        options->addWidget(w);
    options->addStretch();
    options->addWidget(new QLabel(QStringLiteral("Transition")));
    options->addWidget(u->transition);
    options->addWidget(u->transitionMs);
    window->bodyLayout->addLayout(options);

    u->start = window->addButton(QStringLiteral("Start"), false, true);
    u->previous = window->addButton(QStringLiteral("Previous"), false, true);
    u->next = window->addButton(QStringLiteral("Next"), false, true);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    // activated comes only from a choice by the user, so refilling the box in refresh() does not
    // select a list.
    QObject::connect(u->selector, &QComboBox::activated, window, [u](int index) {
        u->store.patch([index](ProductionState& show) { show.selectedPlayList = index; }, true);
    });
    QObject::connect(newButton, &QPushButton::clicked, window, [u] { u->newList(); });
    QObject::connect(deleteButton, &QPushButton::clicked, window, [u] { u->deleteList(); });
    QObject::connect(u->add, &QPushButton::clicked, window, [u] { u->addInput(); });
    QObject::connect(u->inputs, &QListWidget::itemDoubleClicked, window, [u, window] {
        // Put off until the double-click has been handled, since adding redraws the lists. With
        // the window as context the call is dropped if the window goes first.
        QTimer::singleShot(0, window, [u] { u->addInput(); });
    });
    QObject::connect(u->inputs, &QListWidget::currentRowChanged, window,
                     [u] { u->add->setEnabled(u->inputs->currentItem() != nullptr); });
    QObject::connect(u->remove, &QPushButton::clicked, window, [u] { u->removeEntry(); });
    // A new selection changes no store data, so it has to ask for the redraw itself. That also
    // passes the row on to the runner.
    QObject::connect(u->entries, &QListWidget::currentRowChanged, window, [u] { u->refresh(); });
    QObject::connect(u->up, &QPushButton::clicked, window, [u] { u->moveEntry(-1); });
    QObject::connect(u->down, &QPushButton::clicked, window, [u] { u->moveEntry(1); });
    QObject::connect(u->duration, &QDoubleSpinBox::valueChanged, window, [u](double seconds) {
        const int row = u->selectedRow();
        if (row < 0)
            return;
        // The box works in seconds and the list in milliseconds: 2.5 is stored as 2500. Rounding
        // removes the fraction that the multiplication can leave.
        const double ms = std::round(seconds * 1000.0);
        u->editList([&](PlayList& list) {
            if (row < int(list.items.size()))
                list.items[std::size_t(row)].duration = ms;
        });
    });
    // Each box is paired with the member it edits, so one handler serves all four. The order of
    // the boxes plays no part.
    const std::pair<QCheckBox*, bool PlayList::*> flags[] = {{u->loop, &PlayList::loop},
                                                             {u->fromSelected, &PlayList::beginFromSelected},
                                                             {u->clearOverlays, &PlayList::clearOverlays},
                                                             {u->manual, &PlayList::manual}};
    for (const auto& [box, field] : flags)
        QObject::connect(box, &QCheckBox::toggled, window,
                         [u, field](bool on) { u->editList([&](PlayList& list) { list.*field = on; }); });
    QObject::connect(u->transition, &QComboBox::activated, window, [u](int index) {
        const std::string value = u->transition->itemData(index).toString().toStdString();
        u->editList([&](PlayList& list) { list.transition = value; });
    });
    QObject::connect(u->transitionMs, &QSpinBox::valueChanged, window,
                     [u](int ms) { u->editList([ms](PlayList& list) { list.transitionDuration = ms; }); });
    // The function is chosen from the store's flag at the moment of the click, not from the
    // button's text.
    QObject::connect(u->start, &QPushButton::clicked, window, [u] {
        u->execute(makeFunctionCall(u->store.state.outputsStatus.playList ? "StopPlayList" : "StartPlayList"));
    });
    QObject::connect(u->previous, &QPushButton::clicked, window,
                     [u] { u->execute(makeFunctionCall("PreviousPlayListEntry")); });
    QObject::connect(u->next, &QPushButton::clicked, window, [u] { u->execute(makeFunctionCall("NextPlayListEntry")); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    // This closes the circle: an edit in this window and a change from elsewhere both reach the
    // widgets this way.
    QObject::connect(&store, &Store::changed, window, [u] { u->refresh(); });
    // With the window gone no entry is selected, so a run that begins from the selected item falls
    // back to the previewed input. openUi() is emptied only if it still holds this window's
    // object, so a newer window is left alone.
    QObject::connect(window, &QObject::destroyed, [ui, &runner] {
        runner.selectedEntry = -1;
        if (openUi() == ui)
            openUi().reset();
    });
    openUi() = ui;
    u->refresh();
    window->show();
    return window;
}

void refreshPlayListWindow()
{
    if (const auto& ui = openUi())
        ui->refresh();
}

void openPlayList()
{
    if (Window* open = playListWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    playListWindow() = static_cast<Window*>(buildPlayList(PlayListRunner::instance(), Engine::instance().store(),
                                                          [](const FunctionCall& call) { return execute(call, Caller{}); }));
}

}  // namespace kvn::automation
