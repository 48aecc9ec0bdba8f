// The List panel: chooser, item list and buttons of the List inputs.
#include "ui/main/list_panel.h"

#include "engine/engine.h"
#include "engine/running_sources.h"
#include "model/input_kinds.h"
#include "model/input_records.h"
#include "model/input_state.h"
#include "model/show_caps.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/main/list_items_model.h"
#include "ui/windows/message_boxes.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kvn {

namespace {

// Object name that createListPanel gives the holder and listPanelState searches for; the two must
// keep using the same string or the state is not found.
const char* const kStateProperty = "kvnListPanel";
const QString kMediaFilter = QStringLiteral(
    "Media Files (*.mp4 *.mov *.avi *.mkv *.mxf *.ts *.webm *.m4v *.mpg *.wmv *.mp3 *.wav *.m4a *.aac *.flac *.png "
    "*.jpg *.jpeg *.bmp);;All Files (*)");

// Holds the shared state for as long as the panel lives.
struct StateHolder : QObject {
    // The type has no Q_OBJECT macro, so findChild cannot tell it from other objects:
    // listPanelState finds it by name and then checks the type with dynamic_cast.
    StateHolder(std::shared_ptr<ListPanelState> state, QObject* parent) : QObject(parent), state(std::move(state)) {}
    std::shared_ptr<ListPanelState> state;
};

bool isListInput(const InputState& input)
{
    return inputKind(input.type).role == InputRole::PlayList;
}

// Covers just what the chooser shows or stores: key, number and title of the List inputs, in show
// order. The control characters keep the fields apart: without them number 1 with title "2x" and
// number 12 with title "x" would read the same and a change between them would be missed.
std::string chooserSignatureOf(const ProductionState& show)
{
    std::string signature;
    for (const InputState& input : show.inputs)
        if (isListInput(input))
            signature += input.key + '\x1F' + std::to_string(input.number) + '\x1F' + input.title + '\x1E';
    return signature;
}

// Key "k1" with three items gives "k1|3"; an input without a list counts as 0. Swapping items or
// ticking a check box leaves it unchanged, so refresh then only repaints and the selection stays.
std::string itemsSignatureOf(const InputState& input)
{
    return input.key + '|' + std::to_string(input.list ? input.list->items.size() : 0);
}

// -1 stands for no current row; callers test for a negative value before they index anything.
int currentRow(const QListView* view) { return view->currentIndex().isValid() ? view->currentIndex().row() : -1; }

// A negative row clears the current one, the counterpart of what currentRow returns.
void setCurrentRow(QListView* view, int row)
{
    view->setCurrentIndex(row >= 0 ? view->model()->index(row, 0) : QModelIndex());
}

Btn* listTextButton(const QString& text, const QString& toolTip, QWidget* parent)
{
    return new Btn(text, toolTip, parent);
}

Btn* listIconButton(const QString& icon, const QString& toolTip, QWidget* parent)
{
    auto* button = new Btn(QString(), toolTip, parent);
    button->setIcon(makeIcon(icon, QColor(0xD8, 0xDA, 0xDD), 16));
    return button;
}

}  // namespace

void appendListFiles(const QStringList& paths, ListState& list)
{
    for (const QString& path : paths)
        list.items.push_back(ListItem{path.toStdString(), true, std::nullopt});
}

void swapListItems(ListItem& a, ListItem& b)
{
    std::swap(a, b);
}

// The fallback also applies when the chosen key still names an input that is no longer a List.
// Storing the new key matters: the Add slot and patchList use chosenKey directly and must reach
// the input the panel shows. The pointer leads into the store's inputs, so slots copy the key
// before they call the engine.
InputState* ListPanelState::currentInput()
{
    Store& store = engine->store();
    if (InputState* chosen = store.inputByKey(chosenKey); chosen && isListInput(*chosen))
        return chosen;
    for (InputState& input : store.state.inputs)
        if (isListInput(input)) {
            chosenKey = input.key;
            return &input;
        }
    return nullptr;
}

