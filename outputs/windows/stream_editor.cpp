// The stream editor of the Streaming Settings window: where the slot's
// stream goes (platform, destination, server, key, Advanced, application)
// and what it sends (picture, source, quality, the Streaming Quality dialog).
#include "engine/engine.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/streaming_presets.h"
#include "outputs/option_lists.h"
#include "outputs/outputs.h"
#include "outputs/windows/form_helpers.h"
#include "outputs/windows/streaming_settings.h"
#include "outputs/windows/window_text.h"
#include "ui/kit/buttons.h"
#include "ui/kit/hardware_encoder_box.h"
#include "ui/kit/icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

namespace kvn {

namespace {

constexpr int kEditorLabelWidth = 130;
// Compared with the stored destination name as it stands, so the spelling must equal the one in
// the settings.
constexpr std::string_view kMultiBitrateName = "Stream 1 Multi-Bitrate";

// Adds the label in the row after the last one in use, so the place of a hint in the form follows
// from the order of the calls.
QLabel* hintRow(QGridLayout* form)
{
    auto* hint = new QLabel;
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#8A939C;"));
    form->addWidget(hint, form->rowCount(), 1);
    return hint;
}

// "Output n (what it shows)" for output k (from 0).
QString outputLabel(const Store& store, int k)
{
    // A slot the settings lack counts as showing the plain word Output, so it ends up labelled
    // Program.
    const auto& slots = store.settings.outputs.slots;
    const std::string source = k < int(slots.size()) ? slots[size_t(k)].source : std::string("Output");
    const InputState* input = nullptr;
    // The word Input followed by digits alone is looked up by the digits: Input12 asks for 12.
    // Another non-empty source, such as InputA or the bare word Input, is looked up whole.
    if (source.size() > 5 && source.starts_with("Input")
        && std::all_of(source.begin() + 5, source.end(), [](char c) { return c >= '0' && c <= '9'; }))
        input = store.findInput(source.substr(5));
    else if (!source.empty())
        input = store.findInput(source);
    QString label;
    // A found input gives its title. A source that names no input is shown as stored: Input12
    // without such an input reads "Output 1 (Input12)" for k = 0.
    if (input)
        label = qtext(input->title);
    else if (source.empty() || source == "Output")
        label = QStringLiteral("Program");
    else
        label = qtext(source);
    return QStringLiteral("Output ") + QString::number(k + 1) + QStringLiteral(" (") + label + QStringLiteral(")");
}

}  // namespace

// Creates the widgets row by row from top to bottom, then connects them; the values come later
// from showDestination(), showQuality() and showApplication(). Meant for one call per window,
// since it appends to platforms_ and replaces the member pointers. The combo box handlers and
// those of the two check boxes test loading_, because Qt also emits these signals when code sets
// the value, and filling the form would then write back into the slot.
void StreamingSettingsWin::buildEditor(QGridLayout* form)
{
    auto* platformBox = new QWidget;
    // Room for two rows of buttons and the gap between them: 24 + 4 + 24 = 52.
    platformBox->setFixedHeight(52);
    auto* platformGrid = new QGridLayout(platformBox);
    platformGrid->setContentsMargins(0, 0, 0, 0);
    platformGrid->setSpacing(4);
    // Four to a row: k = 5 lands in row 1, column 1. platforms_ keeps the order of
    // streamPlatforms, and showDestination() relies on that shared index.
    for (int k = 0; k < int(streamPlatforms.size()); ++k) {
        // A string_view need not end in a zero byte, so the length is passed along.
        const QString label = QString::fromUtf8(streamPlatforms[size_t(k)].label.data(),
                                                qsizetype(streamPlatforms[size_t(k)].label.size()));
        auto* button = new Btn(label, QString(), platformBox);
        button->setMinimumWidth(92);
        button->setFixedHeight(24);
        button->setObjectName(QStringLiteral("platform") + QString(label).remove(' '));
        platformGrid->addWidget(button, k / 4, k % 4);
        connect(button, &QPushButton::clicked, this, [this, k] { choosePlatform(k); });
        platforms_.push_back(button);
    }
    addFormRow(form, QStringLiteral("Platform"), {platformBox}, kEditorLabelWidth);

    destination_ = makeChoiceCombo(streamDestinationKinds, "None", 260);
    addFormRow(form, QStringLiteral("Destination"), {destination_}, kEditorLabelWidth);
    server_ = new QLineEdit;
    server_->setObjectName(QStringLiteral("streamServer"));
    server_->setMinimumWidth(400);
    addFormRow(form, QStringLiteral("Server (URL)"), {server_}, kEditorLabelWidth);
    key_ = new QLineEdit;
    key_->setObjectName(QStringLiteral("streamKey"));
    key_->setMinimumWidth(300);
    key_->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    showKey_ = new QPushButton(QStringLiteral("Show"));
    showKey_->setCheckable(true);
    // Without focus of its own, the button leaves the cursor in the key field when clicked.
    showKey_->setFocusPolicy(Qt::NoFocus);
    showKey_->setToolTip(QStringLiteral("Show the stream key as text"));
    auto* advanced = new QPushButton(QStringLiteral("Advanced"));
    addFormRow(form, QStringLiteral("Stream Name or Key"), {key_, showKey_, advanced}, kEditorLabelWidth);
    platformHint_ = hintRow(form);
    platformHint_->setObjectName(QStringLiteral("platformHint"));

    picture_ = new QComboBox;
    // The order matters: showQuality() selects index 0 for landscape and 1 for vertical, while the
    // handler below tells them apart by the Vertical prefix of the data.
    picture_->addItem(QStringLiteral("Landscape 16:9"), QStringLiteral("Original"));
    picture_->addItem(QStringLiteral("Vertical 9:16 (centre of the picture)"), QStringLiteral("Vertical (9:16)"));
    picture_->setFixedWidth(250);
    addFormRow(form, QStringLiteral("Picture"), {picture_}, kEditorLabelWidth);
    // Left empty here; showQuality() fills it, since its entries carry input titles that can
    // change.
    pictureFrom_ = new QComboBox;
    pictureFrom_->setFixedWidth(260);
    addFormRow(form, QStringLiteral("Picture From"), {pictureFrom_}, kEditorLabelWidth);
    pictureHint_ = hintRow(form);
    pictureHint_->setObjectName(QStringLiteral("pictureHint"));
    useStream1_ = new QCheckBox(QStringLiteral("Use Stream 1 Quality"));
    addFormRow(form, QString(), {useStream1_}, kEditorLabelWidth);
    quality_ = new QComboBox;
    quality_->setObjectName(QStringLiteral("streamQuality"));
    quality_->setFixedWidth(360);
    quality_->setMaxVisibleItems(24);
    gear_ = new QPushButton;
    gear_->setIcon(makeIcon(QStringLiteral("gear"), QColor(0xD8, 0xDA, 0xDD), 16));
    gear_->setFixedWidth(26);
    gear_->setToolTip(QStringLiteral("Streaming Quality (all settings)"));
    addFormRow(form, QStringLiteral("Quality"), {quality_, gear_}, kEditorLabelWidth);
    qualityHint_ = hintRow(form);
    qualityHint_->setObjectName(QStringLiteral("qualityHint"));
    // The grid does not grow a wrapped label by itself: room for its two lines.
    qualityHint_->setMinimumHeight(qualityHint_->fontMetrics().lineSpacing() * 2 + 2);

    application_ = makeChoiceCombo(options::kStreamingEngines, "FFMPEG", 110);
    application_->setEnabled(false);
    application_->setToolTip(QString::fromUtf8(options::kStreamingEngineTip.data(),
                                               qsizetype(options::kStreamingEngineTip.size())));
    hwEncoder_ = new QCheckBox(QStringLiteral("Use Hardware Encoder"));
    addFormRow(form, QStringLiteral("Application"), {application_, hwEncoder_}, kEditorLabelWidth);

    connect(destination_, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_)
            setDestination(comboValue(destination_));
    });
    // textEdited comes from typing, not from setText(), so showDestination() can blank the field
    // without losing the stored server. The slot gets the trimmed text while the field keeps what
    // was typed. The key below works the same way.
    connect(server_, &QLineEdit::textEdited, this, [this](const QString& text) {
        slot().url = text.trimmed().toStdString();
        updateRows();
    });
    connect(key_, &QLineEdit::textEdited, this, [this](const QString& text) {
        slot().key = text.trimmed().toStdString();
        updateRows();
    });
    connect(showKey_, &QPushButton::toggled, this, [this](bool shown) {
        key_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::PasswordEchoOnEdit);
        showKey_->setText(shown ? QStringLiteral("Hide") : QStringLiteral("Show"));
    });
    // slot() is evaluated at the click, so the dialog gets the stream selected then, not the one
    // selected when the form was built.
    connect(advanced, &QPushButton::clicked, this, [this] { editStreamAdvanced(this, slot()); });
    connect(application_, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_)
            slot().application = comboValue(application_);
    });
    connect(hwEncoder_, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_)
            slot().hwEncoder = on;
    });
    connect(quality_, &QComboBox::currentIndexChanged, this, [this] {
        if (loading_)
            return;
        const std::string name = comboValue(quality_);
        if (name.empty())
            return;  // the heading
        // Holding name by reference is fine, as editQuality() runs the lambda before it returns. A
        // name without a preset changes the name alone and keeps the current figures.
        editQuality([&name](StreamingQualitySettings& q, std::string& qualityName) {
            qualityName = name;
            if (const StreamingQualityPreset* preset = findQualityPreset(streamingProfiles, name))
                applyQualityPreset(q, *preset);
        });
    });
    connect(picture_, &QComboBox::currentIndexChanged, this, [this] {
        if (loading_)
            return;
        const bool vertical = comboValue(picture_).starts_with("Vertical");
        editQuality([vertical](StreamingQualitySettings& q, std::string& name) {
            // Stored even when the name has no counterpart in the other orientation, so a quality
            // of its own name can still turn vertical.
            q.aspect = vertical ? "Vertical (9:16)" : "Original";
            // A level's or a preset's name follows the orientation; a name of
            // its own keeps its figures.
            const std::string target(orientedQuality(name, vertical));
            if (target.empty())
                return;
            name = target;
            if (const StreamingQualityPreset* preset = findQualityPreset(streamingProfiles, target))
                applyQualityPreset(q, *preset);
        });
    });
    connect(pictureFrom_, &QComboBox::currentIndexChanged, this, [this] {
        if (loading_)
            return;
        const std::string source = comboValue(pictureFrom_);
        editQuality([&source](StreamingQualitySettings& q, std::string&) { q.source = source; });
    });
    connect(useStream1_, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_)
            return;
        // Has to come before the flag is cleared: useOwnQuality() copies Stream 1's settings only
        // while useStream1Quality is still set. The other way round, the stream would show
        // whatever it had stored earlier.
        if (!on)
            useOwnQuality();
        slot().useStream1Quality = on;
        refresh();
    });
    connect(gear_, &QPushButton::clicked, this, &StreamingSettingsWin::openQualityDialog);
}

