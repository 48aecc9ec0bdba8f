#pragma once
// The plain-text report of the Diagnostics window: the machine, the
// graphics, displays, output format, audio routing, devices, FFmpeg, network,
// CPU, inputs and running outputs, built on the GUI thread when asked for.
#include <QString>
#include <QStringList>

namespace kvn {

class Engine;

// The GPU as it was when the window was built; empty texts and 0 without a GPU.
struct GraphicsFacts {
    QString renderer;
    QString vendor;
    QString api;
    QString shading;
    int maxTextureSize = 0;
};
GraphicsFacts captureGraphicsFacts();

// The adapter box's one entry: "0 " and the renderer, or "Software Renderer".
QString adapterText(const GraphicsFacts& facts);

// An empty line and "==== title ====".
void addReportSection(QStringList& lines, const QString& title);

// The whole report, ending with an empty line and "Scan completed.". Stream
// keys and passphrases never reach it: output targets are shown masked.
QStringList buildDiagnosticsReport(Engine& engine, const GraphicsFacts& graphics, const QString& adapter);

// Writes the text as UTF-8 without a byte-order mark through an atomic
// save: false when the file cannot be written, and an earlier file stays.
bool saveReportText(const QString& path, const QString& text);

}  // namespace kvn
