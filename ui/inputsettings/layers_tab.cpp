// The Layers tab: the input's ten layer slots (on/off and the input each
// shows), Add and Remove, the preset arrangements, Edit (hands a slot to the
// Position tab), the Layer Designer, and the layers file.
#include "app/input_select_hooks.h"
#include "model/bounded_file.h"
#include "engine/engine.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/layer_presets.h"
#include "ui/inputsettings/layers_file.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/buttons.h"
#include "ui/kit/save_dialog.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/message_boxes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace kvn {

namespace {

constexpr int kShownSlots = 10;
// A layers file is a few kilobytes; a larger one is not read on the GUI thread.
constexpr qint64 kMaxLayersFile = 4 * 1024 * 1024;
const QString kBoxTitle = QStringLiteral("Kavren");

// The widgets of one row. Qt's parent chain owns them, the frame through the page and the others
// through the frame, so these pointers only refer to them and the struct can be copied freely.
struct SlotRow {
    QFrame* frame = nullptr;
    QCheckBox* on = nullptr;
    QComboBox* chooser = nullptr;
    Btn* edit = nullptr;
    // No version is -1, so the first refresh fills the chooser even while the shared version is
    // still 0.
    int filledWith = -1;  // the chooser list's version it holds
};

// What the tab's lambdas share. They hold it through a shared_ptr, so it lives as long as the last
// of them.
struct LayersPage {
    std::vector<SlotRow> rows;
    // Counted from 0. Using a row's check box or chooser, or pressing its frame, moves it; Remove
    // acts on it and the refresh highlights it.
    int selected = 0;
    // The choosers' list ("<number> <title>", key) and its version: the
    // choosers are refilled only when it changes.
    std::vector<std::pair<QString, QString>> choices;
    int version = 0;
};

// True while the drop-down list is on screen. Refilling the chooser then would take the entries
// away under the user's pointer.
bool listOpen(const QComboBox* combo) { return combo->view() && combo->view()->isVisible(); }

}  // namespace