// Expects loading_ to be set by the caller: setCurrentIndex() can emit currentIndexChanged, whose
// handler would otherwise store the shown entry and refresh again.
void StreamingSettingsWin::showDestination()
{
    const StreamingDestination& d = slot();
    const bool multi = d.destination == kMultiBitrateName;
    for (size_t k = 0; k < platforms_.size(); ++k)
        platforms_[k]->setOn(streamPlatforms[k].kind == d.destination);
    // findData() gives -1 for a name the list lacks; the first entry is shown then, while the slot
    // keeps its name.
    destination_->setCurrentIndex(std::max(destination_->findData(qtext(d.destination)), 0));
    // For the multi-bitrate destination both fields are blank and locked, but the slot's own url
    // and key are left as they are.
    server_->setText(multi ? QString() : qtext(d.url));
    server_->setPlaceholderText(multi ? QStringLiteral("Same server as Stream 1")
                                      : qtext(serverPlaceholder(d.destination)));
    key_->setText(multi ? QString() : qtext(d.key));
    key_->setPlaceholderText(multi ? QStringLiteral("Stream 1 key \u2014 %i in it becomes the stream number")
                                   : QString());
    const bool editable = d.destination != "None" && !multi;
    server_->setEnabled(editable);
    key_->setEnabled(editable);
    const QString hint = d.destination == "Custom SRT Server"
                             ? QStringLiteral("SRT: srt://host:port, with ?streamid=\u2026 / &passphrase=\u2026 when "
                                              "the server asks for them.")
                             : qtext(streamHelpLine(d.destination));
    platformHint_->setText(hint);
    platformHint_->setVisible(!hint.isEmpty());
}

