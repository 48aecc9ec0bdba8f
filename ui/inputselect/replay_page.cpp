// The Instant Replay page: where the session records, its format and
// quality, the sixteen replay cameras, the playback audio and the
// transitions, with the recording time the chosen disk allows. OK makes the
// two replay channels, A and B, over one configuration.
#include "engine/engine.h"
#include "model/chosen_folders.h"
#include "model/input_kinds.h"
#include "model/input_select_rules.h"
#include "model/input_state.h"
#include "model/option_tables.h"
#include "model/replay_storage_estimate.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <array>

namespace kvn {

namespace {

// Sizes the form's camera array and the loop that fills the grid, which is laid out for four
// columns of four.
constexpr int kReplayCameras = 16;

// How many "Session" entries collectReplay() writes into the record's storage list.
constexpr int kStorageSlots = 8;
// The text "Custom" is also compared in replayPage() to show the bitrate box, so a change of
// wording has to be made in both places.
const QStringList kQualities{QStringLiteral("HQ"), QStringLiteral("SQ"), QStringLiteral("LQ"),
                             QStringLiteral("Custom")};
const QStringList kDurations{QStringLiteral("0"),    QStringLiteral("100"),  QStringLiteral("250"),
                             QStringLiteral("500"),  QStringLiteral("750"),  QStringLiteral("1000"),
                             QStringLiteral("1500"), QStringLiteral("2000")};

// A free-space figure that stands in for the disk's own. setReplayFreeBytes() writes through the
// reference and freeBytesAt() reads it; while the optional is empty the disk is measured. There is
// one value for the whole process, and no lock around it.
std::optional<std::uint64_t>& fixedFreeBytes()
{
    static std::optional<std::uint64_t> bytes;
    return bytes;
}

// The bytes free to the user where `folder` is, or on the home volume when
// that folder does not exist.
std::uint64_t freeBytesAt(const QString& folder)
{
    // The test is whether a figure is set, not its size, so a figure of 0 also counts and means a
    // full disk.
    if (fixedFreeBytes())
        return *fixedFreeBytes();
    const QString measured = !folder.isEmpty() && QFileInfo::exists(folder) ? folder : QDir::homePath();
    const qint64 available = QStorageInfo(measured).bytesAvailable();
    // QStorageInfo gives -1 for a volume it can't read. Cast straight to unsigned, that would
    // become an enormous amount of free space, so anything not above zero is returned as 0.
    return available > 0 ? std::uint64_t(available) : 0;
}

// The two boxes of one transition line. transitionRow() fills them in and transitionOf() reads
// them back.
struct TransitionRow {
    QPointer<QComboBox> effect, duration;
};

// The page's controls, held by QPointer so that a deleted widget reads as null. A copy of the form
// points at the same widgets, which lets the page's lambdas keep their own copies and still see
// what the user has entered.
struct ReplayForm {
    QPointer<QLineEdit> folder;
    QPointer<QComboBox> size, rate, quality, buffer, audioSource, audioChannels;
    QPointer<QSpinBox> bitrate;
    QPointer<QCheckBox> autoDelete, matchSpeed;
    std::array<QPointer<QComboBox>, kReplayCameras> cameras;
    std::array<TransitionRow, 3> transitions;  // in, out, event
};

// Makes a drop-down with `current` selected. indexOf() gives -1 for a text that is not in the
// list, and the max() turns that into 0, so an unknown setting shows the first item instead of an
// empty box.
QComboBox* listBox(const QStringList& items, const QString& current)
{
    auto* box = new QComboBox;
    box->addItems(items);
    box->setCurrentIndex(std::max(0, int(items.indexOf(current))));
    return box;
}

// Builds one line of the page and leaves its two boxes in `row`, which belongs to the caller's
// form; without that the collector would find them null.
QWidget* transitionRow(const QString& label, TransitionRow& row)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label);
    name->setFixedWidth(110);
    row.effect = listBox(optionTexts(transitionEffects), QStringLiteral("Fade"));
    row.duration = listBox(kDurations, QStringLiteral("500"));
    // Editable, so a duration outside the list can be typed. That is why transitionOf() has to
    // parse the text and can't rely on the index.
    row.duration->setEditable(true);
    row.duration->setCurrentText(QStringLiteral("500"));
    layout->addWidget(name);
    layout->addWidget(row.effect);
    layout->addWidget(row.duration);
    layout->addWidget(new QLabel(QStringLiteral("milliseconds")));
    layout->addStretch();
    return line;
}

