/*
 * Turns what the driver reports about DeckLink devices into text for people, and turns some of
 * that text back into connection bits and display modes. Constant tables map bits, codes and rates
 * to names, and small lookup helpers serve the public functions. nameDevices works on the whole
 * device list at once, since a card number or a label depends on the other devices. deviceState is
 * the one function here that queries the driver; its result can go to deviceLine, which joins it
 * with the label and card text that nameDevices stored.
 */
#include "devices/decklink/device_names.h"

#include "devices/decklink/decklink_devices.h"
#include "platform/decklink/api.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace kvn::decklink {

namespace {

struct BitName {
    std::int64_t bit;
    const char* name;
};
struct CodeName {
    std::uint32_t code;
    const char* name;
};

constexpr BitName kVideoConnections[] = {
    {VideoConnectionSdi, "SDI"},           {VideoConnectionHdmi, "HDMI"},
    {VideoConnectionOpticalSdi, "Optical SDI"}, {VideoConnectionComponent, "Component"},
    {VideoConnectionComposite, "Composite"}, {VideoConnectionSVideo, "S-Video"},
};
constexpr BitName kAudioConnections[] = {
    {AudioConnectionEmbedded, "Embedded"},   {AudioConnectionAesEbu, "AES/EBU"},
    {AudioConnectionAnalog, "Analog"},       {AudioConnectionAnalogXlr, "Analog XLR"},
    {AudioConnectionAnalogRca, "Analog RCA"}, {AudioConnectionMicrophone, "Microphone"},
    {AudioConnectionHeadphones, "Headphones"},
};
constexpr BitName kBusy[] = {{BusyCapture, "capture"}, {BusyPlayback, "playback"}, {BusySerialPort, "serial port"}};
constexpr BitName kDynamicRanges[] = {{DynamicRangeHdrPq, "HDR PQ"}, {DynamicRangeHdrHlg, "HDR HLG"}};
constexpr BitName kFormatFlags[] = {
    {DetectedYCbCr422, "YCbCr 4:2:2"}, {DetectedRgb444, "RGB 4:4:4"}, {DetectedDualStream3D, "dual stream 3D"},
    {Detected12Bit, "12-bit"},         {Detected10Bit, "10-bit"},     {Detected8Bit, "8-bit"},
};
constexpr CodeName kColourSpaces[] = {
    {fourcc("r601"), "Rec.601"}, {fourcc("r709"), "Rec.709"}, {fourcc("2020"), "Rec.2020"}};
constexpr CodeName kFieldDominances[] = {
    {0, "unknown"}, {fourcc("lowr"), "lower field first"}, {fourcc("uppr"), "upper field first"},
    {fourcc("prog"), "progressive"}, {fourcc("psf "), "PsF"}};
constexpr CodeName kLinks[] = {
    {fourcc("lcsl"), "single link"}, {fourcc("lcdl"), "dual link"}, {fourcc("lcql"), "quad link"}};

// Rates are frames per second, also for interlaced modes, whose names count fields: 25 frames
// reads as "PAL 50i".
struct RateName {
    double rate;
    const char* name;
};
constexpr RateName kProgressiveRates[] = {
    {25, "PAL 25p"},         {50, "PAL 50p"},     {29.97, "NTSC 29.97p"}, {30, "NTSC 30p"},
    {59.94, "NTSC 59.94p"},  {60, "NTSC 60p"},    {23.976, "FILM 23.976p"}, {24, "FILM 24p"},
};
constexpr RateName kInterlacedRates[] = {{25, "PAL 50i"}, {29.97, "NTSC 59.94i"}, {30, "NTSC 60i"}};

// Names come out in table order, not bit order, and a bit without a row is left out, so a non-zero
// value can still give an empty list.
template <std::size_t N>
QStringList bitNames(const BitName (&table)[N], std::int64_t bits)
{
    QStringList names;
    for (const BitName& row : table)
        if (bits & row.bit)
            names << QString::fromLatin1(row.name);
    return names;
}

// The name of the code in the table; otherwise its four letters, or empty for 0 when `zeroEmpty`.
template <std::size_t N>
QString codeName(const CodeName (&table)[N], std::int64_t code, bool zeroEmpty)
{
    for (const CodeName& row : table)
        if (std::int64_t(row.code) == code)
            return QString::fromLatin1(row.name);
    return zeroEmpty && code == 0 ? QString() : fourccText(code);
}

bool near(double a, double b) { return std::abs(a - b) < 0.01; }

// Four significant digits without trailing zeros: 119.88 gives "119.9" and 120 gives "120".
QString shortNumber(double value) { return QString::number(value, 'g', 4); }

// The name cards are counted under; devices without a model fall back to their display name, so
// they still group.
QString baseName(const DeviceInfo& device) { return device.model.isEmpty() ? device.displayName : device.model; }

// The result points into `modes`, so it is valid only while that vector lives unchanged.
const ModeInfo* modeWithCode(const std::vector<ModeInfo>& modes, std::int64_t code)
{
    for (const ModeInfo& mode : modes)
        if (std::int64_t(mode.mode) == code)
            return &mode;
    return nullptr;
}

}  // namespace

