#pragma once
// The MultiCorder window: the recording format and its codec fields, the
// sound, file splitting and extra files, the rows to record (keyed by input
// number or "Output N") with their live status, Start/Stop, a single input's
// own recording, the data-rate estimate and the export of the last take's
// editing timelines. Every change is written at once into the settings'
// "multiCorder" section; the running state is read, never kept. GUI thread.
#include "ui/windows/window.h"

#include <QString>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;

namespace kvn {

class Btn;
class Engine;
class Outputs;
struct MultiCorderSettings;
struct AppSettings;
struct ProductionState;

struct MultiCorderRow {
    std::string key;  // "Output", "Output 2" … "Output 8", or an input's number
    std::string label;
};

// The rows offered: "Output", the further outputs that are selected or fed
// from elsewhere, then the inputs with video of a MultiCorder kind (any
// kind with `showUnsupported`) or selected.
std::vector<MultiCorderRow> multiCorderRows(const AppSettings& settings, const ProductionState& state,
                                            bool showUnsupported);
// "3 recordings · about 24 Mb/s, 10.8 GB per hour" and, with `freeBytes`
// at or above 0, the free space and the hours it lasts.
QString multiCorderEstimate(const MultiCorderSettings& settings, int recordingCount, double kbps, double freeBytes);

class MultiCorderWindow : public Window {
    Q_OBJECT
public:
    MultiCorderWindow(Engine& engine, Outputs& outputs, QWidget* parent);
    ~MultiCorderWindow() override;

    // One change of the "multiCorder" settings, written at once.
    void set(const std::function<void(MultiCorderSettings&)>& change);
    // The codec area of the current format.
    void rebuildFields();
    std::vector<MultiCorderRow> listRows() const;
    // The table, when its rows, their labels, the selection, the folder or
    // the running state changed.
    void rebuildRows();
    void refreshStatus();
    void chooseFolder();
    void startStop();

    QWidget* codecArea() const { return codecArea_; }
    QTableWidget* table() const { return table_; }
    Btn* startButton() const { return start_; }
    Btn* exportButton() const { return export_; }
    QLabel* estimateLabel() const { return estimate_; }
    QLabel* elapsedLabel() const { return elapsed_; }
    const std::vector<std::pair<std::string, Btn*>>& formatButtons() const { return formats_; }

private:
    void exportTimeline();

    Engine& engine_;
    Outputs& outputs_;
    std::vector<std::pair<std::string, Btn*>> formats_;
    QWidget* left_ = nullptr;
    QWidget* codecArea_ = nullptr;
    Btn* start_ = nullptr;
    QLabel* elapsed_ = nullptr;
    Btn* wav_ = nullptr;
    Btn* export_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* estimate_ = nullptr;
    QCheckBox* unsupported_ = nullptr;
    QTimer timer_;
    QString signature_;
};

// Connects the box's choice to one settings change: `apply` receives the
// settings and the chosen value. The connection ends with `window`.
void bindMultiCorderChoice(MultiCorderWindow* window, QComboBox* box,
                           std::function<void(MultiCorderSettings&, const std::string&)> apply);
// Starts or stops the input's own recording; an input reference that finds
// nothing does nothing; a failure is shown as a warning.
void toggleInputRecording(Engine& engine, Outputs& outputs, const std::string& inputReference);
// Opens the window, or raises the open one.
void openMultiCorder(Engine& engine, Outputs& outputs);

}  // namespace kvn