// Fills and selects in combo boxes, so loading_ has to be set here too. It shows what
// effectiveQuality() and shownQualityName() report, not the slot's raw fields.
void StreamingSettingsWin::showQuality()
{
    const StreamingDestination& d = slot();
    const int s = stream_;
    // Index 0 is Stream 1 itself, which has no other stream to follow, so the box appears from
    // index 1 on.
    useStream1_->setVisible(s >= 1 && d.destination != kMultiBitrateName);
    useStream1_->setChecked(d.useStream1Quality);
    const StreamingQualitySettings q = effectiveQuality(s);
    const std::string name = shownQualityName(profile(), s);
    const StreamingQualityPreset* preset = findQualityPreset(streamingProfiles, name);
    // Either sign is enough: the aspect says Vertical, or the named preset is taller than wide, as
    // 1080 by 1920 would be.
    const bool vertical = q.aspect.starts_with("Vertical") || (preset && preset->width < preset->height);
    picture_->setCurrentIndex(vertical ? 1 : 0);

    // Rebuilt on each call so that the labels carry the current input titles. The data is the bare
    // "Output n" that the handler stores as the source; an empty or unknown source selects Output
    // 1.
    pictureFrom_->clear();
    for (int k = 0; k < 8; ++k)
        pictureFrom_->addItem(outputLabel(engine_.store(), k), QStringLiteral("Output %1").arg(k + 1));
    pictureFrom_->setCurrentIndex(std::max(pictureFrom_->findData(q.source.empty() ? QStringLiteral("Output 1")
                                                                                     : qtext(q.source)),
                                           0));
    const QString pictureHint =
        vertical ? QStringLiteral("The middle of the picture, as tall as it is, for phone platforms (Shorts, VK "
                                  "Clips \u2026). To frame it differently, set one of Outputs 2\u20138 (Settings \u25B8 "
                                  "Outputs) to an input laid out for it and choose that Output here.")
                 : QString();
    pictureHint_->setText(pictureHint);
    pictureHint_->setVisible(vertical);
    fillQualityList(vertical, name);

    // The locked controls keep showing their values. The list's element type is spelled out
    // because the pointers are of different classes and could not be deduced to one.
    const bool fixed = followsStream1(profile(), s) || d.destination == "None";
    for (QWidget* w : std::initializer_list<QWidget*>{picture_, pictureFrom_, quality_, gear_})
        w->setEnabled(!fixed);

    // Stays empty for None. A quality that belongs to a bandwidth level gets its connection named
    // first; the upload figure is worked out from video and sound together.
    QString hint;
    if (d.destination != "None") {
        const StreamFigures f = streamFigures(s);
        const BandwidthLevel* level = bandwidthLevelOf(name);
        hint = (level ? QStringLiteral("For ") + QString::fromUtf8(level->connection.data(),
                                                                    qsizetype(level->connection.size()))
                            + QStringLiteral(". ")
                      : QString())
               + QStringLiteral("Sends ") + QString::number(f.width) + QStringLiteral("\u00D7")
               + QString::number(f.height) + QStringLiteral(" at ") + mbpsText(f.videoKbps)
               + QStringLiteral(" Mbit/s video + ") + QString::number(f.audioKbps)
               + QStringLiteral(" kbit/s sound: needs an upload of at least ")
               + QString::number(requiredUploadMbps(f.videoKbps, f.audioKbps)) + QStringLiteral(" Mbit/s")
               + (followsStream1(profile(), s) ? QStringLiteral(" (Stream 1's quality)") : QString())
               + QStringLiteral(".");
    }
    qualityHint_->setText(hint);
}