// Fills card and label from the model, display name and sub-device fields, which must be set
// before. The list order matters, as card numbers and the "#" suffixes follow it.
void nameDevices(std::vector<DeviceInfo>& devices)
{
    QHash<QString, int> cards, displayNames, runningByName, runningByLabel;
    // Runs parallel to `devices`. Two four-channel cards of one model, listed with indexes 0 1 2 3
    // 0 1 2 3, get the numbers 1 1 1 1 2 2 2 2.
    std::vector<int> cardNumbers;
    for (const DeviceInfo& device : devices) {
        const QString base = baseName(device);
        // A channel of index 1 or higher joins the card its model's last index-0 channel opened.
        if (device.subDeviceCount < 2 || device.subDeviceIndex < 1 || !cards.contains(base))
            ++cards[base];
        cardNumbers.push_back(cards.value(base));
    }
    for (const DeviceInfo& device : devices)
        ++displayNames[device.displayName];
    // Drops a trailing counter such as " (2)", so that a display name "X (2)" still compares equal
    // to the model "X" below.
    static const QRegularExpression kNumbered(QStringLiteral("\\s*\\(\\d+\\)$"));
    for (std::size_t i = 0; i < devices.size(); ++i) {
        DeviceInfo& device = devices[i];
        const QString base = baseName(device);
        const int number = cardNumbers[i];
        // The totals in `cards` are final only once the first loop has ended, which is why
        // numbering and labelling cannot share one pass.
        const bool single = cards.value(base) < 2;
        QString stripped = device.displayName;
        stripped.remove(kNumbered);
        // A single-channel device whose display name already tells the model gets only its card
        // number, or nothing when it is the sole card; otherwise the model is put in front.
        if (device.subDeviceCount < 2) {
            if (stripped == base)
                device.card = single ? QString() : QStringLiteral("card %1").arg(number);
            else
                device.card = single ? base : QStringLiteral("%1, card %2").arg(base).arg(number);
        } else {
            // The driver's index starts at 0 and the text at 1: index 2 of 4 on the second card
            // gives "X card 2, channel 3 of 4".
            device.card = QStringLiteral("%1 card%2, channel %3 of %4")
                              .arg(base, single ? QString() : QStringLiteral(" %1").arg(number))
                              .arg(device.subDeviceIndex + 1)
                              .arg(device.subDeviceCount);
        }
        device.label = device.displayName;
        // Only shared display names get a suffix. With several cards of the model the card number
        // tells them apart; with one card a running number does, as in "X #1" and "X #2".
        if (displayNames.value(device.displayName) > 1)
            device.label = single ? QStringLiteral("%1 #%2").arg(device.displayName).arg(++runningByName[device.displayName])
                                  : QStringLiteral("%1 (card %2)").arg(device.displayName).arg(number);
    }
    // Labels can still be equal here: two channels of card 1 with the same display name are both
    // "X (card 1)". They become "X (card 1) #1" and "X (card 1) #2". Counting comes before any
    // renaming, so that the first of a pair is numbered too.
    QHash<QString, int> labels;
    for (const DeviceInfo& device : devices)
        ++labels[device.label];
    for (DeviceInfo& device : devices)
        if (labels.value(device.label) > 1) {
            const QString label = device.label;
            device.label = QStringLiteral("%1 #%2").arg(label).arg(++runningByLabel[label]);
        }
}

