/*
 * Turns what a DeckLink device answers into JSON documents. The tables name each value by a
 * four-letter code, with a label and a kind; items() walks a table, a reader such as statusValue()
 * asks the driver for the row, and item() writes the entry, marked unsupported when no value came.
 * Integers pass through valueJson(), which finds the wording for a code in kValueRules.
 * deviceJson() builds the full document from the tables, while driverStatusJson() asks for a short
 * set by itself and statusJson() adds the user to it. A device that is not reachable gets its
 * identity without these queries.
 */
#include "devices/decklink/device_documents.h"

#include "devices/decklink/decklink_devices.h"
#include "platform/decklink/api.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace kvn::decklink {

namespace {

using nlohmann::json;
// The kind picks the getter that reads a row: Text uses GetString, Integer GetInt, Flag GetFlag
// and Number GetFloat. Bytes are read for status rows only.
constexpr ItemKind S = ItemKind::Text, I = ItemKind::Integer, F = ItemKind::Flag, D = ItemKind::Number,
                   B = ItemKind::Bytes;

// The code is cast to an AttributeId as it stands, so code and kind must both match what the
// driver holds; with the wrong kind another getter is called. Rows come out in this order, and a
// Bytes row would come out as unsupported.
constexpr DocumentItem kAttributes[] = {
    {fourcc("mdln"), "Model", S},
    {fourcc("dspn"), "Display name", S},
    {fourcc("vndr"), "Vendor", S},
    {fourcc("devh"), "Device handle", S},
    {fourcc("peid"), "Persistent ID", I},
    {fourcc("toid"), "Topological ID", I},
    {fourcc("dgid"), "Device group ID", I},
    {fourcc("nsbd"), "Sub-devices", I},
    {fourcc("subi"), "Sub-device index", I},
    {fourcc("prid"), "Profile", I},
    {fourcc("dupx"), "Duplex", I},
    {fourcc("dbus"), "Interface", I},
    {fourcc("vios"), "Video I/O", I},
    {fourcc("vicn"), "Video inputs", I},
    {fourcc("vocn"), "Video outputs", I},
    {fourcc("aicn"), "Audio inputs", I},
    {fourcc("aocn"), "Audio outputs", I},
    {fourcc("mach"), "Max audio channels", I},
    {fourcc("iach"), "Max analog audio inputs", I},
    {fourcc("aach"), "Max analog audio outputs", I},
    {fourcc("airc"), "RCA audio inputs", I},
    {fourcc("aixc"), "XLR audio inputs", I},
    {fourcc("aorc"), "RCA audio outputs", I},
    {fourcc("aoxc"), "XLR audio outputs", I},
    {fourcc("dccn"), "Deck control", I},
    {fourcc("mprf"), "Minimum preroll frames", I},
    {fourcc("sudr"), "Dynamic ranges", I},
    {fourcc("keyi"), "Internal keying", F},
    {fourcc("keye"), "External keying", F},
    {fourcc("infd"), "Input format detection", F},
    {fourcc("hrin"), "Reference input", F},
    {fourcc("hspt"), "Serial port (RS-422)", F},
    {fourcc("slpn"), "Serial port", S},
    {fourcc("hltc"), "LTC timecode input", F},
    {fourcc("byps"), "Bypass relay", F},
    {fourcc("ctad"), "Clock timing adjustment", F},
    {fourcc("frin"), "Full-frame reference offset", F},
    {fourcc("lvla"), "SMPTE level A output", F},
    {fourcc("apsf"), "Auto p / PsF on input", F},
    {fourcc("sdls"), "Dual link SDI", F},
    {fourcc("sqls"), "Quad link SDI", F},
    {fourcc("idou"), "Idle output", F},
    {fourcc("vioY"), "Ancillary data needs 10-bit frames", F},
    {fourcc("hdrm"), "HDR metadata", F},
    {fourcc("cmet"), "Colour space metadata", F},
    {fourcc("htim"), "HDMI timecode", F},
    {fourcc("HFRT"), "High frame rate timecode", F},
    {fourcc("stcg"), "Capture groups", F},
    {fourcc("stpg"), "Playback groups", F},
    {fourcc("avog"), "Analog output gain", F},
    {fourcc("ovog"), "Overall output gain only", F},
    {fourcc("aafl"), "Input anti-aliasing filter", F},
    {fourcc("vigm"), "Video input gain min", D},
    {fourcc("vigx"), "Video input gain max", D},
    {fourcc("vogm"), "Video output gain min", D},
    {fourcc("vogx"), "Video output gain max", D},
    {fourcc("migm"), "Mic gain min", D},
    {fourcc("migx"), "Mic gain max", D},
};

constexpr DocumentItem kStatus[] = {
    {fourcc("busy"), "Busy", I},
    {fourcc("visl"), "Input signal locked", F},
    {fourcc("dvim"), "Detected input mode", I},
    {fourcc("dvff"), "Detected input format", I},
    {fourcc("dvfd"), "Detected field dominance", I},
    {fourcc("dscl"), "Detected colour space", I},
    {fourcc("dsdr"), "Detected dynamic range", I},
    {fourcc("dslc"), "Detected SDI link", I},
    {fourcc("cvim"), "Input mode", I},
    {fourcc("cvip"), "Input pixel format", I},
    {fourcc("cvif"), "Input flags", I},
    {fourcc("cvom"), "Output mode", I},
    {fourcc("cvof"), "Output flags", I},
    {fourcc("opix"), "Output pixel format", I},
    {fourcc("refl"), "Reference locked", F},
    {fourcc("refm"), "Reference mode", I},
    {fourcc("reff"), "Reference flags", I},
    {fourcc("pwid"), "PCIe link width", I},
    {fourcc("plnk"), "PCIe link speed", I},
    {fourcc("dtmp"), "Temperature (\u00B0C)", I},
    {fourcc("icpt"), "Interchangeable panel", I},
    {fourcc("edid"), "Received EDID", B},
};

// Rows that are not flags are all read as integers here. A code may have different kinds in
// different tables: "byps" is a flag among the attributes and an integer in this one.
constexpr DocumentItem kConfiguration[] = {
    {fourcc("vsl1"), "VANC line read 1 (older cards)", I},
    {fourcc("vsl2"), "VANC line read 2", I},
    {fourcc("vsl3"), "VANC line read 3", I},
    {fourcc("vicn"), "Input connection", I},
    {fourcc("vocn"), "Output connection", I},
    {fourcc("llvo"), "Low latency output", F},
    {fourcc("fdfr"), "Field flicker removal", F},
    {fourcc("cptm"), "Capture pass-through", I},
    {fourcc("bvoc"), "Black output during capture", F},
    {fourcc("pfpr"), "Output 1080p as PsF", F},
    {fourcc("cfpr"), "Capture 1080p as PsF", F},
    {fourcc("glot"), "Reference timing offset", I},
    {fourcc("voio"), "Idle output", I},
    {fourcc("dltc"), "Timecode from LTC input", F},
    {fourcc("solc"), "SDI output link", I},
    {fourcc("htpk"), "HDMI timecode packing", I},
    {fourcc("rec2"), "Rec.2020 output", F},
    {fourcc("444o"), "4:4:4 SDI output", F},
    {fourcc("smta"), "SMPTE level A output", F},
    {fourcc("byps"), "Bypass", I},
    {fourcc("dvom"), "Default output mode", I},
};

struct CodeText {
    std::uint32_t code;
    const char* text;
};
// Codes have four characters, so the shorter names are padded with a space, which has to stay for
// them to match.
constexpr CodeText kBuses[] = {{fourcc("pci "), "PCI"}, {fourcc("usb "), "USB"}, {fourcc("thun"), "Thunderbolt"}};
constexpr CodeText kDuplex[] = {
    {fourcc("dxfu"), "full"}, {fourcc("dxha"), "half"}, {fourcc("dxsp"), "simplex"}, {fourcc("dxin"), "inactive"}};
constexpr CodeText kPanels[] = {{fourcc("tmsm"), "Teranex Mini Smart Panel"}, {fourcc("npnl"), "none"}};

template <std::size_t N>
QString codeText(const CodeText (&table)[N], std::int64_t value)
{
    // The code is widened to 64 bits rather than the value cut to 32, so a larger value cannot
    // match by its low bits. A value without a row is shown through fourccText().
    for (const CodeText& row : table)
        if (std::int64_t(row.code) == value)
            return QString::fromUtf8(row.text);
    return fourccText(value);
}

// How an integer item's value reads.
enum class Rule { Plain, AudioConnections, Busy, ModeName, Letters, Bus, ColourSpace, DynamicRange, Link, Duplex,
                  FieldDominance, FormatFlags, Panel, LinkSpeed, LinkWidth, VideoConnections, VideoIo };
struct ValueRule {
    std::uint32_t code;
    Rule rule;
};
// Looked up by code alone, whatever table the row came from, so "vicn" reads as connection names
// both as an attribute and as a setting. An integer row without an entry here is passed on as a
// plain number.
constexpr ValueRule kValueRules[] = {
    {fourcc("aicn"), Rule::AudioConnections}, {fourcc("aocn"), Rule::AudioConnections},
    {fourcc("busy"), Rule::Busy},
    {fourcc("cvim"), Rule::ModeName},         {fourcc("cvom"), Rule::ModeName},
    {fourcc("dvim"), Rule::ModeName},         {fourcc("refm"), Rule::ModeName},
    {fourcc("cvip"), Rule::Letters},          {fourcc("opix"), Rule::Letters},
    {fourcc("prid"), Rule::Letters},
    {fourcc("dbus"), Rule::Bus},
    {fourcc("dscl"), Rule::ColourSpace},
    {fourcc("dsdr"), Rule::DynamicRange},     {fourcc("sudr"), Rule::DynamicRange},
    {fourcc("dslc"), Rule::Link},
    {fourcc("dupx"), Rule::Duplex},
    {fourcc("dvfd"), Rule::FieldDominance},
    {fourcc("dvff"), Rule::FormatFlags},
    {fourcc("icpt"), Rule::Panel},
    {fourcc("plnk"), Rule::LinkSpeed},
    {fourcc("pwid"), Rule::LinkWidth},
    {fourcc("vicn"), Rule::VideoConnections}, {fourcc("vocn"), Rule::VideoConnections},
    {fourcc("vios"), Rule::VideoIo},
};

Rule ruleOf(std::uint32_t code)
{
    for (const ValueRule& row : kValueRules)
        if (row.code == code)
            return row.rule;
    return Rule::Plain;
}

json text(const QString& value) { return value.toStdString(); }

QString videoIoText(std::int64_t value)
{
    QString out;
    if (value & VideoIoCapture)
        out += QStringLiteral("capture");
    // The joiner is added only when both bits are set, giving "capture + playback"; with neither
    // bit the text is empty.
    if ((value & VideoIoCapture) && (value & VideoIoPlayback))
        out += QStringLiteral(" + ");
    if (value & VideoIoPlayback)
        out += QStringLiteral("playback");
    return out;
}

// `size` is the length the driver announced and `bytes` what was read, of which at most 256 are
// printed. A size of 300 with all bytes read gives "300 bytes:" and 256 pairs of digits, a byte of
// 10 as "0a".
QString hexBytes(const std::vector<std::uint8_t>& bytes, std::size_t size)
{
    QString out = QStringLiteral("%1 bytes:").arg(size);
    for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 256); ++i)
        out += QStringLiteral(" %1").arg(bytes[i], 2, 16, QLatin1Char('0'));
    return out;
}