// Makes ten rows once, however many layers the input has. The controls write to the model through
// edit(), and the refresh callback at the end copies the model back into the widgets, so a handler
// does not set the other controls of its row itself.
QWidget* InputSettingsWindow::buildLayers()
{
    QVBoxLayout* page = nullptr;
    QWidget* widget = darkSettingsPage(page);
    auto state = std::make_shared<LayersPage>();

    auto* row = new QHBoxLayout;
    row->setSpacing(22);
    auto* slots = new QVBoxLayout;
    slots->setSpacing(3);
    auto* presets = new QVBoxLayout;
    presets->setSpacing(6);
    row->addLayout(slots);
    row->addLayout(presets);
    row->addStretch(1);
    page->addLayout(row);
    page->addStretch(1);

    // A control of a row acts only while its layer exists.
    const auto editSlot = [this](int index, std::function<void(LayerState&)> change) {
        // The index is tested inside the edit, against the input being changed. With four layers,
        // row 7 has index 6 and its change does nothing.
        edit([index, change](InputState& in) {
            if (index >= 0 && std::size_t(index) < in.layers.size())
                change(in.layers[std::size_t(index)]);
        });
    };

    for (int n = 1; n <= kShownSlots; ++n) {
        SlotRow slot;
        slot.frame = new QFrame(widget);
        slot.frame->setObjectName(QStringLiteral("layerRow"));
        auto* line = new QHBoxLayout(slot.frame);
        line->setContentsMargins(3, 1, 3, 1);
        line->setSpacing(6);
        auto* number = new QLabel(QString::number(n), slot.frame);
        number->setFixedSize(20, 18);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(
            QStringLiteral("background:#404B56;color:#fff;font-weight:700;border-radius:2px;"));
        slot.on = new QCheckBox(slot.frame);
        slot.on->setObjectName(QStringLiteral("layerOn"));
        slot.chooser = new QComboBox(slot.frame);
        slot.chooser->setObjectName(QStringLiteral("layerInput"));
        slot.chooser->setFixedWidth(210);
        slot.chooser->addItem(QStringLiteral("None"), QString());
        slot.edit = new Btn(QStringLiteral("Edit"), QString(), slot.frame);
        slot.edit->setObjectName(QStringLiteral("layerEdit%1").arg(n));
        line->addWidget(number);
        line->addWidget(slot.on);
        line->addWidget(slot.chooser);
        line->addWidget(slot.edit);
        // pressHandler below finds the row by comparing the watched object with this frame, so the
        // filter has to sit on the frame itself.
        slot.frame->installEventFilter(this);
        slots->addWidget(slot.frame);

        // The lambdas outlive the loop, so they take the index by value. It counts from 0, while
        // n, used for the label and the Position tab, counts from 1.
        const int index = n - 1;
        // toggled is also emitted when code changes the box, so a refresh that set it with signals
        // on would write straight back into the model.
        connect(slot.on, &QCheckBox::toggled, this, [state, editSlot, index](bool on) {
            state->selected = index;
            editSlot(index, [on](LayerState& l) { l.enabled = on; });
        });
        // activated comes only from the user, and also when the entry already shown is chosen
        // again. Choosing the same input once more therefore turns on a layer that was off.
        connect(slot.chooser, &QComboBox::activated, this, [state, editSlot, index, combo = slot.chooser](int item) {
            state->selected = index;
            const std::string key = combo->itemData(item).toString().toStdString();
            editSlot(index, [key](LayerState& l) {
                // The None entry was added with a null QString, which arrives here as an empty
                // key. Only the input is cleared; the layer keeps its on/off state.
                if (key.empty()) {
                    l.input.reset();
                    return;
                }
                // Choosing an input also switches the layer on, so that one step is enough to use
                // it.
                l.input = key;
                l.enabled = true;
            });
        });
        connect(slot.edit, &QPushButton::clicked, this, [this, n] {
            const InputState* current = input();
            if (!current || std::size_t(n) > current->layers.size())
                return;  // no such layer to hand over
            // Stored before the callback and the tab change, so whatever these run already finds
            // the new slot number.
            positionLayer = n;
            if (onPositionLayer)
                onPositionLayer();
            showTab(QStringLiteral("Position"));
        });
        state->rows.push_back(slot);
    }
    pressHandler = [this, state](QObject* watched) {
        for (std::size_t i = 0; i < state->rows.size(); ++i) {
            if (state->rows[i].frame == watched) {
                state->selected = int(i);
                // The selection is not part of the input, so no edit accompanies it, and the
                // highlight moves only through this refresh.
                refresh();
                return true;
            }
        }
        return false;
    };

    slots->addSpacing(6);
    QHBoxLayout* buttons = hbox();
    auto* importButton = new Btn(QStringLiteral("Import"), QString(), widget);
    auto* exportButton = new Btn(QStringLiteral("Export"), QString(), widget);
    auto* designer = new Btn(QStringLiteral("Layer Designer"), QString(), widget);
    designer->setStyleSheet(QStringLiteral("font-weight:700;"));
    auto* add = new Btn(QStringLiteral("Add"), QString(), widget);
    auto* remove = new Btn(QStringLiteral("Remove"), QString(), widget);
    importButton->setObjectName(QStringLiteral("layersImport"));
    exportButton->setObjectName(QStringLiteral("layersExport"));
    add->setObjectName(QStringLiteral("layersAdd"));
    remove->setObjectName(QStringLiteral("layersRemove"));
    buttons->addWidget(importButton);
    buttons->addWidget(exportButton);
    buttons->addStretch(1);
    buttons->addWidget(designer);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    slots->addLayout(buttons);
    slots->addStretch(1);

    connect(importButton, &QPushButton::clicked, this, [this] { importLayers(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportLayers(); });
    connect(designer, &QPushButton::clicked, this, [this] { openDesigner(inputKey); });
    connect(remove, &QPushButton::clicked, this, [state, editSlot] {
        // The selected row is read at the click, not when the button is built. Position, cropping,
        // border and the on/off state stay, so an input chosen later takes them over.
        editSlot(state->selected, [](LayerState& l) { l.input.reset(); });
    });
    connect(add, &QPushButton::clicked, this, [this, add] {
        const InputState* current = input();
        if (!current)
            return;
        // The menu is built anew for each click, so it lists the inputs of that moment, and it
        // deletes itself on closing.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const InputState& other : engine_.store().state.inputs) {
            // An input is not offered as a layer of itself; the choosers leave it out in the same
            // way.
            if (other.key == inputKey)
                continue;
            const QString label = QStringLiteral("%1 %2").arg(other.number).arg(QString::fromStdString(other.title));
            // The key is copied because the action runs later, when the store's list, and with it
            // the reference to the other input, may have changed.
            menu->addAction(label, this, [this, key = other.key] {
                // Looked up again, since the input may have gone or its layers may have been
                // filled while the menu was open.
                const InputState* now = input();
                if (!now)
                    return;
                bool free = false;
                for (const LayerState& layer : now->layers)
                    free = free || !layer.input;
                // Decided before the edit, so a full input gets the message and no edit is made.
                if (!free) {
                    showToast(QStringLiteral("All 10 layers are in use"), 2500);
                    return;
                }
                edit([key](InputState& in) {
                    // The first empty slot is taken, not the selected one: with layers 1 and 3
                    // filled, the input goes to layer 2. The return stops it from filling the
                    // other empty slots too.
                    for (LayerState& layer : in.layers) {
                        if (!layer.input) {
                            layer.input = key;
                            layer.enabled = true;
                            return;
                        }
                    }
                });
            });
        }
        // popup() returns at once, unlike exec(), so the menu's actions run after this handler has
        // ended.
        menu->popup(add->mapToGlobal(add->rect().bottomLeft()));
    });

    auto* hint = new QLabel(QStringLiteral("Click a layout to position layers 1, 2, 3 \u2026"), widget);
    hint->setStyleSheet(QStringLiteral("color:#9AA;"));
    presets->addWidget(hint);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    const std::vector<LayoutPreset>& table = layoutPresets();
    for (std::size_t k = 0; k < table.size(); ++k) {
        auto* button = new QPushButton(widget);
        button->setIcon(QIcon(QPixmap::fromImage(presetThumbnail(table[k]))));
        button->setIconSize(QSize(100, 56));
        button->setFixedSize(108, 64);
        button->setToolTip(table[k].name);
        // Four buttons to a row: preset 5, counted from 0, goes to row 1, column 1.
        grid->addWidget(button, int(k / 4), int(k % 4));
        // The lambda keeps a pointer into the table that layoutPresets() returns by reference, so
        // that table has to outlive the page and must not be resized.
        connect(button, &QPushButton::clicked, this,
                [this, preset = &table[k]] { edit([preset](InputState& in) { applyPreset(in, *preset); }); });
    }
    presets->addLayout(grid);
    presets->addStretch(1);

    onRefresh([this, state](const InputState& in) {
        // The list compared, not rebuilt: a refresh while a clip plays
        // (its position moving) leaves the choosers alone.
        std::vector<std::pair<QString, QString>> choices;
        const std::vector<InputState>& inputs = engine_.store().state.inputs;
        choices.reserve(inputs.size());
        for (const InputState& other : inputs)
            if (other.key != inputKey)
                choices.emplace_back(
                    QStringLiteral("%1 %2").arg(other.number).arg(QString::fromStdString(other.title)),
                    QString::fromStdString(other.key));
        // Label and key are both compared, so a renamed or renumbered input counts as a change
        // too. A row passed over because its list was open still holds the old version and catches
        // up at a later refresh.
        if (choices != state->choices) {
            state->choices = std::move(choices);
            ++state->version;
        }
        // With four layers, rows 0 to 3 are live and rows 4 to 9 are greyed out.
        const int count = std::min(int(in.layers.size()), kShownSlots);
        for (int i = 0; i < kShownSlots; ++i) {
            SlotRow& slot = state->rows[std::size_t(i)];
            const bool exists = i < count;
            slot.on->setEnabled(exists);
            slot.chooser->setEnabled(exists);
            slot.edit->setEnabled(exists);
            if (!exists)
                continue;  // keeps what it last showed
            const LayerState& layer = in.layers[std::size_t(i)];
            const QString look = i == state->selected ? QStringLiteral("#layerRow{background:rgba(11,122,11,90);}")
                                                      : QString();
            // Setting a style sheet makes Qt work out the widget's style again, even for the same
            // text, so it is set only when it differs.
            if (slot.frame->styleSheet() != look)
                slot.frame->setStyleSheet(look);
            // Done before the test for an open list, so the check box follows the model even while
            // the user is choosing.
            showChecked(slot.on, layer.enabled);
            if (listOpen(slot.chooser))
                continue;  // the user is choosing
            // Holds back the chooser's signals during the refill and the index change below, and
            // ends with this turn of the loop.
            const QSignalBlocker blocker(slot.chooser);
            if (slot.filledWith != state->version) {
                slot.chooser->clear();
                slot.chooser->addItem(QStringLiteral("None"), QString());
                for (const auto& [label, key] : state->choices)
                    slot.chooser->addItem(label, key);
                slot.filledWith = state->version;
            }
            // A key that is not in the list, such as that of a removed input, gives -1 and the
            // chooser shows None. The layer in the model keeps its key.
            const int item = slot.chooser->findData(QString::fromStdString(layer.input.value_or(std::string())));
            const int chosen = item < 0 ? 0 : item;
            if (slot.chooser->currentIndex() != chosen)
                slot.chooser->setCurrentIndex(chosen);
        }
    });
    return widget;
}

