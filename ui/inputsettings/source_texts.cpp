/*
 * Turns an input's optional settings into text for the Source panel, and stored numbers into
 * values its controls can hold. The small helpers at the top make a missing or wrongly typed value
 * an empty string, so captureSummary and streamDescription can join pieces and leave out the empty
 * ones. delaySpeedIndex and wholeNumberIn do the same job for numbers: whatever is stored, a
 * usable index or range value comes out. Nothing here keeps state or changes the input.
 */
#include "ui/inputsettings/source_texts.h"

#include "model/input_kinds.h"
#include "model/input_state.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <algorithm>

#include <cmath>

namespace kvn {

namespace {

QString text(const std::optional<std::string>& value)
{
    return QString::fromStdString(value.value_or(std::string()));
}

// A text member of the source's params, when params is an object.
QString paramText(const InputSource& source, const char* name)
{
    // Both this test and the is_string one below are needed, since reading a JSON value as a
    // string throws when it holds another type. A missing member and a number alike give empty
    // text.
    if (!source.params || !source.params->isObject())
        return {};
    const Json& params = source.params->get();
    const auto it = params.find(name);
    return it != params.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The label in params wins over the stored rate. Without a label "59.94" becomes "59.94 fps",
// while text that does not parse as a number is shown as it stands.
QString chosenFrameRate(const InputSource& source)
{
    const QString label = paramText(source, "frameRateLabel");
    if (!label.isEmpty())
        return label;
    if (!source.frameRate)
        return {};
    const QString rate = text(source.frameRate);
    bool number = false;
    rate.toDouble(&number);
    return number ? rate + QStringLiteral(" fps") : rate;
}

}  // namespace

QString captureSummary(const InputState& in)
{
    const InputSource& source = in.source;
    QString summary;
    if (source.deviceLabel)
        summary += QStringLiteral("Device: ") + text(source.deviceLabel) + QLatin1Char('\n');
    if (inputKind(in.type).liveCapture) {  // a capture card keyed by another
        const QString device = paramText(source, "keyDevice");
        if (!device.isEmpty()) {
            const QString label = paramText(source, "keyLabel");
            summary += QStringLiteral("Key from: ") + (label.isEmpty() ? device : label)
                       + QStringLiteral(" (its luma is the alpha)\n");
        }
    }
    if (source.audioDeviceLabel) {
        summary += QStringLiteral("Audio: ") + text(source.audioDeviceLabel);
        if (source.audioChannels)
            summary += QStringLiteral(" (") + text(source.audioChannels) + QLatin1Char(')');
        summary += QLatin1Char('\n');
    }
    const bool cameraFormat = inputKind(in.type).selectKind == "Camera" && source.videoFormat;  // chosen on the Camera page
    if (source.resolution || source.frameRate || cameraFormat) {
        QStringList parts;
        if (source.resolution)
            parts << text(source.resolution);
        // The rate can be empty here although the block was entered for the resolution; adding it
        // anyway would leave a stray comma. With "1920x1080" and "50" the line ends in "1920x1080,
        // 50 fps".
        if (const QString rate = chosenFrameRate(source); !rate.isEmpty())
            parts << rate;
        if (cameraFormat)
            parts << QStringLiteral("Video Format ") + text(source.videoFormat);
        summary += QStringLiteral("Selected when added: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('\n');
    }
    if (in.error)
        summary += QString::fromStdString(*in.error);
    // Each line but the error ends in a line break, so without an error the last break has to go.
    return summary.trimmed();
}

QString streamDescription(const InputState& in)
{
    QString line = text(in.source.streamType) + QStringLiteral("   ");
    if (const auto& srt = in.source.srt)
        line += QStringLiteral("srt://%1:%2  latency %3 ms")
                    .arg(QString::fromStdString(srt->hostname))
                    .arg(srt->port)
                    .arg(srt->latency);
    else
        line += text(in.source.url);
    if (in.error)
        line += QLatin1Char('\n') + QString::fromStdString(*in.error);
    return line;
}

int delaySpeedIndex(double rate)
{
    int best = 0;
    double nearest = 9;
    // The strict comparison keeps the first of two equally near items. A rate of 0.3 is 0.05 from
    // 0.25 but 0.03 from 0.33, so the result is index 3.
    for (int i = 0; i < int(std::size(kDelaySpeeds)); ++i) {
        const double difference = std::abs(kDelaySpeeds[i].factor - rate);
        if (difference < nearest) {
            nearest = difference;
            best = i;
        }
    }
    return best;  // NaN is near to nothing: the first item
}

int wholeNumberIn(double value, int low, int high, int fallback)
{
    // NaN passes through clamp unchanged, and converting it to int is undefined, so it is caught
    // first.
    if (std::isnan(value))
        return fallback;
    // Clamping comes before the conversion because a double beyond the range of int must not be
    // converted. With 1 to 60, 7.8 gives 7, 0.5 gives 1 and infinity gives 60.
    return int(std::trunc(std::clamp(value, double(low), double(high))));
}

}  // namespace kvn