// "supported" tells a refused value from a real one: a flag that reads false has the value false
// and is supported, while a refused one has a dash and is not.
json item(const DocumentItem& row, std::optional<json> value)
{
    json out = {{"name", row.label}, {"id", fourccText(row.code).toStdString()}};
    out["value"] = value ? *value : json("\u2014");
    out["supported"] = value.has_value();
    return out;
}

// No value means the driver refused the row; whatever is in the local variable is then ignored, so
// a zero in the document is an answer and not a default.
std::optional<json> attributeValue(const DeviceInfo& device, IDeckLinkProfileAttributes& attributes,
                                   const DocumentItem& row)
{
    const auto id = AttributeId(row.code);
    switch (row.kind) {
    case ItemKind::Text: {
        std::string value;
        return attributes.GetString(id, &value) == S_OK ? std::optional<json>(value) : std::nullopt;
    }
    case ItemKind::Integer: {
        std::int64_t value = 0;
        return attributes.GetInt(id, &value) == S_OK ? std::optional<json>(valueJson(device, row.code, value))
                                                     : std::nullopt;
    }
    case ItemKind::Flag: {
        bool value = false;
        return attributes.GetFlag(id, &value) == S_OK ? std::optional<json>(value) : std::nullopt;
    }
    case ItemKind::Number: {
        double value = 0;
        return attributes.GetFloat(id, &value) == S_OK ? std::optional<json>(value) : std::nullopt;
    }
    case ItemKind::Bytes:
        break;
    }
    return std::nullopt;
}

