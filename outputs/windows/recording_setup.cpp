/*
 * Shows a dialog for editing two recorders and stores the result only when it is confirmed. The
 * constructor copies the recording section into working_, and the controls write their changes
 * straight into that copy, so switching recorder or format loses nothing. The frame (recorder
 * buttons, format column, WAV button) is built once, while rebuild() throws away and recreates the
 * form rows for the selected recorder, following a table that lists the rows per format. Folder
 * and WAV choice are shared by both recorders; the other fields edited here belong to one
 * recorder. OK passes through apply(), which replaces the section in the store, and Cancel leaves
 * the store untouched.
 */
#include "outputs/windows/recording_setup.h"

#include "model/option_tables.h"
#include "model/output_rules.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "outputs/option_lists.h"
#include "outputs/windows/form_helpers.h"
#include "outputs/windows/window_text.h"
#include "ui/kit/buttons.h"
#include "ui/kit/hardware_encoder_box.h"
#include "ui/kit/field_commit.h"
#include "ui/kit/icons.h"
#include "ui/kit/labels.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace kvn {

namespace {

constexpr int kLabelWidth = 130;

// One value per kind of form row. The order here carries no meaning, since the layout table
// decides what appears and where; a new value needs both an entry in a layout and a case in
// addRows().
enum class Row {
    Filename, Size, FrameRate, AviCodec, AviFileFormat, HttpPort, WmvBitRate, WmvFps, WmvQuality, WmvCodec,
    WmvAudioCodec, FfmpegCodec, FfmpegFormat, FfmpegVideoQuality, FfmpegAudioQuality, VmixQuality, Mp4BitRate,
    Mp4Profile, HwEncoder, FaultTolerant, Audio, AudioDelay, AudioBitRate, NewFileEvery
};

// The format view refers to a string literal, so it stays valid for as long as the table does.
struct FormatLayout {
    std::string_view format;
    std::vector<Row> rows;
};

// The rows of each format's form, top to bottom; the last one serves every
// format the table does not name.
const std::vector<FormatLayout>& formatLayouts()
{
    // Built on the first call and kept for the life of the program, which lets rowsOf() hand out
    // references into it.
    static const std::vector<FormatLayout> layouts = {
        {"AVI",
         {Row::Filename, Row::Size, Row::FrameRate, Row::AviCodec, Row::AviFileFormat, Row::Audio, Row::AudioDelay,
          Row::NewFileEvery}},
        {"WMV",
         {Row::Filename, Row::Size, Row::WmvBitRate, Row::WmvFps, Row::WmvQuality, Row::WmvCodec, Row::WmvAudioCodec,
          Row::Audio, Row::AudioDelay, Row::NewFileEvery}},
        // A streaming format: an HTTP port instead of a file.
        {"WMV Streaming",
         {Row::HttpPort, Row::Size, Row::WmvBitRate, Row::WmvFps, Row::WmvQuality, Row::WmvCodec, Row::WmvAudioCodec,
          Row::Audio, Row::AudioDelay}},
        {"FFMPEG",
         {Row::Filename, Row::Size, Row::FrameRate, Row::FfmpegCodec, Row::FfmpegFormat, Row::FfmpegVideoQuality,
          Row::FfmpegAudioQuality, Row::Audio, Row::AudioDelay, Row::NewFileEvery}},
        {"vMix AVI",
         {Row::Filename, Row::Size, Row::FrameRate, Row::VmixQuality, Row::Audio, Row::AudioDelay, Row::NewFileEvery}},
        {"MP4",
         {Row::Filename, Row::Size, Row::FrameRate, Row::Mp4BitRate, Row::Mp4Profile, Row::HwEncoder,
          Row::FaultTolerant, Row::Audio, Row::AudioDelay, Row::AudioBitRate, Row::NewFileEvery}},
    };
    return layouts;
}

// The name must match exactly. A format that is not found falls through to back(), currently the
// MP4 rows, so a layout appended after MP4 would silently become the new fallback.
const std::vector<Row>& rowsOf(const std::string& format)
{
    for (const FormatLayout& layout : formatLayouts())
        if (layout.format == format)
            return layout.rows;
    return formatLayouts().back().rows;
}

constexpr std::string_view kAviFileFormats[] = {"AVI", "MKV"};
constexpr std::string_view kVmixAviQualities[] = {"HQ", "SQ", "LQ"};

// Why the FFMPEG Format box is off: the codec decides the container.
QString containerTip(const std::string& codec)
{
    // Asked only when the codec is not MPEG-2, the one codec that leaves the container open.
    // Whatever is neither ProRes nor VC-3 gets the H.264 text, so another codec with a fixed
    // container needs its own branch.
    if (codec == "ProRes")
        return QStringLiteral("ProRes is written as QuickTime (.mov)");
    if (codec == "VC-3")
        return QStringLiteral("VC-3 (DNxHD) is written as MXF");
    return QStringLiteral("H.264 is written as MP4");
}


// The hover rule excludes checked buttons, so the chosen format keeps its green background under
// the mouse.
const char* const kFormatSheet =
    "QPushButton{background:transparent;border:none;color:#D8DADD;text-align:left;padding:6px 12px;"
    "font-size:12px;}QPushButton:checked{background:#006400;color:#fff;} "
    "QPushButton:hover:!checked{background:#1E2328;}";

}  // namespace

