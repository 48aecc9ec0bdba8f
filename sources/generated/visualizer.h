#pragma once
// The Audio Visualizer input ("AudioVisualizer"): the sound of the master,
// a bus or an input drawn as spectrum bars, mirrored bars, a line spectrum,
// an oscilloscope, a circular spectrum, VU meters or a spectrogram. It reads
// its source through an audio tap of its own, analyses it with VizAnalyser
// and draws with drawVisualizer, all in a 1920 x 1080 design space scaled to
// the picture.
#include "sources/generated/params.h"
#include "sources/generated/viz_analyser.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace kvn {
class EngineHost;
struct FunctionCall;
struct FunctionRegistration;
struct ModuleContext;
}  // namespace kvn

namespace kvn::gen {

// "Spectrum Bars", "Mirrored Bars", "Line Spectrum", "Oscilloscope",
// "Circular Spectrum", "VU Meters", "Spectrogram".
const QStringList& vizStyles();
// "Mix", "Left", "Right", "Stereo".
const QStringList& vizChannels();
const Schema& vizSchema();
// The schema as the forms show it: the source choices of `store`'s show.
Schema vizForm(const Store& store);

// The choices of the source field: Master, the buses, inputs with sound.
std::vector<std::pair<QString, std::string>> vizSources(const Store& store);
// "<style> - <source>" ("VU Meters - Bus A").
std::string vizTitle(const Store& store, const Json& values);

// Paints the analyser's state for `params` on a `width` x `height` device
// (not cleared here). Any thread that owns the analyser.
void drawVisualizer(const VizAnalyser& analyser, QPainter& painter, int width, int height, const Params& params);

// The Add Input page's picture: a process-wide analyser fed a demo signal.
QImage vizPreview(const Json& values, QSize size, double seconds);

// "AudioVisualizerSource", "AudioVisualizerStyle", acting through `host`.
std::vector<FunctionRegistration> visualizerFunctions(EngineHost& host);

void registerVisualizer(const ModuleContext& context);

}  // namespace kvn::gen
