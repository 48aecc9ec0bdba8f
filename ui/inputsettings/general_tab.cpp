// The General tab: the input's name, aspect, category, picture switches,
// the automatic actions per mix, the click and GO actions, the picture
// facts, and the Source panel of its kind underneath.
#include "app/audio_settings_hooks.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "engine/input_list.h"
#include "engine/running_sources.h"
#include "model/app_settings.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/option_tables.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/frame_feed.h"
#include "sources/source.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/mix_automation.h"
#include "ui/inputsettings/picture_facts.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/buttons.h"
#include "ui/kit/settings_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace kvn {

namespace {

// One column of check boxes in the mix table. The refresh fills the columns by position, so the
// order of kMixColumns must match the `values` array there.
struct MixColumn {
    const char* title;
    const char* tip;
    MixAction action;
};
constexpr MixColumn kMixColumns[] = {
    {"Auto Audio", "Automatically mix audio: the Audio turns on while this mix shows the input", MixAction::Audio},
    {"Play", "Automatically Play with Transition", MixAction::Play},
    {"Restart", "Automatically Restart with Transition", MixAction::Restart},
    {"Pause", "Automatically Pause after Transition", MixAction::Pause},
};
constexpr int kMixColumnCount = int(std::size(kMixColumns));

// A check box bound to a bool of InputState through a member pointer. The build and the refresh
// both loop over kSwitches, so a new row there is enough for a switch to be made, stored and
// shown.
struct Switch {
    const char* title;
    bool InputState::*field;
};
constexpr Switch kSwitches[] = {{"Deinterlace", &InputState::deinterlace},
                                {"Sharpen", &InputState::sharpen},
                                {"Mirror", &InputState::mirror},
                                {"Flatten Layers", &InputState::flattenLayers}};

// A live signal whose picture size and rate only its running source knows.
bool measuresPicture(const InputKind& kind)
{
    // Used twice: to prefer the running source's figures over the stored ones, and to decide
    // whether the page needs its timer.
    return kind.liveCapture || kind.sourcePanel == SourcePanel::Stream;
}

QComboBox* tableCombo(OptionTable rows, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    // A string_view need not end in a null character, so its length is passed along.
    for (const std::string_view row : rows)
        combo->addItem(QString::fromUtf8(row.data(), int(row.size())));
    return combo;
}

QCheckBox* centredBox(QTableWidget* table, int row, int column, const QString& tip)
{
    // A widget put straight into a cell fills it; this wrapper's layout is what centres the box.
    // The table owns the wrapper and the wrapper owns the box, so the returned pointer is for use,
    // not for deleting.
    auto* cell = new QWidget(table);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    auto* box = new QCheckBox(cell);
    box->setFocusPolicy(Qt::NoFocus);
    box->setToolTip(tip);
    layout->addWidget(box);
    table->setCellWidget(row, column, cell);
    return box;
}

QString mixRowText(int mix, const std::vector<QString>& mixTitles)
{
    // The main mix has no title in `mixTitles`, which begins with Mix 2. This must come first: the
    // index below would be -1 for Mix 1.
    if (mix == 1)
        return QStringLiteral("Mix 1 · Main");
    // With one title, Mix 2 passes (1 <= 1) and reads index 0, while Mix 3 fails (2 <= 1) and is
    // shown by its number alone.
    if (std::size_t(mix - 1) <= mixTitles.size())
        return QStringLiteral("Mix %1 · %2").arg(mix).arg(mixTitles[std::size_t(mix - 2)]);
    return QStringLiteral("Mix %1").arg(mix);
}

}  // namespace