// Reads one line back. "750" gives 750.0; an empty or non-numeric text such as "fast" fails to
// parse and gives 0.0. Both boxes must still exist, which complete() has checked before
// collectReplay() comes here.
TransitionSetting transitionOf(const TransitionRow& row)
{
    bool number = false;
    const double duration = row.duration->currentText().toDouble(&number);
    return {.effect = row.effect->currentText().toStdString(), .duration = number ? duration : 0.0};
}

// Lays out the numbered camera boxes and stores them in the form in camera order. The choices are
// those of `inputs` at the time the page is built.
QGroupBox* camerasBox(const std::vector<InputState>& inputs, ReplayForm& form)
{
    auto* box = new QGroupBox(QStringLiteral("Cameras"));
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    // Columns 1, 3, 5 and 7 hold the drop-downs and share the spare width; the even columns hold
    // the fixed-size numbers.
    for (int column = 1; column < 8; column += 2)
        grid->setColumnStretch(column, 1);
    for (int k = 0; k < kReplayCameras; ++k) {
        auto* number = new QLabel(QString::number(k + 1));
        number->setFixedSize(22, 22);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(QStringLiteral("background:#000080;color:#fff;font-weight:700;"));
        auto* camera = new QComboBox;
        camera->setMinimumWidth(110);
        // The item's data, not its text, is what gets read later. Empty data means no camera, both
        // for the record and for the count in the capacity estimate.
        camera->addItem(QStringLiteral("None"), QString());
        camera->addItem(QStringLiteral("Output"), QStringLiteral("Output"));
        // Replay inputs are left out, so a replay channel can't be chosen as a camera of a replay.
        // The number and title are for display; the input's key is the data that is stored.
        for (const InputState& input : inputs)
            if (inputKind(input.type).role != InputRole::Replay)
                camera->addItem(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)),
                                QString::fromStdString(input.key));
        // Fills downwards, four to a column pair: k = 5 (camera 6) goes to row 1, columns 2 and 3,
        // and k = 15 to row 3, columns 6 and 7.
        grid->addWidget(number, k % 4, 2 * (k / 4));
        grid->addWidget(camera, k % 4, 2 * (k / 4) + 1);
        form.cameras[std::size_t(k)] = camera;
    }
    return box;
}

// True while all the controls the collector reads still exist. It has to come before any of them
// is dereferenced.
bool complete(const ReplayForm& form)
{
    bool all = form.folder && form.size && form.rate && form.quality && form.buffer && form.audioSource &&
               form.audioChannels && form.bitrate && form.autoDelete && form.matchSpeed;
    for (const auto& camera : form.cameras)
        all = all && camera;
    for (const TransitionRow& row : form.transitions)
        all = all && row.effect && row.duration;
    return all;
}

