// The test hook of the Colour Chart Match window: one JSON command drives the
// window (choices, a freeze, a search, handles, apply, a LUT file) and one
// JSON answer gives back every number it computed, and on request how the
// compositor's rendering of the input agrees with them.
#include "engine/colour_preset.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/view_demand.h"
#include "app/colour_match_hooks.h"
#include "model/input_state.h"
#include "model/store.h"
#include "render/compositor.h"
#include "render/view_kind.h"
#include "ui/colourmatch/chart_view.h"
#include "ui/colourmatch/colour_match_window.h"
#include "ui/kit/buttons.h"
#include "model/qt_json.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QSaveFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace kvn {

namespace {

constexpr int kHookFrames = 6;
// Time the event loop is given before the rendered view is read back, so that the view just asked
// for can be drawn.
constexpr int kRenderWaitMs = 250;

// One value written compactly: "[<value>]" without its brackets.
QString compactItem(const QJsonValue& value)
{
    // QJsonDocument holds an array or an object but no bare value, hence the wrapping. For 0.5 the
    // text is "[0.5]", five characters, and mid(1, 3) leaves "0.5"; a string keeps its quotes and
    // escapes.
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

// A JSON object that keeps its keys in the order they were first set
// (QJsonObject sorts them), written compactly.
class OrderedObject {
public:
    // Finds the key by a linear search and adds a null value when it is new, so setting a key
    // twice keeps its first place. The reference points into a vector: assign through it at once,
    // because adding another key can move the members.
    QJsonValue& operator[](const QString& key)
    {
        for (auto& [name, value] : members_)
            if (name == key)
                return value;
        return members_.emplace_back(key, QJsonValue()).second;
    }
    QString text() const
    {
        QString out = QStringLiteral("{");
        for (const auto& [name, value] : members_) {
            // More than the opening brace means a member has been written, so the comma goes
            // before each member but the first and an empty object stays "{}".
            if (out.size() > 1)
                out += ',';
            out += compactItem(name) + ':' + compactItem(value);
        }
        return out + '}';
    }

private:
    std::vector<std::pair<QString, QJsonValue>> members_;
};

QJsonArray triples(const std::vector<ColourTriple>& colours)
{
    QJsonArray out;
    for (const ColourTriple& c : colours)
        out.append(QJsonArray{c[0], c[1], c[2]});
    return out;
}

template <class T>
QJsonArray numbers(const std::vector<T>& values)
{
    QJsonArray out;
    for (const T& v : values)
        out.append(v);
    return out;
}

// waitForFreeze makes takeFrame read each frame on the spot, which the waiting loop of
// freezePicture depends on. It is cleared again so that later freezes of the window go back to
// reading without blocking.
void driveFreeze(ColourMatchWindow& window)
{
    window.waitForFreeze = true;
    window.freezePicture(true, kHookFrames);
    window.waitForFreeze = false;
    // The hook answers with the search's outcome: the one the freeze set off
    // on a worker is run here at once (its late answer then finds the
    // handles moved and is dropped).
    if (window.searching)
        window.findChartInPicture();
}

void selectData(QComboBox* list, const QString& data)
{
    // Data that is not in the list leaves the present choice alone. A real change fires the
    // window's own handlers, just as a choice by hand does.
    const int index = list->findData(data);
    if (index >= 0)
        list->setCurrentIndex(index);
}

// Reads a flat list x0, y0, x1, y1 and so on: value 5 goes to corner 2 (5 / 2), coordinate 1 (5 %
// 2), its y. Without `exactlyEight` there is a result for whatever comes in: missing values stay 0
// and those past the eighth are ignored.
std::optional<ChartCorners> cornersOf(const QJsonValue& value, bool exactlyEight)
{
    const QJsonArray array = value.toArray();
    if (exactlyEight && array.size() != 8)
        return std::nullopt;
    ChartCorners corners{};
    for (qsizetype i = 0; i < std::min<qsizetype>(array.size(), 8); ++i)
        corners[static_cast<std::size_t>(i / 2)][static_cast<std::size_t>(i % 2)] = array[i].toDouble();
    return corners;
}

// The rendered picture of `key` with all of its processing, measured under
// `corners`.
std::vector<PatchSample> measureView(ColourMatchWindow& window, const std::string& key, const ChartCorners& corners,
                                     const std::optional<ChartOrientation>& orientation)
{
    // The view is asked for before the wait and released after the reading; the two calls must
    // stay paired on the same view.
    const ViewKind view = ViewKind::ofInput(key);
    window.engine.views().useView(view);
    QEventLoop loop;
    QTimer::singleShot(kRenderWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    QImage image;
    // Without a compositor the image stays null, its width is 0 and the function returns no
    // samples, which callers recognise by the size of the list.
    if (Compositor* compositor = window.engine.devices().compositor()) {
        window.engine.devices().makeGpuCurrent();
        image = compositor->readImage(view).convertToFormat(QImage::Format_RGBA8888);
    }
    window.engine.views().releaseView(view);
    ChartPicture picture{.width = image.width(), .height = image.height()};
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height * 3);
    for (int y = 0; y < image.height(); ++y) {
        // RGBA8888 has four bytes a pixel; the fourth is skipped and the others become 0..1, the
        // scale measurePatches also gets from the window's frozen picture.
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < 3; ++c)
                picture.pixels.push_back(row[x * 4 + c] / 255.0F);
    }
    const ColourChart* chart = window.chosenChart();
    if (!chart || picture.width <= 0)
        return {};
    // The window's own input passes the orientation already settled for it; for another input it
    // is looked for in that picture.
    return measurePatches(picture, *chart, corners, orientation ? *orientation : findOrientation(picture, *chart, corners));
}

void compareWithRender(ColourMatchWindow& window, const QJsonObject& command, OrderedObject& out)
{
    // Measures the rendering under the handles and orientation the window holds now, so both
    // measurements cover the same places of the picture.
    const std::vector<PatchSample> gpu = measureView(window, window.key, window.view->corners, window.view->orientation);
    const ChartMatch& result = window.result;
    if (gpu.size() != kChartPatches || !result.ok) {
        out["gpuError"] = "no picture";
        return;
    }
    QJsonArray patches;
    for (const PatchSample& s : gpu)
        patches.append(QJsonArray{s.rgb[0], s.rgb[1], s.rgb[2]});
    out["gpuPatches"] = patches;
    double sum = 0, worst = 0, diff = 0;
    int count = 0;
    for (std::size_t i = 0; i < gpu.size(); ++i) {
        // Patches the fit left out don't count here either. The size tests keep the indexing in
        // range where a list of the result is shorter than 24.
        if (i >= result.used.size() || !result.used[i] || i >= result.targets.size() || i >= result.corrected.size())
            continue;
        const double d = deltaE2000(rec709ToLab(gpu[i].rgb), rec709ToLab(result.targets[i]));
        sum += d;
        worst = std::max(worst, d);
        // The largest gap in a single channel between the rendered patch and the value the window
        // computed for it, in 0..1 units: 128 against 130 of 255 gives about 0.008.
        for (std::size_t c = 0; c < 3; ++c)
            diff = std::max(diff, std::abs(gpu[i].rgb[c] - result.corrected[i][c]));
        ++count;
    }
    // -1 tells "no patch counted" apart from 0, which would be a perfect match.
    out["gpuMean"] = count ? sum / count : -1;
    out["gpuMax"] = worst;
    out["gpuCpuMaxDiff"] = diff;
    const QString other = command.value("compareTo").toString();
    const std::optional<ChartCorners> otherCorners = cornersOf(command.value("compareCorners"), true);
    if (other.isEmpty() || !otherCorners)
        return;
    // The other input is measured as this window's chosen chart. A patch then counts only if the
    // fit used it and neither picture excluded it.
    const std::vector<PatchSample> theirs = measureView(window, other.toStdString(), *otherCorners, std::nullopt);
    double total = 0;
    int n = 0;
    if (theirs.size() == kChartPatches)
        for (std::size_t i = 0; i < gpu.size(); ++i)
            if (i < result.used.size() && result.used[i] && !gpu[i].excluded && !theirs[i].excluded) {
                total += deltaE2000(rec709ToLab(gpu[i].rgb), rec709ToLab(theirs[i].rgb));
                ++n;
            }
    out["compareMean"] = n ? total / n : -1;
}

// Reports what the window holds at this moment and computes no match itself, so runMatch has to
// come first. The lists per patch have the length of deltaEBefore; a value missing from a shorter
// list is written as 0 or false.
OrderedObject stateJson(const ColourMatchWindow& window)
{
    const ChartMatch& r = window.result;
    OrderedObject out;
    out["ok"] = r.ok;
    out["message"] = QString::fromStdString(r.message);
    out["meanBefore"] = r.meanBefore;
    out["meanAfter"] = r.meanAfter;
    out["maxAfter"] = r.maxAfter;
    out["whiteKept"] = QJsonArray{r.whiteKept[0], r.whiteKept[1], r.whiteKept[2]};
    out["noiseGain"] = r.noiseGain;
    out["maxSlope"] = r.maxSlope;
    out["exposureStops"] = r.exposureStops;
    // Rotation and mirroring packed into one number, the form the window's constructor unpacks:
    // rotation 2 mirrored is 2 + 4 = 6.
    out["orientation"] = window.view->orientation.rotation + (window.view->orientation.mirrored ? 4 : 0);
    out["chart"] = window.chartList->currentData().toString();
    out["target"] = window.targetList->currentData().toString();
    QJsonArray before, after, used;
    for (std::size_t i = 0; i < r.deltaEBefore.size(); ++i) {
        before.append(r.deltaEBefore[i]);
        after.append(i < r.deltaEAfter.size() ? r.deltaEAfter[i] : 0.0);
        used.append(i < r.used.size() && r.used[i]);
    }
    out["before"] = before;
    out["after"] = after;
    out["used"] = used;
    out["measured"] = triples(patchColours(window.samples));
    out["corrected"] = triples(r.corrected);
    out["targetValues"] = triples(r.targets);
    QJsonArray targets;
    for (int i = 0; i < window.targetList->count(); ++i)
        targets.append(window.targetList->itemData(i).toString());
    out["targets"] = targets;
    QJsonArray corners;
    for (const ChartPoint& p : window.view->corners)
        corners << p[0] << p[1];
    out["corners"] = corners;
    out["found"] = window.found;
    out["findScore"] = window.findScore;
    return out;
}

// Writes the correction stored for the input, not the one on screen: a new match is in it only
// after it has been applied.
bool savePreset(const ColourMatchWindow& window, const QString& path)
{
    const InputState* input = window.engine.store().inputByKey(window.key);
    if (!input)
        return false;
    // A save file: a failed write leaves an earlier preset whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string text = colourPresetText(input->colourCorrection);
    // commit() runs only when the full text was taken; otherwise the QSaveFile is destroyed
    // uncommitted and the target file stays as it was.
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) && file.commit();
}

}  // namespace

