/*
 * Edits the MultiCorder settings, starts and stops the recorder and reports on its running files.
 * The controls write through set() into the store; rebuildRows listens to the store's changed
 * signal and builds the table anew only when a signature of the folder, the running flag, the rows
 * and the selection differs. A one-second timer runs refreshStatus, which matches the output
 * sessions to rows by position in a fresh listRows(), so the table and that list have to agree in
 * order. Starting, stopping and exporting go through the engine's functions, while a single
 * input's recording is toggled directly on the outputs.
 */
#include "outputs/windows/multicorder_window.h"

#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/encoder/encoder_params.h"
#include "outputs/multicorder.h"
#include "outputs/nle/take.h"
#include "outputs/nle/timeline_export.h"
#include "outputs/option_lists.h"
#include "outputs/outputs.h"
#include "outputs/windows/form_helpers.h"
#include "outputs/windows/window_text.h"
#include "ui/kit/buttons.h"
#include "ui/kit/hardware_encoder_box.h"
#include "ui/kit/icons.h"
#include "ui/windows/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStorageInfo>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace kvn {

namespace {

// These texts are both shown and stored, so rewording one would make a value saved earlier appear
// as an extra last item.
constexpr std::array<std::string_view, 20> kAudioChoices = {
    "Input", "Master", "None", "BusA", "BusB", "BusC", "BusD",     "BusE", "BusF", "BusG",
    "MA",    "MAB",    "MABC", "MABCDEFG", "AB", "CD", "ABCD", "DE", "FG", "DEFG"};
constexpr std::array<std::string_view, 8> kNewFileEvery = {"None", "1", "5", "10", "15", "20", "30", "60"};
// Counts the fixed "Output" row too, so the last possible output row is "Output 8".
constexpr int kMaxOutputRows = 8;
constexpr int kRowLabelWidth = 130;
const QString kHintStyle = QStringLiteral("color:#AEB4BA;");

bool listHas(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

QPushButton* codecGearButton()
{
    auto* gear = new QPushButton;
    gear->setIcon(makeIcon(QStringLiteral("gear"), QColor(QStringLiteral("#D8DADD")), 16));
    gear->setFixedWidth(26);
    gear->setToolTip(QStringLiteral("Codec Settings"));
    return gear;
}

QLabel* unitLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(kHintStyle);
    return label;
}

QCheckBox* optionBox(const QString& text, bool checked, const QString& tip = {})
{
    auto* box = new QCheckBox(text);
    box->setChecked(checked);
    box->setToolTip(tip);
    return box;
}

// Only the last part of the path; a session without a file path gives its target instead.
QString sessionFileName(const OutputSessionInfo& session)
{
    return QFileInfo(qtext(session.file.empty() ? session.target : session.file)).fileName();
}

}  // namespace

// A row's key is what the selection stores and what refreshStatus looks sessions up by: "Output"
// or "Output n" for an output, the decimal number for an input. The first row is there whatever
// the settings hold.
std::vector<MultiCorderRow> multiCorderRows(const AppSettings& settings, const ProductionState& state,
                                            bool showUnsupported)
{
    const std::vector<std::string>& selected = settings.multiCorder.selected;
    std::vector<MultiCorderRow> rows{{"Output", "Output"}};
    const int outputs = std::min<int>(int(settings.outputs.slots.size()), kMaxOutputRows);
    // "Output" itself is already listed, hence the start at 2, and slots count from 0: "Output 2"
    // reads slots[1]. With ten slots the loop still ends at "Output 8".
    for (int n = 2; n <= outputs; ++n) {
        const std::string key = "Output " + std::to_string(n);
        const std::string& source = settings.outputs.slots[std::size_t(n - 1)].source;
        // A selected output stays listed even after its source is cleared, so that it can still be
        // unticked. Others need a source that is neither empty nor "Output" itself.
        if (listHas(selected, key) || (!source.empty() && source != "Output"))
            rows.push_back({key, key + " (" + source + ")"});
    }
    for (const InputState& input : state.inputs) {
        const std::string key = std::to_string(input.number);
        const bool kind = inputKind(input.type).multiCorder;
        // An input without video is left out even when selected. One of a kind the MultiCorder
        // does not take appears when the user asks for such inputs or when it is already selected,
        // so its tick stays within reach.
        if (input.hasVideo && (showUnsupported || kind || listHas(selected, key)))
            rows.push_back({key, key + " " + input.title});
    }
    return rows;
}

