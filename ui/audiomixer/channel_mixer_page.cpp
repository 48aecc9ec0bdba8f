/*
 * Builds the page with a fader, a meter and a solo button for each source channel of an input.
 * Fader moves become engine function calls, while solo goes straight to the audio engine, which
 * holds one listened pair of strip and channel for all windows. Since that pair is not in the
 * store, a timer polls it to light the buttons. Channels count from 1 in names and function calls
 * and from 0 in the listened pair and in arrays.
 */
#include "audio/audio_engine.h"
#include "audio/strip_meters.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/audiomixer/channel_pages.h"
#include "ui/audiomixer/page_layout.h"
#include "ui/audiomixer/strip_keys.h"
#include "ui/kit/audio_controls.h"
#include "ui/kit/buttons.h"
#include "ui/kit/level_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {


AudioEngine* audioOf(Engine& engine)
{
    return engine.devices().audioEngine();
}

// Clears the solo only if it belongs to this input, so closing one window leaves a solo started
// from another alone. An empty name with channel -1 means that nothing is listened to.
void endSoloOf(AudioEngine* audio, const std::string& inputKey)
{
    if (audio && audio->listen().first == inputKey)
        audio->setListen(std::string(), -1);
}

}  // namespace

// Also sets the column count of the matrix page. A missing input and a mono source both give 2, so
// there is at least a stereo pair; larger counts stop at the matrix's width.
int pageChannelCount(const Store& store, const std::string& inputKey)
{
    const InputState* input = stripInput(store, inputKey);
    return std::clamp(input ? input->audioSourceChannels : 2, 2, kMatrixColumns);
}

QString channelMixerHelp(int channels)
{
    if (channels == 2)
        return QStringLiteral("One fader per source channel (channel 1 = left, 2 = right). A source with more "
                              "channels (a multichannel file, SDI, an audio device with All channels) gets a fader "
                              "for each.");
    return QStringLiteral("One fader per source channel (this source has %1). Channels 1 + 2 are the input's stereo "
                          "pair; route the others to Master or the buses on the Channel Matrix tab.")
        .arg(channels);
}

void setChannelMixerVolume(Engine& engine, const std::string& inputKey, int channel, double volume)
{
    // Channel and volume form one argument: channel 3 at 75 is sent as "3,75.0", with a decimal
    // point in every locale.
    engine.tryExecute(makeFunctionCall("SetVolumeChannelMixer", inputKey,
                                       std::to_string(channel) + "," + QString::number(volume, 'f', 1).toStdString()));
}

void toggleChannelSolo(Engine& engine, const std::string& inputKey, int channel)
{
    AudioEngine* audio = audioOf(engine);
    if (!audio)
        return;
    // The channel comes in counted from 1 and is compared counted from 0: soloing channel 3
    // listens to index 2. Only an exact match of input and channel switches off; otherwise this
    // channel takes the place of whatever was listened to.
    if (audio->listen() == std::pair(inputKey, channel - 1))
        audio->setListen(std::string(), -1);
    else
        audio->setListen(inputKey, channel - 1);
}

void refreshChannelSolo(Engine& engine, const std::string& inputKey, const QWidget* page,
                        const std::vector<Btn*>& buttons)
{
    AudioEngine* audio = audioOf(engine);
    if (!audio)
        return;
    // A hidden or closed window ends its input's solo here, without waiting for the page's
    // deletion. A minimized window still counts as visible in Qt and keeps it. This comes before
    // listen() is read, so the buttons go dark in the same pass.
    if (!page->window()->isVisible())
        endSoloOf(audio, inputKey);
    const auto [name, channel] = audio->listen();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setWarn(name == inputKey && channel == int(i));
}