QWidget* InputSettingsWindow::buildGeneral()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = settingsPage(layout);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(28);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    layout->addLayout(columns);

    // --- Left column: name, aspect, category, switches, mixes.
    auto* name = new QLineEdit(page);
    auto* nameRow = hbox();
    nameRow->addWidget(rowLabel(QStringLiteral("Name"), 110));
    nameRow->addWidget(name, 1);
    left->addLayout(nameRow);
    // editingFinished comes on Enter or when the field loses focus, so the title isn't stored at
    // each key press.
    connect(name, &QLineEdit::editingFinished, this, [this, name] {
        const std::string text = name->text().trimmed().toStdString();
        // A name of nothing but spaces is trimmed to empty and dropped, so the input keeps its
        // title.
        if (!text.empty())
            edit([text](InputState& in) { in.title = text; });
    });

    // A row choosing one of `rows` for a text field of the input.
    const auto choiceRow = [this, page](QVBoxLayout* column, const QString& label, int labelWidth, OptionTable rows,
                                        std::string InputState::*field) {
        // The text shown is also the value stored, so rewording an option changes what is written
        // to the input.
        QComboBox* combo = tableCombo(rows, page);
        auto* row = hbox();
        row->addWidget(rowLabel(label, labelWidth));
        row->addWidget(combo);
        row->addStretch(1);
        column->addLayout(row);
        connect(combo, &QComboBox::currentTextChanged, this, [this, field](const QString& text) {
            edit([field, value = text.toStdString()](InputState& in) { in.*field = value; });
        });
        return combo;
    };
    QComboBox* aspect = choiceRow(left, QStringLiteral("Aspect Ratio"), 110, inputAspectModes, &InputState::aspect);

    auto* categoryRow = hbox();
    categoryRow->addWidget(rowLabel(QStringLiteral("Category"), 110));
    std::vector<Btn*> categories;
    // The input stores the index into categoryColours, not the colour, so the order of that table
    // carries the meaning.
    for (int index = 0; index < int(categoryColours.size()); ++index) {
        auto* square = new Btn({}, {}, page);
        square->setFixedSize(24, 18);
        square->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid #888;min-height:12px;} "
                                             "QPushButton[on=\"true\"]{border:2px solid #000;}")
                                  .arg(QString::fromUtf8(categoryColours[std::size_t(index)].data())));
        categoryRow->addWidget(square);
        categories.push_back(square);
        connect(square, &QPushButton::clicked, this, [this, index] { edit([index](InputState& in) { in.category = index; }); });
    }
    categoryRow->addStretch(1);
    left->addLayout(categoryRow);

    std::vector<QCheckBox*> switches;
    // The boxes are kept in the order of kSwitches, because the refresh pairs the two by index.
    for (const Switch& entry : kSwitches) {
        auto* box = new QCheckBox(QString::fromLatin1(entry.title), page);
        left->addWidget(box);
        switches.push_back(box);
        connect(box, &QCheckBox::toggled, this,
                [this, field = entry.field](bool on) { edit([field, on](InputState& in) { in.*field = on; }); });
    }
    left->addSpacing(6);

    // One row for each mix that can be automated, whether or not the production has that mix; the
    // refresh greys the rows that have none.
    auto* mixes = new QTableWidget(kAutomatedMixes, 1 + kMixColumnCount, page);
    mixes->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Mix")));
    for (int c = 0; c < kMixColumnCount; ++c) {
        auto* header = new QTableWidgetItem(QString::fromLatin1(kMixColumns[c].title));
        header->setToolTip(QString::fromLatin1(kMixColumns[c].tip));
        mixes->setHorizontalHeaderItem(1 + c, header);
    }
    mixes->verticalHeader()->hide();
    mixes->verticalHeader()->setDefaultSectionSize(22);
    mixes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // This has to follow the call above, which sets the mode of every column. The mix name then
    // takes the width the check box columns leave.
    mixes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    mixes->setSelectionMode(QAbstractItemView::NoSelection);
    mixes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mixes->setFocusPolicy(Qt::NoFocus);
    mixes->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mixes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 110 is room for five rows of 22 pixels under the header; further rows are reached by
    // scrolling.
    mixes->setFixedHeight(mixes->horizontalHeader()->sizeHint().height() + 2 * mixes->frameWidth() + 110);
    // Indexed by row, then by column, both from 0, while the mix numbers given to the model start
    // at 1.
    std::vector<std::array<QCheckBox*, kMixColumnCount>> mixBoxes(kAutomatedMixes);
    for (int row = 0; row < kAutomatedMixes; ++row) {
        auto* item = new QTableWidgetItem(mixRowText(row + 1, {}));
        // Enabled and nothing else, so the name can't be selected or edited.
        item->setFlags(Qt::ItemIsEnabled);
        mixes->setItem(row, 0, item);
        for (int c = 0; c < kMixColumnCount; ++c) {
            QCheckBox* box = centredBox(mixes, row, 1 + c, QString::fromLatin1(kMixColumns[c].tip));
            mixBoxes[std::size_t(row)][std::size_t(c)] = box;
            // The mix number and the action are copied into the callback, since the loop variables
            // are gone by the time a box is toggled.
            connect(box, &QCheckBox::toggled, this, [this, mix = row + 1, action = kMixColumns[c].action](bool on) {
                edit([mix, action, on](InputState& in) { setMixAutomation(in, mix, action, on); });
            });
        }
    }
    left->addWidget(mixes);
    left->addStretch(1);

    // --- Right column: actions, facts, buttons.
    QComboBox* click =
        choiceRow(right, QStringLiteral("Mouse Click Action"), 130, mouseClickActions, &InputState::mouseClickAction);

    QComboBox* go = tableCombo(goActions, page);
    // Hidden until the GO action is "Shortcut"; the refresh shows and fills it.
    auto* shortcut = new QComboBox(page);
    shortcut->hide();
    auto* goRow = hbox();
    goRow->addWidget(rowLabel(QStringLiteral("GO Action"), 130));
    goRow->addWidget(go);
    goRow->addWidget(shortcut);
    goRow->addStretch(1);
    right->addLayout(goRow);
    connect(go, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        const auto& shortcuts = engine_.store().settings.shortcuts;
        // The first shortcut's id is copied out before the edit, and is nullopt when no shortcuts
        // are defined.
        const std::optional<std::string> first =
            shortcuts.empty() ? std::nullopt : std::optional<std::string>(shortcuts.front().id);
        // Choosing "Shortcut" on an input that has none yet also picks the first one, so the
        // action has something to run. An earlier choice is kept, even while another action is
        // selected, and comes back with "Shortcut".
        edit([action = text.toStdString(), first](InputState& in) {
            in.goAction = action;
            if (action == "Shortcut" && (!in.goShortcut || in.goShortcut->empty()) && first)
                in.goShortcut = first;
        });
    });
    // Unlike currentTextChanged, `activated` comes only from the user, so filling or setting this
    // combo in the refresh doesn't write to the input.
    connect(shortcut, &QComboBox::activated, this, [this, shortcut](int index) {
        edit([id = shortcut->itemData(index).toString().toStdString()](InputState& in) { in.goShortcut = id; });
    });

    // Captures by reference to locals, so it may be called only while the page is being built. The
    // fields are disabled because they show facts and take no input.
    const auto factRow = [&](const QString& label, const QString& initial) {
        auto* field = new QLineEdit(initial, page);
        field->setEnabled(false);
        field->setFixedWidth(130);
        auto* row = hbox();
        row->addWidget(rowLabel(label, 130));
        row->addWidget(field);
        row->addStretch(1);
        right->addLayout(row);
        return field;
    };
    QLineEdit* sourceAspect = factRow(QStringLiteral("Source Aspect Ratio"), {});
    QLineEdit* resolution = factRow(QStringLiteral("Resolution"), {});
    QLineEdit* frameRate = factRow(QStringLiteral("Frame Rate"), {});
    QLineEdit* deinterlacing = factRow(QStringLiteral("Deinterlacing"), QStringLiteral("None"));

    auto* audioSettings = new QPushButton(QStringLiteral("Audio Settings"), page);
    auto* virtualInput = new QPushButton(QStringLiteral("Create Virtual Input"), page);
    auto* buttons = hbox();
    buttons->addWidget(audioSettings);
    buttons->addWidget(virtualInput);
    buttons->addStretch(1);
    right->addLayout(buttons);
    right->addStretch(1);
    // The key is copied when the page is built, so the callback needs nothing from the window.
    connect(audioSettings, &QPushButton::clicked, this, [key = inputKey] { openAudioSettings(key); });
    // The duplicate is made first, while the window and its key are still there; then the window
    // closes.
    connect(virtualInput, &QPushButton::clicked, this, [this] {
        engine_.inputList().duplicateInput(inputKey);
        close();
    });

    layout->addWidget(buildSource());
    layout->addStretch(1);

    onRefresh([=, this](const InputState& in) {
        // A refresh can come at any moment, from the timer too. Writing the title while the user
        // types would wipe out the unfinished name.
        if (!hasEditFocus(name))
            showText(name, QString::fromStdString(in.title));
        setComboData(aspect, QString::fromStdString(in.aspect));
        // A category outside the table matches no square, and all of them are shown off.
        for (std::size_t i = 0; i < categories.size(); ++i)
            categories[i]->setOn(int(i) == in.category);
        for (std::size_t i = 0; i < switches.size(); ++i)
            showChecked(switches[i], in.*kSwitches[i].field);

        // Mix inputs are numbered by their order among the inputs: the first one found is Mix 2,
        // the next Mix 3.
        std::vector<QString> mixTitles;
        for (const InputState& other : engine_.store().state.inputs)
            if (other.isMix())
                mixTitles.push_back(QString::fromStdString(other.title));
        for (int row = 0; row < kAutomatedMixes; ++row) {
            QTableWidgetItem* item = mixes->item(row, 0);
            const QString text = mixRowText(row + 1, mixTitles);
            // Compared before writing, here and for the colour, so that a refresh with nothing new
            // leaves the table alone.
            if (item->text() != text)
                item->setText(text);
            // Row 0 is the main mix and is never grey. With two mix inputs, rows 1 and 2 have a
            // title and row 3 (3 > 2) is the first grey one. Its boxes still work, so the
            // automation can be set before the mix exists.
            const bool noMix = row > 0 && std::size_t(row) > mixTitles.size();
            const QBrush colour = noMix ? QBrush(QColor(136, 136, 136)) : QBrush();
            if (item->foreground() != colour)
                item->setForeground(colour);
            const MixAuto flags = mixAutomation(in, row + 1);
            // In the order of kMixColumns. The two lists are matched by position only, so a column
            // added or moved there must be added or moved here.
            const bool values[] = {flags.audio, flags.play, flags.restart, flags.pause};
            for (int c = 0; c < kMixColumnCount; ++c)
                showChecked(mixBoxes[std::size_t(row)][std::size_t(c)], values[c]);
        }

        setComboData(click, QString::fromStdString(in.mouseClickAction));
        setComboData(go, QString::fromStdString(in.goAction));
        const bool byShortcut = in.goAction == "Shortcut";
        shortcut->setVisible(byShortcut);
        if (byShortcut) {
            const auto& shortcuts = engine_.store().settings.shortcuts;
            // The combo is refilled when the number of shortcuts differs, not at each refresh,
            // which would disturb it while it is open.
            if (shortcut->count() != int(shortcuts.size())) {
                const QSignalBlocker blocker(shortcut);
                shortcut->clear();
                for (const Shortcut& entry : shortcuts) {
                    // A shortcut without a title is named by its key and function, so key "F1"
                    // with function "Cut" reads "F1 Cut".
                    const QString text = entry.title.empty()
                                             ? QString::fromStdString(entry.key + " " + entry.fn)
                                             : QString::fromStdString(entry.title);
                    shortcut->addItem(text, QString::fromStdString(entry.id));
                }
            }
            // Comes after the filling, since an entry has to be in the combo before it can be
            // selected.
            if (in.goShortcut)
                setComboData(shortcut, QString::fromStdString(*in.goShortcut));
        }

        const InputKind& kind = inputKind(in.type);
        int width = in.width;
        int height = in.height;
        // A stored rate that is zero, negative, infinite or not a number is replaced by the
        // pacer's frame rate.
        double rate = in.fps > 0 && std::isfinite(in.fps) ? in.fps : engine_.pacer().frameRate();
        if (measuresPicture(kind)) {
            // The stored figures stand until the source runs and has measured a rate above 0, so a
            // signal that has just started doesn't show 0.
            if (Source* running = engine_.sources().sourceFor(inputKey); running && running->measuredRate() > 0) {
                // A source may have no feed, and a feed may have no frame yet. The size then stays
                // the stored one, while the measured rate is still used.
                if (running->feed)
                    if (const FramePtr latest = running->feed->latestFrame()) {
                        width = latest->width;
                        height = latest->height;
                    }
                // Starts from the rate chosen above, so this has to stay after the fallback to the
                // pacer.
                rate = shownFrameRate(rate, running->measuredRate(), in.interlaced);
            }
        }
        showText(sourceAspect, sourceAspectText(width, height));
        showText(resolution, resolutionText(width, height));
        showText(frameRate, frameRateText(rate, in.interlaced));
        const DecoderSettings& decoders = engine_.store().settings.decoders;
        // The deinterlacing method is an application setting, one for cameras and one for the
        // other kinds; the input itself holds only the switch. With the switch off the field reads
        // None, whatever the method.
        const std::string& method =
            kind.deinterlace == DeinterlaceSetting::Camera ? decoders.deintCamera : decoders.deintVideo;
        showText(deinterlacing, in.deinterlace ? QString::fromStdString(method) : QStringLiteral("None"));
        audioSettings->setEnabled(in.hasAudio);
    });

    // The facts of a live signal follow its source between store changes.
    if (const InputState* current = input(); current && measuresPicture(inputKind(current->type))) {
        // Made only for kinds that measure their picture, as judged when the page is built. The
        // page is its parent, so the timer ends with it.
        auto* live = new QTimer(page);
        connect(live, &QTimer::timeout, this, [this] {
            // The timer keeps running while the window is hidden; it just does no work then.
            if (isVisible())
                refresh();
        });
        live->start(1000);
    }
    return page;
}

}  // namespace kvn
