// The Audio page: how new inputs start out in the mixer, how the mixer
// panels look, the default input delay and solo mode. Gap handling, the
// master sample rate and the recording-audio rows only show what is stored:
// the program mixes at 48 kHz and each output picks its own audio.
#include "ui/kit/settings_widgets.h"
#include "ui/settings/page_controls.h"
#include "ui/settings/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace kvn {

namespace {

// Used by every labelled row, also those inside the voice and advanced blocks, so that their
// controls start in one column.
constexpr int kAudioLabelWidth = 175;

const QString kVoiceTip = QStringLiteral("Voice Shortcuts are not available in Kavren yet");
// Shared by the Recording Audio and Format rows, which are both shown fixed for this reason.
const QString kOutputsChooseAudioTip =
    QStringLiteral("Kavren chooses the audio of each output itself: Recording Setup \u25B8 Audio, Streaming quality "
                   "\u25B8 Channels, Output Settings \u25B8 Audio Channels");

// The choices of the fixed Recording Audio row, 19 in all: five fixed texts, one for each bus from
// "Bus A" to "Bus G", then seven channel combinations.
QStringList recordingAudioItems()
{
    QStringList items{QStringLiteral("None"), QStringLiteral("Kavren Audio"), QStringLiteral("Kavren Audio - 16Ch"),
                      QStringLiteral("Kavren Audio - A B"), QStringLiteral("Kavren Audio - A B C D")};
    for (char bus = 'A'; bus <= 'G'; ++bus)
        items << QStringLiteral("Kavren Audio - Bus %1").arg(QLatin1Char(bus));
    items << QStringLiteral("Kavren Audio - C D") << QStringLiteral("Kavren Audio - D E")
          << QStringLiteral("Kavren Audio - D E F G") << QStringLiteral("Kavren Audio - F G")
          << QStringLiteral("Kavren Audio - M A") << QStringLiteral("Kavren Audio - M A B")
          << QStringLiteral("Kavren Audio - M A B C 8Ch");
    return items;
}

}  // namespace

