/*
 * Fits a correction that brings the chart in an input's picture to reference values, or to the
 * corrected patches of another input, and shows, applies or exports it. A freeze averages frames
 * into the picture; runMatch measures the patches under the four corners, fits and reports.
 * Corners come from the stored match, the search, the handles or a default. Code that changes
 * chart or corners must clear orientationKnown before runMatch, or the old orientation is used
 * again. Searches run on a pool thread, and pictureGeneration helps to tell whether their answer
 * still fits.
 */
#include "ui/colourmatch/colour_match_window.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/view_demand.h"
#include "model/colour_settings.h"
#include "model/folders.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "render/compositor.h"
#include "render/picture_later.h"
#include "render/view_kind.h"
#include "ui/colourmatch/chart_finder.h"
#include "ui/colourmatch/chart_view.h"
#include "ui/colourmatch/cpu_colour_correction.h"
#include "ui/colourmatch/match_application.h"
#include "ui/kit/buttons.h"
#include "ui/kit/save_dialog.h"
#include "ui/main/main_window.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

constexpr int kFrozenFrames = 6;
// Holds back the first freeze of a window; later ones start without this delay, see frozenBefore.
constexpr int kFirstFreezeDelayMs = 300;
constexpr int kFrameGapMs = 40;
// The corrected view is computed pixel by pixel on the GUI thread, so wider pictures are scaled
// down to this width first.
constexpr int kCorrectedWidth = 1280;
constexpr double kSmallPatchPx = 6;
// Item data of the first target entry; runMatch compares the chosen data with it to tell the
// chart's own values from an input's key.
constexpr char kChartTarget[] = "Chart";
const char* const kSummaryStyle = "font-size:15px;font-weight:700;color:%1;";

// A QPointer turns null by itself when the window is deleted, so open() and current() don't see a
// dangling pointer after a close.
QPointer<ColourMatchWindow>& openWindow()
{
    static QPointer<ColourMatchWindow> window;
    return window;
}

// The input's own picture, before its position, layers, key, correction
// and effects: what the chart is measured on.
ViewKind sourceView(const std::string& key) { return ViewKind{.kind = ViewKind::Input, .name = key, .number = 2}; }

// Runs a nested event loop: timers, clicks and store changes are handled during the wait, so state
// read before the call may differ after it.
void spinEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QLabel* hintLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#9AA3AC;font-size:11px;"));
    return label;
}

QString withLine(const QString& text, const QString& line) { return text.isEmpty() ? line : text + '\n' + line; }

}  // namespace

// The limits belong to the better colour: exactly 2 is still green and exactly 4 still amber.
QString summaryColour(double meanAfter)
{
    return meanAfter <= 2 ? QStringLiteral("#60E080") : meanAfter <= 4 ? QStringLiteral("#FFC040") : QStringLiteral("#FF6060");
}

// Adds one line for each condition that holds, so an unremarkable match gives an empty text.
QString matchDetailText(const ChartMatch& result, bool findFailed)
{
    QString text;
    // Smaller shifts are left out. A negative number brings its own sign, so only the plus is
    // added: 0.5 reads "+0.50 stop", -0.5 reads "-0.50 stop".
    if (std::abs(result.exposureStops) >= 0.05)
        text = withLine(text, QStringLiteral("Exposure %1%2 stop")
                                  .arg(result.exposureStops > 0 ? QStringLiteral("+") : QString())
                                  .arg(result.exposureStops, 0, 'f', 2));
    if (result.noiseGain > 1.5)
        text = withLine(text, QStringLiteral("Colour noise x%1").arg(result.noiseGain, 0, 'f', 1));
    if (!result.message.empty())
        text = withLine(text, QString::fromStdString(result.message));
    static const char* const kChannels[] = {"red", "green", "blue"};
    // Collects the channels whose white was not kept, so that red and blue together read "red and
    // blue" in a single sentence.
    QStringList clipped;
    for (int c = 0; c < 3; ++c)
        if (!result.whiteKept[static_cast<std::size_t>(c)])
            clipped << QString::fromLatin1(kChannels[c]);
    if (!clipped.isEmpty())
        text = withLine(text, QStringLiteral("The camera's %1 reaches the top on the chart: clipped highlights may keep "
                                             "a tint (lower its exposure or check its white balance)")
                                  .arg(clipped.join(QStringLiteral(" and "))));
    if (findFailed)
        text = withLine(text, QStringLiteral("No chart found automatically: drag the handles onto the corner patches"));
    if (result.meanAfter > 4)
        text = withLine(text,
                        QStringLiteral("The match is poor: check the handles, even light on the chart and that nothing is clipped"));
    return text;
}

