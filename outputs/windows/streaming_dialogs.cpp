// The two modal dialogs of the stream editor: Advanced (user name,
// password, user agent) and Streaming Quality (every field of a quality).
#include "model/default_settings.h"
#include "model/streaming_presets.h"
#include "outputs/option_lists.h"
#include "outputs/windows/form_helpers.h"
#include "outputs/windows/streaming_settings.h"
#include "outputs/windows/window_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace kvn {

namespace {

// Offered in the Advanced dialog. The agent preselected for a destination that has none is written
// out again in editStreamAdvanced, so a change to the first entry must be made there too.
constexpr std::string_view kUserAgents[] = {"FMLE/3.0", "Wirecast/FM 1.0"};
constexpr std::string_view kVideoFormats[] = {"H264", "AV1", "HEVC"};
constexpr std::string_view kVideoProfiles[] = {"Baseline", "Main", "High"};
constexpr std::string_view kAudioFormats[] = {"AAC"};

// Passing the box to the constructor installs the grid as its layout and makes the box its owner,
// so callers use the pointer and never delete it.
QGridLayout* formGrid(QGroupBox* box)
{
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(6);
    return grid;
}

}  // namespace

// Writes to the caller's destination only after OK, so a return of false means nothing was
// changed. The window lives on the stack, so the fields have to be read before this function
// returns.
bool editStreamAdvanced(QWidget* parent, StreamingDestination& destination)
{
    Window dialog(QStringLiteral("Advanced"), 380, 0, parent, false);
    auto* group = new QGroupBox(QStringLiteral("Stream"), dialog.body);
    QGridLayout* grid = formGrid(group);
    auto* user = new QLineEdit(qtext(destination.username));
    user->setMinimumWidth(220);
    auto* password = new QLineEdit(qtext(destination.password));
    // Masks the display alone: text() still gives the real characters afterwards.
    password->setEchoMode(QLineEdit::Password);
    password->setMinimumWidth(220);
    // An empty agent is shown as FMLE/3.0. OK stores what the combo holds, so confirming the
    // dialog also fills in an agent that was empty.
    QComboBox* agent =
        makeChoiceCombo(kUserAgents, destination.userAgent.empty() ? "FMLE/3.0" : destination.userAgent, 220);
    addFormRow(grid, QStringLiteral("Username"), {user}, 80);
    addFormRow(grid, QStringLiteral("Password"), {password}, 80);
    addFormRow(grid, QStringLiteral("User Agent"), {agent}, 80);
    dialog.bodyLayout->addWidget(group);
    QObject::connect(dialog.addButton(QStringLiteral("OK"), true, false), &QPushButton::clicked, &dialog,
                     &QDialog::accept);
    QObject::connect(dialog.addButton(QStringLiteral("Cancel"), false, false), &QPushButton::clicked, &dialog,
                     &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // As typed: a password may begin or end with blanks.
    destination.username = user->text().toStdString();
    destination.password = password->text().toStdString();
    destination.userAgent = comboValue(agent);
    return true;
}

// Turns hand-typed text into a usable bit rate. Text that is not a whole number, a number too
// large for int, zero and negatives all become 2500, and smaller positive rates are raised to 50.
// So "6000" gives 6000, "abc" and "0" give 2500, and "30" gives 50.
int videoKbpsOf(const QString& text)
{
    bool ok = false;
    int kbps = text.trimmed().toInt(&ok);
    if (!ok || kbps < 1)
        kbps = 2500;
    return std::max(kbps, 50);
}

// Both quality and name are read on entry and replaced together on Save; on Cancel neither is
// touched. All editing happens on the copy q, which also keeps any field that has no control here.
bool editStreamingQuality(QWidget* parent, StreamingQualitySettings& quality, std::string& name)
{
    StreamingQualitySettings q = quality;
    // A name that matches a preset outranks the stored numbers, so the controls open with the
    // preset's values. Without a match the stored quality is shown as it is.
    if (const StreamingQualityPreset* preset = findQualityPreset(streamingProfiles, name))
        applyQualityPreset(q, *preset);

    Window dialog(QStringLiteral("Streaming Quality"), 680, 0, parent, false);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    QComboBox* videoRate = makeNumberCombo(options::kVideoBitRates, q.videoKbps, 80);
    // Must come before setEditText, which has no effect on a combo that is not editable. Setting
    // the text then shows the exact rate even when it is not one of the listed ones.
    videoRate->setEditable(true);
    videoRate->setEditText(QString::number(q.videoKbps));
    // The bounds given here, 16 to 7680 across and 16 to 4320 down, are what the size read back
    // after Save relies on.
    QSpinBox* width = makeSpinBox(q.width, 16, 7680, 60);
    QSpinBox* height = makeSpinBox(q.height, 16, 4320, 60);
    QComboBox* audioRate = makeNumberCombo(options::kAudioBitRates, q.audioKbps, 70);
    first->addWidget(new QLabel(QStringLiteral("Video Bit Rates")));
    first->addWidget(videoRate);
    first->addSpacing(10);
    first->addWidget(new QLabel(QStringLiteral("Encode Size")));
    first->addWidget(width);
    first->addWidget(new QLabel(QStringLiteral("X")));
    first->addWidget(height);
    first->addSpacing(10);
    first->addWidget(new QLabel(QStringLiteral("Audio Bit Rate")));
    first->addWidget(audioRate);
    first->addStretch(1);
    dialog.bodyLayout->addLayout(first);

    auto* second = new QHBoxLayout;
    auto* video = new QGroupBox(QStringLiteral("Video"), dialog.body);
    QGridLayout* videoGrid = formGrid(video);
    // Builds one labelled combo row and hands back the combo, so that its value can be read once
    // the dialog has closed.
    const auto choice = [](QGridLayout* grid, const QString& label, std::span<const std::string_view> list,
                           const std::string& value) {
        QComboBox* box = makeChoiceCombo(list, value, 120);
        addFormRow(grid, label, {box}, 120);
        return box;
    };
    QComboBox* source = choice(videoGrid, QStringLiteral("Source"), options::kOutputSources, q.source);
    QComboBox* format = choice(videoGrid, QStringLiteral("Format"), kVideoFormats, q.format);
    QComboBox* profile = choice(videoGrid, QStringLiteral("Profile"), kVideoProfiles, q.profile);
    QComboBox* level = choice(videoGrid, QStringLiteral("Level"), options::kH264Levels, q.level);
    QComboBox* preset = choice(videoGrid, QStringLiteral("Preset"), options::kX264Presets, q.preset);
    QComboBox* aspect = choice(videoGrid, QStringLiteral("Aspect Ratio / Crop"), options::kAspectCrops, q.aspect);
    auto* audio = new QGroupBox(QStringLiteral("Audio"), dialog.body);
    QGridLayout* audioGrid = formGrid(audio);
    // There is one audio format, so the row is for information: it is disabled, its pointer is not
    // kept and nothing is read back from it.
    choice(audioGrid, QStringLiteral("Format"), kAudioFormats, "AAC")->setEnabled(false);
    QComboBox* channels = choice(audioGrid, QStringLiteral("Channels"), options::kStreamAudioChannels, q.channels);
    // rowCount() is the index just past the last row. Giving that empty row the stretch keeps the
    // two audio rows at the top beside the taller video column.
    audioGrid->setRowStretch(audioGrid->rowCount(), 1);
    second->addWidget(video, 1);
    second->addWidget(audio, 1);
    dialog.bodyLayout->addLayout(second);

    auto* shared = new QGroupBox(QStringLiteral("Settings shared across all streams"), dialog.body);
    QGridLayout* sharedGrid = formGrid(shared);
    QComboBox* keyframe = makeChoiceCombo(keyframeChoices(), q.keyframe, 120);
    addFormRow(sharedGrid, QStringLiteral("Keyframe Frequency"), {keyframe}, 120);
    // The delay is stored as a double but chosen in whole seconds, so the fraction is cut off for
    // the lookup: 2.5 is looked up as 2.
    QComboBox* delay = makeNumberCombo(options::kStreamDelays, int(q.delay), 70);
    addFormRow(sharedGrid, QStringLiteral("Stream Delay"), {delay, new QLabel(QStringLiteral("seconds"))}, 120);
    // Offers 1 to 32 threads.
    std::vector<int> threadCounts(32);
    std::iota(threadCounts.begin(), threadCounts.end(), 1);
    QComboBox* threads = makeNumberCombo(threadCounts, q.threads, 70);
    addFormRow(sharedGrid, QStringLiteral("Threads"), {threads}, 120);
    QComboBox* buffer = makeNumberCombo(options::kNetworkBuffers, q.networkBuffer, 70);
    addFormRow(sharedGrid, QStringLiteral("Network Buffer"), {buffer, new QLabel(QStringLiteral("seconds"))}, 120);
    auto* strictCbr = new QCheckBox(QStringLiteral("Strict CBR"));
    auto* nalCbr = new QCheckBox(QStringLiteral("NAL CBR"));
    auto* aligned = new QCheckBox(QStringLiteral("Keyframe Aligned"));
    strictCbr->setChecked(q.strictCbr);
    nalCbr->setChecked(q.nalCbr);
    aligned->setChecked(q.keyframeAligned);
    addFormRow(sharedGrid, QString(), {strictCbr, nalCbr, aligned}, 120);
    dialog.bodyLayout->addWidget(shared);

    QObject::connect(dialog.addButton(QStringLiteral("Save"), true, false), &QPushButton::clicked, &dialog,
                     &QDialog::accept);
    QObject::connect(dialog.addButton(QStringLiteral("Cancel"), false, false), &QPushButton::clicked, &dialog,
                     &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    // Goes through QString for its number parsing, where text that is not a number gives 0.
    const auto number = [](const QComboBox* box) { return QString::fromStdString(comboValue(box)); };
    // Taken from the edit field, since a typed rate need not be a list entry; videoKbpsOf deals
    // with whatever was typed.
    q.videoKbps = videoKbpsOf(videoRate->currentText());
    q.width = width->value();
    q.height = height->value();
    q.audioKbps = number(audioRate).toInt();
    q.source = comboValue(source);
    q.format = comboValue(format);
    q.profile = comboValue(profile);
    q.level = comboValue(level);
    q.preset = comboValue(preset);
    q.aspect = comboValue(aspect);
    q.channels = comboValue(channels);
    q.keyframe = comboValue(keyframe);
    q.delay = number(delay).toDouble();
    q.threads = number(threads).toInt();
    q.networkBuffer = number(buffer).toInt();
    q.strictCbr = strictCbr->isChecked();
    q.nalCbr = nalCbr->isChecked();
    q.keyframeAligned = aligned->isChecked();
    quality = q;
    // Derived from the values just saved, not from the name passed in, so a preset whose numbers
    // were edited is named afresh.
    name = qualityName(q);
    return true;
}

}  // namespace kvn