void StreamingSettingsWin::showApplication()
{
    const StreamingDestination& d = slot();
    const int app = application_->findData(qtext(d.application));
    // An application the list lacks selects index 1 here, not the first entry as in the other
    // lists.
    application_->setCurrentIndex(app >= 0 ? app : 1);
    const std::string hardware = outputs_.encoderAvailability().first;
    hwEncoder_->setToolTip(hardware.empty() ? QStringLiteral("No hardware encoder detected (software encoder is used)")
                                            : QStringLiteral("Hardware encoder: ") + qtext(hardware));
    showHardwareChoice(hwEncoder_, d.hwEncoder);
    const bool liveLan = d.destination == "LiveLAN";
    // Written on every call, so the LiveLAN note goes away once another destination is shown.
    message_->setText(liveLan ? QStringLiteral("LiveLAN: the stream is served by the Web Controller at /livelan")
                              : QString());
    message_->setStyleSheet(liveLan ? QStringLiteral("color:#8FD18F;") : QStringLiteral("color:#FF8A80;"));
}

void StreamingSettingsWin::setDestination(const std::string& name)
{
    StreamingDestination& d = slot();
    // A hand-typed server stays; a preset one follows the destination.
    if (d.url.empty() || d.url == presetUrl(d))
        d.url = defaultServerUrl(name);
    d.destination = name;
    refresh();
}