QString multiCorderEstimate(const MultiCorderSettings& settings, int recordingCount, double kbps, double freeBytes)
{
    const int selected = int(settings.selected.size());
    double rate = 0;  // Mb/s
    // The measured rate counts once a recording reports one. Until then the settings stand in: at
    // least 1 Mb/s for each selection in MP4 and MOV, a flat 40 Mb/s in the other formats.
    if (recordingCount > 0 && kbps > 0)
        rate = kbps / 1000;
    else
        rate = selected * (settings.format == "MP4" || settings.format == "MOV" ? std::max(settings.videoBitrate, 1.0)
                                                                                 : 40.0);
    const double gbPerHour = rate * 0.125 * 3600 / 1000;
    const int shown = recordingCount > 0 ? recordingCount : selected;
    QString text = QStringLiteral("%1 recording%2 \u00b7 about %3 Mb/s, %4 GB per hour")
                       .arg(shown)
                       .arg(shown == 1 ? QString() : QStringLiteral("s"))
                       .arg(rate, 0, 'f', 0)
                       .arg(gbPerHour, 0, 'f', 1);
    // A negative value means the free space is unknown and drops this part. With nothing selected
    // or recording the rate is 0, and the hours are left out rather than divided by it.
    if (freeBytes >= 0) {
        const double free = freeBytes / 1e9;
        text += QStringLiteral(" \u00b7 free space %1 GB%2")
                    .arg(free, 0, 'f', 0)
                    .arg(gbPerHour > 0 ? QStringLiteral(" (about %1 hours)").arg(free / gbPerHour, 0, 'f', 1)
                                       : QString());
    }
    return text;
}

