/*
 * Gathers facts about the machine, the settings and the running production into a plain text
 * report, one string per line. buildDiagnosticsReport fixes the order of the sections, and each
 * helper appends its own part to the same list. Graphics facts and the adapter text are taken
 * beforehand and passed in, while the rest is read from the engine, Qt and the device lists during
 * the build. The finished text can then be written to a file through saveReportText.
 */
#include "ui/tools/diagnostics_report.h"

#include "app/version.h"
#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "platform/private_file.h"
#include "render/compositor.h"
#include "render/gpu.h"
#include "sources/capture/system_cameras.h"
#include "sources/ffmpeg_capabilities.h"
#include "ui/tools/output_stats.h"
#include "ui/tools/tool_helpers.h"
#include "outputs/windows/window_text.h"

#include <QCameraDevice>
#include <QDateTime>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QNetworkInterface>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

namespace kvn {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");


// Keeps the order given; an empty vector gives an empty string, so the report line ends after its
// heading.
QString joined(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << qtext(name);
    return list.join(QStringLiteral(", "));
}

void addGraphics(QStringList& lines, Engine& engine, const GraphicsFacts& g, const QString& adapter)
{
    addReportSection(lines, QStringLiteral("Graphics"));
    lines << QStringLiteral("Selected adapter: ") + adapter;
    lines << QStringLiteral("GPU Vendor: ") + g.vendor;
    lines << QStringLiteral("GPU Renderer: ") + g.renderer;
    lines << QStringLiteral("API: %1 \u00B7 Shaders: %2").arg(g.api, g.shading);
    lines << QStringLiteral("Max texture size: %1").arg(g.maxTextureSize);
    const Compositor* compositor = engine.devices().compositor();
    const ProductionState& state = engine.store().state;
    // Without a compositor the size reads 0x0, while render time and frame rate still come from
    // the store.
    lines << QStringLiteral("Compositor: %1x%2 \u00B7 render %3 ms \u00B7 %4 fps")
                 .arg(compositor ? compositor->requestedWidth() : 0)
                 .arg(compositor ? compositor->requestedHeight() : 0)
                 .arg(state.renderMs, 0, 'f', 1)
                 .arg(state.fps, 0, 'f', 2);
}

void addDisplays(QStringList& lines)
{
    addReportSection(lines, QStringLiteral("Displays"));
    const QScreen* primary = QGuiApplication::primaryScreen();
    int n = 1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Qt gives the geometry in device-independent pixels: a 3840x2160 panel at scale 2 can
        // appear as 1920x1080, so read it together with the scale. The position may be negative
        // for a screen left of or above the primary one.
        const QRect r = screen->geometry();
        lines << QStringLiteral("%1: %2 %3x%4 at %5,%6 \u00B7 %7 Hz \u00B7 scale %8%9")
                     .arg(n++)
                     .arg(screen->name())
                     .arg(r.width())
                     .arg(r.height())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(screen->refreshRate(), 0, 'f', 2)
                     .arg(screen->devicePixelRatio(), 0, 'g')
                     .arg(screen == primary ? QStringLiteral(" (Primary)") : QString());
    }
}

void addOutputFormat(QStringList& lines, Engine& engine)
{
    const AppSettings& s = engine.store().settings;
    addReportSection(lines, QStringLiteral("Output Format"));
    lines << QStringLiteral("Output size: %1 \u00B7 Frame rate: %2 (%3) \u00B7 Aspect: %4")
                 .arg(qtext(s.display.outputSize), qtext(s.display.frameRate),
                      qtext(videoModeLabel(s.display.outputSize, s.display.frameRate)), qtext(s.display.aspect));
    // The pacer's rate stands beside the configured one so the two can be compared. Three decimals
    // keep 59.940 apart from 60.000.
    lines << QStringLiteral("Output format: %1 \u00B7 Engine fps: %2")
                 .arg(qtext(s.performance.outputFormat))
                 .arg(engine.pacer().frameRate(), 0, 'f', 3);
}

void addAudio(QStringList& lines, const AppSettings& s)
{
    addReportSection(lines, QStringLiteral("Audio"));
    // Rate and block size are fixed text, not read from the mixer, so a change there must be
    // repeated here. 480 frames at 48000 per second last 10 ms.
    lines << QStringLiteral("Mixer engine: 48000 Hz \u00B7 480 frame blocks (10 ms) \u00B7 Master device: %1 \u00B7 "
                            "Headphones: %2")
                 .arg(qtext(s.audioOutputs.master.device), qtext(s.audioOutputs.headphones.device));
    // Index 0 is bus A and index 6 is bus G; the letter is the index added to 'A'.
    for (int bus = 0; bus < 7; ++bus)
        lines << QStringLiteral("Bus %1: %2").arg(QChar('A' + bus)).arg(qtext(s.audioOutputs.buses.bus(bus).device));
}

