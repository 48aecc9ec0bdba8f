/*
 * Packs a plug-in's two state parts into one blob with Base64 text around it, and takes such text
 * apart again. Reading goes from text to bytes in decodeStateText and from bytes to parts in
 * stateParts; readStateText joins the two and supplies a reason for either failure. Size limits
 * are applied both before and after decoding. Data without the magic passes through whole as
 * component state.
 */
#include "audio/vst/state_blob.h"

#include "model/audio_processing.h"
#include "model/bounded_file.h"

#include <cstdint>

namespace kvn::vst {

namespace {
constexpr char kMagic[4] = {'K', 'N', 'V', '3'};
constexpr std::int64_t kHeader = 16;  // magic, version and both lengths

// Lowest byte first, whatever the machine's own order: 300 is written as 2C 01 00 00.
void appendUint32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

// The caller must make sure that four bytes exist at `at`. The step through uint8 keeps a byte
// such as 0xFF from being sign-extended over the higher bits.
std::uint32_t uint32At(const QByteArray& data, std::int64_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(std::uint8_t(data[qsizetype(at + i)])) << (8 * i);
    return value;
}

std::string tooLarge() { return "larger than " + byteCapText(std::int64_t(kMostPluginStateBytes)); }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

QByteArray stateBlob(const QByteArray& component, const QByteArray& controller)
{
    QByteArray blob(kMagic, 4);
    appendUint32(blob, 1);
    appendUint32(blob, std::uint32_t(component.size()));
    blob.append(component);
    appendUint32(blob, std::uint32_t(controller.size()));
    blob.append(controller);
    return blob;
}

std::optional<StateParts> stateParts(const QByteArray& data)
{
    const std::int64_t size = data.size();
    if (size < kHeader || !data.startsWith(QByteArray(kMagic, 4)))
        return StateParts{data, std::nullopt};
    // In 64 bits: a length near 2^32 must not wrap below the data's size.
    const std::int64_t c = uint32At(data, 8);
    // The 16 header bytes include the controller length behind the component, so passing this test
    // also makes the read at 12 + c valid.
    if (kHeader + c > size)
        return std::nullopt;
    StateParts parts{data.mid(12, qsizetype(c)), std::nullopt};
    const std::int64_t k = uint32At(data, 12 + c);
    // With c = 10 and k = 5 the controller starts at byte 26 and the data needs at least 31 bytes;
    // with fewer, only the component is returned.
    if (k != 0 && kHeader + c + k <= size)
        parts.controller = data.mid(qsizetype(kHeader + c), qsizetype(k));
    return parts;
}

std::string stateText(const QByteArray& blob) { return blob.toBase64().toStdString(); }

std::optional<QByteArray> decodeStateText(const std::string& text, std::string* fault)
{
    const auto refuse = [fault](std::string why) -> std::optional<QByteArray> {
        if (fault)
            *fault = std::move(why);
        return std::nullopt;
    };
    // Tested before anything is copied or decoded, so an oversized text costs no further memory.
    if (text.size() > kMostPluginStateText)
        return refuse(tooLarge());
    QByteArray compact;
    compact.reserve(qsizetype(text.size()));
    for (char c : text)
        if (!blank(c))
            compact.append(c);
    // The strict option refuses any foreign character, blanks included, which is why they were
    // taken out first.
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(std::move(compact), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return refuse("not Base64 text");
    // The cap is for the two parts together, so the 16 header bytes are allowed on top.
    if (std::size_t(decoded.decoded.size()) > kMostPluginStateBytes + kHeader)
        return refuse(tooLarge());
    return std::move(decoded.decoded);
}

std::optional<StateParts> readStateText(const std::string& text, std::string* fault)
{
    const std::optional<QByteArray> data = decodeStateText(text, fault);
    if (!data)
        return std::nullopt;
    std::optional<StateParts> parts = stateParts(*data);
    if (!parts && fault)
        *fault = "its component part runs past the end";
    return parts;
}

}  // namespace kvn::vst