// The boxes are filled from the settings before their signals are connected, so opening the window
// writes nothing back to the store.
MultiCorderWindow::MultiCorderWindow(Engine& engine, Outputs& outputs, QWidget* parent)
    : Window(QStringLiteral("MultiCorder"), 780, 560, parent, true), engine_(engine), outputs_(outputs)
{
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    const MultiCorderSettings& m = engine_.store().settings.multiCorder;

    auto* upper = new QHBoxLayout;
    upper->setSpacing(12);
    left_ = new QWidget(body);
    auto* leftColumn = new QVBoxLayout(left_);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(6);
    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(3);
    for (const auto& [key, label] : options::kMultiCorderFormats) {
        auto* button = new Btn(qtext(std::string(label)), QString(), left_);
        button->setFixedSize(label.size() <= 5 ? 56 : 96, 22);
        formatRow->addWidget(button);
        const std::string stored(key);
        formats_.emplace_back(stored, button);
        // Captures its own copy of the key, as the loop's bindings end with each turn. The format
        // is stored first because rebuildFields reads it back from the store to choose the fields.
        connect(button, &QPushButton::clicked, this, [this, stored] {
            set([&stored](MultiCorderSettings& s) { s.format = stored; });
            rebuildFields();
        });
    }
    formatRow->addStretch(1);
    leftColumn->addLayout(formatRow);
    codecArea_ = new QWidget(left_);
    // A floor for formats with a single row of fields, so the form below moves less when the
    // format changes; more rows can still make the area taller.
    codecArea_->setMinimumHeight(84);
    leftColumn->addWidget(codecArea_);

    auto* form = new QGridLayout;
    form->setVerticalSpacing(6);
    QComboBox* audio = makeChoiceCombo(kAudioChoices, m.audio, 110);
    addFormRow(form, QStringLiteral("Audio"), {audio}, kRowLabelWidth);
    QComboBox* every = makeChoiceCombo(kNewFileEvery, m.newFileEvery, 80);
    addFormRow(form, QStringLiteral("New File Every"), {every, unitLabel(QStringLiteral("Minutes"))}, kRowLabelWidth);
    QCheckBox* ndi = optionBox(QStringLiteral("Record NDI in original MOV format"), m.recordNdiMov);
    addFormRow(form, QString(), {ndi}, kRowLabelWidth);
    QCheckBox* buses = optionBox(QStringLiteral("Record audio buses (WAV)"), m.recordBuses,
                                QStringLiteral("Record Master and every bus an input is routed to (A\u2013G) as "
                                               "separate WAV files"));
    addFormRow(form, QString(), {buses}, kRowLabelWidth);
    QCheckBox* timeline = optionBox(
        QStringLiteral("Write editing timeline on stop (Resolve / FCP / Premiere)"), m.exportTimeline,
        QStringLiteral("Writes <take> Multicam.fcpxml (multicam + program edit for DaVinci Resolve / Final Cut "
                       "Pro)\nand <take> Multicam (Premiere).xml (synced source + program edit for Premiere Pro) "
                       "next to the recordings"));
    addFormRow(form, QString(), {timeline}, kRowLabelWidth);
    leftColumn->addLayout(form);
    upper->addWidget(left_, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    start_ = new Btn(QStringLiteral("Start"), QString(), body);
    start_->setFixedSize(170, 64);
    QFont big = start_->font();
    big.setPointSize(16);
    start_->setFont(big);
    right->addWidget(start_);
    elapsed_ = new QLabel(body);
    elapsed_->setAlignment(Qt::AlignCenter);
    elapsed_->setStyleSheet(QStringLiteral("color:#FF5252;font-weight:700;"));
    right->addWidget(elapsed_);
    wav_ = new Btn(QStringLiteral("WAV File Record"), QString(), body);
    wav_->setIcon(makeIcon(QStringLiteral("speaker"), QColor(QStringLiteral("#D8DADD")), 16));
    wav_->setFixedHeight(26);
    wav_->setOn(m.wavRecord);
    right->addWidget(wav_);
    export_ = new Btn(QStringLiteral("Export Timeline"),
                      QStringLiteral("Write the editing timelines of the last MultiCorder recording again"), body);
    export_->setIcon(makeIcon(QStringLiteral("edit"), QColor(QStringLiteral("#D8DADD")), 16));
    export_->setFixedHeight(26);
    right->addWidget(export_);
    right->addStretch(1);
    upper->addLayout(right);
    bodyLayout->addLayout(upper);

    // Columns are addressed by number: rebuildRows fills 0 to 4 and refreshStatus updates 1 to 4,
    // so a moved or added column means changes in both.
    table_ = new QTableWidget(0, 5, body);
    table_->setHorizontalHeaderLabels({QStringLiteral("Input"), QStringLiteral("Status"),
                                       QStringLiteral("Dropped Frames"), QStringLiteral("File"), QString()});
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(4, QHeaderView::Fixed);
    table_->setColumnWidth(1, 150);
    table_->setColumnWidth(4, 90);
    table_->verticalHeader()->setVisible(false);
    // Every row whole: as high as its check box and Record button, a long
    // folder on one line, shortened in its middle (the tip holds it all).
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bodyLayout->addWidget(table_, 1);
    estimate_ = new QLabel(body);
    estimate_->setObjectName(QStringLiteral("mcEstimate"));
    estimate_->setStyleSheet(QStringLiteral("color:#8A939C;"));
    estimate_->setWordWrap(true);
    bodyLayout->addWidget(estimate_);

    auto* unsupportedHolder = new QWidget(footer);
    auto* holderLayout = new QHBoxLayout(unsupportedHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    unsupported_ = new QCheckBox(QStringLiteral("Show unsupported inputs"), unsupportedHolder);
    holderLayout->addWidget(unsupported_);
    footerLayout->insertWidget(0, unsupportedHolder);
    QPushButton* folder = addButton(QStringLiteral("Change Recording Folder"), false, false);
    QPushButton* close = addButton(QStringLiteral("Close"), true, false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    connect(audio, &QComboBox::currentIndexChanged, this, [this, audio] {
        const std::string value = comboValue(audio);
        set([&value](MultiCorderSettings& s) { s.audio = value; });
    });
    connect(every, &QComboBox::currentIndexChanged, this, [this, every] {
        const std::string value = comboValue(every);
        set([&value](MultiCorderSettings& s) { s.newFileEvery = value; });
    });
    connect(ndi, &QCheckBox::toggled, this, [this](bool on) { set([on](MultiCorderSettings& s) { s.recordNdiMov = on; }); });
    connect(buses, &QCheckBox::toggled, this, [this](bool on) { set([on](MultiCorderSettings& s) { s.recordBuses = on; }); });
    connect(timeline, &QCheckBox::toggled, this,
            [this](bool on) { set([on](MultiCorderSettings& s) { s.exportTimeline = on; }); });
    connect(export_, &QPushButton::clicked, this, &MultiCorderWindow::exportTimeline);
    // The new state comes from the store, not from the button's look, and the button is then set
    // to match.
    connect(wav_, &QPushButton::clicked, this, [this] {
        const bool on = !engine_.store().settings.multiCorder.wavRecord;
        set([on](MultiCorderSettings& s) { s.wavRecord = on; });
        wav_->setOn(on);
    });
    connect(start_, &QPushButton::clicked, this, &MultiCorderWindow::startStop);
    // The emptied signature makes rebuildRows build the table even when the list of rows comes out
    // the same.
    connect(unsupported_, &QCheckBox::toggled, this, [this] {
        signature_.clear();
        rebuildRows();
    });
    connect(folder, &QPushButton::clicked, this, &MultiCorderWindow::chooseFolder);
    // Any change of the store arrives here, also those that have nothing to do with the
    // MultiCorder; the signature check in rebuildRows turns these away before a widget is touched.
    connect(&engine_.store(), &Store::changed, this, &MultiCorderWindow::rebuildRows);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &MultiCorderWindow::refreshStatus);
    timer_.start();

    // These come last because they use nearly everything made above: rebuildRows reads the
    // "unsupported" box through listRows, and refreshStatus writes to the start button, the clock,
    // the table and the estimate.
    rebuildFields();
    rebuildRows();
    refreshStatus();
}

MultiCorderWindow::~MultiCorderWindow() = default;

// The settings controls save through here. Callers pass lambdas that hold references to their own
// locals, so `change` has to run before this returns and must not be kept for later.
void MultiCorderWindow::set(const std::function<void(MultiCorderSettings&)>& change)
{
    engine_.store().patchSettings([&change](AppSettings& settings) { change(settings.multiCorder); });
}

// Replaces the format-dependent fields with those of the stored format. It runs when the window
// opens and after a click on a format button; the rest of the form stays as it is.
void MultiCorderWindow::rebuildFields()
{
    const MultiCorderSettings& m = engine_.store().settings.multiCorder;
    for (const auto& [key, button] : formats_)
        button->setOn(key == m.format);
    // The old fields go with their connections before the new ones exist.
    delete codecArea_->layout();
    // The direct children are each row's caption and holder, and the fields go with their holder.
    // Unparenting takes them out of the area at once, while deleteLater frees them when control is
    // back in the event loop.
    for (QWidget* child : codecArea_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setParent(nullptr);
        child->deleteLater();
    }
    // A widget accepts one layout at a time, so this works only because the old one was deleted
    // above.
    auto* grid = new QGridLayout(codecArea_);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setVerticalSpacing(6);
    // Connects a box that already has its item selected, so that selection is not saved again, and
    // returns it so the call can stand inside a row's widget list.
    const auto choice = [this](QComboBox* box, auto apply) {
        bindMultiCorderChoice(this, box, apply);
        return box;
    };
    // Compares stored format keys, not button labels. A format that no branch names, MP4 and MOV
    // among them, gets the bit rate fields of the last branch.
    if (m.format == "vMix AVI") {
        static constexpr std::array<std::string_view, 3> kQualities = {"HQ", "SQ", "LQ"};
        addFormRow(grid, QStringLiteral("Quality"),
                   {choice(makeChoiceCombo(kQualities, m.quality, 80),
                           [](MultiCorderSettings& s, const std::string& v) { s.quality = v; })},
                   kRowLabelWidth);
    } else if (m.format == "AVI" || m.format == "MKV") {
        static constexpr std::array<std::string_view, 4> kCodecs = {"DV Video Encoder", "MJPEG Encoder DMO",
                                                                    "vMix Video Codec", "YUV 4:2:2 Uncompressed"};
        // The box shows the names ownFormatName gives, while the stored codec text stays in the
        // item data and is what gets saved.
        QComboBox* codec = choice(makeChoiceCombo(kCodecs, m.codec, 220, ShownNames::Own),
                                  [](MultiCorderSettings& s, const std::string& v) { s.codec = v; });
        QPushButton* gear = codecGearButton();
        // Reads the codec at the time of the click, since another one may have been picked after
        // these fields were built.
        connect(gear, &QPushButton::clicked, this, [this] {
            showToast(qtext(ownFormatName(engine_.store().settings.multiCorder.codec)) +
                          QStringLiteral(" has no configurable settings."),
                      2500);
        });
        addFormRow(grid, QStringLiteral("Codec"), {codec, gear}, kRowLabelWidth);
    } else if (m.format == "FFMPEG") {
        static constexpr std::array<std::string_view, 6> kFfmpegCodecs = {
            "MPEG-2", "MP4 x264 AAC", "MP4 x264 AAC Superfast", "MP4 NVENC AAC", "ProRes", "VC-3"};
        static constexpr std::array<std::string_view, 2> kFfmpegFormats = {"Transport Stream (ts)",
                                                                           "Program Stream (mpg)"};
        static constexpr std::array<std::string_view, 8> kVideoQualities = {"8M",  "10M", "12M", "15M",
                                                                             "20M", "25M", "50M", "75M"};
        static constexpr std::array<std::string_view, 4> kAudioQualities = {"384k", "192k", "128k", "64k"};
        addFormRow(grid, QStringLiteral("Codec"),
                   {choice(makeChoiceCombo(kFfmpegCodecs, m.ffmpegCodec, 200),
                           [](MultiCorderSettings& s, const std::string& v) { s.ffmpegCodec = v; })},
                   kRowLabelWidth);
        addFormRow(grid, QStringLiteral("Format"),
                   {choice(makeChoiceCombo(kFfmpegFormats, m.ffmpegFormat, 200),
                           [](MultiCorderSettings& s, const std::string& v) { s.ffmpegFormat = v; })},
                   kRowLabelWidth);
        addFormRow(grid, QStringLiteral("Video Quality"),
                   {choice(makeChoiceCombo(kVideoQualities, m.ffmpegVideoQuality, 80),
                           [](MultiCorderSettings& s, const std::string& v) { s.ffmpegVideoQuality = v; })},
                   kRowLabelWidth);
        addFormRow(grid, QStringLiteral("Audio Quality"),
                   {choice(makeChoiceCombo(kAudioQualities, m.ffmpegAudioQuality, 80),
                           [](MultiCorderSettings& s, const std::string& v) { s.ffmpegAudioQuality = v; })},
                   kRowLabelWidth);
    } else {
        static constexpr std::array<int, 16> kBitRates = {1, 2, 3, 4, 5, 6, 8, 12, 16, 20, 25, 28, 32, 48, 50, 75};
        static constexpr std::array<std::string_view, 4> kProfiles = {"H264Baseline", "H264Main", "H264High",
                                                                      "HEVCMain"};
        static constexpr std::array<int, 6> kAudioRates = {96, 128, 160, 192, 384, 512};
        // The stored rate is a double and the list holds whole numbers: 7.6 rounds to 8 and
        // selects that item, while 7.2 rounds to 7, which the list lacks, and appears as an extra
        // last item. The stored value itself changes only when the user picks another item.
        QComboBox* rate = choice(makeNumberCombo(kBitRates, int(std::lround(m.videoBitrate)), 70),
                                 [](MultiCorderSettings& s, const std::string& v) { s.videoBitrate = std::atof(v.c_str()); });
        QComboBox* profile = choice(makeChoiceCombo(kProfiles, m.profile, 130),
                                    [](MultiCorderSettings& s, const std::string& v) { s.profile = v; });
        addFormRow(grid, QStringLiteral("Video Bit Rate"), {rate, unitLabel(QStringLiteral("Mbps")), profile}, kRowLabelWidth);
        QCheckBox* hardware = optionBox(QStringLiteral("Use Hardware Encoder"), m.hwEncoder);
        // Comes before the connection below, so nothing this call may change on the box is saved
        // as the user's choice.
        showHardwareChoice(hardware, m.hwEncoder);
        QCheckBox* tolerant = optionBox(QStringLiteral("Fault Tolerant"), m.faultTolerant);
        connect(hardware, &QCheckBox::toggled, this,
                [this](bool on) { set([on](MultiCorderSettings& s) { s.hwEncoder = on; }); });
        connect(tolerant, &QCheckBox::toggled, this,
                [this](bool on) { set([on](MultiCorderSettings& s) { s.faultTolerant = on; }); });
        addFormRow(grid, QString(), {hardware, tolerant}, kRowLabelWidth);
        QComboBox* audio = choice(makeNumberCombo(kAudioRates, m.audioBitrate, 70),
                                  [](MultiCorderSettings& s, const std::string& v) { s.audioBitrate = std::atoi(v.c_str()); });
        addFormRow(grid, QStringLiteral("Audio Bit Rate"), {audio, unitLabel(QStringLiteral("Kbps"))}, kRowLabelWidth);
    }
}

std::vector<MultiCorderRow> MultiCorderWindow::listRows() const
{
    return multiCorderRows(engine_.store().settings, engine_.store().state, unsupported_->isChecked());
}

// Builds the table's widgets and placeholder texts; the live figures come from refreshStatus.
// Rebuilding on every store change would replace check boxes and buttons while the user works with
// them, hence the early return.
void MultiCorderWindow::rebuildRows()
{
    const MultiCorderSettings& m = engine_.store().settings.multiCorder;
    const bool running = engine_.store().state.outputsStatus.multiCorder;
    const std::vector<MultiCorderRow> rows = listRows();
    // Gathers what the built table depends on. With the folder "D:/rec", stopped, input 1 titled
    // "Camera" listed and selected, it reads "D:/rec|0|Output:Output|1:1 Camera#1". Anything new
    // that the cells show or obey has to be added here, or its changes will not reach the table.
    QString signature = qtext(m.folder) + (running ? "|1" : "|0");
    for (const MultiCorderRow& row : rows)
        signature += "|" + qtext(row.key) + ":" + qtext(row.label);
    for (const std::string& entry : m.selected)
        signature += "#" + qtext(entry);
    if (signature == signature_)
        return;
    // Stored before the widgets are made, so a nested call for the same state returns at the check
    // above.
    signature_ = signature;
    table_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const std::string key = rows[std::size_t(i)].key;
        auto* tick = new QCheckBox(qtext(rows[std::size_t(i)].label));
        tick->setStyleSheet(QStringLiteral("QCheckBox{color:#000;background:transparent;margin-left:4px;}"));
        tick->setChecked(listHas(m.selected, key));
        // The selection is locked while the MultiCorder runs. The running flag is part of the
        // signature, so a start or a stop rebuilds the rows and changes this.
        tick->setEnabled(!running);
        // Connected after setChecked, or filling the table would itself edit the selection.
        connect(tick, &QCheckBox::toggled, this, [this, key](bool on) {
            set([&key, on](MultiCorderSettings& s) {
                // Erasing first keeps a key in the list at most once. From {"Output", "3"},
                // ticking 5 gives {"Output", "3", "5"}, and unticking 3 then leaves {"Output",
                // "5"}.
                std::erase(s.selected, key);
                if (on)
                    s.selected.push_back(key);
            });
        });
        table_->setCellWidget(i, 0, tick);
        // refreshStatus skips cells that have no item, so these must exist before it can show
        // anything in them.
        table_->setItem(i, 1, new QTableWidgetItem(QStringLiteral("Stopped")));
        table_->setItem(i, 2, new QTableWidgetItem(QStringLiteral("0")));
        auto* file = new QTableWidgetItem(qtext(m.folder));
        file->setToolTip(qtext(m.folder));
        table_->setItem(i, 3, file);
        // The button records a single input, which an output row does not have. The removal
        // matters when rows shift: a row that held input 1 can become "Output 2" and would
        // otherwise keep the old button.
        if (key.starts_with("Output")) {
            table_->removeCellWidget(i, 4);
            continue;
        }
        auto* record = new Btn(QStringLiteral("Record"),
                               QStringLiteral("Record this input on its own (its own sound), with or without the "
                                              "MultiCorder"));
        record->setObjectName(QStringLiteral("rowRecord"));
        // The key is captured by value because `rows` is gone by the time of a click. The refresh
        // changes the button's text at once instead of at the next timer tick.
        connect(record, &QPushButton::clicked, this, [this, key] {
            toggleInputRecording(engine_, outputs_, key);
            refreshStatus();
        });
        table_->setCellWidget(i, 4, record);
    }
    // Replaces the placeholders straight away; without it a running recording would read "Stopped"
    // until the next tick.
    refreshStatus();
}

// Brings the buttons, clock, rows and estimate in line with the current sessions. It runs every
// second, after a rebuild and after the user starts or stops something, and writes most texts only
// when they differ, which spares needless repaints.
void MultiCorderWindow::refreshStatus()
{
    const bool running = engine_.store().state.outputsStatus.multiCorder;
    const MultiCorderSettings& m = engine_.store().settings.multiCorder;
    start_->setText(running ? QStringLiteral("Stop") : QStringLiteral("Start"));
    start_->setStyleSheet(running ? QStringLiteral("background:#8B0000;border-color:#D01818;color:#fff;")
                                  : QStringLiteral("background:#006400;border-color:#189618;color:#fff;"));
    // Locks the format, its fields and the form below them while a take runs.
    left_->setEnabled(!running);
    export_->setEnabled(!running && nle::hasTake());
    const std::vector<OutputSessionInfo> sessions = outputs_.sessions();
    const double now = enc::epochMs();

    // 0 stands for "none found yet". Recordings of single inputs are passed over, so the clock
    // follows the MultiCorder's own sessions.
    double earliestTake = 0;
    for (const OutputSessionInfo& s : sessions)
        if (s.kind == OutputKind::MultiCorder && (earliestTake <= 0 || s.startMs < earliestTake))
            earliestTake = s.startMs;
    const QString elapsed = running && earliestTake > 0 ? qtext(formatHms(now - earliestTake)) : QString();
    if (elapsed_->text() != elapsed)
        elapsed_->setText(elapsed);

    // The store may have changed since the table was built, so the loop stops at the shorter of
    // the list and the table.
    const std::vector<MultiCorderRow> rows = listRows();
    int count = 0;
    double kbps = 0;
    for (int i = 0; i < int(rows.size()) && i < table_->rowCount(); ++i) {
        const std::string& key = rows[std::size_t(i)].key;
        const bool outputRow = key.starts_with("Output");
        // Row keys hold the input's number, while sessions carry the input's own key, so the
        // number is resolved first. It stays null for output rows and for an input that cannot be
        // found.
        const InputState* input = outputRow ? nullptr : engine_.resolveInput(key, false);
        bool recording = false;
        double earliest = 0;
        const OutputSessionInfo* lastOne = nullptr;
        for (const OutputSessionInfo& s : sessions) {
            if (s.kind != OutputKind::MultiCorder && s.kind != OutputKind::InputRecording)
                continue;
            if (s.resolution == "-")
                continue;  // a WAV companion
            // An output row takes only MultiCorder sessions that carry its key. An input's row
            // takes MultiCorder sessions and its own separate recording alike, so two sessions can
            // fall on one row.
            const bool belongs = outputRow ? s.kind == OutputKind::MultiCorder && s.inputKey == key
                                           : input && s.inputKey == input->key;
            if (!belongs)
                continue;
            // The first match sets the start, later ones can only move it back: starts of 5000 and
            // then 2000 ms give 2000. The row's clock thus follows its oldest session, while the
            // file, codec and dropped frames come from the last match.
            earliest = recording ? std::min(earliest, s.startMs) : s.startMs;
            recording = true;
            // Points into `sessions`, which stays unchanged to the end of this method. It is set
            // exactly when `recording` is, so the uses below test that flag alone.
            lastOne = &s;
            ++count;
            kbps += s.stats.kbps;
        }
        QTableWidgetItem* status = table_->item(i, 1);
        const QString statusText = recording ? QStringLiteral("\u25cf ") + qtext(formatHms(now - earliest))
                                             : QStringLiteral("Stopped");
        if (status && status->text() != statusText) {
            status->setText(statusText);
            status->setForeground(QColor(recording ? QStringLiteral("#D01818") : QStringLiteral("#6B6B6B")));
        }
        if (QTableWidgetItem* dropped = table_->item(i, 2)) {
            const QString text = QString::number(recording ? lastOne->stats.dropped : 0);
            if (dropped->text() != text)
                dropped->setText(text);
        }
        if (QTableWidgetItem* file = table_->item(i, 3)) {
            // The encoder named in the statistics is preferred; while that is empty, the session's
            // codec is shown.
            const QString text =
                recording ? sessionFileName(*lastOne) + "   " + qtext(lastOne->resolution) + " \u00b7 " +
                                qtext(lastOne->stats.encoder.empty() ? lastOne->codec : lastOne->stats.encoder)
                          : qtext(m.folder);
            if (file->text() != text) {
                file->setText(text);
                file->setToolTip(text);
            }
        }
        // Output rows have no widget here, and the cast of a null pointer gives null. "Stop"
        // depends on the input's separate recording alone, so an input that only the MultiCorder
        // records still offers "Record".
        if (auto* record = qobject_cast<Btn*>(table_->cellWidget(i, 4))) {
            const bool own = input && outputs_.multiCorder().isInputRecording(input->key);
            record->setText(own ? QStringLiteral("Stop") : QStringLiteral("Record"));
            record->setLive(own);
        }
    }
    // The space is that of the volume holding the folder. For a path that leads to no ready
    // volume, -1 makes the estimate leave that part out.
    const QStorageInfo volume(qtext(m.folder));
    const double free = volume.isValid() && volume.isReady() ? double(volume.bytesAvailable()) : -1;
    const QString estimate = multiCorderEstimate(m, count, kbps, free);
    if (estimate_->text() != estimate)
        estimate_->setText(estimate);
}

// An empty answer means the dialog was cancelled, and the stored folder is kept. Otherwise the
// table is rebuilt at once, as its idle rows show the folder.
void MultiCorderWindow::chooseFolder()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Change Recording Folder"), qtext(engine_.store().settings.multiCorder.folder),
        QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return;
    const std::string path = chosen.toStdString();
    set([&path](MultiCorderSettings& s) { s.folder = path; });
    signature_.clear();
    rebuildRows();
}