void StreamingSettingsWin::choosePlatform(int row)
{
    if (row < 0 || row >= int(streamPlatforms.size()))
        return;
    const std::string kind(streamPlatforms[size_t(row)].kind);
    StreamingDestination& d = slot();
    // A server typed for another platform does not carry over.
    if (!d.url.empty() && d.url != presetUrl(d) && kind != d.destination)
        d.url.clear();
    setDestination(kind);
    // With the default server in place the key is the next thing to enter. Without a default, or
    // with a typed server that was kept, the cursor goes to the server field.
    const std::string preset = defaultServerUrl(kind);
    if (!preset.empty() && slot().url == preset)
        key_->setFocus();
    else
        server_->setFocus();
}

// Lists the bandwidth levels first and the full set of presets below them. A preset can stand in
// both parts with the same data, and findData() returns the first match, so the level's entry is
// the one selected. Needs loading_ set, as clearing and refilling changes the current index.
void StreamingSettingsWin::fillQualityList(bool vertical, const std::string& name)
{
    quality_->clear();
    for (const BandwidthLevel& level : bandwidthLevels) {
        const std::string_view presetName = vertical ? level.verticalQuality : level.quality;
        const StreamingQualityPreset* preset =
            presetName.empty() ? nullptr : findQualityPreset(streamingProfiles, presetName);
        // A level without a quality for this orientation, or with one that names no known preset,
        // is left out.
        if (!preset)
            continue;
        quality_->addItem(QString::fromUtf8(level.level.data(), qsizetype(level.level.size()))
                              + QStringLiteral(" \u2014 ") + QString::number(preset->width) + QStringLiteral("\u00D7")
                              + QString::number(preset->height) + QStringLiteral(", ")
                              + mbpsText(preset->videoKbps) + QStringLiteral(" Mbit/s"),
                          QString::fromUtf8(presetName.data(), qsizetype(presetName.size())));
    }
    quality_->insertSeparator(quality_->count());
    quality_->addItem(QStringLiteral("All presets (vMix names)"), QString());
    // Disabling a single row needs the standard item model. With another model the heading could
    // be picked, and the quality handler would ignore it for its empty data.
    if (auto* model = qobject_cast<QStandardItemModel*>(quality_->model()))
        model->item(quality_->count() - 1)->setEnabled(false);
    for (const StreamingQualityPreset& preset : streamingProfiles) {
        const QString text = QString::fromUtf8(preset.name.data(), qsizetype(preset.name.size()));
        quality_->addItem(text, text);
    }
    // A name that matches no preset is in neither part; without an entry of its own, findData()
    // would fail and the first row would be shown instead.
    if (!findQualityPreset(streamingProfiles, name))
        quality_->addItem(qtext(name), qtext(name));
    quality_->setCurrentIndex(std::max(quality_->findData(qtext(name)), 0));
}