// Turns the form into the two replay channels. Apart from building the result it registers the
// folder with the store, so it should run only when the user has confirmed the dialog.
std::vector<InputSpec> collectReplay(const ReplayForm& form)
{
    // An empty result means no inputs to make. The check comes first, so nothing has been
    // registered with the store by then.
    if (!complete(form))
        return {};
    ReplaySource replay;
    replay.folder = form.folder->text().toStdString();
    // Typed or picked here, by the user: a folder the replay may record into.
    chooseFolder(Store::instance(), form.folder->text());
    replay.size = form.size->currentText().toStdString();
    replay.frameRate = form.rate->currentText().toStdString();
    replay.quality = form.quality->currentText().toStdString();
    replay.bitrate = form.bitrate->value();
    replay.autoDelete = form.autoDelete->isChecked();
    replay.recordingBuffer = form.buffer->currentText().toInt();
    // An unset camera is kept as an empty entry, so that position goes on matching camera number.
    // With only cameras 1 and 3 chosen the list still has sixteen entries, and camera 3 is at
    // index 2.
    for (const auto& camera : form.cameras) {
        const QString value = camera->currentData().toString();
        replay.cameras.push_back(value.isEmpty() ? std::nullopt : std::optional(value.toStdString()));
    }
    replay.audioSource = form.audioSource->currentText().toStdString();
    replay.audioChannels = form.audioChannels->currentText().toStdString();
    replay.inTransition = transitionOf(form.transitions[0]);
    replay.outTransition = transitionOf(form.transitions[1]);
    replay.eventTransition = transitionOf(form.transitions[2]);
    replay.matchSpeed = form.matchSpeed->isChecked();
    replay.storage.assign(kStorageSlots, "Session");

    // The channels are named after the last part of the folder: "/media/Match" gives "Match - A"
    // and "Match - B". A path that ends in a slash, or an empty one, has no last part and falls
    // back to "Replay".
    QString base = QFileInfo(form.folder->text()).fileName();
    if (base.isEmpty())
        base = QStringLiteral("Replay");
    std::vector<InputSpec> channels;
    // Both channels get a copy of the same configuration and differ only in their title.
    for (const char* suffix : {" - A", " - B"}) {
        InputSpec wanted;
        wanted.type = "Replay";
        wanted.source.replay = replay;
        wanted.title = (base + QLatin1String(suffix)).toStdString();
        channels.push_back(std::move(wanted));
    }
    return channels;
}

}  // namespace

// An empty optional goes back to measuring the disk. A page already open shows the new figure the
// next time its estimate is worked out.
void setReplayFreeBytes(std::optional<std::uint64_t> bytes) { fixedFreeBytes() = bytes; }