QWidget* SettingsWindow::buildAudio()
{
    const auto [page, layout] = pageFrame();
    // Adds one named check box to the page and returns it, so that a caller can go on to set a
    // tooltip, as the first call does. The name becomes a handle for finding the widget and is not
    // shown to the user.
    const auto box = [this, layout](const QString& label, const char* name, SettingsField<bool> field) {
        return addNamed(layout, chk(label, std::move(field)), name);
    };
    // The field is a function that returns a reference into whichever AppSettings it is given. One
    // lambda therefore serves both to read the value and to write it, and it is not tied to a
    // particular copy of the settings.
    box(QStringLiteral("Automatically Mix Audio"), "audio.autoMix",
        [](AppSettings& s) -> bool& { return s.audio.autoMix; })
        ->setToolTip(QStringLiteral("Default for new inputs: each input has its own Auto Mix (Audio Mixer / Input "
                                    "Settings \u25B8 General)"));
    box(QStringLiteral("Show Master Audio Meter in Main Window"), "audio.showMasterMeter",
        [](AppSettings& s) -> bool& { return s.audio.showMasterMeter; });
    box(QStringLiteral("Show Audio Meter next to Inputs"), "audio.showMeterNextToInputs",
        [](AppSettings& s) -> bool& { return s.audio.showMeterNextToInputs; });
    box(QStringLiteral("Hide Audio Mixers based on selected Category"), "audio.hideMixersByCategory",
        [](AppSettings& s) -> bool& { return s.audio.hideMixersByCategory; });
    box(QStringLiteral("Disable Mouse Scroll Wheel on Audio Mixers"), "audio.disableScroll",
        [](AppSettings& s) -> bool& { return s.audio.disableScroll; });
    box(QStringLiteral("Fade To Black includes Audio"), "audio.ftbIncludesAudio",
        [](AppSettings& s) -> bool& { return s.audio.ftbIncludesAudio; });
    box(QStringLiteral("Enable Notification Sounds (for Video Call messages etc)"), "audio.notificationSounds",
        [](AppSettings& s) -> bool& { return s.audio.notificationSounds; });

    addSection(layout, QString());
    QHBoxLayout* delay = settingsRow(layout, QStringLiteral("Default Input Audio Delay"), kAudioLabelWidth);
    // Whole milliseconds from 0 to 5000, in steps of 10.
    QDoubleSpinBox* delaySpin =
        dspin(0, 5000, 10, 0, [](AppSettings& s) -> double& { return s.audio.defaultDelay; }, 70);
    delaySpin->setObjectName(QStringLiteral("audio.defaultDelay"));
    delay->addWidget(delaySpin);
    delay->addWidget(greyNote(QStringLiteral("milliseconds")));
    delay->addStretch(1);
    QHBoxLayout* gap = settingsRow(layout, QStringLiteral("Audio Gap Handling"), kAudioLabelWidth);
    // shownFixed leaves the stored value visible but not open to change, with the tip as the
    // reason. The combo keeps its field, so a stored "Resample" is still displayed as such
    // although the mixer does not follow it.
    gap->addWidget(shownFixed(cmb({QStringLiteral("Drop"), QStringLiteral("Resample")},
                             [](AppSettings& s) -> std::string& { return s.audio.gapHandling; }, 120),
                         QStringLiteral("Kavren keeps live audio in sync by dropping / repeating samples (Drop)")));
    gap->addStretch(1);
    QHBoxLayout* solo = settingsRow(layout, QStringLiteral("Default Input Solo Mode"), kAudioLabelWidth);
    solo->addWidget(chk(QStringLiteral("PFL"), [](AppSettings& s) -> bool& { return s.audio.soloPfl; }));
    solo->addWidget(
        chk(QStringLiteral("Meters Pre-Fader"), [](AppSettings& s) -> bool& { return s.audio.metersPreFader; }));
    solo->addStretch(1);

    addSection(layout, QStringLiteral("Voice Shortcuts"));
    layout->addWidget(greyNote(
        QStringLiteral("Voice Shortcuts are not available in Kavren yet (no speech recognition engine is built in).")));
    // The whole voice block sits in one widget, so that a single shownFixed call at its end covers
    // all the rows with one tip instead of wrapping each control.
    auto* voice = new QWidget;
    auto* voiceLayout = new QVBoxLayout(voice);
    // No margins of its own, or the rows of this nested layout would be indented against those of
    // the page.
    voiceLayout->setContentsMargins(0, 0, 0, 0);
    voiceLayout->setSpacing(4);
    QHBoxLayout* enabledRow = settingsRow(voiceLayout, QString(), kAudioLabelWidth);
    enabledRow->addWidget(chk(QStringLiteral("Enabled"), [](AppSettings& s) -> bool& { return s.audio.voice.enabled; }));
    enabledRow->addStretch(1);
    QHBoxLayout* sourceRow = settingsRow(voiceLayout, QStringLiteral("Audio Source"), kAudioLabelWidth);
    sourceRow->addWidget(cmb({QStringLiteral("SystemMicrophone"), QStringLiteral("Master"), QStringLiteral("Headphones"),
                              QStringLiteral("BusA"), QStringLiteral("BusB"), QStringLiteral("BusC"),
                              QStringLiteral("BusD"), QStringLiteral("BusE"), QStringLiteral("BusF"),
                              QStringLiteral("BusG")},
                             [](AppSettings& s) -> std::string& { return s.audio.voice.source; }, 160));
    sourceRow->addStretch(1);
    QHBoxLayout* confidenceRow = settingsRow(voiceLayout, QStringLiteral("Confidence"), kAudioLabelWidth);
    auto* confidence = new QSlider(Qt::Horizontal);
    confidence->setRange(0, 100);
    confidence->setFixedWidth(200);
    auto* confidenceText = new QLabel;
    confidenceText->setObjectName(QStringLiteral("audio.voice.confidence"));
    confidenceText->setFixedWidth(40);
    confidenceRow->addWidget(confidence);
    confidenceRow->addWidget(confidenceText);
    confidenceRow->addWidget(new QPushButton(QStringLiteral("Test")));
    confidenceRow->addStretch(1);
    // Writes to the window's edited copy, then refreshes the page; the percentage beside the
    // slider is set only by the refresher below, so without refreshAll it would stay at the old
    // number during a drag.
    connect(confidence, &QSlider::valueChanged, confidence, [this](int value) {
        edited_.audio.voice.confidence = value;
        refreshAll();
    });
    addRefresher([this, confidence, confidenceText] {
        // Without the blocker, setValue would emit valueChanged, and its handler would write the
        // slider's value back and start another refreshAll from inside this one.
        const QSignalBlocker block(confidence);
        // The slider holds whole numbers from 0 to 100 and limits what it is given to that range.
        // int() cuts a fraction, so 72.5 would read "72 %"; with the signals blocked, merely
        // showing a value this way does not alter the stored one.
        confidence->setValue(int(edited_.audio.voice.confidence));
        confidenceText->setText(QStringLiteral("%1 %").arg(int(edited_.audio.voice.confidence)));
    });
    layout->addWidget(shownFixed(voice, kVoiceTip));

    // A widget of its own, so that the heading and both rows appear and disappear together.
    auto* advanced = new QWidget;
    advanced->setObjectName(QStringLiteral("audio.advanced"));
    auto* advancedLayout = new QVBoxLayout(advanced);
    advancedLayout->setContentsMargins(0, 0, 0, 0);
    advancedLayout->setSpacing(4);
    addSection(advancedLayout, QStringLiteral("Advanced"));
    QHBoxLayout* rate = settingsRow(advancedLayout, QStringLiteral("Master Sample Rate"), kAudioLabelWidth);
    // Stored as a number, unlike the text combos around it. The row only displays the setting, so
    // choosing 44100 elsewhere does not change the mixing rate.
    rate->addWidget(shownFixed(cmbInt({44100, 48000}, [](AppSettings& s) -> int& { return s.audio.sampleRate; }, 120),
                          QStringLiteral("Kavren mixes at 48 kHz; devices with other rates are resampled")));
    rate->addStretch(1);
    QHBoxLayout* bits = settingsRow(advancedLayout, QStringLiteral("Master Bit Rate"), kAudioLabelWidth);
    // Not wrapped in shownFixed like the sample rate above: this choice can be edited.
    QComboBox* bitRate = cmb({QStringLiteral("16 Bit PCM"), QStringLiteral("32 Bit Float")},
                             [](AppSettings& s) -> std::string& { return s.audio.bitRate; }, 120);
    bitRate->setObjectName(QStringLiteral("audio.bitRate"));
    bitRate->setToolTip(QStringLiteral("Sample format of the uncompressed audio Kavren records: WAV File Record, AVI, "
                                       "MultiCorder bus WAVs"));
    bits->addWidget(bitRate);
    bits->addStretch(1);
    // Hides only the widgets; the values stored for these rows stay as they are while the advanced
    // settings are off.
    showIf(advanced, [](const AppSettings& s) { return s.showAdvanced; });
    layout->addWidget(advanced);

    addSection(layout, QString());
    QHBoxLayout* recording = settingsRow(layout, QStringLiteral("Recording Audio"), kAudioLabelWidth);
    recording->addWidget(shownFixed(
        cmb(recordingAudioItems(), [](AppSettings& s) -> std::string& { return s.audio.recordingAudio; }, 240),
        kOutputsChooseAudioTip));
    recording->addStretch(1);
    QHBoxLayout* format = settingsRow(layout, QStringLiteral("Format"), kAudioLabelWidth);
    // The list has a single entry because the row is for display only.
    format->addWidget(shownFixed(cmb({QStringLiteral("48000 Hz 16 Bit 2 Channels")},
                                [](AppSettings& s) -> std::string& { return s.audio.format; }, 240),
                            kOutputsChooseAudioTip));
    format->addStretch(1);
    auto* picks = new QHBoxLayout;
    picks->addSpacing(183);
    picks->addWidget(greyNote(QStringLiteral(
        "Kavren picks the audio channels per output (Recording Setup, Streaming quality, Output Settings).")));
    picks->addStretch(1);
    layout->addLayout(picks);
    layout->addStretch(1);
    return page;
}

}  // namespace kvn