// Builds the permanent controls, connects them, and calls rebuild() last, because rebuild()
// touches the buttons, the Enabled box, the source list and the page and needs them all to exist.
RecordingSetup::RecordingSetup(Store& store, QWidget* parent)
    : Window(QStringLiteral("Recording Setup"), 780, 560, parent, false), store_(store)
{
    // The copy must be complete before any control is made. Padding to two entries makes the
    // indexes 0 and 1 valid even when the stored list is empty; entries beyond the second are kept
    // and written back as they were.
    working_ = store.settings.recording;
    while (working_.recorders.size() < 2)
        working_.recorders.emplace_back();

    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);

    auto* top = new QWidget(body);
    auto* topLine = new QHBoxLayout(top);
    topLine->setContentsMargins(12, 8, 12, 8);
    topLine->setSpacing(6);
    for (int i = 0; i < 2; ++i) {
        recorderButtons_[i] = new Btn(QString::number(i + 1), QString(), top);
        recorderButtons_[i]->setFixedSize(34, 22);
        topLine->addWidget(recorderButtons_[i]);
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended.
        connect(recorderButtons_[i], &QPushButton::clicked, this, [this, i] { selectRecorder(i); });
    }
    topLine->addSpacing(8);
    enabled_ = new QCheckBox(QStringLiteral("Enabled"), top);
    topLine->addWidget(enabled_);
    topLine->addStretch(1);
    // "Output 1" is only a starting choice; rebuild() selects the stored source before the dialog
    // is shown.
    source_ = makeChoiceCombo(options::kOutputSources, "Output 1", 110);
    source_->setToolTip(QStringLiteral("Source"));
    topLine->addWidget(source_);
    bodyLayout->addWidget(top);

    auto* mainRow = new QHBoxLayout;
    mainRow->setContentsMargins(0, 0, 0, 0);
    mainRow->setSpacing(0);
    auto* formats = new QWidget(body);
    formats->setFixedWidth(150);
    formats->setStyleSheet(QStringLiteral("background:#0A0F14;"));
    auto* formatColumn = new QVBoxLayout(formats);
    formatColumn->setContentsMargins(0, 6, 0, 8);
    formatColumn->setSpacing(1);
    for (std::string_view format : recordingFormats) {
        const std::string name(format);
        auto* button = new QPushButton(qtext(ownFormatName(name)), formats);
        button->setCheckable(true);
        // A button that takes no focus does not pull it from the file name field, so the click
        // alone would not end the edit there. That is why the pending text has to be committed
        // explicitly.
        button->setFocusPolicy(Qt::NoFocus);
        commitFieldsOnClick(button);  // a typed file name first, then its new extension
        button->setStyleSheet(QLatin1String(kFormatSheet));
        formatColumn->addWidget(button);
        formatButtons_.emplace_back(button, name);
        // The handler owns its copy of the name and compares nothing itself; selectFormat() also
        // runs for the format already chosen.
        connect(button, &QPushButton::clicked, this, [this, name] { selectFormat(name); });
    }
    formatColumn->addStretch(1);
    auto* wavLine = new QHBoxLayout;
    wavLine->setContentsMargins(8, 0, 8, 0);
    wavButton_ = new Btn(QStringLiteral("WAV File Record"), QStringLiteral("Record a separate WAV audio file"), formats);
    wavButton_->setIcon(makeIcon(QStringLiteral("speaker"), QColor(0xD8, 0xDA, 0xDD), 16));
    wavButton_->setFixedHeight(26);
    wavLine->addWidget(wavButton_);
    formatColumn->addLayout(wavLine);
    mainRow->addWidget(formats);

    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:#FFFFFF;}"));
    scroll->viewport()->setStyleSheet(QStringLiteral("background:#FFFFFF;"));
    page_ = new QWidget;
    page_->setProperty("light", true);
    page_->setAutoFillBackground(true);
    scroll->setWidget(page_);
    mainRow->addWidget(scroll, 1);
    bodyLayout->addLayout(mainRow, 1);

    QPushButton* ok = addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = addButton(QStringLiteral("Cancel"), false, false);
    connect(ok, &QPushButton::clicked, this, &RecordingSetup::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The Enabled box sits in the top bar, outside the page it switches off, so it can still be
    // clicked to turn the page on again.
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
        recorder().enabled = on;
        page_->setEnabled(pageEnabled());
    });
    connect(source_, &QComboBox::currentIndexChanged, this, [this] { recorder().source = comboValue(source_); });
    connect(wavButton_, &QPushButton::clicked, this, &RecordingSetup::toggleWav);

    // The WAV choice belongs to the whole section, so it is set here once and rebuild() has no
    // need to refresh it.
    wavButton_->setOn(working_.wavRecord);
    rebuild();
}