// The direction comes from the running flag in the store, not from the button's text. A refused
// call shows the engine's message, and the refresh afterwards runs in both cases, so the button
// follows the actual state.
void MultiCorderWindow::startStop()
{
    const bool running = engine_.store().state.outputsStatus.multiCorder;
    std::string error;
    if (!engine_.tryExecute(makeFunctionCall(running ? "StopMultiCorder" : "StartMultiCorder"), &error))
        showWarning(qtext(error), QStringLiteral("Kavren Error"));
    refreshStatus();
}

// Takes the same route through the engine as start and stop. refreshStatus enables the button only
// while nothing runs and a take is there to export.
void MultiCorderWindow::exportTimeline()
{
    std::string error;
    if (!engine_.tryExecute(makeFunctionCall(nle::kExportFunction), &error))
        showWarning(qtext(error), QStringLiteral("Kavren Error"));
}

// Saves the box's stored value through the window whenever another item becomes current. For a bit
// rate item "8", `apply` receives the text "8" and does its own conversion. With the window as
// context, the connection ends when either the window or the box is destroyed.
void bindMultiCorderChoice(MultiCorderWindow* window, QComboBox* box,
                           std::function<void(MultiCorderSettings&, const std::string&)> apply)
{
    QObject::connect(box, &QComboBox::currentIndexChanged, window, [window, box, apply = std::move(apply)] {
        const std::string value = comboValue(box);
        window->set([&apply, &value](MultiCorderSettings& s) { apply(s, value); });
    });
}