void ListPanelState::patchList(const std::function<void(ListState&)>& edit)
{
    Store& store = engine->store();
    // Checked before the patch as well as inside it, so that a click on a vanished input makes no
    // patch at all.
    if (!store.inputByKey(chosenKey))
        return;
    const std::string key = chosenKey;
    store.patch(
        [&](ProductionState&) {
            // Looked up again by the copied key, so that the edit does not depend on a pointer
            // taken before the patch began.
            InputState* input = store.inputByKey(key);
            if (!input)
                return;
            if (!input->list)
                input->list = ListState{};  // no items, autoPlayNext on
            edit(*input->list);
        },
        true);
}

// currentInput comes first because it may change chosenKey. The chooser is then brought in line,
// and only after that the rows and toggles, which need an input.
void ListPanelState::refresh()
{
    const ProductionState& show = engine->store().state;
    InputState* input = currentInput();

    // The former blocking state is kept and put back below, instead of plain false, so that a
    // caller that had already blocked the chooser keeps it blocked.
    const bool blocked = chooser->blockSignals(true);
    std::string signature = chooserSignatureOf(show);
    if (signature != chooserSignature) {
        chooserSignature = std::move(signature);
        chooser->clear();
        for (const InputState& entry : show.inputs)
            if (isListInput(entry))
                chooser->addItem(QStringLiteral("%1 %2").arg(entry.number).arg(QString::fromStdString(entry.title)),
                                 QString::fromStdString(entry.key));
    }
    // A refilled combo box stands on its first entry, so the followed input has to be selected
    // again by its key, which is each entry's data. It also covers a fallback to another input
    // without a rebuild.
    if (input && chooser->currentData().toString().toStdString() != input->key)
        chooser->setCurrentIndex(chooser->findData(QString::fromStdString(input->key)));
    chooser->blockSignals(blocked);

    panel->setEnabled(input != nullptr);
    if (!input) {
        itemsModel->follow({});
        // Forgetting the signature makes the next List input lay out its rows, even one with the
        // same key and number of items as the last.
        itemsSignature.clear();
        return;
    }
    signature = itemsSignatureOf(*input);
    if (signature != itemsSignature) {
        itemsSignature = std::move(signature);
        // A model reset drops the current row, so row and scroll position are read before follow
        // and put back after it. With row 4 current in five items, removing one leaves rows 0 to 3
        // and nothing is selected; row 3 would have been restored.
        const int row = currentRow(itemsView);
        const int scrolled = itemsView->verticalScrollBar()->value();
        // Silences the view's own signals only; the model's reset still reaches the view.
        const bool viewBlocked = itemsView->blockSignals(true);
        itemsModel->follow(input->key);
        if (row >= 0 && row < itemsModel->rowCount())
            setCurrentRow(itemsView, row);
        itemsView->verticalScrollBar()->setValue(scrolled);
        itemsView->blockSignals(viewBlocked);
    } else {
        itemsView->viewport()->update();  // texts, marks and checks as the store has them
    }
    // Shuffle belongs to the list, which may be absent and then shows as off; loop belongs to the
    // input itself. That is why the Shuffle slot patches the list while the Loop slot goes through
    // the engine.
    shuffleButton->setOn(input->list && input->list->shuffle);
    loopButton->setOn(input->loop);
}

// Only direct children are searched, so a widget that merely contains a List panel gives null, as
// does a null `panel`. The returned pointer shares ownership with the holder.
std::shared_ptr<ListPanelState> listPanelState(QWidget* panel)
{
    QObject* child =
        panel ? panel->findChild<QObject*>(QString::fromLatin1(kStateProperty), Qt::FindDirectChildrenOnly) : nullptr;
    auto* holder = dynamic_cast<StateHolder*>(child);
    return holder ? holder->state : nullptr;
}