RecordingSetup::~RecordingSetup() = default;

// The first recorder can always be edited, as its Enabled box is hidden and could not be used to
// unlock the page. The second follows its own flag.
bool RecordingSetup::pageEnabled() const
{
    return selected_ == 0 || working_.recorders[size_t(selected_)].enabled;
}

void RecordingSetup::selectRecorder(int index)
{
    selected_ = index;
    rebuild();
}

// The format is stored first because the file name is worked out from the recorder's current
// state. The rebuild then shows the new name along with the rows of the new format.
void RecordingSetup::selectFormat(const std::string& format)
{
    recorder().format = format;
    recorder().filename = recorderFileName(recorder());
    rebuild();
}

void RecordingSetup::toggleWav()
{
    working_.wavRecord = !working_.wavRecord;
    wavButton_->setOn(working_.wavRecord);
}

// Brings every control in line with the selected recorder, then recreates the form. It can run
// inside a signal from one of the rows it is about to remove, which governs how those rows are
// disposed of.
void RecordingSetup::rebuild()
{
    const RecorderSettings& r = recorder();
    for (int i = 0; i < 2; ++i)
        recorderButtons_[i]->setOn(selected_ == i);
    enabled_->setVisible(selected_ == 1);
    {
        // Unblocked, setChecked() would run the toggled handler, which is meant for the user's own
        // clicks.
        const QSignalBlocker block(enabled_);
        enabled_->setChecked(r.enabled);
    }
    {
        // A source the list lacks shows the first item and stays stored.
        const QSignalBlocker block(source_);
        // findData() gives -1 for a source that is not listed, and max() turns that into 0. With
        // signals blocked, the handler does not overwrite the stored source with that first item.
        source_->setCurrentIndex(std::max(source_->findData(qtext(r.source)), 0));
    }
    // A click on the format already chosen unchecks its button, and this loop checks it again.
    // setChecked() does not emit clicked, so selectFormat() is not entered a second time.
    for (const auto& [button, format] : formatButtons_)
        button->setChecked(format == r.format);

    // The old rows go once their handlers have returned.
    delete page_->layout();
    // Deleting the layout frees the nested grid and makes room for a new one, but the widgets
    // belong to the page and remain. They are hidden at once so that old and new rows never show
    // together, and deleted later because one of them may be the combo box whose signal is still
    // being handled.
    for (QWidget* child : page_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    // Both point at widgets now due for deletion. A format without a Filename row, such as WMV
    // Streaming, leaves them null, so code that uses them outside addRows() has to check first.
    fileEdit_ = nullptr;
    folderNote_ = nullptr;
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(16, 14, 16, 14);
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(6);
    column->addLayout(grid_);
    column->addStretch(1);
    page_->setEnabled(pageEnabled());
    // Needs the new grid_, so it comes after the layout is in place.
    addRows();
}

// Adds a combo box tied to one string field of the recorder through a member pointer. Set
// `reshapes` when the choice affects the file name or the other rows; the form is then rebuilt and
// the returned box is replaced.
QComboBox* RecordingSetup::choiceRow(const QString& label, std::span<const std::string_view> choices,
                                     std::string RecorderSettings::*field, int width, bool reshapes)
{
    QComboBox* box = makeChoiceCombo(choices, recorder().*field, width);
    addFormRow(grid_, label, {box}, kLabelWidth);
    // Connected once the box holds its stored value, so filling it writes nothing back. The
    // handler stores the new value before the file name is derived from it: choosing MKV as the
    // AVI file format must be in the recorder by the time the name is computed. After rebuild()
    // the box is only waiting for deletion, so nothing may follow that uses it.
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, field, reshapes] {
        recorder().*field = comboValue(box);
        if (!reshapes)
            return;
        // The extension follows the container.
        recorder().filename = recorderFileName(recorder());
        rebuild();
    });
    return box;
}

