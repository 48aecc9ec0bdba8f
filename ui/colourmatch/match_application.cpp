/*
 * Turns a finished measurement into stored state in separate steps: build the record, choose a
 * file path, write the cube, then patch the store. Only storeChartMatch changes the store, and it
 * takes the path as given without looking at the file. For a LUT effect the cube therefore has to
 * be written before its path is stored.
 */
#include "ui/colourmatch/match_application.h"

#include "model/colour_settings.h"
#include "model/input_state.h"
#include "model/picture_effects.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace kvn {

namespace {

constexpr char kLutEffect[] = "LUT";
// Must stay in step with the file name built in newLutPath: storeChartMatch recognises earlier
// match LUTs by this text alone, and would leave them stacked under the new one if the two
// differed.
constexpr char kChartMatchMark[] = " chart match ";

bool isChartMatchLut(const EffectState& effect)
{
    return effect.type == kLutEffect && effect.file && effect.file->find(kChartMatchMark) != std::string::npos;
}

}  // namespace

ColourMatch chartMatchRecord(const Store& store, const MatchSource& source, MatchApplication how, const QDateTime& now)
{
    ColourMatch record;
    if (source.chart)
        record.chart = source.chart->id;
    record.target = source.target.empty() ? "Chart" : source.target;
    record.exposure = source.correctExposure;
    const InputState* target = store.inputByKey(record.target);
    // A key the store doesn't know stays in `target`, while the title falls back to "Chart".
    record.targetTitle = target ? target->title : "Chart";
    for (const PatchSample& s : source.samples)
        record.patches.insert(record.patches.end(), s.rgb.begin(), s.rgb.end());
    for (const ChartPoint& p : source.corners)
        record.corners.insert(record.corners.end(), p.begin(), p.end());
    // Packs both values into one number: rotation 3 mirrored is 7. Rotation has to stay within
    // 0..3 for the two to be separable.
    record.orientation = source.orientation.rotation + (source.orientation.mirrored ? 4 : 0);
    record.date = now.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    const ChartMatch* result = source.result;
    if (result && result->ok) {
        record.deltaEBefore = result->meanBefore;
        record.deltaEAfter = result->meanAfter;
    }
    // Only Apply stores the correction itself. With LutEffect the cube carries it, and an enabled
    // copy here would correct the picture twice.
    if (how == MatchApplication::Apply && result && result->ok) {
        record.enabled = true;
        for (const auto& row : result->correction.matrix)
            record.matrix.insert(record.matrix.end(), row.begin(), row.end());
        for (const auto& curve : result->correction.curves)
            record.curves.insert(record.curves.end(), curve.begin(), curve.end());
    }
    return record;
}

QString lutFileTitle(const QString& title)
{
    QString safe = title;
    for (QChar& c : safe) {
        // Works on UTF-16 units, so "é" becomes one underscore but an emoji outside the basic
        // plane becomes two.
        const char16_t u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' '
                          || u == '_' || u == '-';
        if (!kept)
            c = QLatin1Char('_');
    }
    return safe;
}

QString newLutPath(const QString& folder, const QString& inputTitle, const QDateTime& now)
{
    const QString stem = QStringLiteral("%1 chart match %2").arg(lutFileTitle(inputTitle), now.toString("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(stem + ".cube");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.cube").arg(stem).arg(n));
    // The chained arg calls rely on lutFileTitle having replaced any % in the title, which the
    // second call could otherwise take for a place marker.
    return path;
}

bool writeCubeFile(const QString& path, const ChartCorrection& correction, const std::string& title, QString* error)
{
    QSaveFile file(path);
    const std::string text = writeCube(correction, 33, title);
    // A short write stops the chain before commit, and QSaveFile then drops its temporary file.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size())
                         && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

void storeChartMatch(Store& store, const std::string& key, const ColourMatch& record, MatchApplication how,
                     const std::optional<std::string>& lutPath)
{
    if (!store.inputByKey(key))
        return;
    store.patch(
        [&](ProductionState& show) {
            // Looked up again because the change has to go into the state that patch hands over.
            InputState* input = nullptr;
            for (InputState& in : show.inputs)
                if (in.key == key)
                    input = &in;
            if (!input)
                return;
            ColourCorrection& cc = input->colourCorrection;
            if (how != MatchApplication::ReferenceOnly) {
                ColourCorrection neutral;
                neutral.display = cc.display;
                cc = neutral;
            }
            // Must follow the reset, which clears `match` along with the rest. ReferenceOnly skips
            // the reset, yet still replaces an earlier match.
            cc.match = record;
            if (how == MatchApplication::LutEffect && lutPath) {
                // Removing before adding leaves one chart-match LUT at the end of the list; LUT
                // effects whose path lacks the mark stay.
                std::erase_if(input->effects, isChartMatchLut);
                EffectState lut;
                lut.id = makeUuid();
                lut.type = kLutEffect;
                lut.strength = 1.0;
                lut.file = *lutPath;
                input->effects.push_back(lut);
            }
        },
        true);
}

}  // namespace kvn