// The heading line carries the count, so an empty list still leaves a line ending in 0. Rows are
// numbered from 0, unlike the displays, which start at 1.
void addAudioDevices(QStringList& lines, const QString& heading, const std::vector<AudioEngine::DeviceInfo>& devices)
{
    lines << QStringLiteral("%1: %2").arg(heading).arg(devices.size());
    int n = 0;
    for (const AudioEngine::DeviceInfo& device : devices)
        lines << QStringLiteral("  %1: %2 (%3 ch)%4")
                     .arg(n++)
                     .arg(qtext(device.name))
                     .arg(device.channels)
                     .arg(device.isDefault ? QStringLiteral(" [default]") : QString());
}

void addAudioAndMidi(QStringList& lines)
{
    addAudioDevices(lines, QStringLiteral("Audio inputs"), AudioEngine::inputDevices());
    addAudioDevices(lines, QStringLiteral("Audio outputs"), AudioEngine::outputDevices());
    // No MIDI back end opens on these machines: the lists are empty.
    lines << QStringLiteral("MIDI inputs: none \u00B7 MIDI outputs: none");
}

void addDevices(QStringList& lines)
{
    addReportSection(lines, QStringLiteral("Devices"));
    // Asked before either QMediaDevices call, so the report does not query cameras while their
    // first listing is under way. The audio and MIDI lines do not depend on it and are added on
    // both paths.
    if (!systemCamerasReady()) {
        // The media back end's first list is still being made beside the GUI thread.
        lines << QStringLiteral("Video inputs: still being listed");
        addAudioAndMidi(lines);
        return;
    }
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    const QCameraDevice defaultCamera = QMediaDevices::defaultVideoInput();
    lines << QStringLiteral("Video inputs: %1").arg(cameras.size());
    int n = 0;
    for (const QCameraDevice& camera : cameras)
        lines << QStringLiteral("  %1: %2%3")
                     .arg(n++)
                     .arg(camera.description())
                     .arg(camera == defaultCamera ? QStringLiteral(" [default]") : QString());
    addAudioAndMidi(lines);
}

void addFfmpeg(QStringList& lines)
{
    const FfmpegCapabilities caps = ffmpegCapabilities();
    addReportSection(lines, QStringLiteral("FFmpeg"));
    lines << QStringLiteral("FFmpeg libraries %1").arg(qtext(caps.version));
    lines << QStringLiteral("Hardware decoders: ") + joined(caps.hwDeviceTypes);
    std::vector<std::string> hwEncoders;
    // The name prefix alone decides: "libx264" is left out and "h264_nvenc" stays.
    for (const std::string& name : caps.encoders)
        if (!name.starts_with("lib"))
            hwEncoders.push_back(name);
    lines << QStringLiteral("Hardware encoders: ") + joined(hwEncoders);
}

QString onOff(bool on) { return on ? QStringLiteral("enabled") : QStringLiteral("disabled"); }

void addNetwork(QStringList& lines, const AppSettings& s)
{
    addReportSection(lines, QStringLiteral("Network"));
    // These are the ports and switches as set; the line does not test whether a server is
    // listening.
    lines << QStringLiteral("Web Controller port %1 (%2) \u00B7 TCP API port %3 (%4) \u00B7 Kavren Call port %5")
                 .arg(s.web.port)
                 .arg(onOff(s.web.enabled))
                 .arg(s.web.tcpPort)
                 .arg(onOff(s.web.tcpEnabled))
                 .arg(s.web.callPort);
    // Walks all interfaces, loopback included, and lists an interface once per IPv4 address. IPv6
    // entries are skipped.
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                lines << QStringLiteral("  Address: ") + entry.ip().toString();
}