void RecordingSetup::addRows()
{
    // The reference supplies the starting values while the rows are built. The handlers call
    // recorder() afresh instead of keeping it.
    RecorderSettings& r = recorder();
    for (Row row : rowsOf(r.format)) {
        switch (row) {
        case Row::Filename: {
            // The field shows folder and name as one path: "D:/Rec" and "take.mp4" appear as
            // "D:/Rec/take.mp4". setFilePath() splits them again.
            fileEdit_ = new QLineEdit(qtext(working_.folder + "/" + r.filename));
            fileEdit_->setMinimumWidth(360);
            auto* browseButton = new QPushButton(QStringLiteral("Browse"));
            addFormRow(grid_, QStringLiteral("Filename"), {fileEdit_, browseButton}, kLabelWidth);
            // The handler captures this particular field, because fileEdit_ is reset and replaced
            // on each rebuild.
            QLineEdit* edit = fileEdit_;
            connect(edit, &QLineEdit::editingFinished, this, [this, edit] { setFilePath(edit->text().trimmed()); });
            connect(browseButton, &QPushButton::clicked, this, &RecordingSetup::browse);
            // Under the field, as wide as it: a long folder elides in the middle.
            folderNote_ = new ElidedLabel(nullptr, Qt::ElideMiddle);
            folderNote_->setObjectName(QStringLiteral("sharedFolder"));
            // The empty label opens a new grid row, which raises rowCount() by one, so the note
            // goes to rowCount() - 1. With 2 rows the label lands in row 2, the count becomes 3,
            // and the note joins it in row 2.
            grid_->addWidget(new QLabel, grid_->rowCount(), 0);
            grid_->addWidget(folderNote_, grid_->rowCount() - 1, 1);
            showFolderNote();
            break;
        }
        case Row::Size:
            choiceRow(QStringLiteral("Size"), outputSizes, &RecorderSettings::size, 120, false);
            break;
        case Row::FrameRate: {
            QComboBox* box = makeChoiceCombo(videoFormats, r.frameRate, 160);
            // Empty: the production's own rate.
            box->insertItem(0, QStringLiteral("Same as Production"), QString());
            // Inserting at the top moves the current selection down with its item, so a stored
            // rate stays selected and only an empty one needs the new item picked. The connection
            // follows, so neither step writes to the recorder.
            if (r.frameRate.empty())
                box->setCurrentIndex(0);
            addFormRow(grid_, QStringLiteral("Frame Rate"), {box}, kLabelWidth);
            connect(box, &QComboBox::currentIndexChanged, this, [this, box] { recorder().frameRate = comboValue(box); });
            break;
        }
        case Row::AviCodec: {
            QComboBox* box = makeChoiceCombo(aviCodecs, r.aviCodec, 220, ShownNames::Own);
            auto* settings = new QPushButton;
            settings->setFixedWidth(26);
            settings->setIcon(makeIcon(QStringLiteral("gear"), Qt::black, 16));
            settings->setToolTip(QStringLiteral("Codec Settings"));
            addFormRow(grid_, QStringLiteral("Codec"), {box, settings}, kLabelWidth);
            connect(box, &QComboBox::currentIndexChanged, this, [this, box] { recorder().aviCodec = comboValue(box); });
            // The codec is read at the click, so the message names the current choice and not the
            // one the row was built with.
            connect(settings, &QPushButton::clicked, this, [this] {
                showToast(qtext(ownFormatName(recorder().aviCodec)) + QStringLiteral(" has no configurable settings."),
                          2500);
            });
            break;
        }
        case Row::AviFileFormat:
            choiceRow(QStringLiteral("File Format"), kAviFileFormats, &RecorderSettings::aviFormat, 80, true);
            break;
        case Row::HttpPort: {
            QSpinBox* box = makeSpinBox(r.httpPort, 1, 65535, 80);
            addFormRow(grid_, QStringLiteral("HTTP Port"), {box}, kLabelWidth);
            connect(box, &QSpinBox::valueChanged, this, [this](int v) { recorder().httpPort = v; });
            break;
        }
        case Row::WmvBitRate: {
            QSpinBox* box = makeSpinBox(r.wmvBitrate, 10000, 50000000, 100);
            box->setSingleStep(1000);
            addFormRow(grid_, QStringLiteral("Bit Rate"), {box}, kLabelWidth);
            connect(box, &QSpinBox::valueChanged, this, [this](int v) { recorder().wmvBitrate = v; });
            break;
        }
        case Row::WmvFps: {
            auto* box = new QDoubleSpinBox;
            // Range and decimals come before the value. The default maximum of a QDoubleSpinBox is
            // 99.99, so a stored 120 set first would be cut to that.
            box->setRange(1, 120);
            box->setDecimals(2);
            box->setValue(r.wmvFps);
            box->setFixedWidth(70);
            addFormRow(grid_, QStringLiteral("FPS"), {box}, kLabelWidth);
            connect(box, &QDoubleSpinBox::valueChanged, this, [this](double v) { recorder().wmvFps = v; });
            break;
        }
        case Row::WmvQuality: {
            QSpinBox* box = makeSpinBox(r.wmvQuality, 0, 100, 70);
            // Shows the stored quality for information only; the box is disabled and no handler
            // writes it back.
            box->setEnabled(false);
            box->setToolTip(QStringLiteral("Kavren encodes WMV at the Bit Rate above (constant bit rate)"));
            addFormRow(grid_, QStringLiteral("Quality"), {box}, kLabelWidth);
            break;
        }
        case Row::WmvCodec:
            choiceRow(QStringLiteral("Codec"), options::kWmvCodecs, &RecorderSettings::wmvCodec, 100, false);
            break;
        case Row::WmvAudioCodec:
            choiceRow(QStringLiteral("Audio Codec"), options::kWmaProfiles, &RecorderSettings::wmvAudioCodec, 320,
                      false);
            break;
        case Row::FfmpegCodec:
            choiceRow(QStringLiteral("Codec"), ffmpegCodecs, &RecorderSettings::ffmpegCodec, 200, true);
            break;
        case Row::FfmpegFormat: {
            QComboBox* box = choiceRow(QStringLiteral("Format"), ffmpegContainers, &RecorderSettings::ffmpegFormat,
                                       200, true);
            // The codec row rebuilds the form when it changes, so this test is made again for each
            // new codec.
            const bool choosable = r.ffmpegCodec == "MPEG-2";
            box->setEnabled(choosable);
            if (!choosable)
                box->setToolTip(containerTip(r.ffmpegCodec));
            break;
        }
        case Row::FfmpegVideoQuality:
            choiceRow(QStringLiteral("Video Quality"), ffmpegVideoQualities, &RecorderSettings::ffmpegVideoQuality, 80,
                      false);
            break;
        case Row::FfmpegAudioQuality:
            choiceRow(QStringLiteral("Audio Quality"), ffmpegAudioQualities, &RecorderSettings::ffmpegAudioQuality, 80,
                      false);
            break;
        case Row::VmixQuality:
            choiceRow(QStringLiteral("Quality"), kVmixAviQualities, &RecorderSettings::vmixAviQuality, 80, false);
            break;
        case Row::Mp4BitRate: {
            // Shown at the nearest whole number; stored only when chosen.
            QComboBox* box = makeNumberCombo(mp4BitratesMbps, int(std::lround(r.bitRateMbps)), 80);
            addFormRow(grid_, QStringLiteral("Bit Rate"), {box, new QLabel(QStringLiteral("Mbps"))}, kLabelWidth);
            // A stored 7.6 is passed to the box as 8, yet the recorder keeps 7.6 until a different
            // entry is picked, since opening the form or picking the same entry sends no index
            // change.
            connect(box, &QComboBox::currentIndexChanged, this,
                    [this, box] { recorder().bitRateMbps = QString::fromStdString(comboValue(box)).toDouble(); });
            break;
        }
        case Row::Mp4Profile:
            choiceRow(QStringLiteral("Profile"), encoderProfiles, &RecorderSettings::profile, 140, false);
            break;
        case Row::HwEncoder:
        case Row::FaultTolerant: {
            // Both check boxes differ only in label and field, so one case serves them and the
            // member pointer selects the flag to read and write.
            const bool hw = row == Row::HwEncoder;
            bool RecorderSettings::*field = hw ? &RecorderSettings::hwEncoder : &RecorderSettings::faultTolerant;
            auto* box = new QCheckBox(hw ? QStringLiteral("Use Hardware Encoder") : QStringLiteral("Fault Tolerant"));
            box->setChecked(r.*field);
            if (hw)
                showHardwareChoice(box, r.*field);
            addFormRow(grid_, QString(), {box}, kLabelWidth);
            connect(box, &QCheckBox::toggled, this, [this, field](bool on) { recorder().*field = on; });
            break;
        }
        case Row::Audio: {
            auto* on = new QCheckBox;
            on->setChecked(r.audio);
            QComboBox* box = makeChoiceCombo(audioSourceChoices, r.audioChannels, 120);
            box->setEnabled(r.audio);
            addFormRow(grid_, QStringLiteral("Audio"), {on, box}, kLabelWidth);
            // Turning audio off only disables the channel list. The stored channels stay, and
            // reappear when audio is turned on again.
            connect(on, &QCheckBox::toggled, this, [this, box](bool checked) {
                recorder().audio = checked;
                box->setEnabled(checked);
            });
            connect(box, &QComboBox::currentIndexChanged, this,
                    [this, box] { recorder().audioChannels = comboValue(box); });
            break;
        }
        case Row::AudioDelay: {
            // The box works in whole milliseconds: a stored 12.4 shows as 12 and stays 12.4 until
            // the user changes the number.
            QSpinBox* box = makeSpinBox(int(std::lround(r.audioDelay)), -5000, 5000, 70);
            addFormRow(grid_, QStringLiteral("Audio Delay"), {box, new QLabel(QStringLiteral("Milliseconds"))},
                       kLabelWidth);
            connect(box, &QSpinBox::valueChanged, this, [this](int v) { recorder().audioDelay = v; });
            break;
        }
        case Row::AudioBitRate: {
            QComboBox* box = makeNumberCombo(recordingAudioBitratesKbps, r.audioBitrate, 80);
            addFormRow(grid_, QStringLiteral("Audio Bit Rate"), {box, new QLabel(QStringLiteral("Kbps"))},
                       kLabelWidth);
            connect(box, &QComboBox::currentIndexChanged, this,
                    [this, box] { recorder().audioBitrate = QString::fromStdString(comboValue(box)).toInt(); });
            break;
        }
        case Row::NewFileEvery: {
            QComboBox* box = makeChoiceCombo(newFileMinutes, r.newFileEvery, 80);
            addFormRow(grid_, QStringLiteral("New File Every"), {box, new QLabel(QStringLiteral("Minutes"))},
                       kLabelWidth);
            connect(box, &QComboBox::currentIndexChanged, this,
                    [this, box] { recorder().newFileEvery = comboValue(box); });
            break;
        }
        }
    }
}