QStringList connectionNames(std::int64_t bits) { return bitNames(kVideoConnections, bits); }

// The reverse of connectionNames for one name. The match is exact, including case, and 0 means
// that no connection has this name.
int connectionFromName(const QString& name)
{
    for (const BitName& row : kVideoConnections)
        if (name == QLatin1String(row.name))
            return int(row.bit);
    return 0;
}

QString audioConnectionNames(std::int64_t bits) { return bitNames(kAudioConnections, bits).join(QStringLiteral(", ")); }

// The text is also a lookup key: findMode compares against it, so changing a rate name or the
// number format stops earlier texts from matching.
QString modeRateName(const ModeInfo& mode)
{
    if (mode.interlaced) {
        for (const RateName& row : kInterlacedRates)
            if (near(mode.fps, row.rate))
                return QString::fromLatin1(row.name);
        // Doubled because unlisted interlaced rates are shown in fields as well: 24 frames gives
        // "48i".
        return shortNumber(mode.fps * 2) + QLatin1Char('i');
    }
    for (const RateName& row : kProgressiveRates)
        if (near(mode.fps, row.rate))
            return QString::fromLatin1(row.name);
    return shortNumber(mode.fps) + QLatin1Char('p');
}

// Accepts the driver's mode name, or size and rate as in "1920x1080 PAL 25p", where the rate must
// equal modeRateName's text exactly. The first match wins, and null means there is none. The
// pointer refers into `modes`.
const ModeInfo* findMode(const std::vector<ModeInfo>& modes, const QString& text)
{
    for (const ModeInfo& mode : modes)
        if (mode.name == text)
            return &mode;
    static const QRegularExpression kSized(QStringLiteral("^(\\d+)x(\\d+)\\s+(.+)$"));
    const QRegularExpressionMatch match = kSized.match(text.trimmed());
    if (!match.hasMatch())
        return nullptr;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    const QString rate = match.captured(3);
    for (const ModeInfo& mode : modes)
        if (mode.width == width && mode.height == height && modeRateName(mode) == rate)
            return &mode;
    return nullptr;
}

// `rate` is frames per second for progressive modes and fields per second for interlaced ones. For
// 50, a progressive mode of 50 fps matches, and so does an interlaced one of 25 fps.
const ModeInfo* findModeByFormat(const std::vector<ModeInfo>& modes, int width, int height, double rate,
                                 bool preferInterlaced)
{
    const ModeInfo* interlaced = nullptr;
    for (const ModeInfo& mode : modes) {
        if (mode.width != width || mode.height != height)
            continue;
        // The limit of 0.02 stays below the 0.024 between 23.976 and 24, so neighbouring rates are
        // not confused.
        const bool progressiveMatch = !mode.interlaced && std::abs(mode.fps - rate) <= 0.02;
        const bool interlacedMatch = mode.interlaced && std::abs(mode.fps * 2 - rate) <= 0.02;
        if (progressiveMatch || (preferInterlaced && interlacedMatch))
            return &mode;
        // Without preferInterlaced the first interlaced match is only remembered, since a
        // progressive one may follow; it is returned when none does.
        if (interlacedMatch && !interlaced)
            interlaced = &mode;
    }
    return interlaced;
}

// Input modes are searched before output modes. Code 0 gives an empty text, and a code in neither
// list gives its four letters.
QString modeNameById(const DeviceInfo& device, std::int64_t code)
{
    if (code == 0)
        return {};
    for (const std::vector<ModeInfo>* modes : {&device.inputModes, &device.outputModes})
        if (const ModeInfo* mode = modeWithCode(*modes, code))
            return mode->name;
    return fourccText(code);
}