// Makes the current stream's settings its own. The loop fills qualities up to kStreamSlots with
// copies of the profile's common quality, so each slot has an entry to index afterwards; it runs
// even when the stream does not follow Stream 1.
void StreamingSettingsWin::useOwnQuality()
{
    StreamingProfile& p = profile();
    while (p.qualities.size() < size_t(kStreamSlots))
        p.qualities.push_back(p.quality);
    StreamingDestination& d = slot();
    // Settings and name are copied together, so they still belong together after the split.
    // Clearing the flag makes a second call leave the stream's later changes alone.
    if (stream_ >= 1 && d.useStream1Quality) {
        p.qualities[size_t(stream_)] = p.qualities[0];
        d.quality = p.destinations[0].quality;
        d.useStream1Quality = false;
    }
}

// The way the picture, source and quality lists change a stream. The edit runs at once on this
// stream's settings and name, after useOwnQuality() has made sure that the entry exists and is no
// longer tied to Stream 1.
void StreamingSettingsWin::editQuality(const std::function<void(StreamingQualitySettings&, std::string&)>& edit)
{
    useOwnQuality();
    StreamingProfile& p = profile();
    edit(p.qualities[size_t(stream_)], slot().quality);
    // Stream 1's quality also serves as the profile's common one. base takes the shared settings
    // from p.quality before it replaces it, so the slot's copies of them do not overwrite the
    // profile's.
    if (stream_ == 0) {
        StreamingQualitySettings base = p.qualities[0];
        takeSharedSettings(base, p.quality);
        p.quality = base;
    }
    refresh();
}

// The dialog works on copies, so leaving it without OK changes nothing but the filling up of
// qualities. showQuality() disables the gear while the stream follows Stream 1, so there is
// nothing to detach here.
void StreamingSettingsWin::openQualityDialog()
{
    StreamingProfile& p = profile();
    while (p.qualities.size() < size_t(kStreamSlots))
        p.qualities.push_back(p.quality);
    std::string name = slot().quality;
    StreamingQualitySettings working = p.qualities[size_t(stream_)];
    // The profile's shared settings replace the slot's copies, so the dialog opens with the
    // profile's values.
    takeSharedSettings(working, p.quality);
    if (!editStreamingQuality(this, working, name))
        return;
    // profile() is asked again instead of reusing p, so no reference is held across the dialog's
    // run.
    StreamingProfile& after = profile();
    after.qualities[size_t(stream_)] = working;
    // The shared settings go back to the profile from whichever stream was edited; the whole
    // quality does so just for Stream 1.
    takeSharedSettings(after.quality, working);
    if (stream_ == 0)
        after.quality = working;
    slot().quality = name;
    refresh();
}

}  // namespace kvn
