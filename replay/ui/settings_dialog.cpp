// "Configure Instant Replay": the Session, Events, Music, Tags, Options and
// Fly-throughs pages over a copy of the Replay input's configuration; the
// widgets hold the edits until OK stores them in one structural edit.
#include "replay/ui/replay_dialogs.h"

#include "model/chosen_folders.h"
#include "model/input_kinds.h"
#include "model/option_tables.h"
#include "model/replay_source.h"
#include "model/replay_storage_estimate.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "replay/replay_engine.h"
#include "replay/ui/fly_page.h"
#include "replay/ui/settings_rows.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStorageInfo>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kvn {

namespace {

// Caption width in pixels, shared by the rows of the pages here so that their controls start at
// the same x position.
constexpr int kRowLabel = 150;

QStringList tableRows(OptionTable table)
{
    QStringList rows;
    // The size is passed along because a string_view need not end in a null character.
    for (const std::string_view row : table)
        rows << QString::fromUtf8(row.data(), qsizetype(row.size()));
    return rows;
}

// A combo box of `rows` showing `current`; a value it lacks leaves the first row.
QComboBox* choiceCombo(const QStringList& rows, const std::string& current)
{
    auto* combo = new QComboBox;
    combo->addItems(rows);
    // findText gives -1 for an unknown value and max turns that into 0. The row shown is also what
    // OK stores, so an unknown quality opens as "HQ" and is saved as "HQ".
    combo->setCurrentIndex(std::max(0, combo->findText(QString::fromStdString(current))));
    return combo;
}

// Returns the page and hands its layout back through the reference, so the caller's pointer may
// start as null. A negative spacing keeps the style's default.
QWidget* page(QVBoxLayout*& layout, int spacing)
{
    auto* widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(14, 12, 14, 12);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return widget;
}

QSpinBox* wholeBox(int minimum, int maximum, int value)
{
    auto* box = new QSpinBox;
    // The range has to come before the value: a new spin box stops at 99, which would cut a larger
    // value short. Stored values outside the range are clamped, so a recording buffer of 15 opens
    // as 10, and OK saves 10.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QDoubleSpinBox* secondsBox(double value)
{
    auto* box = new QDoubleSpinBox;
    // Seconds from 0 to 30. The box keeps its default of two decimals, so 2.346 is shown, and
    // saved, as 2.35.
    box->setRange(0, 30);
    box->setValue(value);
    return box;
}

QLabel* bold(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight:600;"));
    return label;
}

// The item text is for the user, while the item data holds what is stored: an input key, "Output",
// or an empty string for "None". Both the estimate and the final store read the data, so it must
// stay in step with the text. Replay inputs are left out, so a replay cannot be picked as a camera
// of a replay.
QComboBox* cameraCombo(const Store& store, const std::optional<std::string>& slot)
{
    auto* combo = new QComboBox;
    combo->setFixedWidth(220);
    combo->addItem(QStringLiteral("None"), QString());
    combo->addItem(QStringLiteral("Output"), QStringLiteral("Output"));
    for (const InputState& input : store.state.inputs)
        if (inputKind(input.type).role != InputRole::Replay)
            combo->addItem(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)),
                           QString::fromStdString(input.key));
    // An empty slot, or a key whose input has since been removed, ends at -1 and so shows "None";
    // OK then stores that slot as empty.
    const int match = slot ? combo->findData(QString::fromStdString(*slot)) : -1;
    combo->setCurrentIndex(std::max(match, 0));
    return combo;
}

