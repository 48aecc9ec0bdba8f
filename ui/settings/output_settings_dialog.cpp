// The Output Settings dialog of one numbered output: its source, network
// senders, audio, alpha, resolution, levels, virtual camera, OMT quality and
// SRT sender, with the small "SRT Quality" dialog behind the gear button.
#include "model/option_tables.h"
#include "model/output_settings.h"
#include "model/store.h"
#include "model/streaming_presets.h"
#include "ui/kit/hardware_encoder_box.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/dialog_binders.h"
#include "ui/settings/fresh_combo.h"
#include "ui/settings/levels_ui.h"
#include "ui/settings/output_dialogs.h"
#include "ui/settings/output_widgets.h"
#include "ui/settings/settings_opening.h"
#include "ui/settings/settings_values.h"
#include "ui/settings/settings_window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace kvn {

namespace {

// Matches the eight names registerOutputDialogs adds. The range check in openOutputSettings runs
// before any slot is created, so a wrong number leaves the settings untouched.
constexpr int kOutputSlots = 8;
const QString kSrtHeadingStyle = QStringLiteral("font-weight:600;color:#fff;margin-top:8px;");

QLabel* heading(const QString& text, const QString& style)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(style);
    return label;
}

// The codec and rates of a named preset go with its name.
void takeQuality(SrtOutputSettings& srt, const std::string& name)
{
    // The name is stored whether or not a preset carries it; without a preset the codec and rates
    // stay as they were. Keyframe, CBR and stereo splitting are not part of a preset and are never
    // changed here.
    srt.quality = name;
    if (const StreamingQualityPreset* preset = findQualityPreset(outputQualityPresets, name)) {
        srt.codec = preset->codec == "HEVC" ? "HEVC" : "H264";
        srt.bitrate = preset->videoKbps;
        srt.audioBitrate = preset->audioKbps;
    }
}

// The gear's dialog: the codec and rates, saved under the name they make.
void editSrtQuality(QWidget* parent, SrtOutputSettings& srt)
{
    // Nothing is written to srt until Save, so Cancel needs no undo. The handlers capture locals
    // by reference, which holds because exec() returns before those locals go away.
    Window dialog(QStringLiteral("SRT Quality"), 430, 0, parent, false);
    QVBoxLayout* body = dialog.bodyLayout;
    body->addWidget(heading(QStringLiteral("Video"), QStringLiteral("font-weight:600;color:#fff;")));
    auto* codec = new QComboBox;
    codec->addItems({QStringLiteral("H264"), QStringLiteral("HEVC")});
    // The box is not editable, so a stored codec that is neither entry leaves the first one, H264,
    // selected, and Save then stores that.
    codec->setCurrentText(QString::fromStdString(srt.codec));
    settingsRow(body, QStringLiteral("Codec"), 190)->addWidget(codec);
    auto* bitrate = new QSpinBox;
    // The range has to come before the value: a new QSpinBox stops at 99 and would cut a rate such
    // as 2000. A stored rate outside 100-100000 is shown at the nearer limit, and Save keeps that
    // limit.
    bitrate->setRange(100, 100000);
    bitrate->setValue(srt.bitrate);
    bitrate->setObjectName(QStringLiteral("srtBitrate"));
    settingsRow(body, QStringLiteral("Bitrate (kbps)"), 190)->addWidget(bitrate);
    auto* keyframe = new QDoubleSpinBox;
    keyframe->setRange(0.5, 20);
    keyframe->setSingleStep(0.5);
    keyframe->setDecimals(1);
    keyframe->setValue(srt.keyframe);
    settingsRow(body, QStringLiteral("Keyframe Frequency (seconds)"), 190)->addWidget(keyframe);
    auto* cbr = new QCheckBox(QStringLiteral("CBR"));
    cbr->setChecked(srt.cbr);
    settingsRow(body, QString(), 190)->addWidget(cbr);
    body->addWidget(heading(QStringLiteral("Audio"), QStringLiteral("font-weight:600;color:#fff;")));
    auto* audio = new QSpinBox;
    audio->setRange(32, 512);
    audio->setValue(srt.audioBitrate);
    audio->setObjectName(QStringLiteral("srtAudioBitrate"));
    settingsRow(body, QStringLiteral("Bitrate (kbps)"), 190)->addWidget(audio);
    auto* split = new QCheckBox(QStringLiteral("Split Stereo Pairs into Separate Tracks (Bitrate is per track)"));
    split->setChecked(srt.splitStereo);
    split->setToolTip(QStringLiteral("Audio channels MA, MAB, MABC \u2026 always go as one stereo track per bus; "
                                     "Kavren's SRT input joins them into one input (Channel Matrix)"));
    body->addWidget(split);
    QPushButton* save = dialog.addButton(QStringLiteral("Save"), true, false);
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        srt.codec = codec->currentText().toStdString();
        srt.bitrate = bitrate->value();
        srt.keyframe = int(std::lround(keyframe->value()));  // halves away from zero
        srt.cbr = cbr->isChecked();
        srt.audioBitrate = audio->value();
        srt.splitStereo = split->isChecked();
        // Built from the fields assigned just above, so it must stay after them: H264, 2500 and
        // 128 give "H264 2.5mbps AAC 128kbps". Save replaces a preset's name this way even when no
        // value was changed.
        srt.quality = srtQualityName(QString::fromStdString(srt.codec), srt.bitrate, srt.audioBitrate).toStdString();
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.exec();
}

