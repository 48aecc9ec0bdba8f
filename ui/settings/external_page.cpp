// The External Output page: the four Externals (External n plays Output n),
// each shown as a virtual webcam and to streaming, sent to a renderer
// device's port, or as MPEG-TS over UDP, with its frame rate and size, the
// renderer's device, port, audio and alpha, its levels and an audio delay.
// Renderer devices come from the registered providers.
#include "app/external_renderers.h"
#include "model/option_tables.h"
#include "model/output_settings.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/fresh_combo.h"
#include "ui/settings/levels_ui.h"
#include "ui/settings/settings_values.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/window_sections.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

#include <optional>

namespace kvn {

namespace {

constexpr int kExternalLabelWidth = 110;
constexpr int kExternalComboWidth = 260;
// The leading space separates this from a name put before it. The device, port and audio boxes
// share the constant.
const QString kExternalNotConnected = QStringLiteral(" (not connected)");

QString externalText(const std::string& value) { return QString::fromStdString(value); }

// The device an External names, through every provider, first match.
std::optional<ExternalRendererDevice> deviceNamed(const std::string& id)
{
    // The loop variable is not const, so the match can be moved into the result instead of copied.
    // That relies on devices() returning a list nobody else goes on reading.
    for (ExternalRendererDevice& device : ExternalRendererRegistry::devices())
        if (device.id == id)
            return std::move(device);
    // An id that no provider lists ends here. portItems then offers only "Default", and the alpha
    // row hides.
    return std::nullopt;
}

// Each pair holds the device id first and the shown label second; the id is what deviceNamed
// compares later.
std::vector<std::pair<QString, QString>> deviceItems()
{
    std::vector<std::pair<QString, QString>> items{{QStringLiteral("None"), QStringLiteral("None")}};
    for (const ExternalRendererDevice& device : ExternalRendererRegistry::devices())
        items.emplace_back(externalText(device.id), externalText(device.label));
    return items;
}

std::vector<std::pair<QString, QString>> portItems(const std::string& deviceId)
{
    const std::optional<ExternalRendererDevice> device = deviceNamed(deviceId);
    if (!device)
        return {{QStringLiteral("Default"), QStringLiteral("Default")}};
    // A known device offers just its own ports, in its own order and without "Default". One that
    // reports no ports gives an empty list.
    std::vector<std::pair<QString, QString>> items;
    for (const std::string& port : device->ports)
        items.emplace_back(externalText(port), externalText(port));
    return items;
}

// "Output" (the audio of Output n) first, then every audio source.
std::vector<std::pair<QString, QString>> audioItems(int external, const AppSettings& settings)
{
    const std::vector<OutputSlot>& slots = settings.outputs.slots;
    // The slot is read only when the list reaches that far. With two slots, external = 1 reads
    // slots[1], while external = 3 leaves the name empty and ends up as "Master" below.
    std::string own = external < int(slots.size()) ? slots[std::size_t(external)].audioChannels : std::string();
    if (own.empty())
        own = "Master";
    // The first part stays "Output" whatever the slot carries; only the label spells out the
    // current source. For external = 1 and an empty slot name it reads "As Output 2 (Master)".
    std::vector<std::pair<QString, QString>> items{
        {QStringLiteral("Output"), QStringLiteral("As Output %1 (%2)").arg(external + 1).arg(externalText(own))}};
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    for (std::string_view name : audioSourceChoices)
        items.emplace_back(QString::fromUtf8(name.data(), qsizetype(name.size())),
                           QString::fromUtf8(name.data(), qsizetype(name.size())));
    return items;
}

}  // namespace

// Builds one set of controls for all four Externals. The accessors look up the current tab when
// they run, so showing another External takes a refresh and no new widgets.
QWidget* SettingsWindow::buildExternal()
{
    const auto [page, layout] = pageFrame();
    // Shared ownership keeps the tab number alive in the lambdas after this method has returned.
    // Capturing a plain int by value would freeze each control on the first External.
    auto index = std::make_shared<int>(0);
    const auto out = [index](AppSettings& s) -> ExternalOutput& { return s.external.outputs[std::size_t(*index)]; };
    // The read-only twin of the accessor above, for conditions that receive const settings.
    // Neither checks the index, so the list must hold an entry for each tab.
    const auto outOf = [index](const AppSettings& s) -> const ExternalOutput& {
        return s.external.outputs[std::size_t(*index)];
    };

    auto* tabsRow = hbox();
    tabsRow->addWidget(subTabs({QStringLiteral("External"), QStringLiteral("External 2"), QStringLiteral("External 3"),
                                QStringLiteral("External 4")},
                               index));
    tabsRow->addStretch(1);
    layout->addLayout(tabsRow);

    auto* groups = hbox();
    groups->setSpacing(40);
    groups->addLayout(externalGroup(
        index, &ExternalOutput::videoStreaming, QStringLiteral("Kavren Video / Streaming"),
        &ExternalOutput::useStreaming, QStringLiteral("Use Streaming Settings"), [this] {
            // The streaming size is read from the stored settings, while the renderer group below
            // reads the display size from edited_. Without a selected profile the text is
            // 1280x720.
            const StreamingProfile* profile = selectedStreamingProfile(store_.settings.streaming);
            return profile ? QStringLiteral("%1x%2").arg(profile->quality.width).arg(profile->quality.height)
                           : QStringLiteral("1280x720");
        }));
    groups->addLayout(externalGroup(index, &ExternalOutput::renderer, QStringLiteral("External Renderer"),
                                    &ExternalOutput::useDisplay, QStringLiteral("Use Display Settings"),
                                    [this] { return externalText(edited_.display.outputSize); }));
    groups->addStretch(1);
    layout->addLayout(groups);

    QLabel* note = greyNote(QStringLiteral(
        "External starts every tab: External plays Output 1, External 2\u20134 Output 2\u20134. External Renderer "
        "sends it to a DeckLink / UltraStudio SDI or HDMI port; Kavren Video / Streaming shows it as the virtual "
        "webcam Kavren Video 1\u20134 (Zoom, Teams, OBS, browsers). NDI, OMT and SRT do not need External: they "
        "send once switched on in Outputs / NDI / OMT / SRT."));
    note->setMaximumWidth(560);
    layout->addWidget(note);
    // By the label's sum, tab 1 has port 5000 and tab 4 port 5003. The box is not tied to the
    // renderer switch, so UDP can be ticked without a renderer.
    layout->addWidget(chk(QStringLiteral("Also send MPEG-TS over UDP (udp://127.0.0.1:5000 + tab \u2212 1) for VLC, OBS, "
                                         "FFmpeg"),
                          [out](AppSettings& s) -> bool& { return out(s).udp; }));

    addSection(layout, QString());
    const auto rendering = [outOf](const AppSettings& s) { return outOf(s).renderer; };
    QHBoxLayout* deviceRow = settingsRow(layout, QStringLiteral("Device"), kExternalLabelWidth);
    FreshCombo* device = cmbData(deviceItems, [out](AppSettings& s) -> std::string& { return out(s).device; },
                                 kExternalComboWidth, {}, kExternalNotConnected);
    device->setObjectName(QStringLiteral("externalDevice"));
    enable(device, rendering);
    // The popup is made at least as wide as its entries ask for plus 30 pixels, so long device
    // names stay readable. It is a refresher because the entries can change.
    addRefresher([device] { device->view()->setMinimumWidth(device->view()->sizeHintForColumn(0) + 30); });
    deviceRow->addWidget(device);
    // Decided once, while the page is being built: a later refresh neither adds nor removes this
    // note.
    if (ExternalRendererRegistry::devices().empty())
        deviceRow->addWidget(
            greyNote(QStringLiteral("No output devices (Blackmagic DeckLink / UltraStudio with Desktop Video)")));
    deviceRow->addStretch(1);

    QHBoxLayout* portRow = settingsRow(layout, QStringLiteral("Port"), kExternalLabelWidth);
    // The list is made from the device chosen in edited_ at the time of the call, so after another
    // device is picked the next fill offers that device's ports.
    FreshCombo* port = cmbData([this, outOf] { return portItems(outOf(edited_).device); },
                               [out](AppSettings& s) -> std::string& { return out(s).port; }, kExternalComboWidth, {},
                               kExternalNotConnected);
    port->setObjectName(QStringLiteral("externalPort"));
    enable(port, rendering);
    portRow->addWidget(port);
    portRow->addStretch(1);

    QHBoxLayout* audioRow = settingsRow(layout, QStringLiteral("Audio Channels"), kExternalLabelWidth);
    FreshCombo* audio = cmbData([this, index] { return audioItems(*index, edited_); },
                                [out](AppSettings& s) -> std::string& { return out(s).audioChannels; }, kExternalComboWidth,
                                {}, kExternalNotConnected);
    audio->setObjectName(QStringLiteral("externalAudio"));
    enable(audio, rendering);
    audioRow->addWidget(audio);
    audioRow->addStretch(1);

    // A widget of its own and not just a row layout, because showIf has to hide the label and the
    // box together.
    auto* alphaRow = new QWidget;
    alphaRow->setObjectName(QStringLiteral("externalAlphaRow"));
    auto* alphaLayout = new QHBoxLayout(alphaRow);
    alphaLayout->setSpacing(8);
    alphaLayout->setContentsMargins(0, 1, 0, 1);
    alphaLayout->addWidget(rowLabel(QStringLiteral("Alpha Channel"), kExternalLabelWidth));
    QComboBox* alpha = cmb({QStringLiteral("None"), QStringLiteral("Premultiplied"), QStringLiteral("Straight"),
                            QStringLiteral("Internal Key")},
                           [out](AppSettings& s) -> std::string& { return out(s).alpha; }, kExternalComboWidth);
    enable(alpha, rendering);
    alphaLayout->addWidget(alpha);
    alphaLayout->addStretch(1);
    // Shown only for a device that is listed now and reports keying. The condition only reads, so
    // it leaves the alpha choice as it was while the row is hidden.
    showIf(alphaRow, [outOf](const AppSettings& s) {
        const std::optional<ExternalRendererDevice> chosen = deviceNamed(outOf(s).device);
        return chosen && chosen->keying;
    });
    layout->addWidget(alphaRow);

    // The accessor is run on both edited_ and the stored settings, so it must find the record in
    // the settings it is given and not remember a pointer.
    layout->addWidget(levels(
        [index](AppSettings& s) { return levelPointers(s.external.outputs, *index); },
        "levels.external", kExternalLabelWidth, QStringLiteral("what this External sends (External Renderer, UDP)")));

    addSection(layout, QString());
    QHBoxLayout* delayRow = settingsRow(layout, QStringLiteral("Audio Delay"), kExternalLabelWidth);
    delayRow->addWidget(dspin(0, 10000, 10, 0, [out](AppSettings& s) -> double& { return out(s).audioDelay; }, 70));
    delayRow->addStretch(1);
    auto* delayNote = hbox();
    delayNote->addSpacing(kExternalLabelWidth + 8);
    QLabel* delayText = greyNote(QStringLiteral("This sets a delay on the audio input in milliseconds. For example if "
                                                "the audio is earlier than the video by 200ms, type in 200 here"));
    delayText->setMaximumWidth(440);
    delayNote->addWidget(delayText);
    delayNote->addStretch(1);
    layout->addLayout(delayNote);
    layout->addStretch(1);
    return page;
}

// One of the two groups: the main switch, the shared-settings switch, and
// the frame rate and size the External uses, its own or the shared ones.
QVBoxLayout* SettingsWindow::externalGroup(std::shared_ptr<int> index, bool ExternalOutput::*main,
                                           const QString& title, bool ExternalOutput::*shared,
                                           const QString& sharedLabel, std::function<QString()> sharedSize)
{
    const auto out = [index](AppSettings& s) -> ExternalOutput& { return s.external.outputs[std::size_t(*index)]; };
    auto* group = new QVBoxLayout;
    group->setSpacing(6);
    group->addWidget(chk(title, [out, main](AppSettings& s) -> bool& { return out(s).*main; }));
    QCheckBox* useShared = chk(sharedLabel, [out, shared](AppSettings& s) -> bool& { return out(s).*shared; });
    enable(useShared, [index, main](const AppSettings& s) { return s.external.outputs[std::size_t(*index)].*main; });
    group->addWidget(useShared);

    // These boxes are filled by hand and not bound to a setting, because they sometimes show a
    // shared value that must not end up in the External's own record.
    const auto choiceRow = [group](const QString& label, OptionTable table) {
        auto* row = hbox();
        row->addWidget(rowLabel(label, 70));
        auto* box = new QComboBox;
        box->setFixedWidth(150);
        box->addItems(optionRows(table));
        row->addWidget(box);
        row->addStretch(1);
        group->addLayout(row);
        return box;
    };
    QComboBox* rate = choiceRow(QStringLiteral("Frame Rate"), videoFormats);
    QComboBox* size = choiceRow(QStringLiteral("Output Size"), outputSizes);
    // The activated signal comes only from a choice by the user, not when the refresher below sets
    // the box. With currentIndexChanged, merely showing a shared frame rate would overwrite the
    // External's own.
    connect(rate, &QComboBox::activated, rate, [this, out, rate](int) {
        out(edited_).frameRate = rate->currentText().toStdString();
        refreshAll();
    });
    connect(size, &QComboBox::activated, size, [this, out, size](int) {
        // Both groups write the same frameRate and size fields, so refreshAll is needed to bring
        // the other group into line.
        out(edited_).size = size->currentText().toStdString();
        refreshAll();
    });
    addRefresher([this, out, main, shared, sharedSize, rate, size] {
        const ExternalOutput& entry = out(edited_);
        const bool own = !(entry.*shared);
        // The shared frame rate is the display's for both groups; only the shared size differs,
        // through sharedSize.
        showTextItem(rate, externalText(own ? entry.frameRate : edited_.display.frameRate));
        showTextItem(size, own ? externalText(entry.size) : sharedSize());
        // Editing needs the main switch on and the shared switch off. With both on, the boxes show
        // the shared values greyed; with both off, they show the External's own values, greyed
        // too.
        const bool editable = entry.*main && own;
        rate->setEnabled(editable);
        size->setEnabled(editable);
    });
    return group;
}

}  // namespace kvn