QWidget* createListPanel(QWidget* parent, Engine& engine)
{
    auto state = std::make_shared<ListPanelState>();
    state->engine = &engine;
    auto* panel = new QWidget(parent);
    state->panel = panel;
    (new StateHolder(state, panel))->setObjectName(QString::fromLatin1(kStateProperty));
    panel->setObjectName(QStringLiteral("listPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#listPanel{background:#1E2328;} QLabel{color:#D8DADD;}"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("List"), panel));
    state->chooser = new QComboBox(panel);
    state->chooser->setMinimumWidth(220);
    top->addWidget(state->chooser);
    Btn* add = listTextButton(QStringLiteral("Add"), QStringLiteral("Add files to the list"), panel);
    Btn* remove = listTextButton(QStringLiteral("Remove"), QStringLiteral("Remove the selected item"), panel);
    Btn* up = listIconButton(QStringLiteral("up"), QStringLiteral("Move up"), panel);
    Btn* down = listIconButton(QStringLiteral("down"), QStringLiteral("Move down"), panel);
    Btn* previous = listIconButton(QStringLiteral("prev"), QStringLiteral("Previous item"), panel);
    Btn* next = listIconButton(QStringLiteral("next"), QStringLiteral("Next item"), panel);
    state->shuffleButton = listTextButton(QStringLiteral("Shuffle"), QStringLiteral("Play the items in random order"), panel);
    state->loopButton = listTextButton(QStringLiteral("Loop"), QStringLiteral("Loop the list"), panel);
    for (Btn* button : {add, remove, up, down})
        top->addWidget(button);
    top->addStretch();
    for (Btn* button : {previous, next, state->shuffleButton, state->loopButton})
        top->addWidget(button);
    layout->addLayout(top);

    state->itemsModel = new ListItemsModel(engine.store(), panel);
    state->itemsView = new QListView(panel);
    state->itemsView->setObjectName(QStringLiteral("listItems"));
    // Rows of one height: the view lays out and asks for the rows it shows
    // only, whatever the length of the list.
    state->itemsView->setUniformItemSizes(true);
    state->itemsView->setModel(state->itemsModel);
    state->itemsView->setStyleSheet(QStringLiteral(
        "QListView{background:#000;color:#fff;border:1px solid #3D4753;} "
        "QListView::item:selected{background:#D84D12;}"));
    // The panel shares the bottom stack: it must not raise the stack's
    // minimum height above what the other pages ask for.
    state->itemsView->setMinimumHeight(1);
    layout->addWidget(state->itemsView, 1);

    // The slots hold the state weakly: the holder (a child of the panel) owns it.
    const std::weak_ptr<ListPanelState> weak = state;
    // The lock keeps the state alive for the whole action, even one that runs an event loop of its
    // own, as the file dialog does. Actions must return void, because the wrapper returns nothing
    // when the state is gone.
    const auto withState = [weak](auto action) {
        // Callable only with the arguments `action` takes, so that Qt drops
        // the signal's extra ones (clicked's bool).
        return [weak, action](auto... args) -> decltype(action(std::declval<ListPanelState&>(), args...)) {
            if (auto s = weak.lock())
                action(*s, args...);
        };
    };
    // `activated` comes from the user's choice, not from setCurrentIndex, so refresh selecting an
    // entry does not lead back here. The cleared signature sends refresh through the full layout
    // of the rows.
    QObject::connect(state->chooser, &QComboBox::activated, panel, withState([](ListPanelState& s, int index) {
        s.chosenKey = s.chooser->itemData(index).toString().toStdString();
        s.itemsSignature.clear();
        s.refresh();
    }));
    QObject::connect(add, &QPushButton::clicked, panel, withState([](ListPanelState& s) {
        const QStringList files =
            QFileDialog::getOpenFileNames(s.panel, QStringLiteral("Add"), QString(), kMediaFilter);
        // A cancelled dialog gives no files.
        if (files.isEmpty())
            return;
        // The cap a preset's reader takes, so that the show stays one it reopens.
        const std::string refused =
            listItemsAddRefusal(s.engine->store().state, s.chosenKey, std::size_t(files.size()));
        // An empty text means the files may be added. Otherwise none of them is, not even those
        // that would still fit.
        if (!refused.empty()) {
            showWarning(QString::fromStdString(refused), QStringLiteral("List"));
            return;
        }
        s.patchList([&](ListState& list) { appendListFiles(files, list); });
    }));
    QObject::connect(remove, &QPushButton::clicked, panel, withState([](ListPanelState& s) {
        const int row = currentRow(s.itemsView);
        if (row < 0)
            return;  // nothing to remove: the show stays as saved
        // The row comes from the view, so it is checked against the store's list before the erase.
        // Later items move up: removing row 1 of A, B, C leaves C at row 1, which the next refresh
        // makes current again.
        s.patchList([row](ListState& list) {
            if (row >= 0 && row < int(list.items.size()))
                list.items.erase(list.items.begin() + row);
        });
    }));
    // With three items, row 0 moved up gives target -1 and row 2 moved down gives 3: both are
    // outside, so no patch is made and the selection is cleared. Without a current row, moving
    // down gives target 0, which is why `row` is tested as well. After a swap the selection
    // follows the moved item.
    const auto move = [withState](int step) {
        return withState([step](ListPanelState& s) {
            const int row = currentRow(s.itemsView);
            const int target = row + step;
            const bool inside = row >= 0 && target >= 0 && target < s.itemsModel->rowCount();
            if (inside)
                s.patchList([&](ListState& list) {
                    const int count = int(list.items.size());
                    if (row < count && target < count)
                        swapListItems(list.items[std::size_t(row)], list.items[std::size_t(target)]);
                });
            setCurrentRow(s.itemsView, inside ? target : -1);
        });
    };
    QObject::connect(up, &QPushButton::clicked, panel, move(-1));
    QObject::connect(down, &QPushButton::clicked, panel, move(1));
    // The model only reports the change; this slot writes it to the store. The number of items
    // stays the same, so refresh repaints without a reset.
    QObject::connect(state->itemsModel, &ListItemsModel::itemChecked, panel,
                     withState([](ListPanelState& s, int row, bool enabled) {
                         s.patchList([&](ListState& list) {
                             if (row >= 0 && row < int(list.items.size()))
                                 list.items[std::size_t(row)].enabled = enabled;
                         });
                     }));
    QObject::connect(state->itemsView, &QListView::doubleClicked, panel,
                     withState([](ListPanelState& s, const QModelIndex& index) {
                         if (InputState* input = s.currentInput()) {
                             // A copy, since `input` points into the store and the engine is
                             // called twice with the key.
                             const std::string key = input->key;
                             s.engine->sources().selectIndex(key, index.row());
                             s.engine->sources().play(key);
                         }
                     }));
    // Takes the engine's member function to call, so that Previous and Next share one slot body;
    // without a List input it does nothing.
    const auto drive = [withState](void (RunningSources::*step)(const std::string&)) {
        return withState([step](ListPanelState& s) {
            if (InputState* input = s.currentInput()) {
                const std::string key = input->key;
                (s.engine->sources().*step)(key);
            }
        });
    };
    QObject::connect(previous, &QPushButton::clicked, panel, drive(&RunningSources::previousItem));
    QObject::connect(next, &QPushButton::clicked, panel, drive(&RunningSources::nextItem));
    QObject::connect(state->shuffleButton, &QPushButton::clicked, panel, withState([](ListPanelState& s) {
        s.patchList([](ListState& list) { list.shuffle = !list.shuffle; });
    }));
    QObject::connect(state->loopButton, &QPushButton::clicked, panel, withState([](ListPanelState& s) {
        if (InputState* input = s.currentInput()) {
            const std::string key = input->key;
            s.engine->sources().setLoop(key, !input->loop);
        }
    }));
    // With the panel as context the connection ends when the panel is destroyed, though the store
    // lives on.
    QObject::connect(&state->engine->store(), &Store::changed, panel, withState([](ListPanelState& s) { s.refresh(); }));
    // Fills the panel now instead of waiting for the store's first change.
    state->refresh();
    return panel;
}

}  // namespace kvn