// Builds the page from the current settings, keeps the capacity line up to date, and registers the
// collector that reads the form. The settings serve as starting values only; changing a control
// here does not write them back.
QWidget* replayPage(InputSelect& dialog)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    const Store& store = dialog.engine.store();
    const AppSettings& settings = store.settings;
    // Filled in step by step below and then copied into the lambdas. A control has to be assigned
    // before those copies are taken, or they would hold null for it and complete() would fail.
    ReplayForm form;

    form.folder = new QLineEdit(QString::fromStdString(settings.recording.folder) + QStringLiteral("/Replay"));
    auto* browse = new QPushButton(QStringLiteral("Browse"));
    form.size = listBox(optionTexts(outputSizes), QString::fromStdString(settings.display.outputSize));
    form.rate = listBox(optionTexts(videoFormats), QString::fromStdString(settings.display.frameRate));
    form.quality = listBox(kQualities, QStringLiteral("HQ"));
    form.bitrate = new QSpinBox;
    form.bitrate->setRange(1, 400);
    form.bitrate->setValue(10);
    form.bitrate->setSuffix(QStringLiteral(" Mbps"));
    form.bitrate->setToolTip(
        QStringLiteral("Bitrate of each camera. All-intra: lower values show as blockier pictures"));
    // Hidden to match the "HQ" chosen above; the handler on the quality box shows it for "Custom".
    form.bitrate->setVisible(false);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(new QLabel(QStringLiteral("Session Folder")), 0, 0);
    grid->addWidget(form.folder, 0, 1, 1, 3);
    grid->addWidget(browse, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Recording Format")), 1, 0);
    grid->addWidget(form.size, 1, 1);
    grid->addWidget(form.rate, 1, 2);
    grid->addWidget(form.quality, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Quality")), 1, 4);
    grid->addWidget(form.bitrate, 1, 5);
    layout->addLayout(grid);

    auto* capacity = noteLabel(QString(), QStringLiteral("#C00000"));
    capacity->setObjectName(QStringLiteral("replayCapacity"));
    layout->addWidget(capacity);
    layout->addWidget(noteLabel(QStringLiteral("0 GB disk space used by this session"), QStringLiteral("#008000")));
    form.autoDelete = new QCheckBox(QStringLiteral("Automatically delete prior video when disk space is low"));
    layout->addWidget(form.autoDelete);

    auto* bufferRow = new QHBoxLayout;
    form.buffer = listBox({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")},
                          QStringLiteral("1"));
    bufferRow->addWidget(new QLabel(QStringLiteral("Recording Buffer")));
    bufferRow->addWidget(form.buffer);
    bufferRow->addWidget(new QLabel(QStringLiteral("seconds")));
    bufferRow->addStretch();
    layout->addLayout(bufferRow);
    layout->addWidget(camerasBox(store.state.inputs, form));

    auto* audioRow = new QHBoxLayout;
    form.audioSource = listBox(optionTexts(replayCameraNames), QStringLiteral("Camera1"));
    form.audioChannels = listBox(optionTexts(audioSourceChoices), QStringLiteral("Master"));
    audioRow->addWidget(new QLabel(QStringLiteral("Playback Audio Source")));
    audioRow->addWidget(form.audioSource);
    audioRow->addWidget(new QLabel(QStringLiteral("Master Audio Channels")));
    audioRow->addWidget(form.audioChannels);
    audioRow->addStretch();
    layout->addLayout(audioRow);
    layout->addWidget(transitionRow(QStringLiteral("In Transition"), form.transitions[0]));
    layout->addWidget(transitionRow(QStringLiteral("Out Transition"), form.transitions[1]));
    layout->addWidget(transitionRow(QStringLiteral("Event Transition"), form.transitions[2]));
    form.matchSpeed = new QCheckBox(QStringLiteral("Match Replay Speed"));
    layout->addWidget(form.matchSpeed);
    layout->addStretch();

    // The time the disk holds for the cameras chosen, at the size, rate and
    // quality chosen here: the replay settings' estimate.
    const auto recompute = [capacity, form] {
        StorageEstimate estimate;
        // A camera box counts as one if it exists and its data isn't empty, so "Output" counts
        // like an input and "None" does not.
        for (const auto& camera : form.cameras)
            estimate.cameras += camera && !camera->currentData().toString().isEmpty() ? 1 : 0;
        estimate.freeBytes = freeBytesAt(form.folder->text());
        estimate.size = form.size->currentText();
        estimate.fps = videoFormatRate(form.rate->currentText().toStdString());
        estimate.quality = form.quality->currentText();
        estimate.bitrate = form.bitrate->value();
        capacity->setText(replayCapacityText(estimate));
        // Red is for the disk's time; none chosen is nothing to warn of.
        setNoteColour(capacity, estimate.cameras > 0 ? QStringLiteral("#C00000") : QStringLiteral("#4A525A"));
    };
    // The label was made with no text, so the first estimate is worked out here and doesn't wait
    // for a change.
    recompute();
    // The label is the context object of these connections: once it is deleted they are dropped,
    // and `recompute`, which holds a plain pointer to it, is no longer called through them.
    QObject::connect(form.quality, &QComboBox::currentTextChanged, capacity,
                     [recompute, bitrate = form.bitrate](const QString& quality) {
                         bitrate->setVisible(quality == QLatin1String("Custom"));
                         recompute();
                     });
    QObject::connect(form.bitrate, &QSpinBox::valueChanged, capacity, recompute);
    for (QComboBox* choice : {form.size.data(), form.rate.data()})
        QObject::connect(choice, &QComboBox::currentIndexChanged, capacity, recompute);
    for (const auto& camera : form.cameras)
        QObject::connect(camera, &QComboBox::currentIndexChanged, capacity, recompute);
    // The folder dialog runs its own event loop, and the page may be gone when it returns; hence
    // the test of the QPointer. Cancelling gives an empty string and leaves the field alone. The
    // estimate is asked for by hand, as no connection here follows the field's text.
    QObject::connect(browse, &QPushButton::clicked, capacity, [&dialog, recompute, folder = form.folder] {
        const QString chosen = QFileDialog::getExistingDirectory(&dialog, QStringLiteral("Session Folder"),
                                                                 folder->text(), QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty() || !folder)
            return;
        folder->setText(chosen);
        recompute();
    });

    // The form is captured by value, because the local one ends with this function. The error text
    // is left untouched: a form with missing controls yields an empty list and no message.
    dialog.collectors[QStringLiteral("Instant Replay")] = [form](QString&) { return collectReplay(form); };
    return page;
}

}  // namespace kvn