std::optional<json> statusValue(const DeviceInfo& device, IDeckLinkStatus& status, const DocumentItem& row)
{
    const auto id = StatusId(row.code);
    switch (row.kind) {
    case ItemKind::Integer: {
        std::int64_t value = 0;
        return status.GetInt(id, &value) == S_OK ? std::optional<json>(valueJson(device, row.code, value))
                                                 : std::nullopt;
    }
    case ItemKind::Flag: {
        bool value = false;
        return status.GetFlag(id, &value) == S_OK ? std::optional<json>(value) : std::nullopt;
    }
    case ItemKind::Bytes: {
        std::uint32_t size = 0;
        // The first call has no buffer and only asks for the size. An empty value or one over
        // 65535 bytes counts as unsupported, which also bounds the allocation below.
        if (status.GetBytes(id, nullptr, &size) != S_OK || size < 1 || size > 65535)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(size);
        // Goes in as the room in the buffer and comes back as the bytes written. If 256 were
        // announced and 128 written, the vector shrinks to 128; the min keeps it from growing past
        // the first size should a larger count come back.
        std::uint32_t read = size;
        if (status.GetBytes(id, bytes.data(), &read) != S_OK)
            return std::nullopt;
        bytes.resize(std::min(read, size));
        return json(hexBytes(bytes, size).toStdString());
    }
    default:
        return std::nullopt;
    }
}