// Places the handles on the corner patches' centres, in fractions of the picture, clockwise from
// the top left. Centres of 6 by 4 patches are 5 and 3 steps apart: at 1920 x 1080 sx is 960 and sy
// is 3 * 960 / 5 = 576, giving left 0.25, right 0.75, top about 0.233 and bottom about 0.767.
ChartCorners defaultHandles(const ColourChart& chart, int width, int height)
{
    // Before the first freeze the picture has no size; a 16:9 one is assumed so that the divisions
    // below hold.
    const double w = width > 0 ? width : 1920;
    const double h = height > 0 ? height : 1080;
    double sx = 0.5 * w;
    double sy = (chart.rows - 1) * sx / std::max(chart.columns - 1, 1);
    // Keeps the chart within 60 % of the height without changing its shape. At 2560 x 1080 sy
    // would be 768, so it becomes 648 and sx shrinks from 1280 to 1080. The width must be scaled
    // first, while sy still has its old value.
    if (sy > 0.6 * h) {
        sx *= 0.6 * h / sy;
        sy = 0.6 * h;
    }
    const double left = (w - sx) / (2 * w), right = (w + sx) / (2 * w);
    const double top = (h - sy) / (2 * h), bottom = (h + sy) / (2 * h);
    return {ChartPoint{left, top}, ChartPoint{right, top}, ChartPoint{right, bottom}, ChartPoint{left, bottom}};
}