// Stops the input's own recording when there is one, else starts it. A reference that resolves to
// no input does nothing and shows no message.
void toggleInputRecording(Engine& engine, Outputs& outputs, const std::string& inputReference)
{
    const InputState* input = engine.resolveInput(inputReference, false);
    if (!input)
        return;
    // A copy, so the calls below do not depend on the InputState staying where it is.
    const std::string key = input->key;
    // Starting and stopping report failure by exception. It is caught here because this runs from
    // a button's click, and Qt does not support exceptions leaving a slot.
    try {
        if (outputs.multiCorder().isInputRecording(key))
            outputs.multiCorder().stopInputRecording(key);
        else
            outputs.multiCorder().startInputRecording(key);
    } catch (const std::exception& error) {
        showWarning(QString::fromUtf8(error.what()), QStringLiteral("Kavren Error"));
    }
}

void openMultiCorder(Engine& engine, Outputs& outputs)
{
    // One window serves all calls. The QPointer turns null when the window is destroyed, by its
    // parent for instance, and the next call then makes a new one; a window that is merely hidden
    // is shown again.
    static QPointer<MultiCorderWindow> window;
    if (!window)
        window = new MultiCorderWindow(engine, outputs, mainWindow());
    window->show();
    // An already open window may lie behind others, where show() alone would change nothing.
    window->raise();
    window->activateWindow();
}

}  // namespace kvn