// The result can be empty, so the callers below test it before reading. It is looked up again
// after the dialog has run rather than kept, because growing or replacing the slots would leave
// old pointers dangling.
LevelPointers slotLevels(AppSettings& settings, int n) { return levelPointers(settings.outputs.slots, n); }

}  // namespace

QString srtQualityName(const QString& codec, int videoKbps, int audioKbps)
{
    // 999 gives "999kbps", 1000 gives "1mbps" and 12346 gives "12.35mbps"; the 'g' format drops
    // trailing zeros.
    const QString video = videoKbps < 1000 ? QStringLiteral("%1kbps").arg(videoKbps)
                                           : QStringLiteral("%1mbps").arg(QString::number(videoKbps / 1000.0, 'g', 4));
    // The two-argument arg() fills %1 and %2 in one pass, and the second call then fills the
    // lowest marker left, %3.
    return QStringLiteral("%1 %2 AAC %3kbps").arg(codec, video).arg(audioKbps);
}

void openOutputSettings(Store& store, int n)
{
    if (n < 0 || n >= kOutputSlots)
        return;
    // With a Settings window open this is its copy, so the slot shown may already differ from the
    // one in the store.
    const SettingsEditTarget* target = settingsEditTarget();
    AppSettings& settings = target ? *target->settings : store.settings;
    // Slot n must exist before it is copied below: with one slot and n = 3, three default slots
    // are added. They stay even if the dialog is cancelled.
    while (int(settings.outputs.slots.size()) < n + 1)
        settings.outputs.slots.emplace_back();  // in place, unannounced
    // The controls edit this copy; OK writes it back whole and Cancel just drops it. It is
    // declared before the dialog so that it outlives the controls and binders holding references
    // to its fields.
    OutputSlot working = settings.outputs.slots[std::size_t(n)];
    // Read from the store even when a Settings window's copy is being edited, because the levels
    // controls can change the live picture before OK. The pair is what closing without OK
    // restores; if the store has no such slot yet, 0 and 255 stand in for it.
    const LevelPointers liveAtOpening = slotLevels(store.settings, n);
    const std::pair<int, int> openedLevels =
        liveAtOpening ? std::pair{*liveAtOpening.black, *liveAtOpening.white} : std::pair{0, 255};

    Window dialog(QStringLiteral("Output Settings"), 860, 0, settingsDialogParent(), false);
    DialogBinders bind;
    auto* columns = new QHBoxLayout;
    columns->setSpacing(28);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    dialog.bodyLayout->addLayout(columns);
    // Both row helpers end the row with a stretch, so a further control goes in at count() - 1,
    // just before it, to stay next to the first.
    const auto leftRow = [left](const QString& label, QWidget* control) {
        QHBoxLayout* row = settingsRow(left, label, 120);
        row->addWidget(control);
        row->addStretch(1);
        return row;
    };
    const auto rightRow = [right](const QString& label, QWidget* control) {
        QHBoxLayout* row = settingsRow(right, label, 150);
        row->addWidget(control);
        row->addStretch(1);
        return row;
    };

    auto* title = new QLabel(QStringLiteral("Output %1").arg(n + 1));
    title->setStyleSheet(QStringLiteral("font-weight:700;"));
    leftRow(QStringLiteral("Output"), title);
    auto* source = new FreshCombo;
    source->setObjectName(QStringLiteral("outputSource"));
    source->setFixedWidth(170);
    // Serves both as the combo's refill and as a binder, so the list follows the current inputs
    // and the selection follows working.source.
    const auto fillSources = [&store, &working, source] {
        // Rebuilding the list under an open popup would take the entries away while the user is
        // choosing, so the old list stays until a later call.
        if (source->view() && source->view()->isVisible())
            return;
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // steps from being signalled as changes.
        const QSignalBlocker block(source);
        source->clear();
        for (const auto& [value, label] : outputSourceItems(store.state.inputs))
            source->addItem(label, value);
        const QString stored = QString::fromStdString(working.source);
        int index = source->findData(stored, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A source whose input is gone still gets an entry with its own value, shown for instance
        // as "Input9 (no such input)". The selection therefore stays truthful, and OK stores the
        // same source instead of silently switching to another.
        if (index < 0) {
            source->addItem(stored + QStringLiteral(" (no such input)"), stored);
            index = source->count() - 1;
        }
        source->setCurrentIndex(index);
    };
    source->refill = fillSources;
    bind.add(fillSources);
    // activated comes only from a choice by the user, not from setCurrentIndex, so the refresh
    // started here cannot call this handler again. The item's value is stored, not its label:
    // "MultiView2", not "MultiView 2".
    QObject::connect(source, &QComboBox::activated, source, [&working, &bind, source](int) {
        working.source = source->currentData().toString().toStdString();
        bind.refreshAll();
    });
    leftRow(QStringLiteral("Source"), source);
    QHBoxLayout* network = leftRow(QStringLiteral("Network Outputs"), bind.check(QStringLiteral("NDI"), working.ndi));
    network->insertWidget(network->count() - 1, bind.check(QStringLiteral("OMT"), working.omt));
    leftRow(QStringLiteral("Audio Channels"), bind.texts(optionRows(audioSourceChoices), working.audioChannels, 110));
    leftRow(QString(), bind.check(QStringLiteral("20 dB Boost"), working.boost20db));
    leftRow(QStringLiteral("Alpha Channel"),
            bind.texts({QStringLiteral("None"), QStringLiteral("Premultiplied"), QStringLiteral("Straight")},
                       working.alpha, 110));
    leftRow(QStringLiteral("Resolution"),
            bind.texts({QStringLiteral("Default"), QStringLiteral("SD"), QStringLiteral("HD720"), QStringLiteral("HD1080")},
                       working.resolution, 110));
    // The levels controls get lookups instead of fixed pointers: one for the working copy and one
    // that finds slot n in whichever settings it is handed. Pointers taken once into the live
    // slots could go stale while the dialog is open.
    LevelsUi levels = levelsUi(
        store, [&working] { return LevelPointers{&working.blackLevel, &working.whiteLevel}; },
        [n](AppSettings& s) { return slotLevels(s, n); }, [&bind] { bind.refreshAll(); }, "levels.output", 114,
        QStringLiteral("Output %1 (NDI, SRT, External, Fullscreen and recordings of it)").arg(n + 1), 150);
    bind.add(levels.refresh);
    left->addWidget(levels.widget);
    leftRow(QString(), bind.check(QStringLiteral("Kavren Video (virtual camera)"), working.virtualCam));
    left->addWidget(heading(QStringLiteral("OMT Settings"), kSrtHeadingStyle));
    leftRow(QStringLiteral("Quality"),
            bind.texts({QStringLiteral("Default"), QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")},
                       working.omtQuality, 110));
    left->addStretch(1);

    // An alias into the working copy, captured by many handlers below; edits through it, including
    // those of the gear's dialog, are kept only if OK is pressed here.
    SrtOutputSettings& srt = working.srtSettings;
    right->addWidget(heading(QStringLiteral("SRT Settings"), kSrtHeadingStyle));
    rightRow(QString(), bind.check(QStringLiteral("Enable SRT"), srt.enabled));
    std::vector<QWidget*> srtControls;
    // Rows made with this helper are greyed out while SRT is off. "Enable SRT" uses rightRow
    // instead, since it must stay usable to switch SRT on again, and the low power box does so
    // because it has a stricter rule of its own.
    const auto srtRow = [&](const QString& label, QWidget* control) {
        srtControls.push_back(control);
        return rightRow(label, control);
    };
    srtRow(QStringLiteral("Type"),
           bind.texts({QStringLiteral("Caller"), QStringLiteral("Listener"), QStringLiteral("Rendezvous")}, srt.type, 120));
    QLineEdit* hostname = bind.line(srt.hostname, 220, false);
    hostname->setObjectName(QStringLiteral("srtHostname"));
    // The placeholder shows only while the field is empty and is never stored as the hostname.
    bind.add([hostname, &srt] {
        hostname->setPlaceholderText(srt.type == "Listener" ? QStringLiteral("0.0.0.0") : QString());
    });
    srtRow(QStringLiteral("Hostname"), hostname);
    QSpinBox* port = bind.spin(1, 65535, srt.port, 80);
    port->setObjectName(QStringLiteral("srtPort"));
    srtRow(QStringLiteral("Port"), port);
    srtRow(QStringLiteral("Latency (Milliseconds)"), bind.spin(20, 8000, srt.latency, 80));
    QLineEdit* passphrase = bind.line(srt.passphrase, 220, true);
    passphrase->setObjectName(QStringLiteral("srtPassphrase"));
    srtRow(QStringLiteral("Passphrase"), passphrase);
    srtRow(QStringLiteral("Key Length"),
           bind.numbers({QStringLiteral("32"), QStringLiteral("24"), QStringLiteral("16")}, srt.keyLength, 80));
    srtRow(QStringLiteral("Stream ID"), bind.line(srt.streamId, 220, false));

    auto* quality = new QComboBox;
    quality->setObjectName(QStringLiteral("srtQuality"));
    quality->setFixedWidth(220);
    for (const StreamingQualityPreset& preset : outputQualityPresets)
        quality->addItem(QString::fromUtf8(preset.name.data(), qsizetype(preset.name.size())));
    QObject::connect(quality, &QComboBox::activated, quality, [&srt, &bind, quality](int) {
        takeQuality(srt, quality->currentText().toStdString());
        bind.refreshAll();
    });
    bind.add([quality, &srt] {
        const QSignalBlocker block(quality);
        const QString name = QString::fromStdString(srt.quality);
        int index = quality->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A name saved by the gear's dialog may match no preset, so it is appended in order to be
        // selectable. It remains in the list until the dialog closes, even after another quality
        // is chosen.
        if (index < 0) {
            quality->addItem(name);
            index = quality->count() - 1;
        }
        quality->setCurrentIndex(index);
    });
    QHBoxLayout* qualityRow = srtRow(QStringLiteral("Quality"), quality);
    QPushButton* gear = gearButton(QStringLiteral("Quality Settings"));
    // The gear shares the quality row and does not pass through srtRow, so it has to be added to
    // the greyed controls by hand.
    srtControls.push_back(gear);
    qualityRow->insertWidget(qualityRow->count() - 1, gear);
    QObject::connect(gear, &QPushButton::clicked, &dialog, [&dialog, &srt, &bind] {
        editSrtQuality(&dialog, srt);
        bind.refreshAll();
    });
    QCheckBox* hardware = bind.check(QStringLiteral("Use Hardware Encoder"), srt.hwEncoder);
    srtRow(QString(), hardware);
    QCheckBox* lowPower = bind.check(QStringLiteral("Use Low Power Encoder"), srt.lowPower);
    rightRow(QString(), lowPower);
    right->addStretch(1);
    // The list is captured by copy, so a control added to srtControls after this point would not
    // be greyed out with the rest.
    bind.add([srtControls, hardware, lowPower, &srt] {
        for (QWidget* control : srtControls)
            control->setEnabled(srt.enabled);
        // The order matters: the loop enables or disables every control, showHardwareChoice then
        // applies its own state to the hardware box, and the next line keeps that state but also
        // requires SRT. Low power comes last because it depends on the result: with SRT on and the
        // hardware box unticked it stays grey.
        showHardwareChoice(hardware, srt.hwEncoder);
        hardware->setEnabled(hardware->isEnabled() && srt.enabled);
        lowPower->setEnabled(hardware->isEnabled() && srt.hwEncoder);
    });

    QPushButton* ok = dialog.addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // The slot holds the SRT switch twice, and the controls change only srtSettings.enabled,
        // so the other is brought into line before the slot is written.
        working.srt = working.srtSettings.enabled;
        // The settings handed in need not be the object grown at opening, so slot n is made sure
        // of again. The slot is then replaced whole, levels included.
        editTargetOrStore(store, [&working, n](AppSettings& s) {
            while (int(s.outputs.slots.size()) < n + 1)
                s.outputs.slots.emplace_back();
            s.outputs.slots[std::size_t(n)] = working;
        });
        dialog.accept();
    });
    // The first run fills the source list, selects the stored quality and greys the SRT controls;
    // without it the dialog would open with none of these in place.
    bind.refreshAll();
    if (dialog.exec() == QDialog::Accepted)
        return;
    // Closed without OK: the live levels go back to what they were.
    const LevelPointers live = slotLevels(store.settings, n);
    // Without a change to the live levels no patch is sent, so a plain Cancel leaves the store
    // alone.
    if (!live || std::pair{*live.black, *live.white} == openedLevels)
        return;
    // Only the two levels are put back, the other live fields keeping their values: opened at
    // 0/255 and moved to 16/235, the slot returns to 0/255. The pointers are looked up again in
    // the settings the patch hands over.
    store.patchSettings([n, openedLevels](AppSettings& s) {
        if (const LevelPointers live = slotLevels(s, n)) {
            *live.black = openedLevels.first;
            *live.white = openedLevels.second;
        }
    });
}

}  // namespace kvn