// Reads the low 32 bits from the most significant byte down, so 0x72373039 gives "r709". Bytes
// outside printable ASCII become "?", which keeps the text at four characters.
QString fourccText(std::int64_t code)
{
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int byte = int((code >> shift) & 0xFF);
        text += byte >= 32 && byte <= 126 ? QChar(byte) : QChar(u'?');
    }
    return text;
}

QString busyText(std::int64_t bits)
{
    const QStringList names = bitNames(kBusy, bits);
    return names.isEmpty() ? QStringLiteral("free") : names.join(QStringLiteral(", "));
}

QString colourSpaceName(std::int64_t code) { return codeName(kColourSpaces, code, true); }

// Zero means SDR here, not an unknown value, so it is handled before the bit lookup.
QString dynamicRangeName(std::int64_t bits)
{
    return bits == 0 ? QStringLiteral("SDR") : bitNames(kDynamicRanges, bits).join(QStringLiteral(", "));
}

QString fieldDominanceName(std::int64_t code) { return codeName(kFieldDominances, code, false); }

QString formatFlagNames(std::int64_t bits) { return bitNames(kFormatFlags, bits).join(QStringLiteral(", ")); }

QString linkName(std::int64_t code) { return codeName(kLinks, code, true); }

// An empty result means the state is unknown: no driver object, a driver that does not respond, or
// no answer to the busy query. Capture is tested first, so a device that captures and plays shows
// its input.
QString deviceState(const DeviceInfo& device)
{
    if (!device.device || !driverResponsive())
        return {};
    const Ref<IDeckLinkStatus> status = queryInterface<IDeckLinkStatus>(device.device.get());
    std::int64_t busy = 0;
    if (!status || status->GetInt(StatusId::Busy, &busy) != S_OK)
        return {};
    if (busy & BusyCapture) {
        bool locked = false;
        // A failed query is kept apart from an unlocked signal: "no signal" needs an actual
        // answer, and without one the text says only "in use: input".
        const bool lockAnswered = status->GetFlag(StatusId::VideoInputSignalLocked, &locked) == S_OK;
        if (lockAnswered && !locked)
            return QStringLiteral("in use: input, no signal");
        QString modeName;
        std::int64_t code = 0;
        const ModeInfo* mode = nullptr;
        if (status->GetInt(StatusId::DetectedVideoInputMode, &code) == S_OK)
            mode = modeWithCode(device.inputModes, code);
        // The current input mode stands in when the detected mode is not reported or its code is
        // not among the device's input modes.
        if (!mode && status->GetInt(StatusId::CurrentVideoInputMode, &code) == S_OK)
            mode = modeWithCode(device.inputModes, code);
        if (mode)
            modeName = mode->name;
        if (!lockAnswered)
            return QStringLiteral("in use: input");
        return modeName.isEmpty() ? QStringLiteral("in use: input, signal")
                                  : QStringLiteral("in use: input, signal ") + modeName;
    }
    if (busy & BusyPlayback) {
        std::int64_t code = 0;
        const ModeInfo* mode = status->GetInt(StatusId::CurrentVideoOutputMode, &code) == S_OK
                                   ? modeWithCode(device.outputModes, code)
                                   : nullptr;
        return mode ? QStringLiteral("in use: output ") + mode->name : QStringLiteral("in use: output");
    }
    return QStringLiteral("free");
}

// Empty parts are left out, and the note appears only beside a state other than "free". Label "X",
// card "card 2", state "in use: output" and note "Main" give "X  —  card 2 · in use: output
// (Main)".
QString deviceLine(const DeviceInfo& device, const QString& state, const QString& note)
{
    const QString title = device.label.isEmpty() ? device.displayName : device.label;
    QStringList parts;
    if (!device.card.isEmpty())
        parts << device.card;
    if (!state.isEmpty())
        parts << (note.isEmpty() || state == QLatin1String("free") ? state
                                                                   : state + QStringLiteral(" (") + note + u')');
    return parts.isEmpty() ? title : title + QStringLiteral("  \u2014  ") + parts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace kvn::decklink