std::optional<json> configurationValue(const DeviceInfo& device, IDeckLinkConfiguration& configuration,
                                       const DocumentItem& row)
{
    const auto id = ConfigurationId(row.code);
    if (row.kind == ItemKind::Flag) {
        bool value = false;
        return configuration.GetFlag(id, &value) == S_OK ? std::optional<json>(value) : std::nullopt;
    }
    std::int64_t value = 0;
    if (configuration.GetInt(id, &value) != S_OK)
        return std::nullopt;
    // This code has no entry in kValueRules, so valueJson() itself would give the bare number; the
    // mode name is looked up here.
    if (row.code == fourcc("dvom"))
        return text(modeNameById(device, value));
    return valueJson(device, row.code, value);
}

// `Interface` has to be named by the caller, as no parameter shows it, and `read` must accept a
// reference to that interface. A device without the interface gives an empty array, not a list of
// unsupported rows.
template <class Interface, class Read>
json items(const DeviceInfo& device, std::span<const DocumentItem> rows, Read read)
{
    json out = json::array();
    const Ref<Interface> object = queryInterface<Interface>(device.device.get());
    if (!object)
        return out;
    for (const DocumentItem& row : rows)
        out.push_back(item(row, read(device, *object.get(), row)));
    return out;
}

// Input modes come first, then the output modes that share no name with them. A name in both lists
// becomes one entry with "input" and "output" true; a direction the mode lacks is left out rather
// than set to false.
json modesJson(const DeviceInfo& device)
{
    json modes = json::array();
    for (const ModeInfo& mode : device.inputModes)
        modes.push_back({{"name", mode.name.toStdString()}, {"input", true}});
    for (const ModeInfo& mode : device.outputModes) {
        const std::string name = mode.name.toStdString();
        bool merged = false;
        for (json& entry : modes)
            if (entry["name"] == name) {
                entry["output"] = true;
                merged = true;
            }
        if (!merged)
            modes.push_back({{"name", name}, {"output", true}});
    }
    return modes;
}