// Writes the layers of the shown input to a file the user picks. Nothing is written when there is
// no input or the dialog is cancelled.
void InputSettingsWindow::exportLayers()
{
    const InputState* current = input();
    if (!current)
        return;
    const QString path = askSaveFileName(this, QStringLiteral("Export Layers"),
                                         QString::fromStdString(current->title) + QStringLiteral(" Layers.json"),
                                         QStringLiteral("Kavren Layers (*.json)"));
    if (path.isEmpty())
        return;
    // The earlier pointer may no longer be valid after the dialog, so only this fresh one is used
    // from here on.
    const InputState* now = input();  // the dialog ran an event loop
    if (!now)
        return;
    const std::string text = layersFileText(*now, engine_.store().state.inputs);
    // Through a temporary file: a failed write leaves an older file whole.
    QSaveFile file(path);
    // The tests run from left to right, so commit() is reached only after a complete write.
    // Without a commit, QSaveFile discards its temporary file and the chosen path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.commit())
        showWarning(QStringLiteral("Unable to save %1: %2").arg(path, file.errorString()), kBoxTitle);
}

// Replaces the first layers of the input with those of a file. Both the reading of the file and
// the parsing of its text must succeed before the single edit at the end, so a failure shows a
// warning and leaves the input unchanged.
void InputSettingsWindow::importLayers()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Layers"), QString(),
                                                      QStringLiteral("Kavren Layers (*.json);;All Files (*)"));
    if (path.isEmpty())
        return;
    // A plain file of at most 4 MB: a pipe or a device is refused unread.
    QString why;
    const std::optional<QByteArray> file = tryReadBoundedFile(path, kMaxLayersFile, &why);
    if (!file) {
        showWarning(QStringLiteral("Unable to import layers: ") + why, kBoxTitle);
        return;
    }
    // The view passed on below points into these bytes, which the optional keeps until the
    // function ends. The result holds strings and slots of its own.
    const QByteArray& bytes = *file;
    const LayersFile read =
        readLayersFile(std::string_view(bytes.constData(), std::size_t(bytes.size())), engine_.store().state.inputs,
                       inputKey);
    if (!read.error.empty()) {
        showWarning(QStringLiteral("Unable to import layers: ") + QString::fromStdString(read.error), kBoxTitle);
        return;
    }
    // The slots are copied into the lambda, so the edit does not depend on the local result.
    edit([layers = read.layers](InputState& in) { applyImportedLayers(in, layers); });
}

}  // namespace kvn
