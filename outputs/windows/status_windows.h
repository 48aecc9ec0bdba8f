#pragma once
// The two read-only monitors of the outputs, each re-read once a second:
// External Output (the external output's state, its renderer slots,
// virtual cameras and MPEG-TS over UDP sessions; start and stop through
// the named functions) and Streaming Status (the encoding engine, a line
// per stream slot and the outputs log; "View Log Files" saves what it
// shows). Every text is built whole and set only when it changed; names,
// targets and sources are escaped in rich text, and targets are the
// sessions' masked ones. GUI thread.
#include "outputs/output_sessions.h"
#include "ui/windows/window.h"

#include <QString>
#include <QTimer>

#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kvn {

class Engine;
class Outputs;
class Store;
class WindowOpeners;

// The External Output window's text at `nowMs` (epoch milliseconds).
QString externalInfoText(const Store& store, const std::vector<OutputSessionInfo>& sessions, double nowMs);

// The Streaming Status lines after the engine line: one per streaming
// destination of the show, at `nowMs`.
QStringList streamStatusLines(const Store& store, const std::vector<OutputSessionInfo>& sessions, double nowMs);

class ExternalInfo : public Window {
    Q_OBJECT
public:
    // `openers` holds the Settings window's page opener (may be null).
    ExternalInfo(Engine& engine, Outputs& outputs, const WindowOpeners* openers, QWidget* parent);
    void refresh();
    // "StartExternal" or "StopExternal" by the external flag.
    void toggleExternal();
    QLabel* statusLabel() const { return label_; }

private:
    Engine& engine_;
    Outputs& outputs_;
    QLabel* label_;
    QPushButton* start_;
    QTimer timer_;
    QString shown_;
};

class StreamingStatusWin : public Window {
    Q_OBJECT
public:
    StreamingStatusWin(Engine& engine, Outputs& outputs, QWidget* parent);
    void refresh();
    // Writes the text shown to "<recording folder>/Kavren Streaming Log.txt"
    // and opens its folder; warns when the file cannot be written.
    void saveLog();
    QPlainTextEdit* view() const { return view_; }

private:
    Engine& engine_;
    Outputs& outputs_;
    QPlainTextEdit* view_;
    QTimer timer_;
    QString shown_;
    std::string srtEngine_;  // looked up once: it may load a library
};

}  // namespace kvn