// Asked before the driver queries, because a call into a driver that hangs could block the caller.
// The device pointer is tested first, as those queries go through it.
bool reachable(const DeviceInfo& device) { return device.device && driverResponsive(); }

}  // namespace

std::span<const DocumentItem> attributeItems() { return kAttributes; }
std::span<const DocumentItem> statusItems() { return kStatus; }
std::span<const DocumentItem> configurationItems() { return kConfiguration; }

// The type of the result depends on the code: "plnk" with 3 gives the text "Gen 3" and "pwid" with
// 4 gives "x4", while "peid" stays a number. A new Rule needs its case here, or it ends at the
// last return as a bare number.
nlohmann::json valueJson(const DeviceInfo& device, std::uint32_t code, std::int64_t value)
{
    switch (ruleOf(code)) {
    case Rule::Plain: return value;
    case Rule::AudioConnections: return text(audioConnectionNames(value));
    case Rule::Busy: return text(busyText(value));
    case Rule::ModeName: return text(modeNameById(device, value));
    case Rule::Letters: return text(fourccText(value));
    case Rule::Bus: return text(codeText(kBuses, value));
    case Rule::ColourSpace: return text(colourSpaceName(value));
    case Rule::DynamicRange: return text(dynamicRangeName(value));
    case Rule::Link: return text(linkName(value));
    case Rule::Duplex: return text(codeText(kDuplex, value));
    case Rule::FieldDominance: return text(fieldDominanceName(value));
    case Rule::FormatFlags: return text(formatFlagNames(value));
    case Rule::Panel: return text(codeText(kPanels, value));
    case Rule::LinkSpeed: return text(QStringLiteral("Gen %1").arg(value));
    case Rule::LinkWidth: return text(QStringLiteral("x%1").arg(value));
    case Rule::VideoConnections: return text(connectionNames(value).join(QStringLiteral(", ")));
    case Rule::VideoIo: return text(videoIoText(value));
    }
    return value;
}

nlohmann::json deviceJson(const DeviceInfo& device)
{
    json out = {{"id", device.key.toStdString()},       {"name", device.displayName.toStdString()},
                {"label", device.label.toStdString()}, {"model", device.model.toStdString()},
                {"card", device.card.toStdString()}};
    // In this case the last four keys are missing altogether, the modes too, although they come
    // from the device record. Readers must not count on them.
    if (!reachable(device))
        return out;
    out["attributes"] = items<IDeckLinkProfileAttributes>(device, kAttributes, attributeValue);
    out["status"] = items<IDeckLinkStatus>(device, kStatus, statusValue);
    out["configuration"] = items<IDeckLinkConfiguration>(device, kConfiguration, configurationValue);
    out["modes"] = modesJson(device);
    return out;
}