// Steps run in a fixed order: window, choices, picture, handles, match, answer, then what writes
// or closes. One command can therefore set up a match, apply it and save the result.
QString colourMatchTestHookText(const std::string& key, const QString& command)
{
    const QJsonObject cmd = readQtJson(command.toUtf8()).object();
    ColourMatchWindow* window = ColourMatchWindow::current();
    if (cmd.value("open").toBool() || !window || window->key != key) {
        openColourMatch(key);
        // Looked up again, because opening replaces a window that belongs to another input.
        window = ColourMatchWindow::current();
        if (window)
            driveFreeze(*window);
    }
    if (!window)
        return QStringLiteral(R"({"error":"no window"})");
    // The chart goes before the target: changing the chart refills the target list, and a target
    // chosen earlier might not be in it any more.
    if (cmd.contains("chart"))
        selectData(window->chartList, cmd.value("chart").toString());
    if (cmd.contains("target"))
        selectData(window->targetList, cmd.value("target").toString());
    if (cmd.contains("exposure"))
        window->exposureBox->setChecked(cmd.value("exposure").toBool());
    if (cmd.value("freeze").toBool())
        driveFreeze(*window);
    if (cmd.value("find").toBool())
        window->findChartInPicture();
    if (cmd.contains("corners")) {
        // cornersOf returns a value whenever `exactlyEight` is false, so the dereference holds
        // even for an empty list.
        window->view->corners = *cornersOf(cmd.value("corners"), false);
        window->cornersPlaced = true;
        // The orientation belonged to the old corners; clearing the flag makes the next match look
        // for it again.
        window->orientationKnown = false;
        window->view->update();
        if (cmd.value("snap").toBool())
            window->snapHandles();
    }
    window->runMatch();
    if (cmd.contains("showCorrected")) {
        window->showCorrected = cmd.value("showCorrected").toBool();
        window->showCorrectedButton->setOn(window->showCorrected);
        window->refreshPicture();
    }
    // Taken before the correction is applied, so the numbers describe the match that the steps
    // below work with.
    OrderedObject out = stateJson(*window);
    if (cmd.contains("cube"))
        out["cubeWritten"] = window->writeCubeFile(cmd.value("cube").toString());
    if (cmd.contains("apply")) {
        const QString how = cmd.value("apply").toString();
        out["applied"] = window->applyMatch(how == "lut" ? 1 : how == "reference" ? 2 : 0);
    }
    if (cmd.value("verify").toBool() || cmd.contains("compareTo"))
        compareWithRender(*window, cmd, out);
    if (cmd.contains("savePreset") && savePreset(*window, cmd.value("savePreset").toString()))
        out["presetSaved"] = true;
    // Closing comes last since the steps above still use the window; the answer is a separate
    // object by now.
    if (cmd.value("close").toBool())
        window->close();
    return out.text();
}

}  // namespace kvn