// Splits a typed or picked path into the shared folder and the selected recorder's file name.
// "D:/New/take.mp4" changes both; a bare "take.mp4" has the path "." and keeps the folder;
// "D:/New/" has no file name and is ignored entirely.
void RecordingSetup::setFilePath(const QString& path)
{
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        return;
    // The folder is the section's: both recorders move into it, and the
    // note under the field says so.
    if (const QString folder = info.path(); !folder.isEmpty() && folder != QLatin1String(".")) {
        // Only a real change marks the folder as moved. Leaving the field unedited also ends up
        // here and must not make the note claim a move.
        if (working_.folder != folder.toStdString())
            folderMovedBy_ = selected_;
        working_.folder = folder.toStdString();
    }
    recorder().filename = info.fileName().toStdString();
    showFolderNote();
}

// Words the note from the point of view of the recorder on screen. If recorder 1 moved the folder
// to D:/New, its own page says that Recording 2 now records there too, while the page of recorder
// 2 says it was moved with Recording 1.
void RecordingSetup::showFolderNote()
{
    if (!folderNote_)
        return;
    // selected_ counts from 0 and the labels from 1, so index 0 gives 2 and index 1 gives 1.
    const int other = selected_ == 0 ? 2 : 1;
    const QString folder = qtext(working_.folder);
    const bool moved = folderMovedBy_ >= 0;
    // A negative folderMovedBy_ means no move in this dialog. The folder is substituted last, so a
    // "%1" inside its name is not taken for a placeholder.
    folderNote_->setText(!moved ? QStringLiteral("Recording %1 records into this folder too").arg(other)
                         : folderMovedBy_ == selected_
                             ? QStringLiteral("Recording %1 now records into %2 too").arg(other).arg(folder)
                             : QStringLiteral("Moved with Recording %1: both record into %2").arg(other).arg(folder));
    folderNote_->setStyleSheet(moved ? QStringLiteral("color:#B05A00;font-weight:700;") : QStringLiteral("color:#606870;"));
}