nlohmann::json statusJson(const DeviceInfo& device)
{
    json out = driverStatusJson(device);
    // Added after the call, so it is there even when the driver part ended early.
    out["user"] = deviceUsage(device.key).toStdString();
    return out;
}

// Unlike in the tables, a value the driver refuses leaves its key out here, so a missing key means
// unknown.
nlohmann::json driverStatusJson(const DeviceInfo& device)
{
    json out = {{"id", device.key.toStdString()},
                {"name", device.displayName.toStdString()},
                {"label", device.label.toStdString()},
                {"model", device.model.toStdString()},
                {"state", deviceState(device).toStdString()}};
    if (!reachable(device))
        return out;
    const Ref<IDeckLinkStatus> status = queryInterface<IDeckLinkStatus>(device.device.get());
    if (!status)
        return out;
    std::int64_t value = 0, speed = 0;
    bool flag = false;
    if (status->GetInt(StatusId::Temperature, &value) == S_OK)
        out["temperature"] = value;
    // Both halves are needed: a width of 4 and a speed of 2 read "x4 Gen 2", and a refusal of
    // either drops the key.
    if (status->GetInt(StatusId::PcieLinkWidth, &value) == S_OK &&
        status->GetInt(StatusId::PcieLinkSpeed, &speed) == S_OK)
        out["pcie"] = QStringLiteral("x%1 Gen %2").arg(value).arg(speed).toStdString();
    const Ref<IDeckLinkProfileAttributes> attributes = queryInterface<IDeckLinkProfileAttributes>(device.device.get());
    // `flag` is looked at only after its read succeeded. A card without a reference input gets no
    // "reference" at all, instead of one that is never locked.
    if (attributes && attributes->GetFlag(AttributeId::HasReferenceInput, &flag) == S_OK && flag) {
        bool locked = false;
        json reference = {{"locked", status->GetFlag(StatusId::ReferenceSignalLocked, &locked) == S_OK && locked}};
        if (status->GetInt(StatusId::ReferenceSignalMode, &value) == S_OK && value != 0)
            reference["mode"] = modeNameById(device, value).toStdString();
        out["reference"] = std::move(reference);
    }
    // False means the driver sees no locked signal; no key means it did not say.
    if (status->GetFlag(StatusId::VideoInputSignalLocked, &flag) == S_OK)
        out["inputLocked"] = flag;
    json detected = json::object();
    // Each row pairs a status with its key and the function that words it. The lambdas capture
    // nothing, so they convert to plain function pointers, and they share one signature because
    // the mode name needs the device.
    const struct {
        StatusId id;
        const char* key;
        QString (*name)(const DeviceInfo&, std::int64_t);
    } kDetected[] = {
        {StatusId::DetectedVideoInputMode, "mode", [](const DeviceInfo& d, std::int64_t v) { return modeNameById(d, v); }},
        {StatusId::DetectedVideoInputFormatFlags, "format", [](const DeviceInfo&, std::int64_t v) { return formatFlagNames(v); }},
        {StatusId::DetectedColourSpace, "colorspace", [](const DeviceInfo&, std::int64_t v) { return colourSpaceName(v); }},
        {StatusId::DetectedDynamicRange, "dynamicRange", [](const DeviceInfo&, std::int64_t v) { return dynamicRangeName(v); }},
        {StatusId::DetectedSdiLinkConfiguration, "link", [](const DeviceInfo&, std::int64_t v) { return linkName(v); }},
        {StatusId::DetectedVideoInputFieldDominance, "fieldDominance",
         [](const DeviceInfo&, std::int64_t v) { return fieldDominanceName(v); }},
    };
    for (const auto& row : kDetected)
        if (status->GetInt(row.id, &value) == S_OK)
            detected[row.key] = row.name(device, value).toStdString();
    // A device that answers none of these gets no "detected" key rather than an empty object.
    if (!detected.empty())
        out["detected"] = std::move(detected);
    return out;
}

}  // namespace kvn::decklink