// Builds the controls, restores the stored match, and connects the signals after that, so
// restoring a choice doesn't start a match. The picture comes later: the first freeze is queued
// for when the event loop runs again.
ColourMatchWindow::ColourMatchWindow(Engine& engineRef, const std::string& inputKey)
    : Window(QStringLiteral("Colour Chart Match"), 1220, 720, MainWindow::instance(), true),
      key(inputKey),
      engine(engineRef)
{
    // close() therefore also deletes the window, which is why code that may outlive it holds a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    view = new ChartView(this);
    grid = new PatchGrid(this);
    // Names the harness finds the pictures and the summary by.
    view->setObjectName(QStringLiteral("chartView"));
    grid->setObjectName(QStringLiteral("patchGrid"));
    chartList = new QComboBox(this);
    // The chart's id is the item data, so chosenChart() and the stored match work on ids while the
    // user sees names.
    for (const ColourChart& chart : colourCharts())
        chartList->addItem(QString::fromStdString(chart.name), QString::fromStdString(chart.id));
    targetList = new QComboBox(this);
    targetList->setMinimumWidth(240);
    exposureBox = new QCheckBox(QStringLiteral("Correct exposure"), this);
    exposureBox->setChecked(true);
    exposureBox->setToolTip(QStringLiteral("On: brightness is matched too. Off: only colour and contrast (the target "
                                           "is brought to this input's own grey)."));
    showCorrectedButton = new Btn(QStringLiteral("Show Corrected"), QStringLiteral("The frozen picture through the correction"), this);
    snapBox = new QCheckBox(QStringLiteral("Snap handles"), this);
    snapBox->setChecked(true);
    snapBox->setToolTip(QStringLiteral("When a handle is let go, the handles move a little (up to a third of a "
                                       "patch) onto the patch centres"));
    auto* findButton = new QPushButton(QStringLiteral("Find Chart"), this);
    findButton->setToolTip(QStringLiteral("Look for the chart in the frozen picture and put the handles on its corner patches"));
    auto* resetButton = new QPushButton(QStringLiteral("Reset Handles"), this);
    auto* freezeButton = new QPushButton(QStringLiteral("Freeze Again"), this);
    freezeButton->setToolTip(QStringLiteral("Take the input's picture again (a few frames averaged)"));

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(new QLabel(QStringLiteral("Chart"), this));
    controls->addWidget(chartList);
    controls->addSpacing(10);
    controls->addWidget(new QLabel(QStringLiteral("Match to"), this));
    controls->addWidget(targetList);
    controls->addSpacing(10);
    controls->addWidget(exposureBox);
    controls->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{showCorrectedButton, snapBox, findButton, resetButton, freezeButton})
        controls->addWidget(w);
    bodyLayout->addLayout(controls, 0);

    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("matchSummary"));
    summaryLabel->setWordWrap(true);
    summaryLabel->setStyleSheet(QStringLiteral("font-size:15px;font-weight:700;"));
    detailLabel = new QLabel(this);
    detailLabel->setWordWrap(true);
    detailLabel->setStyleSheet(QStringLiteral("color:#C8CDD2;"));
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(summaryLabel);
    column->addWidget(detailLabel);
    column->addWidget(grid, 0, Qt::AlignLeft);
    column->addWidget(hintLabel(QStringLiteral("Each patch: target on top, before (left) and after (right) below; "
                                               "ΔE2000 before → after.")));
    column->addStretch();
    column->addWidget(hintLabel(QStringLiteral(
        "Point the camera at the chart, light it evenly and set the camera up as for the show. Kavren looks for the "
        "chart (Find Chart); otherwise drag the four handles onto the centres of the chart's corner patches, in any "
        "order. The dots show the colour each patch should be; the outlines turn green where the match is close.")));
    auto* columnHolder = new QWidget(this);
    columnHolder->setFixedWidth(420);
    columnHolder->setLayout(column);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(12);
    pictureRow->addWidget(view, 1);
    pictureRow->addWidget(columnHolder);
    bodyLayout->addLayout(pictureRow, 1);

    QPushButton* referenceButton = addButton(QStringLiteral("Use as Reference Only"), false, true);
    referenceButton->setToolTip(QStringLiteral("Keep this input's patches so other inputs can match to it; its own picture is not changed"));
    saveButton = addButton(QStringLiteral("Save .cube..."), false, true);
    lutButton = addButton(QStringLiteral("Apply as LUT Effect"), false, false);
    lutButton->setToolTip(QStringLiteral("Write the correction as a 3D LUT (.cube) and add it to the input's Effects "
                                         "instead of Colour Correction"));
    applyButton = addButton(QStringLiteral("Apply"), true, false);
    applyButton->setToolTip(QStringLiteral("Put the correction into the input's Colour Correction (lift, gamma, gain, "
                                           "hue and saturation are reset)"));
    QPushButton* closeButton = addButton(QStringLiteral("Close"), false, false);

    // Takes up the input's stored match. An unknown chart id keeps the first chart of the list,
    // and corners are accepted only as a full set of eight numbers.
    if (const InputState* input = engine.store().inputByKey(key)) {
        const ColourMatch& stored = input->colourCorrection.match;
        if (findColourChart(std::string_view(stored.chart)))
            chartList->setCurrentIndex(chartList->findData(QString::fromStdString(stored.chart)));
        exposureBox->setChecked(stored.exposure);
        if (stored.corners.size() == 8) {
            for (std::size_t k = 0; k < 4; ++k)
                view->corners[k] = {stored.corners[2 * k], stored.corners[2 * k + 1]};
            cornersPlaced = true;
            // One stored number holds both parts: the low two bits are the rotation and 4 or more
            // means mirrored, so 6 is rotation 2, mirrored.
            view->orientation = {.rotation = stored.orientation & 3, .mirrored = stored.orientation >= 4};
        }
        // Read by the first fillTargets below, while the target list is still empty; it must be
        // set before that call.
        storedTarget = stored.target;
    }
    view->chart = chosenChart();
    fillTargets();
    if (!cornersPlaced)
        resetHandles();

    // Another chart means other patches and perhaps other inputs to match to, so the targets are
    // refilled and the orientation is looked for again before matching.
    connect(chartList, &QComboBox::currentIndexChanged, this, [this] {
        view->chart = chosenChart();
        fillTargets();
        orientationKnown = false;
        runMatch();
    });
    // Clearing and refilling the list also changes its index; the flag keeps those changes from
    // starting matches on a half-filled list.
    connect(targetList, &QComboBox::currentIndexChanged, this, [this] {
        if (!fillingTargets)
            runMatch();
    });
    connect(exposureBox, &QCheckBox::toggled, this, [this] { runMatch(); });
    connect(freezeButton, &QPushButton::clicked, this, [this] { freezePicture(false, kFrozenFrames); });
    connect(resetButton, &QPushButton::clicked, this, [this] {
        resetHandles();
        orientationKnown = false;
        runMatch();
    });
    connect(findButton, &QPushButton::clicked, this, [this] { startFindChart(); });
    connect(showCorrectedButton, &QPushButton::clicked, this, [this] { toggleShowCorrected(!showCorrected); });
    // The differences belong to the places the handles have just left, so they are dropped during
    // the drag and come back with the match after the release.
    view->onMoved = [this] {
        view->patchDeltaE.clear();
    };
    // With snapping on, snapHandles finds the orientation itself and marks it known, so runMatch
    // uses that one. With it off, the cleared flag makes runMatch look for it.
    view->onReleased = [this] {
        findFailed = false;
        orientationKnown = false;
        if (snapBox->isChecked())
            snapHandles();
        runMatch();
    };
    connect(applyButton, &QPushButton::clicked, this, [this] { applyMatch(0); });
    connect(lutButton, &QPushButton::clicked, this, [this] { applyMatch(1); });
    connect(referenceButton, &QPushButton::clicked, this, [this] { applyMatch(2); });
    connect(saveButton, &QPushButton::clicked, this, [this] { saveCubeAs(); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // The window has nothing to work on once its input is gone, so it closes; otherwise a changed
    // number or title shows up in the window title.
    connect(&engine.store(), &Store::changed, this, [this] {
        if (engine.store().inputByKey(key))
            updateTitle();
        else
            close();
    });
    updateTitle();
    for (QPushButton* b : {applyButton, lutButton, saveButton})
        b->setEnabled(result.ok);
    // Keeps the input's view in demand for as long as the window exists; the destructor releases
    // the same view, so key must not change in between.
    engine.views().useView(ViewKind::ofInput(key));
    // Runs once the constructor has returned. If a waiting freeze has been started by then, this
    // one finds `freezing` set and does nothing.
    QTimer::singleShot(0, this, [this] { freezePicture(false, kFrozenFrames); });
}

ColourMatchWindow::~ColourMatchWindow() { engine.views().releaseView(ViewKind::ofInput(key)); }

// Keeps one window at a time: the same input brings the open one to the front, another input
// replaces it.
ColourMatchWindow* ColourMatchWindow::open(Engine& engine, const std::string& key)
{
    QPointer<ColourMatchWindow>& window = openWindow();
    if (window && window->key != key) {
        ColourMatchWindow* old = window;
        // Cleared before the close because a window that deletes itself on close still exists
        // until the event loop runs; the test below would otherwise find the old one and show it
        // again.
        window = nullptr;
        old->close();
    }
    if (!window)
        window = new ColourMatchWindow(engine, key);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

ColourMatchWindow* ColourMatchWindow::current() { return openWindow(); }

QString ColourMatchWindow::inputTitle() const
{
    const InputState* input = engine.store().inputByKey(key);
    return input ? QString::fromStdString(input->title) : QStringLiteral("Input");
}

const ColourChart* ColourMatchWindow::chosenChart() const
{
    // The temporary string lives until the end of the full expression, so the view stays valid
    // during the lookup. An empty list gives an empty id.
    return findColourChart(std::string_view(chartList->currentData().toString().toStdString()));
}

// Rebuilds the target list for the chosen chart and keeps the choice where it is still offered.
// The chart's own values come first, so index 0 is there whatever the inputs hold.
void ColourMatchWindow::fillTargets()
{
    fillingTargets = true;
    // The first fill has no choice to keep and takes the stored target; later fills keep what is
    // chosen now.
    const QString keep = targetList->count() > 0 ? targetList->currentData().toString() : QString::fromStdString(storedTarget);
    targetList->clear();
    targetList->addItem(QStringLiteral("Chart reference values (Rec.709)"), QString::fromLatin1(kChartTarget));
    const ColourChart* chart = chosenChart();
    for (const InputState& input : engine.store().state.inputs) {
        if (input.key == key || !chart)
            continue;
        const ColourMatch& match = input.colourCorrection.match;
        const ColourChart* theirs = findColourChart(std::string_view(match.chart));
        // An input is offered only if its stored patches stand for the same patch set and are
        // complete: 24 patches of three values, 72 numbers.
        if (theirs && theirs->patchSet == chart->patchSet && match.patches.size() == 3 * kChartPatches)
            targetList->addItem(QStringLiteral("Input %1  %2").arg(input.number).arg(QString::fromStdString(input.title)),
                                QString::fromStdString(input.key));
    }
    // findData gives -1 for a target that has gone, and the maximum turns that into 0, the chart's
    // reference values.
    targetList->setCurrentIndex(std::max(targetList->findData(keep), 0));
    fillingTargets = false;
}

// Moves the handles without matching; after the window is set up, the caller clears
// orientationKnown and runs the match.
void ColourMatchWindow::resetHandles()
{
    const ColourChart* chart = chosenChart();
    if (!chart)
        return;
    view->corners = defaultHandles(*chart, picture.width, picture.height);
    view->orientation = {};
    view->update();
}

// Searches at once on the calling thread, unlike startFindChart, and returns whether a chart was
// found. Without a chart or a picture the earlier outcome stays as it is.
bool ColourMatchWindow::findChartInPicture()
{
    const ColourChart* chart = chosenChart();
    if (!chart || picture.width == 0)
        return false;
    // The search works on a copy, so the handles stay where they are unless takeFoundChart accepts
    // the result.
    ChartCorners corners = view->corners;
    double score = 0;
    const bool ok = findChart(picture, *chart, corners, &score);
    return takeFoundChart(ok, corners, score);
}

// Common end of both ways of searching. A failure leaves corners and result alone and only
// refreshes the report; a success moves the handles and matches anew, with the orientation still
// to be found.
bool ColourMatchWindow::takeFoundChart(bool ok, const ChartCorners& corners, double score)
{
    found = ok;
    findScore = score;
    if (!found) {
        findFailed = true;
        showReport();
        return false;
    }
    findFailed = false;
    view->corners = corners;
    cornersPlaced = true;
    orientationKnown = false;
    runMatch();
    return true;
}

// Runs the search on a pool thread and takes its answer on the GUI thread. `searching` allows one
// search at a time, and the state at the start is kept to judge the answer by.
void ColourMatchWindow::startFindChart()
{
    const ColourChart* chart = chosenChart();
    if (searching || !chart || picture.width == 0)
        return;
    searching = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPointer<ColourMatchWindow> self(this);
    const ChartCorners start = view->corners;
    const std::uint64_t generation = pictureGeneration;
    // The picture is copied into the task, so a new freeze can replace the window's own meanwhile.
    // The chart is used by pointer, which holds because the built-in charts live until exit.
    QThreadPool::globalInstance()->start([self, searched = picture, chart, start, generation] {
        ChartCorners corners = start;
        double score = 0;
        const bool ok = findChart(searched, *chart, corners, &score);
        // Posted to the application object rather than the window, so the answer is delivered, and
        // the cursor restored, even if the window has been deleted.
        QMetaObject::invokeMethod(
            qApp,
            [self, chart, start, generation, ok, corners, score] {
                // The wait cursor belongs to the whole application, so it is restored before the
                // test for a window that has gone.
                QApplication::restoreOverrideCursor();
                if (!self)
                    return;
                self->searching = false;
                // An answer counts only if picture, chart and handles are those the search began
                // with. If generation 1 was searched and a refreeze has made it 2, or a handle has
                // been dragged, the answer is dropped.
                const bool same = generation == self->pictureGeneration && chart == self->chosenChart() &&
                                  start == self->view->corners;
                // After a failed search the match runs on the handles as they stand, so there is
                // still a report.
                if (same && !self->takeFoundChart(ok, corners, score))
                    self->runMatch();
            },
            Qt::QueuedConnection);
    });
}

// Starts averaging `frames` frames. Without `wait` it returns at once and timers carry it on; with
// `wait` it returns when the freeze has ended, for which the caller must have set waitForFreeze.
void ColourMatchWindow::freezePicture(bool wait, int frames)
{
    // One freeze at a time, since sums and the frame count are shared; a second request is
    // ignored.
    if (freezing)
        return;
    freezing = true;
    // Empty sums make the first frame set the buffer's size in addFrame.
    sums.clear();
    framesTaken = 0;
    framesWanted = frames;
    view->overlayText = QStringLiteral("Freezing the picture...");
    view->update();
    const int delay = frozenBefore ? 0 : kFirstFreezeDelayMs;
    frozenBefore = true;
    if (!wait) {
        QTimer::singleShot(delay, this, [this] { takeFrame(); });
        return;
    }
    if (delay > 0)
        spinEvents(delay);
    // With waitForFreeze set, each call adds its frame before it returns, so the loop ends after
    // the wanted number of frames or at the first null image.
    while (freezing)
        takeFrame();
}

// Gets one frame of the unprocessed input and hands it to addFrame, either later through the
// render thread or directly when the caller waits.
void ColourMatchWindow::takeFrame()
{
    if (!waitForFreeze) {
        // The render thread reads it: the GUI thread does not wait for a frame.
        engine.devices().makeGpuCurrent();
        readPictureLater(engine.devices().compositor(), sourceView(key), QSize(), this,
                         [this](const QImage& image) { addFrame(image); });
        return;
    }
    // Without a compositor the image stays null, and addFrame ends the freeze on it.
    QImage image;
    if (Compositor* compositor = engine.devices().compositor()) {
        engine.devices().makeGpuCurrent();
        image = compositor->readImage(sourceView(key));
    }
    addFrame(image);
}

// Adds one frame to the sums; the last one turns them into the picture and starts the match or the
// search. A null image ends the freeze and leaves the earlier picture and result in place.
void ColourMatchWindow::addFrame(QImage image)
{
    if (!freezing)
        return;  // the window's freeze ended meanwhile
    if (image.isNull()) {
        freezing = false;
        view->overlayText = QStringLiteral("No picture from this input");
        view->update();
        return;
    }
    image = image.convertToFormat(QImage::Format_RGBA8888);
    const std::size_t values = static_cast<std::size_t>(image.width()) * image.height() * 3;
    if (values != sums.size()) {
        sums.assign(values, 0.0F);
        sumsWidth = image.width();
        sumsHeight = image.height();
    }
    for (int y = 0; y < std::min(sumsHeight, image.height()); ++y) {
        const uchar* row = image.constScanLine(y);
        float* sum = sums.data() + static_cast<std::size_t>(y) * sumsWidth * 3;
        for (int x = 0; x < std::min(sumsWidth, image.width()); ++x)
            for (int c = 0; c < 3; ++c)
                sum[x * 3 + c] += row[x * 4 + c];
    }
    ++framesTaken;
    if (framesTaken >= framesWanted) {
        picture.width = sumsWidth;
        picture.height = sumsHeight;
        // Makes the answer of a search still running on the old picture count as out of date.
        ++pictureGeneration;
        picture.pixels.resize(sums.size());
        // The sums hold bytes, so one factor both averages and scales to 0..1: six frames of 128
        // add up to 768, and 768 / (6 * 255) is about 0.502.
        const float scale = 1.0F / (static_cast<float>(framesTaken) * 255.0F);
        for (std::size_t i = 0; i < sums.size(); ++i)
            picture.pixels[i] = sums[i] * scale;
        sums.clear();
        freezing = false;
        view->overlayText.clear();
        // The same average as 8-bit RGB for display. It is filled row by row through scanLine
        // because QImage may pad its rows, while picture.pixels is packed.
        frozenImage = QImage(picture.width, picture.height, QImage::Format_RGB888);
        for (int y = 0; y < picture.height; ++y) {
            uchar* row = frozenImage.scanLine(y);
            const float* from = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width * 3;
            for (int i = 0; i < picture.width * 3; ++i)
                row[i] = static_cast<uchar>(std::lround(std::clamp(from[i], 0.0F, 1.0F) * 255.0F));
        }
        // An orientation survives a new picture only together with placed corners; on default
        // handles it is looked for again.
        orientationKnown = orientationKnown && cornersPlaced;
        // The automatic search runs once per window, and not at all when corners were stored or
        // placed earlier. Later freezes match on the handles as they are.
        if (cornersPlaced || autoFindTried) {
            runMatch();
        } else {
            autoFindTried = true;
            runMatch();  // on the default handles until the search answers
            startFindChart();
        }
        return;
    }
    // Leaves a gap before the next frame is read. A waiting freeze skips this, since its own loop
    // asks for the next one.
    if (!waitForFreeze)
        QTimer::singleShot(kFrameGapMs, this, [this] { takeFrame(); });
}

// Moves the handles onto the patch centres but runs no match; that is left to the caller.
void ColourMatchWindow::snapHandles()
{
    const ColourChart* chart = chosenChart();
    if (!chart || picture.width == 0)
        return;
    // The orientation has to come first because refineCorners takes it as an input. It is then
    // marked known, so the match that follows keeps it.
    view->orientation = findOrientation(picture, *chart, view->corners);
    refineCorners(picture, *chart, view->corners, view->orientation);
    orientationKnown = true;
    view->update();
}

// Computes samples and result from the picture, the handles, the chart and the chosen target, then
// refreshes the report on each way out, so the display follows the result.
void ColourMatchWindow::runMatch()
{
    const ColourChart* chart = chosenChart();
    if (!chart || picture.width == 0) {
        result = ChartMatch{};
        showReport();
        return;
    }
    if (!orientationKnown) {
        view->orientation = findOrientation(picture, *chart, view->corners);
        orientationKnown = true;
    }
    samples = measurePatches(picture, *chart, view->corners, view->orientation);
    const std::vector<double> weights = patchWeights(samples);
    const std::string target = targetList->currentData().toString().toStdString();
    // An empty target, from a list without a choice, counts as the chart itself.
    const bool toChart = target.empty() || target == kChartTarget;
    std::vector<ColourTriple> targets;
    if (toChart) {
        const auto references = chartTargets(*chart);
        targets.assign(references.begin(), references.end());
    } else if (const InputState* other = engine.store().inputByKey(target)) {
        // The other input's patches are stored as measured and go through its present colour
        // correction here, so the target follows later changes to that correction. The 72 numbers
        // make 24 triples.
        const std::vector<double>& kept = other->colourCorrection.match.patches;
        if (kept.size() == 3 * kChartPatches)
            for (std::size_t i = 0; i < kept.size(); i += 3)
                targets.push_back(applyColourCorrection(other->colourCorrection, {kept[i], kept[i + 1], kept[i + 2]}));
    }
    // If the input chosen as target is gone or its patches are incomplete, `targets` stays empty
    // and the branch below reports it instead of fitting.
    if (targets.size() == kChartPatches) {
        result = fitChartMatch(*chart, patchColours(samples), targets, weights,
                               {.correctExposure = exposureBox->isChecked(), .matchToInput = !toChart});
        // Starts above real patch sizes, so the first sample replaces it. A patch under 6 pixels
        // adds a note to the message, but the match stays valid.
        double smallest = 1e30;
        for (const PatchSample& s : samples)
            smallest = std::min(smallest, s.sizePx);
        if (result.ok && smallest < kSmallPatchPx) {
            const std::string note = "the patches are very small — fill more of the picture with the chart";
            result.message = result.message.empty() ? note : result.message + "; " + note;
        }
    } else {
        result = ChartMatch{};
        result.message = "The input matched to has no patches of this chart";
    }
    showReport();
}

// Brings the picture, the grid, the texts and the buttons in line with the present result, whether
// or not it is valid.
void ColourMatchWindow::showReport()
{
    const ColourChart* chart = chosenChart();
    view->chart = chart;
    // Without a valid match both lists are emptied, so the view doesn't keep marks from an earlier
    // one.
    view->patchDeltaE = result.ok ? result.deltaEAfter : std::vector<double>{};
    view->usedPatches = result.ok ? result.used : std::vector<bool>{};
    grid->chart = chart;
    grid->result = result;
    grid->measured = patchColours(samples);
    // Each patch gets a cell of 64 x 62 pixels plus 2 in each direction: a chart of 6 by 4 makes
    // 386 x 250.
    if (chart)
        grid->setFixedSize(chart->columns * 64 + 2, chart->rows * 62 + 2);
    grid->update();
    if (result.ok) {
        summaryLabel->setText(QStringLiteral("Mean ΔE2000  %1  →  %2      max %3")
                                  .arg(result.meanBefore, 0, 'f', 1)
                                  .arg(result.meanAfter, 0, 'f', 1)
                                  .arg(result.maxAfter, 0, 'f', 1));
        summaryLabel->setStyleSheet(QString::fromLatin1(kSummaryStyle).arg(summaryColour(result.meanAfter)));
        detailLabel->setText(matchDetailText(result, findFailed));
    } else {
        // Before the first picture the summary stays empty, as nothing has been tried yet.
        summaryLabel->setText(picture.width > 0 ? QStringLiteral("No match") : QString());
        summaryLabel->setStyleSheet(QString::fromLatin1(kSummaryStyle).arg(QStringLiteral("#FF6060")));
        detailLabel->setText(QString::fromStdString(result.message));
    }
    // These three need a valid correction. Keeping the patches as a reference doesn't, so its
    // button is not switched here.
    for (QPushButton* b : {applyButton, lutButton, saveButton})
        b->setEnabled(result.ok);
    refreshPicture();
}

// Picks what the view shows: nothing before the first freeze, the corrected picture if wanted and
// the match is valid, otherwise the frozen one.
void ColourMatchWindow::refreshPicture()
{
    if (frozenImage.isNull()) {
        view->image = QImage();
    } else if (showCorrected && result.ok) {
        // Without scaling this shares its data with frozenImage; the non-const scanLine below
        // detaches it first, so the frozen picture is not changed.
        QImage shown = frozenImage.width() > kCorrectedWidth
                           ? frozenImage.scaledToWidth(kCorrectedWidth, Qt::SmoothTransformation)
                           : frozenImage;
        shown = shown.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < shown.height(); ++y) {
            uchar* row = shown.scanLine(y);
            for (int x = 0; x < shown.width(); ++x) {
                uchar* px = row + x * 3;
                const ColourTriple out = result.correction.apply({px[0] / 255.0, px[1] / 255.0, px[2] / 255.0});
                // The correction can leave 0..1; without the clamp a value such as 1.1 would
                // become 281, which doesn't fit in a byte.
                for (int c = 0; c < 3; ++c)
                    px[c] = static_cast<uchar>(std::lround(std::clamp(out[static_cast<std::size_t>(c)], 0.0, 1.0) * 255));
            }
        }
        view->image = shown;
    } else {
        view->image = frozenImage;
    }
    view->update();
}

void ColourMatchWindow::toggleShowCorrected(bool on)
{
    showCorrected = on;
    showCorrectedButton->setOn(on);
    refreshPicture();
}

void ColourMatchWindow::updateTitle()
{
    if (const InputState* input = engine.store().inputByKey(key))
        setWindowTitle(QStringLiteral("Colour Chart Match - %1 %2").arg(input->number).arg(QString::fromStdString(input->title)));
}

// Stores the match in the input in one of three ways: 0 as its Colour Correction, 1 as a LUT
// effect, 2 as reference patches only. Returns false, with the store untouched, when there is
// nothing to apply or the LUT can't be written.
bool ColourMatchWindow::applyMatch(int mode)
{
    const ColourChart* chart = chosenChart();
    // Numbers outside the range go to the nearest mode, so 7 counts as 2. The cast and the toast
    // list below both depend on the order of the enumerators.
    const auto how = static_cast<MatchApplication>(std::clamp(mode, 0, 2));
    // A reference needs the chart but no valid fit, so an input can serve as a target even if its
    // own match failed.
    if (!chart || (how != MatchApplication::ReferenceOnly && !result.ok))
        return false;
    MatchSource source{.chart = chart,
                       .target = targetList->currentData().toString().toStdString(),
                       .correctExposure = exposureBox->isChecked(),
                       .samples = samples,
                       .corners = view->corners,
                       .orientation = view->orientation,
                       .result = &result};
    // One time for both the record and the LUT's file name, so the two agree.
    const QDateTime now = QDateTime::currentDateTime();
    const ColourMatch record = chartMatchRecord(engine.store(), source, how, now);
    std::optional<std::string> lutPath;
    if (how == MatchApplication::LutEffect) {
        const QString folder = dataFolder() + QStringLiteral("/LUTs");
        QDir().mkpath(folder);
        const QString path = newLutPath(folder, inputTitle(), now);
        // The file is written before the store is changed; a failed write therefore leaves no
        // effect that points to a missing LUT.
        if (!writeCubeFile(path)) {
            showWarning(QStringLiteral("Unable to write ") + path, QStringLiteral("Kavren"));
            return false;
        }
        lutPath = path.toStdString();
    }
    storeChartMatch(engine.store(), key, record, how, lutPath);
    static const char* const kToasts[] = {"Colour chart match applied", "Chart match LUT added to the effects",
                                          "Patches kept as the reference"};
    showToast(QString::fromUtf8(kToasts[static_cast<int>(how)]), 2500);
    return true;
}

void ColourMatchWindow::saveCubeAs()
{
    if (!result.ok)
        return;
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(inputTitle() + QStringLiteral(" chart match.cube"));
    const QPointer<ColourMatchWindow> self(this);
    const QString path = askSaveFileName(this, QStringLiteral("Save 3D LUT"), suggested,
                                         QStringLiteral("3D LUT (*.cube)"));
    // The dialog ran an event loop: the input's removal may have closed the window.
    if (path.isEmpty() || !self)
        return;
    // Writes the result as it is when the dialog returns, which can differ from the one at the
    // click. writeCubeFile tests it again for that reason, and an invalid one ends in the warning
    // too.
    if (!writeCubeFile(path))
        showWarning(QStringLiteral("Unable to write ") + path, QStringLiteral("Kavren"));
}

bool ColourMatchWindow::writeCubeFile(const QString& path)
{
    if (!result.ok)
        return false;
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function that writes the file.
    return kvn::writeCubeFile(path, result.correction, (inputTitle() + QStringLiteral(" chart match")).toStdString());
}

}  // namespace kvn