// Builds the page and puts its widgets into c, from which updateStorageEstimate and
// applyReplaySettings read them later. The handlers connected below keep a reference to c, so c
// must outlive the page.
QWidget* sessionPage(const Store& store, const ReplaySource& replay, ReplaySettingsControls& c, QWidget* window)
{
    QVBoxLayout* layout = nullptr;
    QWidget* widget = page(layout, 6);

    const PathRow folderRow = addPathRow(layout, QStringLiteral("Session Folder"), QString::fromStdString(replay.folder));
    c.folder = folderRow.edit;
    QPushButton* browse = folderRow.browse;

    QHBoxLayout* formatRow = addSettingsRow(layout, QStringLiteral("Recording Format"), kRowLabel);
    c.size = choiceCombo(tableRows(outputSizes), replay.size);
    c.frameRate = choiceCombo(tableRows(videoFormats), replay.frameRate);
    c.quality = choiceCombo({"HQ", "SQ", "LQ", "Custom"}, replay.quality);
    // The stored bitrate may have a fraction but the box holds whole numbers: 62.5 becomes 63.
    // Values outside 1 to 400 are clamped.
    c.bitrate = wholeBox(1, 400, int(std::lround(replay.bitrate)));
    c.bitrate->setSuffix(QStringLiteral(" Mbps"));
    c.bitrate->setToolTip(QStringLiteral("Bitrate of each camera. All-intra: lower values show as blockier pictures"));
    // Sets the first state only; the quality handler below keeps it up to date. Hiding the box
    // does not clear it, so its number is stored on OK whatever the quality.
    c.bitrate->setVisible(c.quality->currentText() == QStringLiteral("Custom"));
    formatRow->addWidget(c.size);
    formatRow->addWidget(c.frameRate);
    formatRow->addWidget(new QLabel(QStringLiteral("Quality")));
    formatRow->addWidget(c.quality);
    formatRow->addWidget(c.bitrate);
    formatRow->addStretch(1);

    // This label and diskUse stay blank until updateStorageEstimate runs, since it needs controls
    // that are created further down.
    c.estimate = new QLabel;
    c.estimate->setObjectName(QStringLiteral("replayEstimate"));
    c.estimate->setStyleSheet(QStringLiteral("background:#C00000;color:#fff;padding:4px 8px;font-weight:600;"));
    layout->addWidget(c.estimate);
    auto* useRow = new QHBoxLayout;
    useRow->setSpacing(6);
    c.diskUse = new QLabel;
    c.diskUse->setObjectName(QStringLiteral("replayDiskUse"));
    c.diskUse->setStyleSheet(QStringLiteral("background:#008000;color:#fff;padding:4px 8px;font-weight:600;"));
    useRow->addWidget(c.diskUse, 1);
    auto* deleteAll = new QPushButton(QStringLiteral("Delete All"));
    useRow->addWidget(deleteAll);
    layout->addLayout(useRow);

    c.autoDelete = new QCheckBox(QStringLiteral("Automatically delete prior video when disk space is low"));
    c.autoDelete->setChecked(replay.autoDelete);
    layout->addWidget(c.autoDelete);
    QHBoxLayout* bufferRow = addSettingsRow(layout, QStringLiteral("Recording Buffer"), kRowLabel);
    c.recordingBuffer = wholeBox(0, 10, replay.recordingBuffer);
    bufferRow->addWidget(c.recordingBuffer);
    bufferRow->addWidget(new QLabel(QStringLiteral("seconds")));
    bufferRow->addStretch(1);

    layout->addWidget(bold(QStringLiteral("Cameras")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    // There are 16 boxes however many slots are stored; slots past the end of the list open as
    // "None". The order of c.cameras is the slot order that gets saved. Cells fill downwards, four
    // to a column: i = 5, labelled 6, sits in row 1, column 1.
    for (int i = 0; i < 16; ++i) {
        auto* number = new QLabel(QString::number(i + 1));
        number->setFixedSize(18, 18);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(QStringLiteral("background:#000080;color:#fff;font-weight:700;"));
        const std::optional<std::string> slot =
            std::size_t(i) < replay.cameras.size() ? replay.cameras[std::size_t(i)] : std::nullopt;
        QComboBox* combo = cameraCombo(store, slot);
        c.cameras.push_back(combo);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(number);
        cell->addWidget(combo);
        grid->addLayout(cell, i % 4, i / 4);
    }
    layout->addLayout(grid);

    QHBoxLayout* audioRow = addSettingsRow(layout, QStringLiteral("Playback Audio Source"), kRowLabel);
    c.audioSource = choiceCombo(tableRows(replayCameraNames), replay.audioSource);
    c.audioChannels = choiceCombo({"Master", "MA", "MAB", "MABC"}, replay.audioChannels);
    audioRow->addWidget(c.audioSource);
    audioRow->addWidget(new QLabel(QStringLiteral("Master Audio Channels")));
    audioRow->addWidget(c.audioChannels);
    audioRow->addStretch(1);
    c.inTransition = addTransitionRow(layout, QStringLiteral("In Transition"), replay.inTransition);
    c.outTransition = addTransitionRow(layout, QStringLiteral("Out Transition"), replay.outTransition);
    c.eventTransition = addTransitionRow(layout, QStringLiteral("Event Transition"), replay.eventTransition);
    c.matchSpeed = new QCheckBox(QStringLiteral("Match Replay Speed"));
    c.matchSpeed->setChecked(replay.matchSpeed);
    layout->addWidget(c.matchSpeed);
    layout->addStretch(1);

    // The estimate follows the cameras, the quality, the frame size and the
    // bitrate; not the frame rate choice (it uses the production's rate).
    const auto estimate = [&c] { updateStorageEstimate(c); };
    // Connected only after the controls have their first values. Connecting earlier would run the
    // estimate from the constructor code, while some of the pointers it follows are still unset.
    for (QComboBox* combo : c.cameras)
        QObject::connect(combo, &QComboBox::currentIndexChanged, widget, estimate);
    QObject::connect(c.size, &QComboBox::currentIndexChanged, widget, estimate);
    QObject::connect(c.bitrate, &QSpinBox::valueChanged, widget, estimate);
    QObject::connect(c.quality, &QComboBox::currentTextChanged, widget, [&c, estimate](const QString& text) {
        c.bitrate->setVisible(text == QStringLiteral("Custom"));
        estimate();
    });
    QObject::connect(browse, &QPushButton::clicked, widget, [&c, window, estimate] {
        const QString chosen = QFileDialog::getExistingDirectory(window, QStringLiteral("Session Folder"),
                                                                 c.folder->text(), QFileDialog::ShowDirsOnly);
        // A cancelled dialog returns an empty string, and the folder then stays as it was.
        if (chosen.isEmpty())
            return;
        c.folder->setText(chosen);
        estimate();
    });
    // Deletion happens at once and is not part of the edits held for OK, so Cancel does not bring
    // the video back. The estimate runs again afterwards to refresh the free space and the session
    // size.
    QObject::connect(deleteAll, &QPushButton::clicked, widget, [estimate] {
        if (!confirmQuestion(QStringLiteral("Delete all recorded replay video of this session?"),
                             QStringLiteral("Kavren")))
            return;
        ReplayEngine::instance().deleteSessionVideo();
        estimate();
    });
    return widget;
}

QWidget* eventsPage(const ReplaySource& replay, ReplaySettingsControls& c)
{
    QVBoxLayout* layout = nullptr;
    QWidget* widget = page(layout, -1);
    layout->addWidget(new QLabel(QStringLiteral("Event Names")));
    // The 20 rows match the loop in applyReplaySettings, which writes back 20 names; change both
    // together.
    c.eventNames = new QTableWidget(20, 1);
    c.eventNames->setObjectName(QStringLiteral("replayEventNames"));
    c.eventNames->setHorizontalHeaderLabels({QStringLiteral("Name")});
    c.eventNames->horizontalHeader()->setStretchLastSection(true);
    c.eventNames->setFixedHeight(260);
    for (int j = 0; j < 20; ++j) {
        // Rows without a stored name get their number, so with three names stored the fourth row
        // (j = 3) reads "4". OK saves these filled-in numbers as names.
        const QString name = std::size_t(j) < replay.eventNames.size()
                                 ? QString::fromStdString(replay.eventNames[std::size_t(j)])
                                 : QString::number(j + 1);
        c.eventNames->setItem(j, 0, new QTableWidgetItem(name));
    }
    layout->addWidget(c.eventNames);
    QHBoxLayout* digitsRow = addSettingsRow(layout, QStringLiteral("ID Digits"), kRowLabel);
    c.idDigits = wholeBox(1, 8, replay.idDigits);
    digitsRow->addWidget(c.idDigits);
    digitsRow->addStretch(1);
    QHBoxLayout* rollRow = addSettingsRow(layout, QStringLiteral("Pre Roll"), kRowLabel);
    c.preRoll = secondsBox(replay.preRoll);
    c.postRoll = secondsBox(replay.postRoll);
    rollRow->addWidget(c.preRoll);
    rollRow->addWidget(new QLabel(QStringLiteral("seconds")));
    rollRow->addSpacing(20);
    rollRow->addWidget(new QLabel(QStringLiteral("Post Roll")));
    rollRow->addWidget(c.postRoll);
    rollRow->addWidget(new QLabel(QStringLiteral("seconds")));
    rollRow->addStretch(1);
    c.autoSort = new QCheckBox(QStringLiteral("Automatically Sort New Events By Time"));
    c.autoSort->setChecked(replay.autoSort);
    layout->addWidget(c.autoSort);
    layout->addStretch(1);
    return widget;
}

QWidget* musicPage(const ReplaySource& replay, ReplaySettingsControls& c, QWidget* window)
{
    QVBoxLayout* layout = nullptr;
    QWidget* widget = page(layout, -1);
    const PathRow fileRow = addPathRow(layout, QStringLiteral("Music File"), QString::fromStdString(replay.musicFile));
    c.musicFile = fileRow.edit;
    QPushButton* browse = fileRow.browse;
    QHBoxLayout* volumeRow = addSettingsRow(layout, QStringLiteral("Volume"), kRowLabel);
    c.musicVolume = new QSlider(Qt::Horizontal);
    c.musicVolume->setRange(0, 100);
    c.musicVolume->setFixedWidth(240);
    // The slider has whole steps, so a stored 62.4 opens as 62 and is saved as 62.
    c.musicVolume->setValue(int(std::lround(replay.musicVolume)));
    volumeRow->addWidget(c.musicVolume);
    volumeRow->addStretch(1);
    layout->addWidget(new QLabel(QStringLiteral("The music plays while events are played (Music button in the controller).")));
    layout->addStretch(1);
    // Captures the line edit's pointer by value instead of c. The edit lives on this page, which
    // is also the connection's context, so the two go together.
    QObject::connect(browse, &QPushButton::clicked, widget, [window, file = c.musicFile] {
        const QString chosen = QFileDialog::getOpenFileName(window, QStringLiteral("Music"), QString(),
                                                            QStringLiteral("Audio (*.wav *.mp3 *.m4a *.aac *.flac)"));
        if (!chosen.isEmpty())
            file->setText(chosen);
    });
    return widget;
}

QWidget* tagsPage(const ReplaySource& replay, ReplaySettingsControls& c)
{
    QVBoxLayout* layout = nullptr;
    QWidget* widget = page(layout, -1);
    c.tags = new QListWidget;
    c.tags->setFixedHeight(300);
    for (const std::string& tag : replay.tags) {
        // Passing the list to the constructor both appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(QString::fromStdString(tag), c.tags);
        // List items are not editable by default; without this flag a double click would not open
        // the tag for typing.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    layout->addWidget(c.tags);
    const AddRemoveRow buttons = addAddRemoveRow(layout);
    layout->addStretch(1);
    QObject::connect(buttons.add, &QPushButton::clicked, widget, [list = c.tags] {
        auto* item = new QListWidgetItem(QStringLiteral("NEW TAG"), list);
        // The flag must be set before editItem, which does nothing useful on an item that cannot
        // be edited. If the user types nothing, the tag remains as "NEW TAG".
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        list->setCurrentItem(item);
        list->editItem(item);
    });
    // Deleting an item also takes it out of its list. With nothing selected currentItem is null,
    // and deleting null has no effect.
    QObject::connect(buttons.remove, &QPushButton::clicked, widget, [list = c.tags] { delete list->currentItem(); });
    return widget;
}

QCheckBox* optionBox(QVBoxLayout* layout, const QString& text, bool on)
{
    auto* box = new QCheckBox(text);
    box->setChecked(on);
    layout->addWidget(box);
    return box;
}

// These boxes have no handlers: ticking one changes nothing until applyReplaySettings reads it on
// OK.
QWidget* optionsPage(const ReplaySource& replay, ReplaySettingsControls& c)
{
    QVBoxLayout* layout = nullptr;
    QWidget* widget = page(layout, -1);
    c.doubleClickPlay = optionBox(layout, QStringLiteral("Enable Double Click to Play Event"), replay.doubleClickPlay);
    c.autoTransition =
        optionBox(layout, QStringLiteral("Play Events button automatically transitions to Output"), replay.autoTransition);
    c.continuePlayback = optionBox(layout, QStringLiteral("Continue playback after Events have completed"),
                                   replay.continuePlayback);
    c.liveSources = optionBox(layout, QStringLiteral("Show live sources in camera previews"), replay.liveSources);
    layout->addStretch(1);
    return widget;
}

}  // namespace

// Adds the caption and returns the row for the caller to fill. Callers end with addStretch(1) to
// keep fixed-size controls at the left; addPathRow needs none because its edit takes the spare
// width.
QHBoxLayout* addSettingsRow(QVBoxLayout* parent, const QString& label, int labelWidth)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* caption = new QLabel(label);
    caption->setFixedWidth(labelWidth);
    row->addWidget(caption);
    parent->addLayout(row);
    return row;
}

// Browse is returned unconnected, because the caller decides what it opens: a folder dialog on the
// Session page, a file dialog on the Music page.
PathRow addPathRow(QVBoxLayout* parent, const QString& label, const QString& text)
{
    QHBoxLayout* row = addSettingsRow(parent, label, kRowLabel);
    PathRow path{new QLineEdit(text), new QPushButton(QStringLiteral("Browse"))};
    row->addWidget(path.edit, 1);
    row->addWidget(path.browse);
    return path;
}

// Only lays out the buttons; the caller connects them to its own list.
AddRemoveRow addAddRemoveRow(QVBoxLayout* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    AddRemoveRow buttons{new QPushButton(QStringLiteral("Add")), new QPushButton(QStringLiteral("Remove"))};
    row->addWidget(buttons.add);
    row->addWidget(buttons.remove);
    row->addStretch(1);
    parent->addLayout(row);
    return buttons;
}

TransitionRow addTransitionRow(QVBoxLayout* page, const QString& label, const TransitionSetting& record)
{
    QHBoxLayout* row = addSettingsRow(page, label, kRowLabel);
    TransitionRow controls;
    controls.effect = new QComboBox;
    controls.effect->addItems(tableRows(transitionEffects));
    // The combo is not editable, so an effect missing from the table changes nothing and the first
    // row stays selected.
    controls.effect->setCurrentText(QString::fromStdString(record.effect));
    // Whole milliseconds, clamped to 0 to 10000. The step of 50 applies to the arrows and the
    // wheel only; a typed 333 is kept.
    controls.duration = wholeBox(0, 10000, int(std::lround(record.duration)));
    controls.duration->setSingleStep(50);
    row->addWidget(controls.effect);
    row->addWidget(controls.duration);
    row->addWidget(new QLabel(QStringLiteral("milliseconds")));
    row->addStretch(1);
    return controls;
}

// Recomputes both coloured labels from the current widgets, not from the stored configuration, so
// unsaved choices count. It follows the folder, size, quality and bitrate pointers without testing
// them and may run only once sessionPage has set them.
void updateStorageEstimate(const ReplaySettingsControls& c)
{
    StorageEstimate estimate;
    for (const QComboBox* combo : c.cameras)
        estimate.cameras += combo->currentData().toString().isEmpty() ? 0 : 1;
    // The volume of the folder's parent: the session folder may not exist yet.
    const QString parent = QFileInfo(QFileInfo(c.folder->text()).absoluteFilePath()).absolutePath();
    // The inner call makes a relative entry absolute and the outer one drops the last part, so
    // /video/show1 is measured at /video.
    const QStorageInfo volume(parent);
    // An unknown volume counts as no free space. The clamp comes before the unsigned conversion,
    // where a negative result would turn into a huge number.
    estimate.freeBytes = volume.isValid() ? std::uint64_t(std::max<qint64>(volume.bytesAvailable(), 0)) : 0;
    estimate.size = c.size->currentText();
    estimate.fps = ReplayEngine::instance().frameRate();
    estimate.quality = c.quality->currentText();
    estimate.bitrate = c.bitrate->value();
    c.estimate->setText(replayCapacityText(estimate));
    c.diskUse->setText(replaySessionUseText(ReplayEngine::instance().sessionBytes()));
}

// Writes the widgets' values into replay, which is changed in place: members not assigned here
// keep what they held. The pages must all have been built, since their controls are used without a
// null test.
void applyReplaySettings(const ReplaySettingsControls& c, ReplaySource& replay)
{
    const auto text = [](const QComboBox* combo) { return combo->currentText().toStdString(); };
    const auto transition = [](const TransitionRow& row) {
        return TransitionSetting{row.effect->currentText().toStdString(), double(row.duration->value())};
    };
    replay.folder = c.folder->text().toStdString();
    // Typed or picked here, by the user: a folder the replay may record into.
    chooseFolder(Store::instance(), c.folder->text());
    replay.size = text(c.size);
    replay.frameRate = text(c.frameRate);
    replay.quality = text(c.quality);
    replay.bitrate = c.bitrate->value();
    replay.autoDelete = c.autoDelete->isChecked();
    replay.recordingBuffer = c.recordingBuffer->value();
    // The lists are emptied before being refilled; otherwise each OK would append another set.
    // Every box adds an entry, with "None" as nullopt, so a camera chosen in box 3 stays at index
    // 2 even when boxes 1 and 2 are unused.
    replay.cameras.clear();
    for (const QComboBox* combo : c.cameras) {
        const QString data = combo->currentData().toString();
        replay.cameras.push_back(data.isEmpty() ? std::nullopt : std::optional<std::string>(data.toStdString()));
    }
    replay.audioSource = text(c.audioSource);
    replay.audioChannels = text(c.audioChannels);
    replay.inTransition = transition(c.inTransition);
    replay.outTransition = transition(c.outTransition);
    replay.eventTransition = transition(c.eventTransition);
    replay.matchSpeed = c.matchSpeed->isChecked();
    replay.eventNames.clear();
    for (int i = 0; i < 20; ++i) {
        const QTableWidgetItem* item = c.eventNames->item(i, 0);
        // A row without an item falls back to its number, as in eventsPage. A name the user has
        // blanked still has an item and is stored as empty text.
        replay.eventNames.push_back(item ? item->text().toStdString() : std::to_string(i + 1));
    }
    replay.idDigits = c.idDigits->value();
    replay.preRoll = c.preRoll->value();
    replay.postRoll = c.postRoll->value();
    replay.autoSort = c.autoSort->isChecked();
    replay.musicFile = c.musicFile->text().toStdString();
    replay.musicVolume = c.musicVolume->value();
    replay.tags.clear();
    // Tags are saved in list order and as typed; duplicates and empty ones are not filtered out.
    for (int i = 0; i < c.tags->count(); ++i)
        replay.tags.push_back(c.tags->item(i)->text().toStdString());
    replay.doubleClickPlay = c.doubleClickPlay->isChecked();
    replay.autoTransition = c.autoTransition->isChecked();
    replay.continuePlayback = c.continuePlayback->isChecked();
    replay.liveSources = c.liveSources->isChecked();
    // Runs before c.fly is read, so that whatever the callback writes there is still picked up
    // below. The second test matters because calling an empty std::function throws.
    if (c.flyApply && *c.flyApply)
        (*c.flyApply)();
    if (c.fly) {
        // Copies these three members only; anything else in replay.fly keeps its value.
        replay.fly.court = c.fly->court;
        replay.fly.cameras = c.fly->cameras;
        replay.fly.presets = c.fly->presets;
    }
}

void openReplaySettings(QWidget* parent)
{
    ReplayEngine& engine = ReplayEngine::instance();
    const Store* store = engine.store();
    // A missing store and a missing Replay input both end as null here and lead to the same
    // message.
    const ReplaySource* config = store ? replayConfig(*store) : nullptr;
    if (!config) {
        showToast(QStringLiteral("Add an Instant Replay input first (Add Input ▸ Instant Replay)"), 2500);
        return;
    }
    // The pages are filled from a copy because exec runs an event loop, during which the stored
    // configuration could change or disappear. Cancel has nothing to undo, as the widgets never
    // write to the store directly.
    const ReplaySource copy = *config;
    // A second, writable copy for the Fly-throughs page; c points to it so that
    // applyReplaySettings can take the result.
    ReplayFly fly = copy.fly;
    std::function<void()> flyApply;
    // Declared before the window on purpose: locals are destroyed in reverse order, so c, fly and
    // flyApply outlive the pages and handlers that point to them.
    ReplaySettingsControls c;
    c.fly = &fly;
    c.flyApply = &flyApply;

    TabbedWindow window(QStringLiteral("Configure Instant Replay"), 820, 640, parent, false, true);
    window.addPage(QStringLiteral("Session"), sessionPage(*store, copy, c, &window), QString());
    window.addPage(QStringLiteral("Events"), eventsPage(copy, c), QString());
    window.addPage(QStringLiteral("Music"), musicPage(copy, c, &window), QString());
    window.addPage(QStringLiteral("Tags"), tagsPage(copy, c), QString());
    window.addPage(QStringLiteral("Options"), optionsPage(copy, c), QString());
    window.addPage(QStringLiteral("Fly-throughs"), buildFlyPage(&fly, &window, &flyApply), QString());
    // Gives the two labels their first text; it has to follow sessionPage, which sets the controls
    // it reads.
    updateStorageEstimate(c);

    QPushButton* ok = window.addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = window.addButton(QStringLiteral("Cancel"), false, false);
    // The edit is made before accept, while the dialog and its widgets are certainly alive, and
    // all pages go into a single editCfg call.
    QObject::connect(ok, &QPushButton::clicked, &window, [&window, &c, &engine] {
        engine.editCfg([&c](ReplaySource& replay) { applyReplaySettings(c, replay); }, true);
        window.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    // Blocks until the dialog closes, which keeps the locals captured by reference valid. The
    // result is not needed, because the OK handler has already stored the edits.
    window.exec();
}

}  // namespace kvn
