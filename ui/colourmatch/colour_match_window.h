#pragma once
// The Colour Chart Match window of one input: freezes the input's picture (a
// few frames averaged), finds the chart or lets the operator place the four
// handles, measures and fits, reports the difference before and after, and
// applies the match to the input or writes it as a 3D LUT. At most one
// window; it keeps nothing beyond its life but what it stores in the input's
// `match` record. GUI thread only.
#include "ui/colourmatch/chart_fit.h"
#include "ui/colourmatch/chart_measurement.h"
#include "ui/windows/window.h"

#include <QImage>
#include <QString>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kvn {

class Btn;
class ChartView;
class Engine;
class PatchGrid;

class ColourMatchWindow : public Window {
public:
    ColourMatchWindow(Engine& engine, const std::string& key);
    ~ColourMatchWindow() override;

    // Opens the window of `key`, or brings it forward; a window of another
    // input is closed first.
    static ColourMatchWindow* open(Engine& engine, const std::string& key);
    // The open window, or null.
    static ColourMatchWindow* current();

    const ColourChart* chosenChart() const;
    void fillTargets();
    void resetHandles();
    bool findChartInPicture();
    // The same search on a worker thread, for the Find button and the find
    // after a freeze: it takes seconds at 1080p, which the GUI thread (the
    // frame clock's) cannot give. Its result is taken only if the picture,
    // the chart and the handles are still the ones it searched.
    void startFindChart();
    // A search's outcome into the window; false when nothing was found.
    bool takeFoundChart(bool ok, const ChartCorners& corners, double score);
    // With `wait` the freeze is driven to its end before returning.
    void freezePicture(bool wait, int frames);
    // Asks for the next frame to add (read at once when the freeze waits).
    void takeFrame();
    void addFrame(QImage image);
    void snapHandles();
    void runMatch();
    void showReport();
    void refreshPicture();
    void updateTitle();

    // 0 Apply, 1 Apply as LUT Effect, 2 Use as Reference Only; false when
    // nothing was stored.
    bool applyMatch(int mode);
    void saveCubeAs();
    bool writeCubeFile(const QString& path);

    const std::string key;
    Engine& engine;
    ChartView* view = nullptr;
    PatchGrid* grid = nullptr;
    QComboBox* chartList = nullptr;
    QComboBox* targetList = nullptr;
    QCheckBox* exposureBox = nullptr;
    QCheckBox* snapBox = nullptr;
    Btn* showCorrectedButton = nullptr;
    QLabel* summaryLabel = nullptr;
    QLabel* detailLabel = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* lutButton = nullptr;
    QPushButton* saveButton = nullptr;

    ChartPicture picture;
    QImage frozenImage;
    std::vector<float> sums;
    int sumsWidth = 0;
    int sumsHeight = 0;
    int framesTaken = 0;
    int framesWanted = 6;
    bool found = false;
    bool autoFindTried = false;
    bool findFailed = false;
    double findScore = 0;
    bool freezing = false;
    bool searching = false;
    std::uint64_t pictureGeneration = 0;
    bool waitForFreeze = false;
    bool frozenBefore = false;
    bool showCorrected = false;
    bool cornersPlaced = false;
    bool orientationKnown = false;
    bool fillingTargets = false;
    std::string storedTarget;
    std::vector<PatchSample> samples;
    ChartMatch result;

private:
    QString inputTitle() const;  // "Input" while the input is gone
    void toggleShowCorrected(bool on);
};

// The report's second label: exposure, noise, message, clipping, a failed
// search and a poor match, one per line as they apply.
QString matchDetailText(const ChartMatch& result, bool findFailed);
// The summary's colour for a mean CIEDE2000 after correction.
QString summaryColour(double meanAfter);
// Default handles for `chart` on a picture of `width` x `height` (0: 1920 x
// 1080): half the width across in the chart's proportion, at most 60 % of the
// height, centred.
ChartCorners defaultHandles(const ColourChart& chart, int width, int height);

// The test hook: one JSON command on the window of `key`, one compact JSON
// answer; {"error":"no window"} when none could be opened.
QString colourMatchTestHookText(const std::string& key, const QString& command);

}  // namespace kvn