// Up to kDirectChannelColumns the row goes straight into the page. A wider one keeps its natural
// size inside an area that scrolls sideways, whose minimum height makes up for the missing
// vertical scroll bar. Either way the row gets a new owner.
void addChannelRow(QVBoxLayout* layout, QWidget* row, int channels)
{
    if (channels <= kDirectChannelColumns) {
        layout->addWidget(row);
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(row);
    scroll->setMinimumHeight(row->sizeHint().height() + 18);
    layout->addWidget(scroll);
}

QWidget* buildChannelMixerPage(Engine& engine, const std::string& inputKey, std::shared_ptr<StripMeters> meters)
{
    const int n = pageChannelCount(engine.store(), inputKey);
    const InputState* input = stripInput(engine.store(), inputKey);
    const std::vector<double> levels = input ? input->audio.channelMixer : std::vector<double>{};

    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page);
    auto* rowWidget = new QWidget;
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    std::vector<Btn*> soloButtons;
    std::vector<Meter*> channelMeters;
    for (int i = 1; i <= n; ++i) {
        auto* column = new QVBoxLayout;
        auto* bars = new QHBoxLayout;
        auto* fader = new VFader;
        fader->setFixedHeight(240);
        fader->setObjectName(QStringLiteral("channelFader%1").arg(i));
        // A channel with no stored level starts at 100: with one stored level of 80 and two
        // channels, the faders show 80 and 100.
        fader->setValue(std::size_t(i - 1) < levels.size() ? boundedValue(levels[std::size_t(i - 1)], 0, 100) : 100.0);
        // The callback holds its own share of the meters, so they stay valid while this widget
        // lives. Without meters, or past the last metered channel, it reports an empty level and
        // the bar stays in place.
        auto* meter = new Meter([meters, i]() -> StereoLevel {
            if (!meters || i > StripMeters::kMeteredChannels)
                return {};
            // Relaxed order is enough, as the peak is a lone number for display and no other data
            // is read on the strength of it.
            const float level = meters->channelPeaks[std::size_t(i - 1)][0].load(std::memory_order_relaxed);
            return {level, level};
        });
        meter->setFixedSize(11, 240);
        bars->addWidget(fader);
        bars->addWidget(meter);
        column->addLayout(bars);
        auto* number = new QLabel(QString::number(i));
        number->setAlignment(Qt::AlignCenter);
        column->addWidget(number);
        auto* solo = new Btn(QStringLiteral("S"),
                             QStringLiteral("Solo channel %1: listen to it alone in the headphones. Click again to "
                                            "stop; closing this window stops it too")
                                 .arg(i));
        solo->setFixedSize(26, 20);
        solo->setObjectName(QStringLiteral("channelSolo%1").arg(i));
        column->addWidget(solo, 0, Qt::AlignHCenter);
        row->addLayout(column);
        QObject::connect(fader, &VFader::valueChanged, fader,
                         [&engine, inputKey, i](double v) { setChannelMixerVolume(engine, inputKey, i, v); });
        soloButtons.push_back(solo);
        channelMeters.push_back(meter);
    }
    row->addStretch(1);
    addChannelRow(layout, rowWidget, n);
    auto* help = new QLabel(channelMixerHelp(n));
    help->setStyleSheet(QStringLiteral("color:#8A939C;"));
    help->setWordWrap(true);
    layout->addWidget(help);
    layout->addStretch(1);

    // A second loop is needed because each handler copies the whole button list, which is complete
    // only now. The refresh after the toggle updates all buttons at once, as a new solo also puts
    // out the old one, and spares the wait for the timer.
    for (std::size_t i = 0; i < soloButtons.size(); ++i)
        QObject::connect(soloButtons[i], &QPushButton::clicked, soloButtons[i], [&engine, inputKey, page, soloButtons, i] {
            toggleChannelSolo(engine, inputKey, int(i) + 1);
            refreshChannelSolo(engine, inputKey, page, soloButtons);
        });
    // The page has no parent yet, so it is its own window and not visible: this call also ends a
    // solo still set for this input, and the page opens with its buttons dark.
    refreshChannelSolo(engine, inputKey, page, soloButtons);
    // Picks up solo changes made elsewhere, and a hidden window, within about a quarter of a
    // second. As the page's child, the timer ends with it.
    auto* timer = new QTimer(page);
    QObject::connect(timer, &QTimer::timeout, page,
                     [&engine, inputKey, page, soloButtons] { refreshChannelSolo(engine, inputKey, page, soloButtons); });
    timer->start(250);
    // The meters repaint with the engine's frames and have no timer of their own. Those on a tab
    // that is not shown are skipped.
    QObject::connect(&engine, &Engine::frameRendered, page, [channelMeters] {
        for (Meter* meter : channelMeters)
            if (meter->isVisible())
                meter->update();
    });
    // The solo ends with the window; the engine may be shutting down first.
    QObject::connect(page, &QObject::destroyed, [engine = QPointer<Engine>(&engine), inputKey] {
        if (engine)
            endSoloOf(audioOf(*engine), inputKey);
    });
    return page;
}

}  // namespace kvn