void RecordingSetup::browse()
{
    const RecorderSettings& r = recorder();
    // The first filter follows the current extension of the recorder, and the second lets the user
    // see every file.
    const QString filter = qtext(ownFormatName(r.format)) + QStringLiteral(" File (*.") + qtext(recordingExtension(r))
                           + QStringLiteral(");;All Files (*)");
    const QString path = askSaveFileName(this, QStringLiteral("Save As"),
                                         fileEdit_ ? fileEdit_->text() : QString(), filter);
    if (path.isEmpty())
        return;
    // The field is refilled from the stored parts, so it shows what was actually accepted.
    // setText() does not emit editingFinished, so the path is not processed twice.
    setFilePath(path);
    if (fileEdit_)
        fileEdit_->setText(qtext(working_.folder + "/" + recorder().filename));
}

// Replaces the whole recording section in one patch, then closes with Accepted, the result
// execRecordingSetup() tests for.
void RecordingSetup::apply()
{
    const RecordingSettings copy = working_;
    store_.patchSettings([&copy](AppSettings& settings) { settings.recording = copy; });
    accept();
}

// Blocks until the dialog closes. True means the settings were written; Cancel gives false.
bool execRecordingSetup(Store& store, QWidget* parent)
{
    RecordingSetup dialog(store, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace kvn