void addInputs(QStringList& lines, const ProductionState& state)
{
    addReportSection(lines, QStringLiteral("Inputs"));
    if (state.inputs.empty())
        lines << QStringLiteral("No inputs");
    for (const InputState& input : state.inputs) {
        const QString size = input.hasVideo ? QStringLiteral("%1x%2").arg(input.width).arg(input.height)
                                            : QStringLiteral("audio only");
        // The number is filled in first, then the five texts in a single arg call. That call
        // replaces %2 to %6 in one pass, so a title that itself contains "%3" is printed as it is;
        // chained calls would treat it as a placeholder.
        lines << QStringLiteral("%1 %2 [%3] %4 %5%6")
                     .arg(input.number)
                     .arg(qtext(input.title), qtext(input.type), size, qtext(input.state),
                          input.error ? QStringLiteral(" \u2014 ERROR: ") + qtext(*input.error) : QString());
    }
}

void addOutputs(QStringList& lines)
{
    addReportSection(lines, QStringLiteral("Outputs"));
    const std::vector<OutputStat> stats = fetchOutputStats();
    if (stats.empty())
        lines << QStringLiteral("No active encoders");
    // Name and target are joined with + rather than arg, so percent signs in a target stay
    // untouched.
    for (const OutputStat& stat : stats)
        lines << stat.name + QStringLiteral(" \u2192 ") + stat.target;
}

}  // namespace

GraphicsFacts captureGraphicsFacts()
{
    GraphicsFacts facts;
    const Gpu* gpu = Gpu::instance();
    // Without a GPU the facts keep their defaults. The renderer is then empty, which adapterText
    // turns into "Software Renderer".
    if (!gpu)
        return facts;
    facts.renderer = qtext(gpu->rendererName());
    facts.vendor = qtext(gpu->vendor());
    // The OpenGL and Qt RHI back ends both draw through GLSL 330 here.
    facts.api = gpu->needsOwnThread() && gpu->rhi() ? QStringLiteral("Metal") : QStringLiteral("OpenGL 3.3");
    // Chosen by comparing the API text set just above, so renaming "Metal" there means changing
    // this comparison too.
    facts.shading = facts.api == QLatin1String("Metal") ? QStringLiteral("Metal Shading Language")
                                                        : QStringLiteral("GLSL 330");
    facts.maxTextureSize = gpu->maxTextureSize();
    return facts;
}

QString adapterText(const GraphicsFacts& facts)
{
    return QStringLiteral("0 ") + (facts.renderer.isEmpty() ? QStringLiteral("Software Renderer") : facts.renderer);
}

void addReportSection(QStringList& lines, const QString& title)
{
    // The blank line goes in front of the title, so a section needs none at its end. Each call
    // adds two entries to the list.
    lines << QString() << QStringLiteral("==== ") + title + QStringLiteral(" ====");
}

QStringList buildDiagnosticsReport(Engine& engine, const GraphicsFacts& graphics, const QString& adapter)
{
    // References into the live store, not copies: the figures are those held at the moment each
    // line is built.
    const ProductionState& state = engine.store().state;
    const AppSettings& settings = engine.store().settings;
    QStringList lines;
    lines << QStringLiteral("Kavren %1 Diagnostics \u2014 %2")
                 .arg(QString::fromLatin1(appVersion()),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The two architectures can differ: currentCpuArchitecture is the one running now,
    // buildCpuArchitecture the one Qt was built for. An x86_64 build under translation on an ARM
    // machine shows both.
    lines << QStringLiteral("Platform: %1 \u00B7 %2 \u00B7 Qt %3 \u00B7 CPU: %4 (%5 logical processors)")
                 .arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(), QString::fromLatin1(qVersion()),
                      QSysInfo::buildCpuArchitecture())
                 .arg(QThread::idealThreadCount());
    addGraphics(lines, engine, graphics, adapter);
    addDisplays(lines);
    addOutputFormat(lines, engine);
    addAudio(lines, settings);
    addDevices(lines);
    addFfmpeg(lines);
    addNetwork(lines, settings);
    addReportSection(lines, QStringLiteral("System"));
    lines << QStringLiteral("CPU Kavren: %1 % \u00B7 CPU total: %2 %")
                 .arg(state.cpuProcess, 0, 'f', 1)
                 .arg(state.cpuTotal, 0, 'f', 1);
    addInputs(lines, state);
    addOutputs(lines);
    // Closes the report, so a reader of a saved or pasted copy can tell that its end is there.
    lines << QString() << QStringLiteral("Scan completed.");
    return lines;
}

// UTF-8 keeps the middle dots, dashes and arrows used in the report lines. The result is that of
// writePrivateFile, passed straight to the caller, and nothing is shown to the user here.
bool saveReportText(const QString& path, const QString& text)
{
    // A report names the outputs' targets: this user's alone.
    return writePrivateFile(path, text.toUtf8());
}

}  // namespace kvn
